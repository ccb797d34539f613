/*
 * Makes the object that plays the menu music. It stays switched off while its looping source and
 * its track lists are filled in, so that nothing starts on a half-built manager.
 */
#include "content/MenuMusic.h"

#include <memory>
#include <string>

#include "flow/MusicManager.h"
#include "platform/Audio.h"

namespace game {

using engine::GameObject;

namespace {

constexpr float kTrackSeconds = 72;  // the clips' length without samples; the client's tracks bring their own
constexpr int kTrackPairs = 2;

std::shared_ptr<const engine::AudioClip> track(const std::string& name) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = name;
    c->length = kTrackSeconds;
    return c;
}

}  // namespace

GameObject& buildMusicManager(engine::World& w) {
    GameObject& g = w.createObject("MusicManager");
    g.setActive(false);
    auto& src = g.addComponent<engine::AudioSource>();
    src.mixerGroup = "Music";
    src.loop = true;
    auto& m = g.addComponent<MusicManager>();
    for (int i = 0; i < kTrackPairs; ++i) {
        // The pairs come out as calm0 with attack0, then calm1 with attack1; filling both here
        // keeps the lists equally long.
        m.calm.push_back(track("calm" + std::to_string(i)));
        m.attack.push_back(track("attack" + std::to_string(i)));
    }
    g.setActive(true);
    return g;
}

}  // namespace game
