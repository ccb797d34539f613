/*
 * Sets up a game world that runs without a display and turns battle events into JSON records. The
 * constructor connects workers and preferences and seeds the random source before the content goes
 * in. eventJson then gives each event a time and a name, plus the fields that belong to its kind.
 */
#include "play/HeadlessWorld.h"

#include <cmath>

#include "content/GameContent.h"

namespace game::play {

const char* sideName(bool player) { return player ? "player" : "enemy"; }

// Rounds to six decimals, so accumulated floating-point noise stays out of the output:
// 0.30000000000000004 becomes 0.3.
double tidy(double t) { return std::round(t * 1e6) / 1e6; }

HeadlessWorld::HeadlessWorld(const GameContent& content, uint64_t seed, engine::WorkerPool* workers) {
    world.setWorkers(workers);
    world.setPreferences(&memory);
    // Seeding comes before the content is installed, so draws from this source during installation
    // depend on the seed too.
    world.random().seed(seed);
    content.installCatalogue(world);
    content.registerScenes(world);
}

nlohmann::ordered_json eventJson(BattleEvent e, UnitNumbers& number) {
    // The event is a by-value copy, so renumbering leaves the caller's event alone. An id of 0 is
    // not passed to the numbering and stays 0.
    if (e.unit) e.unit = static_cast<uint64_t>(number(e.unit));
    if (e.other) e.other = static_cast<uint64_t>(number(e.other));
    // The ordered type keeps keys in the order they are assigned, so reordering the assignments
    // changes the output text.
    nlohmann::ordered_json j;
    j["t"] = tidy(e.time);
    switch (e.kind) {
        case BattleEvent::Kind::spawn:
            j["event"] = "spawn";
            j["side"] = sideName(e.player);
            j["line"] = e.line;
            j["kind"] = e.kindName;
            j["unit"] = e.unit;
            break;
        case BattleEvent::Kind::death:
            j["event"] = "death";
            j["unit"] = e.unit;
            j["side"] = sideName(e.player);
            j["kind"] = e.kindName;
            // The meaning of flag depends on the kind: burst for a death, win or lose for a popup,
            // quick for a freeze.
            j["burst"] = e.flag;
            break;
        case BattleEvent::Kind::line_removed:
            j["event"] = "line_removed";
            j["side"] = sideName(e.player);
            j["line"] = e.line;
            break;
        case BattleEvent::Kind::alert: j["event"] = "alert"; break;
        case BattleEvent::Kind::game_over:
            j["event"] = "game_over";
            j["winner"] = sideName(e.player);
            break;
        case BattleEvent::Kind::popup:
            j["event"] = "popup";
            j["popup"] = e.flag ? "win" : "lose";
            break;
        case BattleEvent::Kind::freeze:
            j["event"] = "freeze";
            j["unit"] = e.unit;
            j["quick"] = e.flag;
            break;
        case BattleEvent::Kind::thaw:
            j["event"] = "thaw";
            j["unit"] = e.unit;
            break;
        case BattleEvent::Kind::convert:
            j["event"] = "convert";
            j["unit"] = e.unit;
            // For a conversion, player tells the side the unit goes over to.
            j["to"] = sideName(e.player);
            break;
        case BattleEvent::Kind::hazard:
            j["event"] = "hazard";
            j["type"] = e.kindName;
            j["x"] = tidy(e.x);
            j["z"] = tidy(e.z);
            break;
        case BattleEvent::Kind::heal:
            j["event"] = "heal";
            j["unit"] = e.unit;
            j["medic"] = e.other;
            break;
    }
    return j;
}

}  // namespace game::play
