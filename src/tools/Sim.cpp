/*
 * Builds a private world per command, fills the battle setup record from the options, loads the
 * "Game" scene and steps it frame by frame, writing JSON. Battle events reach the output through a
 * sink that also keeps the tally for the closing summary. The catalogue, setup record, menu and
 * campaign generator are reached through single instances, so a world with its content must exist
 * before the helpers that use them. In a battle run the order is fixed: check options, build the
 * world, attach the sink, prepare the armies, load the scene, step. The catalogue, army and
 * benchmark commands reuse the same world setup but print their own objects.
 */
#include "tools/Sim.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "battle/AI.h"
#include "battle/BattleEvents.h"
#include "battle/Character.h"
#include "battle/GameManager.h"
#include "battle/Spawner.h"
#include "content/GameContent.h"
#include "flow/Campaign.h"
#include "flow/SavedKeys.h"
#include "flow/UiManager.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "platform/ui/UiElements.h"
#include "setup/selectedUnitsDetails.h"

namespace game::sim {

using json = nlohmann::ordered_json;
using engine::GameObject;

namespace {

const char* sideName(bool player) { return player ? "player" : "enemy"; }

// The four named types have their own text; whatever other value the enumeration holds prints as
// "monster".
const char* typeName(UnitsData::unitType t) {
    switch (t) {
        case UnitsData::unitType::melee: return "melee";
        case UnitsData::unitType::ranged: return "ranged";
        case UnitsData::unitType::magic: return "magic";
        case UnitsData::unitType::special: return "special";
        default: return "monster";
    }
}

// Game times print with a fixed resolution so that output is stable and readable.
double tidy(double t) { return std::round(t * 1e6) / 1e6; }

// Pairs each army line with the count at the same index and stops at the shorter of the two lists.
// A line whose catalogue entry is null still appears, as "none", so the printed positions keep
// matching the line numbers.
json lineList(const selectedUnitsDetails::Troops& troops, const std::vector<int32_t>& counts) {
    json lines = json::array();
    for (size_t i = 0; i < troops.size() && i < counts.size(); ++i)
        lines.push_back({{"kind", troops[i] ? UnitsData::kindName(troops[i]->id) : "none"}, {"count", counts[i]}});
    return lines;
}

// Units are numbered in the order the battle first mentions them, so the output does not
// depend on anything outside the battle (object identities count across the process).
struct UnitNumbers {
    // Maps an object's identity to its printed number, starting from 1.
    std::map<uint64_t, int> ids;
    int operator()(uint64_t identity) {
        // The next number is worked out before the insertion, and emplace leaves an existing entry
        // untouched. Identities 907, 412, 907 therefore give 1, 2, 1.
        auto [it, fresh] = ids.emplace(identity, static_cast<int>(ids.size()) + 1);
        return it->second;
    }
};

// Takes the event by value because it overwrites the identities with printed numbers, while the
// caller's event must keep the originals. Each kind of event writes just the fields that mean
// something for it, and the flag changes meaning with the kind: burst, win or quick.
json eventJson(BattleEvent e, UnitNumbers& number) {
    // Zero means no unit and must not use up a number. The unit is numbered before the other
    // party, so in a heal where both are new the healed unit gets the lower number.
    if (e.unit) e.unit = static_cast<uint64_t>(number(e.unit));
    if (e.other) e.other = static_cast<uint64_t>(number(e.other));
    json j;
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

/// A running world with the game's content, its own preferences and a seeded generator.
struct SimWorld {
    engine::World world;
    engine::PreferencesStore memory = engine::PreferencesStore::inMemory();
    std::unique_ptr<engine::PreferencesStore> file;

    // Preferences and seed are set before the content is installed, so whatever the installation
    // reads or draws already sees them. Without a path the world uses the in-memory store and
    // leaves no preferences file behind.
    SimWorld(const GameContent& content, const std::optional<std::string>& prefsPath, uint64_t seed) {
        if (prefsPath) file = std::make_unique<engine::PreferencesStore>(*prefsPath);
        world.setPreferences(file ? file.get() : &memory);
        world.random().seed(seed);
        content.installCatalogue(world);
        content.registerScenes(world);
    }
    engine::PreferencesStore& prefs() { return world.preferences(); }
};

selectedUnitsDetails& record() { return *selectedUnitsDetails::Instance.get(); }
UnitsData& catalogue() { return *UnitsData::Instance.get(); }

// Reuses the live menu manager or creates a bare one, then forces its state without going through
// a menu screen. The launch code and the generator can then find a manager in the mode being
// simulated.
UiManager& menu(engine::World& world, UiState state) {
    UiManager* m = UiManager::Instance.get();
    if (!m) m = &world.createObject("UiManager").addComponent<UiManager>();
    m->_state = state;
    return *m;
}

// Replaces one side's troops and counts together, so the two lists stay equally long and in line
// order. The catalogue must be installed first, since each kind is turned into a reference to its
// catalogue entry here.
void setLines(bool player, const std::vector<ArmyLine>& lines) {
    selectedUnitsDetails::Troops troops;
    std::vector<int32_t> counts;
    for (const ArmyLine& l : lines) {
        troops.push_back(catalogue().findData(l.kind));
        counts.push_back(l.count);
    }
    selectedUnitsDetails& r = record();
    (player ? r.playerTroops : r.enemyTroops) = std::move(troops);
    (player ? r.PlayerSelectedUnitsCount : r.EnemySelectedUnitsCount) = std::move(counts);
}

// Fills the setup record the way each mode's launch would, and expects options that have already
// been validated. Only the studio and campaign branches write the record's mode and location
// directly; the tutorial branch, and the armies in random mode, go through the catalogue's own
// launch methods.
void prepare(engine::World& world, const RunOptions& o) {
    selectedUnitsDetails& r = record();
    engine::PreferencesStore& prefs = world.preferences();
    if (o.mode == "studio") {
        menu(world, UiState::studio);
        setLines(true, parseSpec(o.player, "--player"));
        auto enemy = parseSpec(o.enemy, "--enemy");
        // The enemy's cheapest kind goes first, as the studio launch sorts it.
        std::stable_sort(enemy.begin(), enemy.end(), [](const ArmyLine& a, const ArmyLine& b) {
            return Campaign::getUnitPrice(a.kind) < Campaign::getUnitPrice(b.kind);
        });
        setLines(false, enemy);
        r.gameMode = UiState::studio;
        r.locationIndex = o.location;
    } else if (o.mode == "campaign") {
        UiManager& m = menu(world, UiState::campaign);
        // The battle number is stored before the generator is fetched or created, so a generator
        // created here starts with the right number already in the preferences.
        prefs.setInt(SavedKeys::battleNumber, o.battle);
        Campaign* gen = Campaign::Instance.get();
        if (!gen) gen = &m.gameObject().addComponent<Campaign>();
        std::vector<ArmyLine> enemy;
        for (int i = 0; i < gen->getEnemyUnitCountForThisBattle(); ++i)
            enemy.push_back({gen->getEnemyUnitIdAt(i), gen->getEnemyUnitCountAt(i)});
        setLines(false, enemy);
        setLines(true, parseSpec(o.player, "--player"));
        r.gameMode = UiState::campaign;
        r.locationIndex = gen->getBattleNumber();
    } else if (o.mode == "random") {
        UiManager& m = menu(world, UiState::random);
        // The upper bound is exclusive, giving locations 1 to 8. This draw comes before the armies
        // are formed, and moving it would change which battle a given seed produces.
        r.locationIndex = world.random().range(1, 9);
        Campaign* gen = Campaign::Instance.get();
        if (!gen) gen = &m.gameObject().addComponent<Campaign>();
        // One generator serves both sides. Its first army is handed to the enemy, then it is
        // filled again and that second army goes to the player, so each prepare call must directly
        // follow its own forming call.
        gen->randomFormEnemyTroops();
        catalogue().prepareEnemyForLaunchInRandom();
        gen->randomFormEnemyTroops();
        catalogue().preparePlayerForLaunchInRandom();
    } else {  // tutorial
        menu(world, UiState::home);
        catalogue().prepareTutorial();
        // Both tutorial battles are prepared even when the first is the one to run, because the
        // second pair of armies waits parked in the record. Choosing tutorial 2 then moves that
        // pair into place, with counts 7, 5, 2 against 3, 1, 1.
        catalogue().prepareTutorial2();
        if (o.tutorial == 2) {
            prefs.setInt(SavedKeys::TutorialPlayed, 1);  // as after the first tutorial battle
            r.prepareNextTutorial();
        }
    }
}

// Whether `world` holds the live catalogue (the catalogue is a single instance for the app).
bool hasCatalogue(const engine::World& world) {
    // Compares world addresses, so a catalogue that belongs to another world counts as absent and
    // this world gets its own.
    const UnitsData* u = UnitsData::Instance.get();
    return u && &u->world() == &world;
}

// What the event sink remembers for the summary. Only the first game-over and the first popup are
// kept; later ones do not overwrite them.
struct Tally {
    int deployed[2] = {0, 0};  // enemy, player
    std::optional<BattleEvent> gameOver, popup;
};

// Puts the planned army beside what came of it: deployed is the number of spawn events seen for
// the side, alive the number of children under its root when the run stopped. A missing root
// counts as nobody alive.
json sideSummary(const selectedUnitsDetails::Troops& troops, const std::vector<int32_t>& counts, int deployed,
                 const GameObject* root) {
    return {{"lines", lineList(troops, counts)},
            {"deployed", deployed},
            {"alive", root ? root->childCount() : 0}};
}

// Selects a player line as a tap would, going through the button when the object has one and
// calling the selection directly otherwise. A line without a button entry is ignored, so a
// scheduled press for a line the army lacks does nothing.
void pressLine(int line) {
    GameManager* gm = GameManager::Instance.get();
    if (!gm || line < 0 || static_cast<size_t>(line) >= gm->unitSelectionButtons.size()) return;
    unitSelectionButton* sel = gm->unitSelectionButtons[static_cast<size_t>(line)].get();
    if (!sel) return;
    if (auto* b = sel->gameObject().getComponent<engine::Button>())
        b->press();
    else
        sel->selectUnit();
}

}  // namespace

// Walks the text one comma-separated item at a time and throws at the first problem, naming the
// option in the message. Lines come back in typed order, with one to five entries, distinct kinds
// and counts from 1 to 999999.
std::vector<ArmyLine> parseSpec(std::string_view spec, std::string_view what) {
    auto fail = [&](const std::string& why) {
        throw ArgumentError{std::string(what) + ": " + why + " (expected kind:count joined by commas, e.g. karate:10,hunter:3)"};
    };
    std::vector<ArmyLine> lines;
    std::set<unitIdentification> seen;
    if (spec.empty()) fail("no army lines");
    size_t pos = 0;
    // The bound includes the end of the text on purpose: after a trailing comma, as in
    // "karate:10,", the position equals the size of 10, and the extra pass rejects the empty item
    // as malformed.
    while (pos <= spec.size()) {
        size_t comma = spec.find(',', pos);
        std::string_view item = spec.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        size_t colon = item.find(':');
        if (colon == std::string_view::npos || colon == 0) fail("malformed line \"" + std::string(item) + "\"");
        std::string_view kindText = item.substr(0, colon), countText = item.substr(colon + 1);
        unitIdentification kind{};
        if (!UnitsData::kindFromName(kindText, kind)) fail("unknown kind \"" + std::string(kindText) + "\"");
        // Six digits at most keeps the number well inside int, so the conversion below cannot
        // overflow. Accepting digits alone also rules out signs and spaces.
        if (countText.empty() || countText.size() > 6 ||
            !std::all_of(countText.begin(), countText.end(), [](char c) { return c >= '0' && c <= '9'; }))
            fail("bad count \"" + std::string(countText) + "\" for " + std::string(kindText));
        int count = std::stoi(std::string(countText));
        if (count < 1) fail("count below 1 for " + std::string(kindText));
        if (!seen.insert(kind).second) fail("kind " + std::string(kindText) + " named twice");
        lines.push_back({kind, count});
        if (lines.size() > 5) fail("more than five lines");
        if (comma == std::string_view::npos) break;
        // In "karate:10,hunter:3" the comma is at index 9, so the next item starts at 10. The last
        // item has no comma and leaves through the break above.
        pos = comma + 1;
    }
    return lines;
}

// Checks the options the chosen mode uses and throws on the first bad one. The parsed armies are
// thrown away here; parsing them early just surfaces errors before a world is built.
void validate(const RunOptions& o) {
    static const std::set<std::string> modes = {"studio", "campaign", "random", "tutorial"};
    if (!modes.count(o.mode)) throw ArgumentError{"--mode: unknown mode \"" + o.mode + "\" (studio, campaign, random, tutorial)"};
    if (o.mode == "studio") {
        if (o.location < 1 || o.location > 8) throw ArgumentError{"--location: must be 1 to 8"};
        parseSpec(o.player, "--player");
        parseSpec(o.enemy, "--enemy");
    }
    if (o.mode == "campaign") {
        if (o.battle < 1) throw ArgumentError{"--battle: must be 1 or more"};
        parseSpec(o.player, "--player");
    }
    if (o.mode == "tutorial" && o.tutorial != 1 && o.tutorial != 2) throw ArgumentError{"--tutorial: must be 1 or 2"};
    // Written as a negated "in range" test so that NaN, which fails every comparison, is rejected
    // too. The same form guards the time cap and the press times.
    if (!(o.dt > 0 && o.dt <= 0.25)) throw ArgumentError{"--dt: must be above 0 and at most 0.25 seconds"};
    if (!(o.maxTime > 0)) throw ArgumentError{"--max-time: must be above 0"};
    for (auto& [t, line] : o.selects)
        if (line < 0 || line > 4 || !(t >= 0)) throw ArgumentError{"--select: expected T:LINE with T >= 0 and LINE 0 to 4"};
}

void prepareBattle(engine::World& world, const GameContent& content, const RunOptions& o) {
    validate(o);
    // Installs only what the world lacks, so it works both for a fresh simulator world and for one
    // that already runs the game.
    if (!hasCatalogue(world)) content.installCatalogue(world);
    if (!world.hasScene("Game")) content.registerScenes(world);
    prepare(world, o);
}

// Runs until the win or lose popup shows, the game time reaches the cap or the frame cap is hit.
// The winner and its time stay null in the summary if no game-over event arrived.
void runBattle(const GameContent& content, const RunOptions& o, std::ostream& out) {
    validate(o);
    // Without a given seed one is drawn from entropy. The summary prints whichever was used, so a
    // random run can be repeated.
    const uint64_t seed = o.seed ? *o.seed : engine::GlobalRandom::seedFromEntropy();
    SimWorld s(content, o.prefsPath, seed);
    Tally tally;
    UnitNumbers numbers;
    // Attached before the battle is prepared and the scene loaded, so the earliest spawns are
    // counted and numbered too. The tally is kept even when event printing is off.
    s.world.service<BattleEvents>().setSink([&](const BattleEvent& e) {
        if (e.kind == BattleEvent::Kind::spawn) ++tally.deployed[e.player ? 1 : 0];
        if (e.kind == BattleEvent::Kind::game_over && !tally.gameOver) tally.gameOver = e;
        if (e.kind == BattleEvent::Kind::popup && !tally.popup) tally.popup = e;
        if (o.events) out << eventJson(e, numbers).dump() << '\n';
    });
    prepareBattle(s.world, content, o);
    // The record is marked to outlive scene loads, so this reference stays good for the summary
    // after the "Game" scene replaces the current one.
    selectedUnitsDetails& r = record();
    s.world.loadSceneNow("Game");

    auto selects = o.selects;
    // Presses are consumed front to back, so they must be in time order; the stable sort keeps
    // presses for the same moment in the order given.
    std::stable_sort(selects.begin(), selects.end(), [](auto& a, auto& b) { return a.first < b.first; });
    size_t nextSelect = 0;
    uint64_t frames = 0;
    const auto dt = static_cast<float>(o.dt);
    // Frozen frames (a tutorial overlay) do not count game time: bound the run by frames too.
    const uint64_t frameCap = static_cast<uint64_t>(o.maxTime / o.dt) * 2 + 1000;
    while (s.world.time().time < o.maxTime && !tally.popup && frames < frameCap) {
        // Every press that has come due is made before the frame is stepped, so a press at time 0
        // acts ahead of the first step.
        while (nextSelect < selects.size() && selects[nextSelect].first <= s.world.time().time)
            pressLine(selects[nextSelect++].second);
        s.world.step(dt);
        ++frames;
        GameManager* gm = GameManager::Instance.get();
        // Time scale 0 with a tutorial object present means the overlay is waiting for its start
        // control. Nobody is there to tap it, and game time would otherwise stand still until the
        // frame cap.
        if (gm && s.world.time().timeScale == 0 && (gm->TutorialParent || gm->Tutorial2))
            gm->startTutorial1();  // the overlay's start control
    }

    GameManager* gm = GameManager::Instance.get();
    json summary;
    summary["mode"] = o.mode;
    summary["seed"] = seed;
    summary["location"] = r.locationIndex;
    // The battlefield number as the game manager holds it, printed beside the record's location;
    // -1 when no manager exists.
    summary["environment"] = gm ? gm->battleNumber : -1;
    summary["winner"] = tally.gameOver ? json(sideName(tally.gameOver->player)) : json(nullptr);
    summary["game_over_time"] = tally.gameOver ? json(tidy(tally.gameOver->time)) : json(nullptr);
    summary["popup"] = tally.popup ? json(tally.popup->flag ? "win" : "lose") : json(nullptr);
    summary["popup_time"] = tally.popup ? json(tidy(tally.popup->time)) : json(nullptr);
    summary["frames"] = frames;
    summary["player"] = sideSummary(r.playerTroops, r.PlayerSelectedUnitsCount, tally.deployed[1],
                                    gm ? gm->playerParent.get() : nullptr);
    summary["enemy"] = sideSummary(r.enemyTroops, r.EnemySelectedUnitsCount, tally.deployed[0],
                                   gm ? gm->enemiesParent.get() : nullptr);
    json prefs = json::object();
    for (auto& [k, v] : s.prefs().entries()) prefs[k] = v;
    summary["prefs"] = prefs;
    out << summary.dump() << '\n';
    // Only a store opened from a given path is written back; the in-memory one goes away with the
    // world.
    if (s.file) s.file->save();
}

// Reads the values straight from each kind's prefab, without placing a unit or loading the battle
// scene. A kind whose prefab has no character or navigation agent is still listed, just without
// those fields.
void printCatalogue(const GameContent& content, std::ostream& out) {
    SimWorld s(content, std::nullopt, 1);
    json all = json::array();
    const auto& data = catalogue()._unitsData;
    for (size_t i = 0; i < data.size(); ++i) {
        const UnitsData::Data& d = *data[i];
        const GameObject* t = d.UnitPrefab.get();
        const Character* c = Character::of(t);
        const auto* agent = t ? t->getComponent<engine::NavAgent>() : nullptr;
        json e;
        e["position"] = i;
        e["id"] = static_cast<int>(d.id);
        e["kind"] = UnitsData::kindName(d.id);
        e["type"] = typeName(d.type);
        e["light"] = d.isLightWeightMelee;
        e["class"] = c ? c->typeName() : "none";
        e["price"] = Campaign::getUnitPrice(d.id);
        if (c) {
            e["spwanTime"] = c->spwanTime;
            e["lives"] = c->lives;
            e["damage"] = c->damage;
            e["minAttackDistance"] = c->minAttackDistance;
            e["AttackFreq"] = c->AttackFreq;
            e["agentFreq"] = c->agentFreq;
            e["belief"] = c->belief;
            e["freezAmount"] = c->freezAmount;
            e["electricityFactor"] = c->electricityFactor;
            e["isEvil"] = c->isEvil;
            e["myColor"] = {c->myColor.r, c->myColor.g, c->myColor.b, c->myColor.a};
        }
        if (agent) {
            e["speed"] = agent->speed();
            e["stoppingDistance"] = agent->stoppingDistance();
        }
        all.push_back(e);
    }
    out << all.dump() << '\n';
}

// Forms an enemy army through the campaign generator and prints its lines and cost without running
// a battle. With the random option the battle number is not required.
void printArmy(const GameContent& content, const ArmyOptions& o, std::ostream& out) {
    if (!o.random && (!o.battle || *o.battle < 1)) throw ArgumentError{"--battle: must be 1 or more (or use --random)"};
    SimWorld s(content, std::nullopt, o.seed);
    UiManager& m = menu(s.world, o.random ? UiState::random : UiState::campaign);
    // Stored before the generator component is added, so the generator finds the requested battle
    // in the preferences when it starts.
    if (!o.random) s.prefs().setInt(SavedKeys::battleNumber, *o.battle);
    Campaign& gen = m.gameObject().addComponent<Campaign>();
    if (o.random) gen.randomFormEnemyTroops();
    json lines = json::array();
    for (const auto& l : gen.enemyUnitsForCurrentBattle)
        lines.push_back({{"kind", UnitsData::kindName(l.id)}, {"count", l.count}});
    out << json{{"battle", gen.getBattleNumber()}, {"lines", lines}, {"cost", gen.getRealEnemyCost()}}.dump() << '\n';
}

// Measures the cost of stepping a full battlefield. A one-against-one studio battle brings up the
// scene, then the crowd is placed by hand and the frames are timed one by one.
void runBench(const GameContent& content, const BenchOptions& o, std::ostream& out) {
    if (o.perSide < 1) throw ArgumentError{"--per-side: must be 1 or more"};
    if (!(o.seconds > 0)) throw ArgumentError{"--seconds: must be above 0"};
    SimWorld s(content, std::nullopt, o.seed);
    RunOptions studio;
    studio.player = "karate:1";
    studio.enemy = "karate:1";
    studio.location = 2;
    prepare(s.world, studio);
    s.world.loadSceneNow("Game");
    // One step lets the scene's objects start before the spawners and the manager are looked up.
    // It lies outside the measured frames but does count towards the reported game seconds.
    s.world.step(1.0f / 60.0f);

    // The deployers stay out of it: every unit is placed at once.
    Spawner* playerSpawner = nullptr;
    Spawner* enemySpawner = nullptr;
    for (Spawner* sp : s.world.findAllOfType<Spawner>()) (sp->isPlayerSide() ? playerSpawner : enemySpawner) = sp;
    GameManager* gm = GameManager::Instance.get();
    const GameObject* tmpl = catalogue()._unitsData[0]->UnitPrefab.get();
    if (!gm || !tmpl || !playerSpawner || !enemySpawner) throw ArgumentError{"bench: the battle scene is incomplete"};
    for (int side = 0; side < 2; ++side) {
        bool player = side == 0;
        Spawner& sp = player ? *playerSpawner : *enemySpawner;
        GameObject* root = player ? gm->playerParent.get() : gm->enemiesParent.get();
        int columns = 24;
        for (int i = 0; i < o.perSide; ++i) {
            // Columns spread evenly from x = -6 to 6: column 0 is at -6 and column 23 at 6. Unit
            // 50 falls in column 2, row 2, at about x = -4.96.
            float x = -6.0f + 12.0f * static_cast<float>(i % columns) / static_cast<float>(columns - 1);
            float row = static_cast<float>(i / columns);
            // Rows sit 0.45 apart and advance from 16 towards the middle, the two sides mirrored.
            // The remainder keeps the depth below 13, so neither side starts beyond 3 from the
            // centre line; row 29 would be at 13.05 and wraps round to 0.05.
            float z = player ? -16.0f + std::fmod(row * 0.45f, 13.0f) : 16.0f - std::fmod(row * 0.45f, 13.0f);
            engine::Quat rot = player ? engine::Quat{} : engine::Quat::euler(0, 180, 0);
            GameObject& u = s.world.instantiate(*tmpl, {x, 0, z}, rot);
            sp.ApplyTeamMarker(u);
            u.setParent(root, true);
            Character& c = *Character::of(&u);
            // The character is given the opposing side's base name, so player units get
            // "EnemyBase" and the reverse.
            c.init(player ? "EnemyBase" : "PlayerBase");
            // Huge lives keep units from dying, so the load stays steady over the whole
            // measurement.
            c.lives = 1e9f;
        }
        // Switched off only after the loop, since the spawner still had to mark each unit with its
        // team.
        sp.gameObject().setActive(false);
    }
    const auto dt = 1.0f / 60.0f;
    // Rounded to whole frames: 20 seconds at 1/60 gives 1200.
    const auto frames = static_cast<int>(std::lround(o.seconds / dt));
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        auto a = std::chrono::steady_clock::now();
        s.world.step(dt);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // Picks the value at the given share of the sorted times, with the index held to the last
    // element. For 1200 frames, 0.5 reads index 600 and 0.99 reads index 1188.
    auto pct = [&](double p) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))]; };
    json j;
    j["per_side"] = o.perSide;
    j["frames"] = frames;
    j["game_seconds"] = tidy(s.world.time().time);
    j["wall_seconds"] = tidy(wall);
    // Game seconds per wall second: 20 seconds simulated in 4 would print 5, and above 1 means
    // faster than real time.
    j["rtf"] = tidy(o.seconds / wall);
    j["frame_ms_p50"] = tidy(pct(0.5));
    j["frame_ms_p99"] = tidy(pct(0.99));
    j["alive"] = gm->playerParent->childCount() + gm->enemiesParent->childCount();
    out << j.dump() << '\n';
}

}  // namespace game::sim
