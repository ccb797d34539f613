#pragma once
// An effect that plays once each time its object becomes active, then hides its object.

#include "platform/Component.h"
#include "platform/Routine.h"

namespace engine {

/// A one-shot effect: each time its object becomes active it plays for `playTime` seconds of
/// game time, then deactivates its own object. Pools treat an inactive object as free, so this
/// is how a pooled effect returns itself. Deactivating early (or disabling the component) cuts
/// the play short; the next activation plays the full time again.
class OneShotEffect : public ComponentImpl<OneShotEffect, Behaviour> {
public:
    float playTime = 1;  ///< seconds of game time from activation to self-deactivation; read at activation

    /// From activation until the object deactivates.
    bool isPlaying() const { return rt_.playing; }
    /// Seconds of game time since this activation; 0 when not playing.
    float elapsed() const;

    /// Starts this activation's play (a playTime that is negative or not finite counts as 0, with a message).
    void onEnable() override;
    /// Ends the play and its timer.
    void onDisable() override;

private:
    Routine playOnce(double seconds);
    struct Runtime {
        bool playing = false;
        double startedAt = 0;
        Runtime() = default;
        Runtime(const Runtime&) : Runtime() {}
        Runtime& operator=(const Runtime&) = delete;
    };
    Runtime rt_;
};

}  // namespace engine
