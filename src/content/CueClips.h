#pragma once
// The cue libraries' clips: a name and a length each and no samples; the client synthesises a
// sound per name.

#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/Audio.h"

namespace game {

/// One clip per row of `table` (name, length in seconds), in its order.
inline std::vector<std::shared_ptr<const engine::AudioClip>> makeCueClips(
    std::span<const std::pair<const char*, float>> table) {
    std::vector<std::shared_ptr<const engine::AudioClip>> out;
    out.reserve(table.size());
    for (const auto& [name, length] : table) {
        auto c = std::make_shared<engine::AudioClip>();
        c->name = name;
        c->length = length;
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace game
