#pragma once
// Marks a home base.

#include "platform/Component.h"

namespace game {

/// Marks a home base.
class baseManager : public engine::ComponentImpl<baseManager, engine::Behaviour> {};

}  // namespace game
