// Drawing cost of a crowded battlefield with the software renderer onto a surface: units of every
// kind on both sides, the battle stepped at 1/60 s between frames (not timed), each frame drawn
// (timed). 60 frames a second leaves 16.7 ms for the battle and the drawing together.
// `skirmish-lines --draw-bench N` gives the same figure as one JSON line.

#include <benchmark/benchmark.h>

#include <memory>

#include "client/DrawBench.h"
#include "client/FrameRenderer.h"
#include "client/Offscreen.h"
#include "content/GameContent.h"

namespace {

const game::GameContent& content() {
    static std::unique_ptr<game::GameContent> c = game::GameContent::load(SL_CONTENT_DIR);
    return *c;
}

void BM_DrawBattlefield(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    game::Session session(content(), 1, 540, 960);
    client::startCrowdBattle(session, units, true);
    client::OffscreenTarget target(540, 960);
    client::FrameRenderer frame(target.renderer());
    for (int i = 0; i < 60; ++i) {  // the sprites of the poses in play get made here
        session.world().step(1.0f / 60.0f);
        frame.draw(session.world(), 0);
    }
    float t = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session.world().step(1.0f / 60.0f);
        state.ResumeTiming();
        frame.draw(session.world(), t += 1.0f / 60.0f);
        target.finish();
    }
    state.counters["units"] = units;
    state.counters["sprites"] = static_cast<double>(frame.spriteCache().size());
}
BENCHMARK(BM_DrawBattlefield)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
