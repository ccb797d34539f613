#pragma once
// Fits a battle-end popup to the battle's mode.

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace game {

/// Keeps the parts of a battle-end popup that belong to the battle's mode and removes the rest;
/// in the campaign every "1" of the message becomes the battle number.
class uiUtilities : public engine::ComponentImpl<uiUtilities, engine::Behaviour> {
public:
    engine::ObjectRef message;  ///< has a Text
    engine::ObjectRef studio;
    engine::ObjectRef random;
    engine::ObjectRef tutorial;

    void start() override;

    template <class V>
    void fields(V& v) {
        v("message", message);
        v("studio", studio);
        v("random", random);
        v("tutorial", tutorial);
    }
};

}  // namespace game
