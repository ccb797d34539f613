#pragma once
// The solution-video offer of a lost campaign battle: in battles 1 to 20 it stays on the popup
// from the third time it is created for the same battle (counted in "ReplayNumber" since the
// last campaign win), and its control opens that battle's video.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace game {

class Youtube_Solutions : public engine::ComponentImpl<Youtube_Solutions, engine::Behaviour> {
public:
    static constexpr int32_t kLastBattle = 20;  ///< battles with a video

    int32_t level = 0;               ///< the campaign battle the offer belongs to
    std::vector<std::string> links;  ///< the video of battle b is links[b - 1] (https; content)

    /// Counts the creation and removes the offer unless it should stay.
    void awake() override;
    /// Opens the battle's video through the device.
    void OpenVideo();

    template <class V>
    void fields(V& v) {
        v("level", level);
        v("links", links);
    }
    static void describe(engine::ClassInfo::Builder<Youtube_Solutions>& b);
};

}  // namespace game
