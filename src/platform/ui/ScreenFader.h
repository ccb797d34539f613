#pragma once
// The fade a scene transition runs on its overlay object, across the scene load.

#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Math.h"

namespace engine {

/// Runs the fade on the overlay object, which survives the load so it can clear afterwards:
/// the overlay's image rises from clear to `color` over `fadeOut` seconds of real time, the
/// scene loads, and it clears over `fadeIn` (0: the overlay goes as soon as the scene is loaded).
class ScreenFader : public ComponentImpl<ScreenFader, Behaviour> {
public:
    std::string scene;
    Color color;
    double startedAt = 0;  // unscaled time
    float fadeOut = 0;
    float fadeIn = 0;

    void update() override;
    void onSceneLoaded(std::string_view) override;
    /// Whether the load is still to come.
    bool loadAhead() const;

private:
    void setCover(float fraction);

    bool loadRequested_ = false;
    bool fadingIn_ = false;
};

}  // namespace engine
