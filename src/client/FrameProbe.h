#pragma once
// A frame drawn without drawing: while a probe is open on a renderer, what the client would draw
// onto it (triangles, rectangles, texts, sprites, the clip) is folded into a fingerprint and
// nothing reaches the renderer. Two frames with the same fingerprint look the same, so the window
// presents a frame only when its fingerprint has changed.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace client {

class FrameProbe {
public:
    /// Opens a probe on `target` for this thread until it is destroyed (probes may nest).
    explicit FrameProbe(SDL_Renderer* target);
    ~FrameProbe();
    FrameProbe(const FrameProbe&) = delete;
    FrameProbe& operator=(const FrameProbe&) = delete;

    /// The open probe that takes what is drawn onto `renderer`, or null: then it is drawn.
    static FrameProbe* on(SDL_Renderer* renderer);

    /// Folds `n` bytes into the fingerprint.
    void add(const void* data, size_t n);
    template <class T>
    void add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>,
                      "only values without padding bytes");
        add(&value, sizeof value);
    }
    /// Floats are folded by their bit patterns.
    void add(float value);

    uint64_t fingerprint() const { return hash_; }

private:
    SDL_Renderer* target_;
    FrameProbe* outer_;
    uint64_t hash_ = 0xcbf29ce484222325ull;  // FNV-1a
};

}  // namespace client
