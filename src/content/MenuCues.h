#pragma once
// The menu sound player's nine clips, named and timed; their samples are left to the client,
// which synthesises a sound per name, as for the battle's cues.

#include <memory>
#include <vector>

#include "platform/Audio.h"

namespace game {

class UiAudioManager;

class MenuCues {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;
    MenuCues();
    /// Sets the nine clip fields of `manager`.
    void assignTo(UiAudioManager& manager) const;
    /// Every clip, in the order of the manager's fields.
    const std::vector<Clip>& all() const { return clips_; }

private:
    std::vector<Clip> clips_;
};

}  // namespace game
