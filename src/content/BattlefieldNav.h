#pragma once
// Builds the battlefield's navmesh when its environment becomes active: the ground rectangle and
// the obstacle boxes are read from the environment's own scene objects, so the mesh always
// matches what is drawn.

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/nav/NavTypes.h"

namespace game {

class BattlefieldNav : public engine::ComponentImpl<BattlefieldNav, engine::Behaviour> {
public:
    /// The ground: its position is the rectangle's centre, its scale x and z the rectangle's size.
    engine::ObjectRef ground;
    /// The boxes cut out of the ground: position = centre, scale = full size, yaw = turn about +y.
    std::vector<engine::ObjectRef> obstacles;
    /// Clearance kept from edges and obstacles, world units (the widest unit's radius or so).
    float agentRadius = 0.4f;
    /// Voxel size of the build, world units.
    float cellSize = 0.1f;

    template <class V>
    void fields(V& v) {
        v("ground", ground);
        v("obstacles", obstacles);
        v("agentRadius", agentRadius);
        v("cellSize", cellSize);
    }

    /// The field as the scene objects describe it now (an empty rectangle without a ground object).
    engine::nav::FieldDesc fieldDesc() const;
    /// Builds the world's navmesh from fieldDesc(); a failed build is reported on stderr.
    void onEnable() override;
    /// Whether the last build on enabling succeeded.
    bool built() const { return rt_.built; }

private:
    // A clone has built nothing yet.
    struct Runtime {
        bool built = false;
        Runtime() = default;
        Runtime(const Runtime&) : Runtime() {}
        Runtime& operator=(const Runtime&) = delete;
    };
    Runtime rt_;
};

}  // namespace game
