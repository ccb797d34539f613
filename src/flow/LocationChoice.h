#pragma once
// Screen objects tagged with a menu state, and the battlefield choice: the opener that offers the
// studio's chooser or the campaign's preview, the chooser's list with its highlights, and the
// preview picture of the next campaign battlefield.

#include <cstdint>
#include <vector>

#include "setup/UiState.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Sprite.h"

namespace game {

/// Marks a screen object as belonging to one menu state.
class uiStateIdentity : public engine::ComponentImpl<uiStateIdentity, engine::Behaviour> {
public:
    UiState id = UiState::home;
    template <class V>
    void fields(V& v) {
        v("id", id);
    }
};

/// Sets its object's popup opener to the studio's chooser or the campaign's preview.
class locationPopUpOpener : public engine::ComponentImpl<locationPopUpOpener, engine::Behaviour> {
public:
    engine::ObjectRef chooseLocation;
    engine::ObjectRef LocationInfo;
    template <class V>
    void fields(V& v) {
        v("chooseLocation", chooseLocation);
        v("LocationInfo", LocationInfo);
    }
    void onEnable() override;
};

/// The chooser's list: each direct child is a battlefield entry (numbered from 1), whose child 1
/// is its highlight.
class setLocationIndex : public engine::ComponentImpl<setLocationIndex, engine::Behaviour> {
public:
    void start() override;
    void setLocationIndexForStudioMode(int32_t index);

private:
    void highlight(int32_t index);
};

/// One entry of the chooser: its button passes the entry's number to the list.
class locationEntry : public engine::ComponentImpl<locationEntry, engine::Behaviour> {
public:
    int32_t index = 1;
    template <class V>
    void fields(V& v) {
        v("index", index);
    }
    static void describe(engine::ClassInfo::Builder<locationEntry>& b);
    void setLocationIndexForStudioMode();
};

/// The preview of the next campaign battlefield: picture "battleNumber" mod 8.
class seeLocation : public engine::ComponentImpl<seeLocation, engine::Behaviour> {
public:
    std::vector<engine::Sprite> images;
    void start() override;
};

}  // namespace game
