#pragma once
// A crowd for drawing benchmarks and pictures: fills the running battle's field with units.

#include "platform/World.h"

namespace game {

/// Puts `units` units on the field of the battle running in `w`, alternating sides, every kind
/// of the catalogue in turn, in rows in front of each base, each bound to its side as a deployed
/// unit is. Both deployers stop; with `immortal` every unit gets lives enough never to die.
/// Throws std::runtime_error when `w` has no complete battle scene or no catalogue.
void fillField(engine::World& w, int units, bool immortal = true);

}  // namespace game
