#pragma once
// What the client draws, kept as plain data on scene objects: renderers, sprites, particle
// systems, cameras and the screen size. The engine never draws; headless runs keep the same
// data and clocks, so game code reading them (colours, which effect is playing) behaves alike.

#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Sprite.h"
#include "platform/World.h"

namespace engine {

/// A surface look, shared by value: assigning it to a renderer copies it.
struct Material {
    std::string name;  ///< the client's name for the look
    Color color;       ///< tint
    bool operator==(const Material&) const = default;
};

/// A mesh drawn with a material.
class Renderer : public ComponentImpl<Renderer, Component> {
public:
    Material material;        ///< this renderer's own copy of the look
    std::string mesh;         ///< shape name for the client: "capsule", "box", "sphere"...
    bool visible = true;      ///< drawn when visible, enabled and active

    /// The current material.
    const Material& getMaterial() const { return material; }
    /// Replaces the material with a copy of `m`.
    void setMaterial(const Material& m) { material = m; }
};

/// A flat picture drawn at the object's position.
class SpriteRenderer : public ComponentImpl<SpriteRenderer, Component> {
public:
    Sprite sprite;  ///< picture by name; empty draws nothing
    Color color;    ///< tint multiplied into the picture
};

/// A particle effect. Its clock is game time: a time scale of 0 freezes it.
class ParticleSystem : public ComponentImpl<ParticleSystem, Component> {
public:
    Color startColor;           ///< colour of newly emitted particles
    float duration = 1;         ///< seconds of game time one cycle lasts; 0 or less ends at once
    bool loop = false;          ///< whether the cycle repeats until stop()
    bool playOnAwake = true;    ///< plays from the start each time it becomes active and enabled

    /// Starts from the start (again, if playing). Ignored unless active and enabled in a running world.
    void play();
    /// Stops and rewinds to 0.
    void stop();
    /// Between play() and stop(), and for a non-looping system until its duration has passed.
    bool isPlaying() const;
    /// Seconds into the current cycle; stays at `duration` once a non-looping cycle is over.
    float time() const;

    /// Plays when playOnAwake.
    void onEnable() override;
    /// Stops.
    void onDisable() override;

private:
    double elapsed() const;
    // Playback state; a clone starts stopped.
    struct Runtime {
        bool playing = false;
        double startedAt = 0;  // game time of play()
        Runtime() = default;
        Runtime(const Runtime&) : Runtime() {}
        Runtime& operator=(const Runtime&) = delete;
    };
    Runtime rt_;
};

/// A camera for the client. Orthographic by default, as the battlefield is seen from above.
class Camera : public ComponentImpl<Camera, Component> {
public:
    float orthographicSize = 5;  ///< half the view height in world units, when orthographic
    bool orthographic = true;    ///< orthographic (true) or perspective projection

    /// The first enabled camera on an active object tagged "MainCamera" (hierarchy order), or
    /// nullptr. Walks the scene: keep the result rather than asking every frame.
    static Camera* main(World& world);
};

/// The size of the output surface in pixels. Headless, it is a portrait phone screen.
class Screen : public Service {
public:
    static constexpr int defaultWidth = 540;   ///< headless width, pixels
    static constexpr int defaultHeight = 960;  ///< headless height, pixels

    explicit Screen(World& world) : world_(&world) {}
    /// The world's screen.
    static Screen& of(World& world) { return world.service<Screen>(); }

    /// Width in pixels (> 0).
    int width() const { return width_; }
    /// Height in pixels (> 0).
    int height() const { return height_; }
    /// Sets the size (the client does on a window resize). Throws std::invalid_argument
    /// naming the values unless both are > 0; the size is then unchanged.
    void setSize(int w, int h);

private:
    World* world_;
    int width_ = defaultWidth;
    int height_ = defaultHeight;
};

}  // namespace engine
