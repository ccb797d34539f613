/*
 * Builds the menu clips from a table of names and lengths, then hands them to the sound manager by
 * position.
 */
#include "content/MenuCues.h"

#include <utility>

#include "content/CueClips.h"
#include "flow/UiAudioManager.h"

namespace game {

namespace {
// Name and length in seconds, in the order of the manager's clip fields.
constexpr std::pair<const char*, float> kClips[] = {
    {"ui_click", 0.12f}, {"ui_main_click", 0.2f}, {"ui_main_click_2", 0.2f}, {"ui_swipe", 0.25f}, {"ui_close", 0.2f},
    {"ui_ahah", 0.45f},  {"ui_error", 0.35f},     {"ui_add", 0.15f},         {"ui_remove", 0.15f},
};
}  // namespace

MenuCues::MenuCues() : clips_(makeCueClips(kClips)) {}

// Index 3 is "ui_swipe" and goes to SwipeSound. A row inserted in the table shifts the later cues,
// so both lists must change together.
void MenuCues::assignTo(UiAudioManager& m) const {
    m.clickSound = clips_[0];
    m.mainClickSound = clips_[1];
    m.mainClickSound2 = clips_[2];
    m.SwipeSound = clips_[3];
    m.ClosePopupSound = clips_[4];
    m.ahah = clips_[5];
    m.error = clips_[6];
    m.addSound = clips_[7];
    m.removeSound = clips_[8];
}

}  // namespace game
