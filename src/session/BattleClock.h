#pragma once
// The game's clock: the world is stepped at a fixed step (1/60 s unless a recording says
// otherwise), as battle-sim steps it, so a battle in the window is the battle a replay or
// battle-sim gives. Each drawn frame takes as many steps as the real time since the last frame
// asks for at the chosen game speed (none, one or several). The speed multiplies real time only:
// the game's own time scale still applies inside every step, so a halted battle stays halted at
// any speed.

#include <array>
#include <cstddef>

namespace game {

class BattleClock {
public:
    static constexpr double kStep = 1.0 / 60.0;
    static constexpr std::array<double, 4> kSpeeds = {0.5, 1, 2, 4};
    /// Game time one frame may step at most, whatever the step: a longer stall (a dragged
    /// window, a debugger) is dropped, so the game slows down for a moment instead of racing to
    /// catch up. Bounded in game time rather than in steps, so that a recording made at a small
    /// step (a thousandth of a second) still keeps up with real time at every speed.
    static constexpr double kMaxCatchUp = 16 * kStep;
    /// The steps one frame may take at the current step: kMaxCatchUp of them, at least one.
    int maxSteps() const;

    /// Fixed steps to take for `realSeconds` of real time since the last frame.
    int advance(double realSeconds);

    double speed() const { return kSpeeds[level_]; }
    /// The next speed up or down (held at the ends).
    void faster();
    void slower();
    /// Picks the speed from kSpeeds nearest to `s`.
    void setSpeed(double s);
    /// Changes the speed to `s` part way through a frame whose advance() left `stepsLeft` steps
    /// not yet taken: the real time those steps stood for is owed again at the new speed. Returns
    /// the steps that time now makes, in place of those left.
    int respeed(double s, int stepsLeft);
    /// Back to 1x and no time owed: the menus and a new battle start so.
    void reset();

    /// The fixed step in seconds (above 0); changing it drops the time owed.
    double step() const { return step_; }
    void setStep(double seconds);

private:
    size_t level_ = 1;
    double step_ = kStep;
    double owed_ = 0;  // real time times speed not yet stepped
};

}  // namespace game
