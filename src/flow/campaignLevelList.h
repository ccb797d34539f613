#pragma once
// The campaign's battle list on the mode screen's campaign level page: a row of battle tiles
// around the next battle (won ones marked, the next one picked out, later ones locked) and the
// control that goes on to the army for that battle, showing its number.

#include <cstdint>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/ui/LocalizedText.h"

namespace game {

class campaignLevelList : public engine::ComponentImpl<campaignLevelList, engine::Behaviour> {
public:
    /// Each direct child is a tile: an image, its child 0 the battle number's text.
    engine::ObjectRef tiles;
    /// The text of the control that goes on to the army; its first argument becomes the number.
    engine::Ref<engine::LocalizedText> nextBattleText;
    engine::Color wonColor{0.2f, 0.55f, 0.3f, 1};
    engine::Color nextColor{0.95f, 0.75f, 0.2f, 1};
    engine::Color lockedColor{0.25f, 0.27f, 0.34f, 1};

    enum class TileState { won, next, locked };
    /// The battle tile `i` (from 0) shows with `next` the next battle to fight, and its state:
    /// the row starts two battles before the next one, never before battle 1.
    static int32_t tileBattle(int32_t next, int i);
    static TileState tileState(int32_t next, int32_t battle);

    template <class V>
    void fields(V& v) {
        v("tiles", tiles);
        v("nextBattleText", nextBattleText);
        v("wonColor", wonColor);
        v("nextColor", nextColor);
        v("lockedColor", lockedColor);
    }
    /// Shows the stored battle ("battleNumber"; battle 1 when absent) each time the page opens.
    void onEnable() override;
};

}  // namespace game
