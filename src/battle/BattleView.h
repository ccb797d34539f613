#pragma once
// The battle as a drawing or a sound player may read it, without knowing how the battle scene is
// put together: the units (side, kind, pose, frozen, lives, size), how projectiles and hazards
// look now, both sides' line widgets (count, timer, active, retired), the end of the battle, its
// statistics record and the clip slots of its cue players. Reading it never changes the battle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "battle/BattleStats.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"
#include "setup/UnitsData.h"

namespace engine {
class Animator;
class CapsuleCollider;
}  // namespace engine

namespace game {

class CameraScript;
class Character;
class GameManager;
class Spawner;

/// How something that units put on the field looks now.
enum class FieldLook : uint8_t {
    none,         ///< shows nothing of its own (a separate effect object shows it)
    shell,        ///< a thrown shell in flight
    bomb,         ///< an air-strike bomb falling
    scorch,       ///< a shell, bomb or blast that went off
    gasBall,      ///< a gas ball before it bursts
    gasCloud,     ///< a gas cloud
    lightning,    ///< a lightning strike
    iceBall,      ///< a freezing ball
    freezeField,  ///< a freezing field
    vortex,       ///< a vortex hole
    mine,         ///< a laid mine
};

/// A projectile or hazard as it shows.
struct FieldView {
    FieldLook look = FieldLook::none;
    bool sided = false;   ///< put there by a unit whose side is known
    bool player = false;  ///< that unit fought for the player
    float age = -1;       ///< seconds on the field (below 0 when unknown)
};

/// Implemented by what units put on the field.
class LooksOnField {
public:
    virtual ~LooksOnField() = default;
    virtual FieldLook fieldLook() const = 0;
    /// Whether the side it works for is known, and whether that is the player's.
    virtual bool sided() const { return false; }
    virtual bool forPlayer() const { return false; }
    /// Game time it came onto the field; below 0 when unknown.
    virtual double bornAt() const { return -1; }
};

/// What a unit is doing, by its animation state: `none` without an animator or before its first
/// state; `idle` also stands for a state of any other name.
enum class UnitPose : uint8_t { none, idle, running, walk, attacking, block, die, win, crouch };

/// The pose an animation state's name stands for ("Running", "Walk", "Idle", "Attacking",
/// "Block", "Die", "Win", "Crouch"; `none` for "", `idle` for any other name).
UnitPose unitPoseOf(std::string_view state);

/// Where a unit's view is read from, found once (BattleView::unitSource) and good while the
/// unit's components and children stay as they were (current()).
struct UnitSource {
    const Character* character = nullptr;
    const engine::CapsuleCollider* capsule = nullptr;  ///< its size, when it has one
    const engine::Animator* animator = nullptr;        ///< its pose, when it has one
    /// The pose and clip length of each of the animator's first states, by place (the rest are
    /// found each time).
    static constexpr size_t kNamedStates = 12;
    std::array<UnitPose, kNamedStates> poses{};
    std::array<float, kNamedStates> clipLengths{};
    const engine::GameObject* signals[2] = {nullptr, nullptr};  ///< an air-strike caller's signal lights
    uint32_t components = 0;  ///< the object's components version when found
    uint64_t children = 0;    ///< the object's children version when found

    /// Whether `g` (the object it was found on) still has the components and children it had.
    bool current(const engine::GameObject& g) const {
        return g.componentsVersion() == components && g.childrenVersion() == children;
    }
};

/// One unit as it shows.
struct UnitView {
    bool player = false;  ///< fights for the player now
    unitIdentification kind = unitIdentification::karate;
    bool dead = false;
    bool frozen = false;
    bool medic = false;       ///< heals its side
    float lives = 0;
    float maxLives = 0;       ///< its kind's lives at deployment (heals can go beyond)
    float height = 1.8f;      ///< standing height (world units)
    float radius = 0.35f;     ///< footprint
    UnitPose pose = UnitPose::none;  ///< its animation state
    float poseTime = 0;       ///< seconds in that state
    float clipLength = 1;     ///< length of its clip
    bool signalling = false;  ///< an air-strike caller blinking its signal: bombs are coming
    engine::Vec3 strikeAt{};  ///< where its first bomb falls (the point it marches to)
};

/// One army line's widget.
struct LineView {
    const engine::GameObject* widget = nullptr;
    unitIdentification kind = unitIdentification::karate;
    int count = 0;            ///< units still to deploy
    float fill = 0;           ///< the timer's progress to the next unit, 0 to 1
    float secondsLeft = 0;    ///< until the next unit (of the active line; others hold theirs)
    float cycle = 0;          ///< seconds per unit
    bool active = false;      ///< the line that deploys next
    bool retired = false;     ///< no unit left to deploy: the widget is inert
    const engine::GameObject* timerFill = nullptr;      ///< the widget's own timer image, if any
    const engine::GameObject* selectionMark = nullptr;  ///< the widget's own active-line mark, if any
};

class BattleView : public engine::Service {
public:
    explicit BattleView(engine::World& w) : world_(w) {}
    /// The view of a world (created on first use).
    static BattleView& of(engine::World& w) { return w.service<BattleView>(); }

