#pragma once
// The battle's sound clips, named and timed; their samples are left to the client, which
// synthesises a sound per name. One library is shared by every battle scene built from it.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Audio.h"

namespace game {

class GlobalAudioManager;

class BattleCues {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;

    /// Makes every clip (names and lengths, no samples).
    BattleCues();
    /// Sets every cue field of `manager` (arrays of 2 to 4 clips, single clips for the rest).
    void assignTo(GlobalAudioManager& manager) const;
    /// The clip called `name`; nullptr when there is none.
    Clip find(std::string_view name) const;
    /// Every clip, in the order of the manager's cue fields.
    const std::vector<Clip>& all() const { return clips_; }

private:
    std::vector<Clip> many(std::initializer_list<std::string_view> names) const;
    std::vector<Clip> clips_;
};

}  // namespace game
