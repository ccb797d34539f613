#pragma once
#include <cstdint>

namespace game {

/// The menu state, and the mode of a battle (tutorial only ever as a battle mode).
enum class UiState : int32_t { home = 0, campaign = 1, random = 2, studio = 3, tutorial = 4 };

}  // namespace game
