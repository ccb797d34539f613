#pragma once
// The music and effects toggles, remembered in the store.

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace game {

/// The on/off toggle of the music (isMusic) or of the sound effects, remembered in the store.
class muteSound : public engine::ComponentImpl<muteSound, engine::Behaviour> {
public:
    bool isMusic = true;  ///< controls music when true, effects when false
    engine::ObjectRef on;   ///< the icon shown while the sound is on
    engine::ObjectRef off;  ///< the icon shown while it is off

    /// Shows the icon of the stored setting.
    void start() override;
    /// Switches the setting, its icons and the music manager's level.
    void pressed();

    template <class V>
    void fields(V& v) {
        v("isMusic", isMusic);
        v("on", on);
        v("off", off);
    }
    static void describe(engine::ClassInfo::Builder<muteSound>& b);

private:
    void show(bool soundOn);
};

}  // namespace game
