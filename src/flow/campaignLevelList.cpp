/*
 * Redraws the campaign page from the stored battle number whenever the page is enabled. The number
 * fixes which battles the row of tiles shows, each tile's colour follows from comparing its battle
 * with that number, and the continue control's text gets the same number.
 */
#include "flow/campaignLevelList.h"

#include <algorithm>
#include <string>

#include "flow/SavedKeys.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "platform/ui/UiElements.h"

namespace game {

// With next = 7 the tiles show 5, 6, 7, 8 and so on; with next = 1 the lower bound turns -1 into
// 1, so the row starts 1, 2, 3.
int32_t campaignLevelList::tileBattle(int32_t next, int i) { return std::max(1, next - 2) + i; }

campaignLevelList::TileState campaignLevelList::tileState(int32_t next, int32_t battle) {
    if (battle < next) return TileState::won;
    return battle == next ? TileState::next : TileState::locked;
}

void campaignLevelList::onEnable() {
    engine::PreferencesStore& prefs = world().preferences();
    // A damaged store could hold anything; the campaign counts from battle 1.
    const int32_t next =
        prefs.hasKey(SavedKeys::battleNumber) ? std::max<int32_t>(1, prefs.getInt(SavedKeys::battleNumber)) : 1;
    if (engine::GameObject* row = tiles.get()) {
        int i = 0;
        for (engine::GameObject* tile : row->children()) {
            const int32_t battle = tileBattle(next, i++);
            const TileState state = tileState(next, battle);
            if (auto* img = tile->getComponent<engine::Image>())
                img->color = state == TileState::won ? wonColor : state == TileState::next ? nextColor : lockedColor;
            if (engine::GameObject* number = tile->child(0))
                if (auto* t = number->getComponent<engine::Text>()) t->text = std::to_string(battle);
        }
    }
    if (engine::LocalizedText* t = nextBattleText.get()) {
        // The arguments only feed the text; refresh is called after them so that the new number is
        // shown.
        t->args = {std::to_string(next)};
        t->refresh();
    }
}

}  // namespace game
