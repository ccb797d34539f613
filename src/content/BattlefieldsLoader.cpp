// battlefields.json: the battlefield environments (format and rules in ContentLoader.h).

#include <cmath>
#include <set>
#include <string>

#include "content/ContentLoader.h"
#include "content/JsonFields.h"

namespace game::content {

namespace {

constexpr size_t kMinBattlefields = 8;
constexpr size_t kMaxObstacles = 8;
const Range kCoordinate = Range::closed(-100, 100);

// Each edge is range-checked alone before the pairs are compared. Equal edges are refused too, so
// an accepted ground has a positive width and depth.
void readGround(const FieldReader& entry, BattlefieldSpec& b) {
    FieldReader g(entry.file(), entry.entry() + ", ground", entry.object("ground"));
    g.onlyFields({"minX", "maxX", "minZ", "maxZ"});
    b.minX = g.number("minX", kCoordinate);
    b.maxX = g.number("maxX", kCoordinate);
    b.minZ = g.number("minZ", kCoordinate);
    b.maxZ = g.number("maxZ", kCoordinate);
    if (b.maxX <= b.minX) g.fail("maxX", "must be above minX");
    if (b.maxZ <= b.minZ) g.fail("maxZ", "must be above minZ");
}

// Needs the ground of `b` already read. Only the centre is held to the ground, edges included; a
// box may overhang it.
ObstacleSpec readObstacle(const FieldReader& entry, size_t k, const Json& o, const BattlefieldSpec& b) {
    FieldReader r(entry.file(), entry.entry() + ", obstacles[" + std::to_string(k) + "]", o);
    r.onlyFields({"center", "size", "yaw"});
    ObstacleSpec s;
    std::vector<float> c = r.numbers("center", 2, kCoordinate);
    std::vector<float> size = r.numbers("size", 3, Range::positive(20));
    s.x = c[0];
    s.z = c[1];
    s.size = {size[0], size[1], size[2]};
    s.yaw = r.number("yaw", Range::closed(-360, 360));
    if (s.x < b.minX || s.x > b.maxX || s.z < b.minZ || s.z > b.maxZ) r.fail("center", "must lie on the ground");
    return s;
}

// Whether a ground point lies within `margin` of an obstacle's turned footprint.
bool nearObstacle(const ObstacleSpec& o, float x, float z, float margin) {
    // Undoing the yaw on the offset from the centre brings the point into the box's own axes,
    // where plain half-size tests work. For a box of size x 4, z 1 turned by 90 degrees, a point 2
    // away along world z lies 2 along the box's x: within 2 + 0.5, so near at margin 0.5.
    // Unturned, the same point is 2 along z, beyond 0.5 + 0.5, so clear.
    engine::Vec3 local = engine::Quat::euler(0, o.yaw, 0).inverse() * engine::Vec3{x - o.x, 0, z - o.z};
    return std::abs(local.x) <= o.size.x * 0.5f + margin && std::abs(local.z) <= o.size.z * 0.5f + margin;
}

// Needs the ground and all obstacles in `b`. The messages spell the distance out as 0.5, so
// changing kBaseMargin means changing them as well.
void checkPoint(const FieldReader& r, const char* field, const BattlefieldSpec& b, float x, float z, const char* what) {
    const float m = kBaseMargin;
    // A point exactly the margin from a ground edge passes, while one exactly the margin from an
    // obstacle's side is refused, since nearObstacle includes its limits.
    if (x < b.minX + m || x > b.maxX - m || z < b.minZ + m || z > b.maxZ - m)
        r.fail(field, std::string("puts ") + what + " less than 0.5 inside the ground");
    for (size_t k = 0; k < b.obstacles.size(); ++k)
        if (nearObstacle(b.obstacles[k], x, z, m))
            r.fail(field, std::string("puts ") + what + " within 0.5 of obstacles[" + std::to_string(k) + "]");
}

// A base at (x, z); `side` is -1 for the player's (z < 0), +1 for the enemy's (z > 0).
void readBase(const FieldReader& r, const char* field, BattlefieldSpec& b, float& x, float& z, int side) {
    std::vector<float> p = r.numbers(field, 2, kCoordinate);
    x = p[0];
    z = p[1];
    // z = 0 is refused for both sides, so the two bases can't share a position.
    if (side < 0 ? z >= 0 : z <= 0) r.fail(field, side < 0 ? "must have z below 0" : "must have z above 0");
    checkPoint(r, field, b, x, z, "the base");
    // The sign of `side` mirrors the offset about z = 0: subtracted for the player, added for the
    // enemy. The shifted point must meet the same clearances as the base itself.
    checkPoint(r, field, b, x, z + static_cast<float>(side) * kBasePointOffset, "the base point");
}

BattlefieldSpec readBattlefield(const std::string& file, size_t i, const Json& entry) {
    const std::string at = "battlefields[" + std::to_string(i) + "]";
    // This reader can label errors by index only, because the name isn't known yet; the second one
    // adds the name for all later errors.
    FieldReader first(file, at, entry);
    BattlefieldSpec b;
    b.name = first.text("name");
    FieldReader r(file, at + " (" + b.name + ")", entry);
    r.onlyFields({"name", "theme", "groundColor", "obstacleColor", "ground", "obstacles", "playerBase", "enemyBase"});
    b.theme = r.text("theme");
    b.groundColor = r.color("groundColor");
    b.obstacleColor = r.color("obstacleColor");
    // The order matters from here: obstacles are checked against the ground, and bases against
    // both.
    readGround(r, b);
    const Json& obstacles = r.array("obstacles");
    if (obstacles.size() > kMaxObstacles)
        r.fail("obstacles", "must hold at most " + std::to_string(kMaxObstacles) + " boxes");
    for (size_t k = 0; k < obstacles.size(); ++k) b.obstacles.push_back(readObstacle(r, k, obstacles[k], b));
    readBase(r, "playerBase", b, b.playerBaseX, b.playerBaseZ, -1);
    readBase(r, "enemyBase", b, b.enemyBaseX, b.enemyBaseZ, +1);
    return b;
}

}  // namespace

std::vector<BattlefieldSpec> loadBattlefields(const std::filesystem::path& path) {
    const std::string file = path.string();
    const Json doc = readJsonFile(path);
    FieldReader top(file, "top level", doc);
    top.onlyFields({"battlefields"});
    const Json& list = top.array("battlefields");
    if (list.size() < kMinBattlefields)
        top.fail("battlefields", "must hold at least " + std::to_string(kMinBattlefields) + " battlefields (found " +
                                     std::to_string(list.size()) + ")");
    std::vector<BattlefieldSpec> out;
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
        BattlefieldSpec b = readBattlefield(file, i, list[i]);
        // insert reports false in `second` when an earlier entry already has exactly this name, so
        // the later entry is the one named in the error.
        if (!names.insert(b.name).second)
            failFile(file, "battlefields[" + std::to_string(i) + "]: field \"name\" repeats the name " +
                                        inQuotes(b.name) + " (duplicate name)");
        out.push_back(std::move(b));
    }
    return out;
}

}  // namespace game::content
