#pragma once
// A side's deployer: turns its army lines into units, one at a time, on a timer per line.
// Only the active line's timer runs; a line keeps its remaining time while another is active.

#include <cstdint>
#include <string>
#include <vector>

#include "battle/Side.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Rendering.h"
#include "platform/ui/UiElements.h"

namespace game {

class Character;

class Spawner : public engine::ComponentImpl<Spawner, engine::Behaviour> {
public:
    using ObjectRef = engine::ObjectRef;

    int32_t index = 0;  ///< the active line; -1 once no line is left
    ObjectRef HomeBase;
    ObjectRef ParentObj;
    std::vector<ObjectRef> Guys;  ///< per remaining line, the template of its kind
    engine::Material unitMaterial;
    std::vector<float> WaitingTime;
    std::string attackBaseTag;
    std::vector<engine::Ref<engine::Image>> images;  ///< per player line, its widget's fill image
    std::vector<float> fullCycleTime;

    void start() override;
    void update() override;

    /// The deployment interval of line i (read from its template).
    float getSpawnTime(int i) const;
    /// Makes line i the active line.
    void SelectCharacter(int i) { index = i; }
    /// Deploys one unit of the active line.
    void Spawn();
    /// Puts a new unit made from `tmpl` on the field at `at`, bound to this side as every unit of
    /// it is: facing the other side, in the side's colours, under its team root, its class's init
    /// run against the base it attacks. Deploying, filled fields and the bench all place through
    /// it. Throws std::logic_error for a deployer given no side.
    engine::GameObject& placeUnit(const engine::GameObject& tmpl, const engine::Vec3& at);
    /// Gives every direct "TeamMarker" child of `t` this side's material.
    void ApplyTeamMarker(engine::GameObject& t) const;

    /// The side this deployer fights for (from attackBaseTag).
    Side side() const { return attackerOf(attackBaseTag); }
    bool isPlayerSide() const { return side() == Side::player; }

protected:
    /// Steps 2-3 of the frame: the active line's timer; true when it ran out (and was reset).
    bool tickActiveLine();
    /// The templates of one side's lines, from the setup record.
    void takeLines(bool player);
    /// Runs the init of the unit class the new unit carries.
    static void initUnit(engine::GameObject& unit, const std::string& baseTag);
};

}  // namespace game
