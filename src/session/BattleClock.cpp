/*
 * Turns real time into whole fixed steps: advance() adds time scaled by the speed to owed_, takes
 * out the full steps and keeps the remainder for the next call, while respeed() converts what is
 * left when the speed changes mid-frame.
 */
#include "session/BattleClock.h"

#include <algorithm>
#include <cmath>

namespace game {

int BattleClock::advance(double realSeconds) {
    // Written as a negation so that NaN gives 0 steps too.
    if (!(realSeconds > 0)) return 0;
    owed_ += std::min(realSeconds, 1.0) * speed();
    // A hair of tolerance so that 60 frames of 1/60 s give 60 steps despite rounding.
    auto steps = static_cast<int>(std::floor(owed_ / step_ + 1e-6));
    owed_ = std::max(0.0, owed_ - steps * step_);
    if (const int most = maxSteps(); steps > most) {
        steps = most;
        owed_ = 0;
    }
    return steps;
}

int BattleClock::maxSteps() const { return std::max(1, static_cast<int>(std::floor(kMaxCatchUp / step_ + 1e-6))); }

void BattleClock::faster() { level_ = std::min(level_ + 1, kSpeeds.size() - 1); }
void BattleClock::slower() { level_ = level_ > 0 ? level_ - 1 : 0; }

void BattleClock::setSpeed(double s) {
    size_t best = 0;
    // The strict comparison keeps the slower speed on a tie: 3 picks 2x.
    for (size_t i = 1; i < kSpeeds.size(); ++i)
        if (std::abs(kSpeeds[i] - s) < std::abs(kSpeeds[best] - s)) best = i;
    level_ = best;
}

int BattleClock::respeed(double s, int stepsLeft) {
    const double before = speed();
    setSpeed(s);
    // Dividing by the old speed gives back real time: 3 steps left at 4x with nothing owed become
    // 0.75 of a step at 1x, so 0 steps are returned and 0.75 stays owed.
    owed_ = (owed_ + std::max(0, stepsLeft) * step_) / before * speed();
    auto steps = static_cast<int>(std::floor(owed_ / step_ + 1e-6));
    owed_ = std::max(0.0, owed_ - steps * step_);
    return steps;
}

void BattleClock::setStep(double seconds) {
    step_ = seconds;
    owed_ = 0;
}

void BattleClock::reset() {
    level_ = 1;
    owed_ = 0;
}

}  // namespace game
