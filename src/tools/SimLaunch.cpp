#include "content/GameContent.h"
#include "tools/SimCommon.h"

namespace game::sim {

namespace {

// Whether `world` holds the live catalogue (the catalogue is a single instance for the app).
bool hasCatalogue(const engine::World& world) {
    const UnitsData* u = UnitsData::Instance.get();
    return u && &u->world() == &world;
}

}  // namespace

void validate(const RunOptions& o) {
    validateLaunch(o);
    if (!(o.dt > 0 && o.dt <= 0.25)) throw ArgumentError{"--dt: must be above 0 and at most 0.25 seconds"};
    if (!(o.maxTime > 0)) throw ArgumentError{"--max-time: must be above 0"};
    for (auto& [t, line] : o.selects)
        if (line < 0 || line > 4 || !(t >= 0)) throw ArgumentError{"--select: expected T:LINE with T >= 0 and LINE 0 to 4"};
}

void prepareBattle(engine::World& world, const GameContent& content, const RunOptions& o) {
    validate(o);
    if (!hasCatalogue(world)) content.installCatalogue(world);
    if (!world.hasScene("Game")) content.registerScenes(world);
    prepareLaunch(world, o);
}

}  // namespace game::sim
