/*
 * Keeps an image's fill amount within 0..1.
 */
#include "platform/ui/UiElements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/GameObject.h"

namespace engine {

void Image::setFillAmount(float amount) {
    // Tested first because std::clamp would let a NaN through into the stored amount.
    if (std::isnan(amount)) {
        std::fprintf(stderr, "engine: Image on \"%s\": fill amount is not a number; kept %g\n",
                     gameObject().name().c_str(), static_cast<double>(fillAmount_));
        return;
    }
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace engine
