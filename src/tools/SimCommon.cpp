#include "tools/SimCommon.h"

#include <cmath>

#include "content/GameContent.h"
#include "flow/UiManager.h"

namespace game::sim {

const char* sideName(bool player) { return player ? "player" : "enemy"; }

const char* typeName(UnitsData::unitType t) {
    switch (t) {
        case UnitsData::unitType::melee: return "melee";
        case UnitsData::unitType::ranged: return "ranged";
        case UnitsData::unitType::magic: return "magic";
        case UnitsData::unitType::special: return "special";
        default: return "monster";
    }
}

double tidy(double t) { return std::round(t * 1e6) / 1e6; }

SimWorld::SimWorld(const GameContent& content, const std::optional<std::string>& prefsPath, uint64_t seed) {
    if (prefsPath) file = std::make_unique<engine::PreferencesStore>(*prefsPath);
    world.setPreferences(file ? file.get() : &memory);
    world.random().seed(seed);
    content.installCatalogue(world);
    content.registerScenes(world);
}

selectedUnitsDetails& record() { return *selectedUnitsDetails::Instance.get(); }
UnitsData& catalogue() { return *UnitsData::Instance.get(); }

UiManager& menu(engine::World& world, UiState state) {
    UiManager* m = UiManager::Instance.get();
    if (!m) m = &world.createObject("UiManager").addComponent<UiManager>();
    m->_state = state;
    return *m;
}

}  // namespace game::sim
