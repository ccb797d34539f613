#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/Character.h"
#include "battle/GameManager.h"
#include "battle/Spawner.h"
#include "content/GameContent.h"
#include "flow/BattleLaunch.h"
#include "platform/NavAgent.h"
#include "platform/Quantiles.h"
#include "platform/World.h"
#include "platform/WorkerPool.h"
#include "setup/LaunchArguments.h"
#include "setup/selectedUnitsDetails.h"
#include "tools/SimCommon.h"

namespace game::sim {

using json = nlohmann::ordered_json;
using engine::GameObject;

namespace {

// Bodies of radius r packed as tightly as discs go cover 0.9069 of the ground.
constexpr double kDiscPacking = 0.9069;
// The field the bench has always measured (studio location 2), and its old layout.
constexpr size_t kClassicField = 1;
// Elsewhere each side stands in a block this far apart, unit from unit, facing the other side
// across a gap at the middle of the field.
constexpr float kBlockSpacing = 0.9f;
constexpr float kMiddleGap = 3.0f;
constexpr float kEdgeMargin = 1.0f;

double walkableArea(const BattlefieldSpec& b) {
    double area = static_cast<double>(b.maxX - b.minX) * static_cast<double>(b.maxZ - b.minZ);
    for (const ObstacleSpec& o : b.obstacles) area -= static_cast<double>(o.size.x) * static_cast<double>(o.size.z);
    return std::max(area, 0.0);
}

// How many bodies of radius r one side can field when both sides fill the ground as tightly as
// bodies fit.
int holdsPerSide(const BattlefieldSpec& b, float radius) {
    const double body = std::numbers::pi * static_cast<double>(radius) * static_cast<double>(radius);
    return static_cast<int>(walkableArea(b) * kDiscPacking / body / 2);
}

size_t chooseField(const GameContent& content, const BenchOptions& o, float radius) {
    const auto& fields = content.battlefields();
    if (!o.field.empty()) {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == o.field) return i;
        std::string names;
        for (const BattlefieldSpec& b : fields) names += (names.empty() ? "" : ", ") + b.name;
        throw ArgumentError{"--field: no battlefield is named \"" + o.field + "\" (there are: " + names + ")"};
    }
    if (fields.size() > kClassicField && o.perSide <= holdsPerSide(fields[kClassicField], radius)) return kClassicField;
    size_t best = 0;
    for (size_t i = 1; i < fields.size(); ++i)
        if (walkableArea(fields[i]) > walkableArea(fields[best])) best = i;
    return best;
}

// Where unit i of a side stands at the start.
engine::Vec3 placeOf(const BattlefieldSpec& b, size_t field, bool player, int i) {
    if (field == kClassicField) {
        const int columns = 24;
        float x = -6.0f + 12.0f * static_cast<float>(i % columns) / static_cast<float>(columns - 1);
        float row = static_cast<float>(i / columns);
        float z = player ? -16.0f + std::fmod(row * 0.45f, 13.0f) : 16.0f - std::fmod(row * 0.45f, 13.0f);
        return {x, 0, z};
    }
    const float width = b.maxX - b.minX - 2 * kEdgeMargin;
    const int columns = std::max(1, static_cast<int>(width / kBlockSpacing) + 1);
    const float midZ = (b.minZ + b.maxZ) * 0.5f;
    const float depth = std::max(kBlockSpacing, (b.maxZ - b.minZ) * 0.5f - kMiddleGap - kEdgeMargin);
    const float x = b.minX + kEdgeMargin + kBlockSpacing * static_cast<float>(i % columns);
    const float back = kMiddleGap + std::fmod(kBlockSpacing * static_cast<float>(i / columns), depth);
    return {x, 0, player ? midZ - back : midZ + back};
}

// A digest of where every unit stands at the end, bit for bit: equal digests from two builds mean
// that a change of speed did not change the battle.
std::string positionsHash(const GameManager& gm) {
    uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int b = 0; b < 4; ++b) h = (h ^ ((bits >> (8 * b)) & 0xffu)) * 0x100000001b3ull;
    };
    for (const GameObject* root : {gm.playerParent.get(), gm.enemiesParent.get()}) {
        if (!root) continue;
        for (const GameObject* u : root->children()) {
            const engine::Vec3 p = u->position();
            mix(p.x), mix(p.y), mix(p.z);
        }
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// The catalogue's entry of the kind named `name` (empty: the first kind).
const UnitsData::Data& unitKindFor(engine::World& w, const std::string& name) {
    const auto& all = catalogue(w)._unitsData;
    if (all.empty() || !all[0]) throw ArgumentError{"bench: the catalogue has no unit kinds"};
    if (name.empty()) return *all[0];
    unitIdentification id{};
    if (UnitsData::kindFromName(name, id))
        for (const auto& d : all)
            if (d && d->id == id) return *d;
    std::string names;
    for (const auto& d : all)
        if (d) names += (names.empty() ? "" : ", ") + std::string(UnitsData::kindName(d->id));
    throw ArgumentError{"--kind: no unit kind is named \"" + name + "\" (there are: " + names + ")"};
}

}  // namespace

