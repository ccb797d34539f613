/*
 * Turns unit types into the text used in output, and gives the shared commands direct references
 * to a world's setup record and catalogue.
 */
#include "tools/SimCommon.h"

#include "content/GameContent.h"

namespace game::sim {

const char* typeName(UnitsData::unitType t) {
    switch (t) {
        case UnitsData::unitType::melee: return "melee";
        case UnitsData::unitType::ranged: return "ranged";
        case UnitsData::unitType::magic: return "magic";
        case UnitsData::unitType::special: return "special";
        default: return "monster";
    }
}

// Both dereference the instance directly, so w must already hold one.
selectedUnitsDetails& record(engine::World& w) { return *selectedUnitsDetails::Instance(w).get(); }
UnitsData& catalogue(engine::World& w) { return *UnitsData::Instance(w).get(); }

}  // namespace game::sim
