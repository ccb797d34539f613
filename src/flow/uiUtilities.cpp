/*
 * Trims a battle-end popup once at start: it picks the part for the battle's mode, destroys the
 * others and, in the campaign, writes the battle number into the message.
 */
#include "flow/uiUtilities.h"

#include <string>

#include "platform/World.h"
#include "platform/ui/UiElements.h"
#include "setup/selectedUnitsDetails.h"
#include "flow/battleEndControls.h"

namespace game {

using battleEnd::record;
using battleEnd::modeOfBattle;

void uiUtilities::start() {
    engine::ObjectRef keep;
    switch (modeOfBattle(world())) {
        case UiState::campaign: keep = message; break;
        case UiState::studio: keep = studio; break;
        case UiState::random: keep = random; break;
        default: keep = tutorial; break;
    }
    // Compares keys rather than members, so an object assigned to two parts survives when either
    // is the one to keep.
    for (const engine::ObjectRef* part : {&message, &studio, &random, &tutorial})
        if (engine::GameObject* g = part->get(); g && part->key() != keep.key()) world().destroy(*g);
    if (modeOfBattle(world()) != UiState::campaign) return;
    engine::GameObject* m = message.get();
    engine::Text* text = m ? m->getComponentInChildren<engine::Text>(true) : nullptr;
    if (!text) return;
    const selectedUnitsDetails* rec = record(world());
    const std::string number = std::to_string(rec ? rec->locationIndex : 0);
    std::string out;
    // Builds a new string, so digits just inserted are not replaced again: "Level 1" with number
    // 11 becomes "Level 11".
    for (char c : text->text) {
        if (c == '1')
            out += number;
        else
            out += c;
    }
    text->text = out;
}

}  // namespace game
