/*
 * Turns the environment's ground and obstacle objects into a navmesh description and hands it to
 * the world's navigation service when the component is enabled. The description is computed afresh
 * from the objects' current transforms on each enabling, and the outcome is kept for built().
 */
#include "content/BattlefieldNav.h"

#include <cstdio>

#include "platform/NavAgent.h"
#include "platform/World.h"

namespace game {

engine::nav::FieldDesc BattlefieldNav::fieldDesc() const {
    engine::nav::FieldDesc f;
    f.agentRadius = agentRadius;
    f.cellSize = cellSize;
    f.name = gameObject().name();
    if (const engine::GameObject* g = ground.get()) {
        engine::Vec3 c = g->position();
        // Half the scale goes to each side of the centre: a ground at x = 2 with scale x = 10
        // spans -3 to 7.
        engine::Vec3 half = g->lossyScale() * 0.5f;
        f.minX = c.x - half.x;
        f.maxX = c.x + half.x;
        f.minZ = c.z - half.z;
        f.maxZ = c.z + half.z;
    }
    for (const engine::ObjectRef& r : obstacles)
        if (const engine::GameObject* o = r.get())
            f.obstacles.push_back({o->position(), o->lossyScale() * 0.5f, o->eulerAngles().y});
    return f;
}

void BattlefieldNav::onEnable() {
    std::string error;
    rt_.built = world().service<engine::NavigationService>().buildField(fieldDesc(), &error);
    if (!rt_.built)
        std::fprintf(stderr, "game: battlefield \"%s\": no navmesh: %s\n", gameObject().name().c_str(), error.c_str());
}

}  // namespace game
