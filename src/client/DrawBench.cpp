#include "client/DrawBench.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "battle/Character.h"
#include "battle/GameManager.h"
#include "battle/Spawner.h"
#include "client/FrameRenderer.h"
#include "client/Offscreen.h"
#include "setup/UnitsData.h"

namespace client {

using engine::GameObject;

namespace {

struct Sides {
    game::Spawner* player = nullptr;
    game::Spawner* enemy = nullptr;
    GameObject* playerRoot = nullptr;
    GameObject* enemyRoot = nullptr;
};

Sides sidesOf(engine::World& w) {
    Sides s;
    for (game::Spawner* sp : w.findAllOfType<game::Spawner>()) (sp->isPlayerSide() ? s.player : s.enemy) = sp;
    game::GameManager* gm = game::GameManager::Instance.get();
    if (gm && &gm->world() == &w) {
        s.playerRoot = gm->playerParent.get();
        s.enemyRoot = gm->enemiesParent.get();
    }
    if (!s.player || !s.enemy || !s.playerRoot || !s.enemyRoot)
        throw std::runtime_error("draw bench: the session has no complete battle scene");
    return s;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

void populateField(Session& session, int units) {
    engine::World& w = session.world();
    Sides s = sidesOf(w);
    const game::UnitsData* cat = game::UnitsData::Instance.get();
    if (!cat || cat->_unitsData.empty()) throw std::runtime_error("draw bench: no unit catalogue");
    const int columns = 24;
    for (int i = 0; i < units; ++i) {
        const bool player = i % 2 == 0;
        const int slot = i / 2;
        const auto& data = cat->_unitsData[static_cast<size_t>(slot) % cat->_unitsData.size()];
        const GameObject* tmpl = data->UnitPrefab.get();
        if (!tmpl) continue;
        float x = -6.0f + 12.0f * static_cast<float>(slot % columns) / static_cast<float>(columns - 1);
        float row = static_cast<float>(slot / columns);
        float z = player ? -15.5f + std::fmod(row * 0.6f, 14.0f) : 15.5f - std::fmod(row * 0.6f, 14.0f);
        engine::Quat rot = player ? engine::Quat{} : engine::Quat::euler(0, 180, 0);
        GameObject& u = w.instantiate(*tmpl, {x, 0, z}, rot);
        (player ? s.player : s.enemy)->ApplyTeamMarker(u);
        u.setParent(player ? s.playerRoot : s.enemyRoot, true);
        game::Character& c = *game::Character::of(&u);
        c.init(player ? "EnemyBase" : "PlayerBase");
        c.lives = 1e9f;
    }
    s.player->gameObject().setActive(false);
    s.enemy->gameObject().setActive(false);
}

DrawBenchResult runDrawBench(const game::GameContent& content, int units, int frames, int width, int height,
                             uint64_t seed) {
    Session session(content, seed, width, height);
    game::LaunchOptions o;
    o.player = "karate:1";
    o.enemy = "karate:1";
    o.location = 3;
    session.startBattle(o);
    session.world().step(1.0f / 60.0f);
    populateField(session, units);
    OffscreenTarget target(width, height);
    FrameRenderer frame(target.renderer());
    std::vector<double> ms;
    const float dt = 1.0f / 60.0f;
    for (int i = -60; i < frames; ++i) {
        session.world().step(dt);
        auto t0 = std::chrono::steady_clock::now();
        frame.draw(session.world(), static_cast<float>(i) * dt, session.lineWidgets());
        target.finish();
        auto t1 = std::chrono::steady_clock::now();
        if (i >= 0) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    DrawBenchResult r;
    r.units = units;
    r.frames = frames;
    if (!ms.empty()) {
        r.msPerFrameP50 = percentile(ms, 0.5);
        r.msPerFrameP99 = percentile(ms, 0.99);
    }
    return r;
}

}  // namespace client
