#pragma once
// Marks a screen object as belonging to one menu state.

#include "platform/Component.h"
#include "setup/UiState.h"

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

}  // namespace game
