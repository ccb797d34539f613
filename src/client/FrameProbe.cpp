/*
 * Keeps this thread's open probes as a stack linked through outer_, searched from the innermost
 * outwards, and folds bytes into a running hash.
 */
#include "client/FrameProbe.h"

#include <bit>

namespace client {

namespace {
thread_local FrameProbe* openProbe = nullptr;
}

FrameProbe::FrameProbe(SDL_Renderer* target) : target_(target), outer_(openProbe) { openProbe = this; }

// Probes must close in reverse order of opening, or openProbe would be left pointing at a
// destroyed one.
FrameProbe::~FrameProbe() { openProbe = outer_; }

FrameProbe* FrameProbe::on(SDL_Renderer* renderer) {
    for (FrameProbe* p = openProbe; p; p = p->outer_)
        if (p->target_ == renderer) return p;
    return nullptr;
}

void FrameProbe::add(const void* data, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ull;
}

void FrameProbe::add(float value) { add(std::bit_cast<uint32_t>(value)); }

}  // namespace client
