#pragma once
// What the scripted runs add for the whole game loop: the controls found by what they do rather
// than by an operation name alone (a language, a sound toggle, a popup's way home, the tutorial
// pages), the music and mixer events, and the snapshot's music, language and visible screens.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace game::play {

/// Whether `g` is the control a `press OP ARG` step means, for the steps that name a control by
/// what it does: `setLanguage NAME` (language name or code), `pressed music|sfx`, `home` (a
/// popup's control back to the menu scene), `howToPlay` and `speed` (the battle's game speed control). Nothing (std::nullopt-like false in
/// `handled`) for other operations.
bool matchesLoopControl(engine::GameObject& g, const std::string& op, const std::string& arg, bool& handled);

/// Reports the music source's play, pause and stop ({"event":"music","clip":..,"action":..}) and
/// every level set on the mixer ({"event":"mixer","param":..,"db":..}) through `emit`, which gets
/// the event without its time, until the watch is destroyed (before the world or `emit`'s target:
/// the world's teardown stops voices). Installs a recording audio device on `w`.
class MusicWatch {
public:
    MusicWatch(engine::World& w, std::function<void(nlohmann::ordered_json)> emit);
    ~MusicWatch();
    MusicWatch(const MusicWatch&) = delete;
    MusicWatch& operator=(const MusicWatch&) = delete;

private:
    engine::World& world_;
    std::shared_ptr<std::function<void(nlohmann::ordered_json)>> emit_;  // emptied on destruction
};

/// The snapshot's additions: "music", "language" and "visible".
void addLoopSnapshot(engine::World& w, nlohmann::ordered_json& snapshot);

}  // namespace game::play
