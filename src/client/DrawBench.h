#pragma once
// The drawing cost with a crowded battlefield: a battle scene filled at once with units of every
// kind on both sides, stepped at 1/60 s, each frame drawn by the software renderer onto a
// surface. Only the drawing is timed; the battle's own frame cost is battle-sim's bench.

#include <cstdint>

#include "session/Session.h"

namespace client {

using game::Session;

/// Places `units` units (kinds in turn, half for each side, in ranks before each base) into the
/// running battle of `session` and stops both deployers, so the crowd is the whole field. With
/// `immortal` the units get huge lives so the crowd stays however long it is drawn; the draw
/// bench's own crowd is mortal (a few seconds of fighting leave most standing, hurt, with their
/// bars and numbers showing). Throws std::runtime_error when the session has no battle scene.
void populateField(Session& session, int units, bool immortal = true);

/// Starts the draw bench's battle in `session` (battlefield 3, one karate a side, one frame
/// stepped) and fills its field with `units` units (populateField).
void startCrowdBattle(Session& session, int units, bool immortal);

struct DrawBenchResult {
    int units = 0;   ///< units placed on the field
    int frames = 0;  ///< frames measured
    double msPerFrameP50 = 0, msPerFrameP99 = 0;  ///< drawing time per frame, milliseconds
    /// Processor time the drawing took per frame: on a shared machine a frame can wait for a
    /// processor, which counts in its time but not here.
    double cpuMsPerFrameP50 = 0, cpuMsPerFrameP99 = 0;
};

/// Measures `frames` drawn frames (after 60 untimed ones) of a `width` x `height` software frame
/// with `units` units on the field, battlefield 3, generator seed `seed`.
DrawBenchResult runDrawBench(const game::GameContent& content, int units, int frames, int width = 540,
                             int height = 960, uint64_t seed = 1);

}  // namespace client
