#pragma once
// Opens the studio's battlefield chooser or the campaign's preview.

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace game {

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

}  // namespace game
