/*
 * Deploys one side's army from the troop lists in the setup record. Each frame the active line's
 * timer runs down, and when it ends one unit is placed near the home base if GameManager still
 * counts troops for that line. Both classes go by the same line index, so a spent line is dropped
 * here and reported there under one number. The side must be settled, as start does, before a unit
 * is placed.
 */
#include "battle/Spawner.h"

#include <algorithm>
#include <stdexcept>

#include "battle/BattleEvents.h"
#include "battle/Character.h"
#include "battle/GameManager.h"
#include "platform/World.h"
#include "setup/selectedUnitsDetails.h"

namespace game {

using engine::GameObject;

// A missing entry still gets an empty template, so the lines after it keep their index. Guys is
// filled first because getSpawnTime reads the templates from it.
void Spawner::takeLines(bool player) {
    Guys.clear();
    if (selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get())
        for (const auto& d : player ? rec->playerTroops : rec->enemyTroops) Guys.push_back(d ? d->UnitPrefab : ObjectRef{});
    WaitingTime.clear();
    for (size_t i = 0; i < Guys.size(); ++i) WaitingTime.push_back(getSpawnTime(static_cast<int>(i)));
}

void Spawner::start() {
    GameObject* home = HomeBase.get();
    // Without a home base the deployer counts as the enemy's and attacks "PlayerBase".
    bool player = home && home->compareTag(kPlayerBaseTag);
    takeLines(player);
    fullCycleTime = WaitingTime;
    index = 0;
    attackBaseTag = attackedBaseTag(player ? Side::player : Side::enemy);
}

float Spawner::getSpawnTime(int i) const {
    Character* c = Character::of(Guys[static_cast<size_t>(i)].get());
    return c ? c->spwanTime : 0;
}

bool Spawner::tickActiveLine() {
    auto i = static_cast<size_t>(index);
    WaitingTime[i] -= world().time().deltaTime;
    if (WaitingTime[i] > 0) return false;
    // Time past zero is dropped: with a 2 s interval, 0.01 s left and a 0.03 s frame, the next
    // wait is 2 s, not 1.98.
    WaitingTime[i] = getSpawnTime(index);
    return true;
}

void Spawner::update() {
    if (Guys.empty()) {
        index = -1;
        return;
    }
    if (tickActiveLine()) Spawn();
    // Spawn may have dropped a line and set index back to 0, so the fill below goes to the line
    // active now.
    if (images.empty() || index < 0 || static_cast<size_t>(index) >= images.size()) return;
    engine::Image* img = images[static_cast<size_t>(index)].get();
    if (!img) return;
    float full = fullCycleTime[static_cast<size_t>(index)];
    float fill = std::clamp(img->fillAmount() + world().time().deltaTime / full, 0.0f, 1.0f);
    img->setFillAmount(fill >= 1.0f ? 0.0f : fill);
}

void Spawner::ApplyTeamMarker(GameObject& t) const {
    for (GameObject* c : t.children())
        if (c->compareTag("TeamMarker"))
            if (auto* r = c->getComponent<engine::Renderer>()) r->setMaterial(unitMaterial);
}

void Spawner::initUnit(GameObject& unit, const std::string& baseTag) {
    // Every unit class's own init overrides the common one; the others keep it.
    if (Character* c = Character::of(&unit)) c->init(baseTag);
}

GameObject& Spawner::placeUnit(const GameObject& tmpl, const engine::Vec3& at) {
    // side() takes any tag but "PlayerBase" for the player's, so an unset one would pass
    // unnoticed.
    if (attackBaseTag.empty()) throw std::logic_error("placing a unit: the deployer has no side");
    engine::Quat rot = side() == Side::enemy ? engine::Quat::euler(0, 180, 0) : engine::Quat{};
    GameObject& unit = world().instantiate(tmpl, at, rot);
    ApplyTeamMarker(unit);
    unit.setParent(ParentObj.get(), true);
    initUnit(unit, attackBaseTag);
    return unit;
}

void Spawner::Spawn() {
    const bool enemy = side() == Side::enemy;
    GameManager* gm = GameManager::Instance(world()).get();
    if (!gm || index < 0) return;
    int line = index;
    if ((enemy ? gm->getEnemyUnitsCount(line) : gm->getPlayerUnitsCount(line)) <= 0) return;
    enemy ? gm->reduceEnemyUnitsCount(line) : gm->reducePlayerUnitsCount(line);

    GameObject* home = HomeBase.get();
    GameObject* tmpl = Guys[static_cast<size_t>(line)].get();
    if (!home || !tmpl) return;
    GameObject& unit = placeUnit(*tmpl, home->position() + world().random().onUnitSphere());
    if (Character* c = Character::of(&unit)) {
        BattleStats::of(world()).deployed(*c);
        BattleEvents::report(world(), {.kind = BattleEvent::Kind::spawn,
                                       .player = !enemy,
                                       .line = line,
                                       .kindName = std::string(UnitsData::kindName(c->id)),
                                       .unit = unit.instanceId()});
    }

    if ((enemy ? gm->getEnemyUnitsCount(line) : gm->getPlayerUnitsCount(line)) <= 0) {
        Guys.erase(Guys.begin() + line);
        WaitingTime.erase(WaitingTime.begin() + line);
        enemy ? gm->removeEnemyUnit(line) : gm->removePlayerUnit(line);
        index = 0;
    }
    if (Guys.empty()) gm->allUnitsSpawned(!enemy);
}

}  // namespace game
