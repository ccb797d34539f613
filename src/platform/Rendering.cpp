/*
 * Works out particle playback from the game clock instead of stepping it: play() records a start
 * time and the queries subtract it from the present time. Enabling and disabling the component
 * drive that state. The rest looks up the main camera and passes screen size changes on to the UI.
 */
#include "platform/Rendering.h"

#include "platform/ui/UiService.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/GameObject.h"

namespace engine {

// --- ParticleSystem ------------------------------------------------------------------------

void ParticleSystem::play() {
    if (!world().runs() || !isActiveAndEnabled()) return;
    rt_.playing = true;
    rt_.startedAt = world().time().time;
}

void ParticleSystem::stop() { rt_.playing = false; }

double ParticleSystem::elapsed() const { return rt_.playing ? world().time().time - rt_.startedAt : 0.0; }

bool ParticleSystem::isPlaying() const {
    // The flag stays set after a single cycle runs out, so the clock decides here.
    return rt_.playing && (loop || elapsed() < static_cast<double>(duration));
}

float ParticleSystem::time() const {
    double len = static_cast<double>(duration);
    // The negated test also catches a NaN duration, and fmod below never divides by zero.
    if (!rt_.playing || !(len > 0)) return 0;
    double e = elapsed();
    // With duration 2 and 5 seconds elapsed, a loop gives 1 and a single cycle 2.
    return static_cast<float>(loop ? std::fmod(e, len) : std::min(e, len));
}

void ParticleSystem::onEnable() {
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() { stop(); }

// --- Camera and Screen ---------------------------------------------------------------------

Camera* Camera::main(World& world) {
    for (GameObject* g : world.findAllWithTag("MainCamera"))
        for (Camera* c : g->getComponents<Camera>())
            if (c->enabled()) return c;
    return nullptr;
}

void Screen::setSize(int w, int h) {
    // Tested before any write, so a rejected size never reaches the UI.
    if (w <= 0 || h <= 0)
        throw std::invalid_argument("Screen::setSize: size must be positive, got " + std::to_string(w) + " x " +
                                    std::to_string(h));
    width_ = w;
    height_ = h;
    // The UI lays itself out on the same screen.
    world_->service<UiService>().setScreenSize(w, h);
}

}  // namespace engine
