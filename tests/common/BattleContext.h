#pragma once
// The test context of battles: a running world with the shipped content (the catalogue and setup
// record installed, the scenes registered, the battle built by the game's own scene builder),
// preferences in memory, a seeded generator and a recorder of battle events whose contract is
// checked when the context goes. Fill the setup record with setUp(), then loadBattle(); or
// loadQuiet() for a field that only the units the test places come onto.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "battle/AI.h"
#include "battle/BattleEvents.h"
#include "battle/BattleView.h"
#include "battle/Character.h"
#include "battle/GameManager.h"
#include "battle/GlobalAudioManager.h"
#include "battle/Spawner.h"
#include "battle/particleManager.h"
#include "common/BattleRecorder.h"
#include "common/Clock.h"
#include "common/ShippedContent.h"
#include "content/GameContent.h"
#include "platform/Animation.h"
#include "platform/PreferencesStore.h"
#include "platform/Rendering.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "setup/UnitsData.h"
#include "setup/selectedUnitsDetails.h"

namespace testctx {

// The names battle tests speak (the tests say `using namespace testctx`).
using engine::GameObject;
using engine::Vec3;
using game::BattleEvent;
using game::Character;
using game::UiState;
using game::unitIdentification;
using K = game::unitIdentification;

/// One army line: a kind and how many units.
struct Line {
    unitIdentification kind;
    int32_t count;
};

/// The studio location of Old Bridge: a 13 x 34 field with the bases on its middle line at
/// z = -15 and 15, open ground for |x| < 2 everywhere and beside the river (|z| > 1) across it.
inline constexpr int kOpenField = 2;

struct BattleContext {
    const game::GameContent& content = shippedContent();
    engine::World world;
    engine::PreferencesStore prefs = engine::PreferencesStore::inMemory();
    BattleRecorder recorder;
    std::vector<game::BattleEvent>& events = recorder.events;
    ContractCheck contract{recorder};

    explicit BattleContext(uint64_t seed = 7) {
        world.setPreferences(&prefs);
        world.random().seed(seed);
        recorder.listen(world);
        content.installCatalogue(world);
        content.registerScenes(world);
    }

    game::UnitsData& catalogue() { return *game::UnitsData::Instance(world).get(); }
    game::selectedUnitsDetails& record() { return *game::selectedUnitsDetails::Instance(world).get(); }

    /// Writes a battle into the setup record, as launch preparation would.
    void setUp(game::UiState mode, int location, const std::vector<Line>& player, const std::vector<Line>& enemy) {
        game::selectedUnitsDetails& rec = record();
        rec.gameMode = mode;
        rec.locationIndex = location;
        rec.playerTroops.clear();
        rec.PlayerSelectedUnitsCount.clear();
        rec.enemyTroops.clear();
        rec.EnemySelectedUnitsCount.clear();
        for (const Line& l : player) {
            rec.playerTroops.push_back(catalogue().findData(l.kind));
            rec.PlayerSelectedUnitsCount.push_back(l.count);
        }
        for (const Line& l : enemy) {
            rec.enemyTroops.push_back(catalogue().findData(l.kind));
            rec.EnemySelectedUnitsCount.push_back(l.count);
        }
    }
    void loadBattle() { world.loadSceneNow("Game"); }

    /// Loads a battle (studio unless told) of one karate line a side at `location` whose deployers
    /// stand still (as when the field is filled by hand): only the units the test places take the
    /// field, and neither side has deployed all its units. One frame runs: the scene has started.
    void loadQuiet(int location = kOpenField, game::UiState mode = game::UiState::studio) {
        setUp(mode, location, {{unitIdentification::karate, 1}}, {{unitIdentification::karate, 1}});
        loadBattle();
        deployer(true).gameObject().setActive(false);
        deployer(false).gameObject().setActive(false);
        step();
    }

