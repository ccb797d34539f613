#pragma once
// Plain value types shared by the navigation world and the navmesh builder.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"

namespace engine::nav {

/// A solid box on the battlefield. Its footprint, turned by yawDegrees about +y, is cut out of the
/// walkable ground whatever its height.
struct BoxObstacle {
    Vec3 center;           ///< world units
    Vec3 halfExtents;      ///< world units, each > 0
    float yawDegrees = 0;  ///< rotation about +y, degrees
};

/// A flat walkable rectangle on the ground plane y = 0, with box obstacles carved out.
struct FieldDesc {
    float minX = 0;  ///< ground rectangle, world units; minX < maxX
    float maxX = 0;
    float minZ = 0;  ///< minZ < maxZ
    float maxZ = 0;
    std::vector<BoxObstacle> obstacles;  ///< footprints cut out of the ground
    float agentRadius = 0.35f;           ///< clearance kept from edges and obstacles, world units, in [0, 5]
    float cellSize = 0.1f;               ///< voxel size of the build, world units, in [0.02, 1]
    std::string name;                    ///< names the field's file in the navmesh folder; not part of the build
};

/// How one agent moves. Validated by NavWorld::addAgent.
struct AgentParams {
    float radius = 0.35f;          ///< body radius for separation, world units, > 0
    float height = 2.0f;           ///< body height, world units, > 0 (kept for callers; ground is flat)
    float speed = 3.5f;            ///< top speed, units/s, >= 0 (0 holds the agent still)
    float acceleration = 20.f;     ///< units/s^2, > 0; arriving agents brake at half this rate
    float stoppingDistance = 0.f;  ///< halts this far (path length) from the destination, units, >= 0
};

// An agent is named by an AgentId (platform/Handle.h); a removed agent's id stays invalid even
// after its slot is reused.

}  // namespace engine::nav
