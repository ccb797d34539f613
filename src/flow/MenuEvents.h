#pragma once
// What happens on the menu screens that a window shows or sounds but no state keeps: the menu
// cues played (or dropped for want of a free voice) and the shakes of refused controls. For
// tools and tests that drive the menus headless; the game itself keeps no log.

#include <functional>
#include <string>

#include "platform/World.h"

namespace game {

struct MenuEvent {
    enum class Kind { cue, shake };
    Kind kind = Kind::cue;
    double time = 0;     ///< game time
    std::string name;    ///< cue: the operation ("playError"); shake: the shaken object
    bool dropped = false;  ///< cue: every voice was busy
    float duration = 0;  ///< shake: seconds
};

class MenuEvents : public engine::Service {
public:
    explicit MenuEvents(engine::World&) {}
    /// Where events go; none by default.
    void setSink(std::function<void(const MenuEvent&)> sink) { sink_ = std::move(sink); }
    /// Emits through the world's service when someone listens.
    static void report(engine::World& w, MenuEvent e) {
        auto* s = w.findService<MenuEvents>();
        if (!s || !s->sink_) return;
        e.time = w.time().time;
        s->sink_(e);
    }

private:
    std::function<void(const MenuEvent&)> sink_;
};

}  // namespace game
