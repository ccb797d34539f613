/*
 * Places units through the battle's two deployers in a fixed grid, mirrored between the sides, and
 * then switches the deployers off so that the crowd stays as laid out.
 */
#include "battle/FieldFill.h"

#include <cmath>
#include <stdexcept>

#include "battle/Character.h"
#include "battle/Spawner.h"
#include "setup/UnitsData.h"

namespace game {

using engine::GameObject;

namespace {

struct Sides {
    Spawner* player = nullptr;
    Spawner* enemy = nullptr;
};

Sides sidesOf(engine::World& w) {
    Sides s;
    for (Spawner* sp : w.findAllOfType<Spawner>()) (sp->isPlayerSide() ? s.player : s.enemy) = sp;
    if (!s.player || !s.enemy || !s.player->ParentObj.get() || !s.enemy->ParentObj.get())
        throw std::runtime_error("filling the field: the session has no complete battle scene");
    return s;
}

}  // namespace

void fillField(engine::World& w, int units, bool immortal) {
    Sides s = sidesOf(w);
    const UnitsData* cat = UnitsData::Instance(w).get();
    if (!cat || cat->_unitsData.empty()) throw std::runtime_error("filling the field: no unit catalogue");
    const int columns = 24;
    for (int i = 0; i < units; ++i) {
        const bool player = i % 2 == 0;
        // Units 2k and 2k+1 share a slot, so both sides get the same kinds in the same columns.
        const int slot = i / 2;
        const auto& data = cat->_unitsData[static_cast<size_t>(slot) % cat->_unitsData.size()];
        const GameObject* tmpl = data->UnitPrefab.get();
        if (!tmpl) continue;
        float x = -6.0f + 12.0f * static_cast<float>(slot % columns) / static_cast<float>(columns - 1);
        float row = static_cast<float>(slot / columns);
        // Rows advance 0.6 toward the middle and wrap after 14. Unit 50 is slot 25, column 1, row
        // 1: x = -5.48, z = -14.9.
        float z = player ? -15.5f + std::fmod(row * 0.6f, 14.0f) : 15.5f - std::fmod(row * 0.6f, 14.0f);
        GameObject& u = (player ? s.player : s.enemy)->placeUnit(*tmpl, {x, 0, z});
        if (immortal) Character::of(&u)->lives = 1e9f;
    }
    // Comes last, since the loop places units through these deployers.
    s.player->gameObject().setActive(false);
    s.enemy->gameObject().setActive(false);
}

}  // namespace game