    // --- the parts of the running battle scene ------------------------------------------------
    game::GameManager& manager() { return *must(game::GameManager::Instance(world).get(), "battle manager"); }
    game::GlobalAudioManager& audio() { return *must(game::GlobalAudioManager::Instance(world).get(), "audio manager"); }
    game::particleManager& effects() { return *must(game::particleManager::instance(world).get(), "effect pools"); }
    game::BattleView& view() { return game::BattleView::of(world); }
    /// A side's team root (its units on the field are its children).
    engine::GameObject& root(bool player) const { return *tagged(player ? "PlayerParent" : "EnemyParent"); }
    /// A side's home base.
    engine::GameObject& base(bool player) const { return *tagged(player ? "PlayerBase" : "EnemyBase"); }
    /// A side's deployer (the enemy's is its commander, an AI).
    game::Spawner& deployer(bool player) const {
        engine::GameObject* g = world.findIncludingInactive(player ? "PlayerSpawner" : "EnemyAI");
        return *must(g ? g->getComponent<game::Spawner>() : nullptr, "deployer");
    }
    game::AI& commander() const { return static_cast<game::AI&>(deployer(false)); }
    /// The scene object `name`, active or not; nullptr when there is none.
    engine::GameObject* found(const char* name) const { return world.findIncludingInactive(name); }

    // --- units and hazards the test puts on the field ------------------------------------------
    /// Places a unit of `kind` at `at` from the shipped template, bound to its side by the side's
    /// deployer as it binds the units it deploys (facing, team colours, team root, init). Set the values a test needs on
    /// the returned unit before the next frame starts it.
    template <class K = game::Character>
    K& place(unitIdentification kind, bool player, const engine::Vec3& at) {
        engine::GameObject& u = deployer(player).placeUnit(content.unitTemplate(kind), at);
        game::Character* c = game::Character::of(&u);
        recorder.placed(u.instanceId());
        return *must(dynamic_cast<K*>(c), "unit class of the kind");
    }
    /// A unit (a karate unless told) that stands where it is put and strikes nobody, with `lives`.
    game::Character& dummy(bool player, const engine::Vec3& at, float lives, unitIdentification kind = unitIdentification::karate) {
        game::Character& c = place(kind, player, at);
        c.lives = lives;
        c.damage = 0;
        c.agent->setEnabled(false);
        return c;
    }
    /// The shipped hazard or effect `name` of the projectiles file, put on the field at `at`.
    engine::GameObject& hazard(std::string_view name, const engine::Vec3& at, engine::Quat rot = {}) {
        const engine::GameObject* t = content.projectileTemplate(name);
        return world.instantiate(*must(t, "hazard template"), at, rot);
    }
    /// The look of a unit's team markers (its side's colours): "" without markers.
    static std::string teamLook(const engine::GameObject& unit) {
        for (engine::GameObject* c : unit.children())
            if (c->compareTag("TeamMarker")) return c->getComponent<engine::Renderer>()->getMaterial().name;
        return "";
    }
    /// The length of the clip a unit plays for the animation state `state`.
    static float clipLength(const game::Character& c, std::string_view state) {
        const engine::Animator* a = must(c.animator(), "animator");
        for (const engine::AnimatorState& s : a->states)
            if (s.name == state)
                for (const engine::AnimationClip& clip : a->clips)
                    if (clip.name == s.clip) return clip.length;
        throw std::logic_error("the unit has no clip for the state " + std::string(state));
    }

    void step(int frames = 1) { stepFrames(world, frames); }
    void run(double seconds) { runFor(world, seconds); }
    /// Steps until the game clock reads `time` (runs of their own add up a frame's rounding each).
    void runUntil(double time) { runFor(world, time - world.time().time); }
    /// Steps until the battle ends or `maxSeconds` of game time have passed; true when it ended.
    bool runUntilGameOver(double maxSeconds) {
        const double end = world.time().time + maxSeconds;
        while (world.time().time < end && count(game::BattleEvent::Kind::game_over) == 0) step();
        return count(game::BattleEvent::Kind::game_over) > 0;
    }
    int count(game::BattleEvent::Kind k) const { return recorder.count(k); }
    int popupCount() const { return static_cast<int>(world.findAllOfType<engine::Popup>().size()); }

private:
    engine::GameObject* tagged(const char* tag) const { return must(world.findWithTag(tag), tag); }
    template <class T>
    static T* must(T* p, const char* what) {
        if (!p) throw std::logic_error(std::string("the battle scene has no ") + what);
        return p;
    }
};

}  // namespace testctx