void runBench(const GameContent& content, const BenchOptions& o, std::ostream& out) {
    checkedRange(o.perSide, "--per-side", 1, kMaxPerSide);
    checkedRange(o.seconds, "--seconds", kMinBenchSeconds, kMaxBenchSeconds);
    checkedRange(o.spread, "--spread", 0.0, 60.0);
    HeadlessWorld s(content, o.seed, o.workers);
    RunOptions studio;
    studio.player = "karate:1";
    studio.enemy = "karate:1";
    studio.location = 2;
    prepareLaunch(s.world, studio);
    const UnitsData::Data& units = unitKindFor(s.world, o.kind);
    const GameObject* tmpl = units.UnitPrefab.get();
    const engine::NavAgent* tmplAgent = tmpl ? tmpl->getComponent<engine::NavAgent>() : nullptr;
    if (!tmpl || !tmplAgent)
        throw ArgumentError{"bench: the kind " + std::string(UnitsData::kindName(units.id)) + " has no template with an agent"};
    const size_t fieldIndex = chooseField(content, o, tmplAgent->radius);
    const BattlefieldSpec& field = content.battlefields()[fieldIndex];
    if (selectedUnitsDetails* rec = selectedUnitsDetails::Instance(s.world).get())
        rec->locationIndex = static_cast<int32_t>(fieldIndex) + 1;  // the studio's battlefields count from 1
    s.world.loadSceneNow("Game");
    s.world.step(1.0f / 60.0f);

    // The deployers stay out of it: the bench places the units itself.
    Spawner* playerSpawner = nullptr;
    Spawner* enemySpawner = nullptr;
    for (Spawner* sp : s.world.findAllOfType<Spawner>()) (sp->isPlayerSide() ? playerSpawner : enemySpawner) = sp;
    GameManager* gm = GameManager::Instance(s.world).get();
    if (!gm || !playerSpawner || !enemySpawner) throw ArgumentError{"bench: the battle scene is incomplete"};
    playerSpawner->gameObject().setActive(false);
    enemySpawner->gameObject().setActive(false);

    const auto dt = 1.0f / 60.0f;
    // Unit i of each side is placed on frame i mod placingFrames: every frame gets an even share
    // from all over the block, and the units' decisions (every agentFreq after their start-up)
    // fall evenly on the frames of each decision period, as with units deployed one at a time.
    const int placingFrames = std::max(1, static_cast<int>(std::lround(o.spread / dt)));
    for (int f = 0; f < placingFrames; ++f) {
        for (int side = 0; side < 2; ++side) {
            const bool player = side == 0;
            Spawner& sp = player ? *playerSpawner : *enemySpawner;
            for (int i = f; i < o.perSide; i += placingFrames)
                Character::of(&sp.placeUnit(*tmpl, placeOf(field, fieldIndex, player, i)))->lives = 1e9f;
        }
        if (f + 1 < placingFrames) s.world.step(dt);
    }

    const auto frames = static_cast<int>(std::lround(o.seconds / dt));
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    engine::FrameStageTimes stages;
    std::vector<std::vector<double>> stageMs(o.phases ? engine::FrameStageTimes::Count : 0);
    for (auto& v : stageMs) v.reserve(static_cast<size_t>(frames));
    if (o.phases) s.world.setStageTimes(&stages);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        auto a = std::chrono::steady_clock::now();
        s.world.step(dt);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
        for (size_t k = 0; k < stageMs.size(); ++k) stageMs[k].push_back(stages.ms[k]);
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    s.world.setStageTimes(nullptr);
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) { return engine::rankValueOfSorted(sorted, p); };
    const double walkable = walkableArea(field);
    const int holds = holdsPerSide(field, tmplAgent->radius);
    json j;
    j["per_side"] = o.perSide;
    j["kind"] = UnitsData::kindName(units.id);
    j["threads"] = s.world.workers().threads();
    j["field"] = field.name;
    j["walkable_m2"] = tidy(walkable);
    j["holds_per_side"] = holds;
    j["fill"] = tidy(static_cast<double>(o.perSide) / std::max(holds, 1));  // share of the ground the bodies cover when packed
    j["units_per_m2"] = tidy(2.0 * o.perSide / std::max(walkable, 1e-9));
    j["spread_seconds"] = tidy(placingFrames * static_cast<double>(dt));
    j["frames"] = frames;
    j["game_seconds"] = tidy(s.world.time().time);
    j["wall_seconds"] = tidy(wall);
    j["rtf"] = tidy(o.seconds / wall);
    j["ns_per_unit_frame"] = tidy(wall * 1e9 / frames / (2.0 * o.perSide));
    j["frame_ms_p50"] = tidy(pct(0.5));
    j["frame_ms_p99"] = tidy(pct(0.99));
    j["frame_ms_max"] = tidy(sorted.back());
    j["alive"] = gm->playerParent->childCount() + gm->enemiesParent->childCount();
    if (o.phases) {
        json p50 = json::object(), mean = json::object();
        for (size_t k = 0; k < stageMs.size(); ++k) {
            std::vector<double>& v = stageMs[k];
            double sum = 0;
            for (double x : v) sum += x;
            mean[engine::FrameStageTimes::kNames[k]] = tidy(sum / static_cast<double>(std::max<size_t>(v.size(), 1)));
            std::sort(v.begin(), v.end());
            p50[engine::FrameStageTimes::kNames[k]] = tidy(engine::rankValueOfSorted(v, 0.5));
        }
        j["phase_ms_p50"] = std::move(p50);
        j["phase_ms_mean"] = std::move(mean);
    }
    j["positions_hash"] = positionsHash(*gm);
    out << j.dump() << '\n';
}

}  // namespace game::sim
