#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>

#include <nlohmann/json.hpp>

#include "battle/Character.h"
#include "battle/GameManager.h"
#include "battle/Spawner.h"
#include "content/GameContent.h"
#include "setup/LaunchArguments.h"
#include "tools/SimCommon.h"

namespace game::sim {

using json = nlohmann::ordered_json;
using engine::GameObject;

void runBench(const GameContent& content, const BenchOptions& o, std::ostream& out) {
    checkedRange(o.perSide, "--per-side", 1, kMaxPerSide);
    checkedRange(o.seconds, "--seconds", kMinBenchSeconds, kMaxBenchSeconds);
    SimWorld s(content, std::nullopt, o.seed);
    RunOptions studio;
    studio.player = "karate:1";
    studio.enemy = "karate:1";
    studio.location = 2;
    prepareLaunch(s.world, studio);
    s.world.loadSceneNow("Game");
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
            float x = -6.0f + 12.0f * static_cast<float>(i % columns) / static_cast<float>(columns - 1);
            float row = static_cast<float>(i / columns);
            float z = player ? -16.0f + std::fmod(row * 0.45f, 13.0f) : 16.0f - std::fmod(row * 0.45f, 13.0f);
            engine::Quat rot = player ? engine::Quat{} : engine::Quat::euler(0, 180, 0);
            GameObject& u = s.world.instantiate(*tmpl, {x, 0, z}, rot);
            sp.ApplyTeamMarker(u);
            u.setParent(root, true);
            Character& c = *Character::of(&u);
            c.init(attackedBaseTag(player ? Side::player : Side::enemy));
            c.lives = 1e9f;
        }
        sp.gameObject().setActive(false);
    }
    const auto dt = 1.0f / 60.0f;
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
    auto pct = [&](double p) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))]; };
    json j;
    j["per_side"] = o.perSide;
    j["frames"] = frames;
    j["game_seconds"] = tidy(s.world.time().time);
    j["wall_seconds"] = tidy(wall);
    j["rtf"] = tidy(o.seconds / wall);
    j["frame_ms_p50"] = tidy(pct(0.5));
    j["frame_ms_p99"] = tidy(pct(0.99));
    j["alive"] = gm->playerParent->childCount() + gm->enemiesParent->childCount();
    out << j.dump() << '\n';
}

}  // namespace game::sim
