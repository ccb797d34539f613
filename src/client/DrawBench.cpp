/*
 * Times the software drawing of a crowded battle and reports the median and 99th percentile per
 * frame. A session is started and filled, then each turn of the loop steps the battle and draws it
 * to an offscreen surface, with the clocks read around the drawing alone. Wall and processor times
 * are gathered side by side and reduced to quantiles at the end.
 */
#include "client/DrawBench.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "battle/BattleControls.h"
#include "client/FrameRenderer.h"
#include "client/Offscreen.h"
#include "platform/Quantiles.h"

namespace client {

using engine::GameObject;

namespace {

double percentile(std::vector<double> v, double p) {
    // `v` is a copy, so the sort leaves the caller's samples in frame order.
    std::sort(v.begin(), v.end());
    return engine::rankValueOfSorted(v, p);
}

}  // namespace

void populateField(Session& session, int units, bool immortal) {
    game::BattleControls(session.world()).fillField(units, immortal);
}

void startCrowdBattle(Session& session, int units, bool immortal) {
    game::LaunchOptions o;
    o.player = "karate:1";
    o.enemy = "karate:1";
    o.location = 3;
    session.startBattle(o);
    session.world().step(1.0f / 60.0f);
    populateField(session, units, immortal);
}

DrawBenchResult runDrawBench(const game::GameContent& content, int units, int frames, int width, int height,
                             uint64_t seed) {
    Session session(content, seed, width, height);
    startCrowdBattle(session, units, false);  // mortal: hurt units show bars, numbers, flashes
    OffscreenTarget target(width, height);
    FrameRenderer frame(target.renderer());
    std::vector<double> ms, cpu;
    const float dt = 1.0f / 60.0f;
    // The 60 turns below zero warm up and are not recorded; the time handed to the renderer starts
    // at -1 s.
    for (int i = -60; i < frames; ++i) {
        session.world().step(dt);
        const std::clock_t c0 = std::clock();
        auto t0 = std::chrono::steady_clock::now();
        frame.draw(session.world(), static_cast<float>(i) * dt);
        target.finish();
        auto t1 = std::chrono::steady_clock::now();
        const std::clock_t c1 = std::clock();
        if (i >= 0) {
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            cpu.push_back(1000.0 * static_cast<double>(c1 - c0) / CLOCKS_PER_SEC);
        }
    }
    DrawBenchResult r;
    r.units = units;
    r.frames = frames;
    // With `frames` at 0 or less nothing was recorded and the times stay 0.
    if (!ms.empty()) {
        r.msPerFrameP50 = percentile(ms, 0.5);
        r.msPerFrameP99 = percentile(ms, 0.99);
        r.cpuMsPerFrameP50 = percentile(cpu, 0.5);
        r.cpuMsPerFrameP99 = percentile(cpu, 0.99);
    }
    return r;
}

}  // namespace client
