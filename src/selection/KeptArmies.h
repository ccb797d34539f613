#pragma once
// The last armies taken into battle, kept in the preferences store so that the selection screen
// can fill them in again: the campaign's with the number of the battle it was taken into, the
// studio's two sides with their battlefield. Each line is one integer key (see SavedKeys.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup/unitSave.h"

namespace engine {
class PreferencesStore;
}

namespace game {

struct KeptArmy {
    std::vector<unitSave> player;
    std::vector<unitSave> enemy;  ///< the studio's enemy; empty in the campaign
    int32_t place = 0;            ///< campaign: the battle number; studio: the battlefield, from 1
};

namespace keptArmies {

/// Counts up to this are kept; a line's key holds kind * kLineFactor + count.
inline constexpr int32_t kLineFactor = 1000000;
/// Battlefields a studio army may name (the chooser's entries).
inline constexpr int32_t kStudioBattlefields = 8;

/// The key of line `index` (from 0) of a side, or of the place ("battle", "battlefield").
std::string lineKey(bool studio, bool player, int index);
std::string placeKey(bool studio);

/// Replaces the kept army of the mode with `army` and flushes the store. An army the keys cannot
/// hold (a count of kLineFactor or more, more than five lines) is not kept: the old one is forgotten.
void keep(engine::PreferencesStore& prefs, bool studio, const KeptArmy& army);

/// The kept army of the mode, if any. A damaged one (a kind or count out of range, a kind twice
/// on a side, a gap between lines, a missing or bad place, no player line) is forgotten with a
/// one-line warning on the store's warning stream naming the key and its value.
std::optional<KeptArmy> read(engine::PreferencesStore& prefs, bool studio);

}  // namespace keptArmies
}  // namespace game
