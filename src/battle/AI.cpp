#include "battle/AI.h"

#include "battle/BattleEvents.h"
#include "battle/GameManager.h"
#include "platform/World.h"

namespace game {

using engine::GameObject;
using engine::wait;

// These names must match the strings start() passes to invoke and startRoutine.
void AI::describe(engine::ClassInfo::Builder<AI>& b) {
    b.op("setTheDelegate", &AI::setTheDelegate).routine("alertCheck", &AI::alertCheck);
}

void AI::start() {
    takeLines(false);
    attackBaseTag = attackedBaseTag(Side::enemy);
    startRoutine("alertCheck");
    invoke("setTheDelegate", 4.0);
}

void AI::update() {
    if (Guys.empty()) {
        index = -1;
        return;
    }
    if (!tickActiveLine()) return;
    Spawn();
    decideWhoIsNext();
}

AI::ZoneTest AI::zoneFor(int battleNumber) {
    switch (battleNumber) {
        case 0: return zero_delegate;
        case 1:
        case 2:
        case 6: return one_two_six_delegate;
        case 3: return three_delegate;
        case 4: return four_delegate;
        case 5: return five_delegate;
        default: return seven_delegate;
    }
}

// Without a battle manager the number falls back to 7, which zoneFor() maps to its default zone.
void AI::setTheDelegate() {
    GameManager* gm = GameManager::Instance(world()).get();
    myDelegate = zoneFor(gm ? gm->getBattleNumber() : 7);
}

// The modulo keeps a saved index valid if lines have gone since: savedIndex 4 with 3 lines left
// gives 1.
void AI::decideWhoIsNext() {
    auto n = static_cast<int32_t>(Guys.size());
    if (alert) {
        alert = false;
        if (n >= 1) index = savedIndex % n;
    } else if (n >= 1) {
        index = (index + 1) % n;
    }
}

engine::Routine AI::alertCheck() {
    co_await wait(40.0);
    while (!WaitingTime.empty()) {
        GameObject* players = parentEnemy.get();
        GameObject* own = ParentObj.get();
        std::vector<engine::ObjectRef> units;
        if (players) units.assign(players->children().begin(), players->children().end());
        for (auto& u : units) {
            GameObject* g = u.get();
            if (!g || !myDelegate) continue;
            engine::Vec3 p = g->position();
            if (!myDelegate(p.x, p.z)) continue;
            size_t mine = own ? own->childCount() : 0;
            size_t theirs = players ? players->childCount() : 0;
            // An alert needs fewer than two own units, or fewer than twice the player's: 3 against
            // 2 raises it, 4 against 2 does not.
            if (mine < 2 || mine < 2 * theirs) {
                alert = true;
                savedIndex = index;
                index = 0;
                BattleEvents::report(world(), {.kind = BattleEvent::Kind::alert, .player = false});
                co_await wait(5.0);
                break;
            }
        }
        co_await wait(2.0);
    }
}

}  // namespace game
