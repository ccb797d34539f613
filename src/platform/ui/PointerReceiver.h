#pragma once
// The pointer call-ins a behaviour receives on its object (UiService.h says who receives them).

#include "platform/Component.h"

namespace engine {

/// Base of behaviours that want the pointer's press and release on their object. A game
/// behaviour derives as `ComponentImpl<MyPad, PointerReceiver>`.
class PointerReceiver : public ComponentImpl<PointerReceiver, Behaviour> {
public:
    /// The pointer went down over this object (or a child that has no handler of its own).
    virtual void onPointerDown() {}
    /// The pointer that went down here came up, wherever it is now.
    virtual void onPointerUp() {}
};

}  // namespace engine
