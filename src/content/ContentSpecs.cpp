#include "content/ContentSpecs.h"

namespace game {

float UnitSpec::attackClipLength() const {
    for (const engine::AnimationClip& c : clips)
        if (c.name.find("Attack") != std::string::npos) return c.length;
    return 0;
}

}  // namespace game