    /// Whether a battle scene runs in this world.
    bool present() const;
    /// The battle has ended (winners celebrate, losers die; the popup comes 2.5 s later).
    bool over() const;
    /// Who won, once over.
    bool playerWon() const { return stats().playerWon(); }
    /// The battlefield's name ("" without a battle).
    std::string battlefield() const;
    /// The battlefield's place among the scene's battlefields (-1 without a battle).
    int battlefieldIndex() const;
    /// A full-screen message covers the battle: a tutorial page or the paused status.
    bool covered() const;

    /// The unit behind a scene object; nullopt for anything else.
    std::optional<UnitView> unit(const engine::GameObject& g) const;
    /// How a projectile or hazard looks now; nullopt for anything else.
    std::optional<FieldView> field(const engine::GameObject& g) const;

    /// The parts of `g` its unit view is read from; nullopt when it is no unit. A drawing of
    /// thousands of units a frame finds them once per unit and reads each frame's view through
    /// unit(source), which looks nothing up.
    std::optional<UnitSource> unitSource(const engine::GameObject& g) const;
    /// The view of a unit through its parts (still current on their object).
    UnitView unit(const UnitSource& source) const;
    /// What makes `g` a projectile or hazard; nullptr for anything else.
    static const LooksOnField* fieldSource(const engine::GameObject& g);
    /// How the projectile or hazard of `look` looks now.
    FieldView field(const LooksOnField& look) const;

    /// A side's line widgets in line order as they were at the start (retired ones stay).
    std::vector<LineView> lines(bool player);
    /// The player's line widget at place `k` among the lines the battle manager still lists:
    /// when a line's deployer is done with it the line leaves the list and those behind it move
    /// up. nullptr past the end or without a battle.
    const engine::GameObject* listedLine(size_t k) const;
    /// Units of a side on the field now.
    int alive(bool player) const;
    /// Units a side still has to deploy.
    int toDeploy(bool player) const;
    /// Whether a side's deployer has deployed its last unit.
    bool deployedAll(bool player) const;

    /// The battle's statistics record.
    const BattleStats& stats() const { return BattleStats::of(world_); }

    /// The camera's orthographic size that fits the battlefield to a screen of `width` x `height`
    /// pixels, as the battle fits it at the start; nullopt without a battle.
    std::optional<float> cameraFit(float width, float height) const;
    /// The battlefield area the camera fit keeps in view, in world units: x across the field,
    /// y along it (CameraScript's xSize and ySize); nullopt without a battle.
    std::optional<engine::Vec2> fieldArea() const;
    /// The ground points (x, z) of the two home bases, where each side's units come on: the
    /// player's, then the enemy's; nullopt without a battle.
    std::optional<std::pair<engine::Vec2, engine::Vec2>> bases() const;

    /// The battle manager calls this when it has set up its widgets: the view remembers them.
    void battleStarted(const GameManager& gm);

private:
    struct Widget {
        engine::ObjectRef widget;
        engine::ObjectRef countText;  // the line's count text: its position among the battle
                                      // manager's texts is the line's position now
        unitIdentification kind = unitIdentification::karate;
        engine::ObjectRef timerFill, selectionMark;
    };
    const GameManager* manager() const;
    Spawner* spawner(bool player);
    float maxLivesOf(unitIdentification kind) const;

    engine::World& world_;
    uint64_t battle_ = 0;  // identity of the battle manager the widgets belong to
    std::vector<Widget> widgets_[2];
    engine::ObjectRef spawners_[2];
    mutable engine::ObjectRef cameraFit_;  // the object with the camera's fitting (found once, not every frame)
    const CameraScript* fitter() const;
    bool searched_[2] = {false, false};
    mutable std::vector<float> maxLives_;
};

}  // namespace game
