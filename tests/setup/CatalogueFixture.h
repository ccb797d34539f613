#pragma once
// A running world with the unit catalogue, the setup record and a menu controller, built in
// code with the shipped kinds' types and light-melee marks in identifier order.

#include <memory>

#include "common/Clock.h"
#include "flow/UiManager.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "setup/UnitsData.h"
#include "setup/selectedUnitsDetails.h"

namespace gametest {

using game::UnitsData;
using game::unitIdentification;

inline UnitsData::unitType shippedType(int id) {
    using T = UnitsData::unitType;
    if (id <= 6) return T::melee;
    if (id <= 10 || id == 12) return T::ranged;
    if (id == 11 || id == 13 || id == 14 || id == 15) return T::magic;
    if (id <= 17 || id == 20 || id == 21) return T::special;
    return T::monster;
}

/// Fills a catalogue with one record per kind (no templates) in identifier order.
inline void fillCatalogue(UnitsData& catalogue) {
    catalogue._unitsData.clear();
    for (int id = 0; id < UnitsData::kKindCount; ++id) {
        auto d = std::make_shared<UnitsData::Data>();
        d->id = static_cast<unitIdentification>(id);
        d->type = shippedType(id);
        d->isLightWeightMelee = id <= 2;
        d->UnitIcon.name = std::string(UnitsData::kindName(d->id));
        catalogue._unitsData.push_back(d);
    }
}

struct CatalogueFixture {
    engine::World world;
    engine::PreferencesStore prefs = engine::PreferencesStore::inMemory();
    UnitsData* catalogue = nullptr;
    game::selectedUnitsDetails* record = nullptr;
    game::UiManager* menu = nullptr;

    CatalogueFixture() {
        world.setPreferences(&prefs);
        world.random().seed(1234);
        catalogue = &world.createObject("UnitsData").addComponent<UnitsData>();
        fillCatalogue(*catalogue);
        record = &world.createObject("selectedUnitsDetails").addComponent<game::selectedUnitsDetails>();
        menu = &world.createObject("UiManager").addComponent<game::UiManager>();
    }
    void step(int frames = 1) { testctx::stepFrames(world, frames); }
};

}  // namespace gametest
