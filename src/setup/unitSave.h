#pragma once
// One army line: a count of one unit kind. The campaign generator's army and the selection
// screen's armies are ordered lists of it; the setup record keeps two parallel arrays instead.

#include <cstdint>
#include <vector>

#include "setup/UnitsData.h"

namespace game {

struct unitSave {
    int32_t count = 0;
    unitIdentification id = unitIdentification::karate;
    unitSave() = default;
    unitSave(int32_t c, unitIdentification i) : count(c), id(i) {}
    bool operator==(const unitSave&) const = default;
};

/// What launch preparation reads of the selection screen: the player's lines through its three
/// getters and, in the studio, the enemy's lines as a list it may reorder.
class LaunchSelection {
public:
    virtual ~LaunchSelection() = default;
    virtual int getPlayerUnitCount() const = 0;
    virtual unitIdentification getPlayerUnitIdAt(int index) const = 0;
    virtual int32_t getPlayerUnitCountAt(int index) const = 0;
    virtual std::vector<unitSave>& studioEnemyLines() = 0;
};

/// A selection held as two plain lists (tools and tests).
class FixedSelection : public LaunchSelection {
public:
    std::vector<unitSave> player, studioEnemy;
    int getPlayerUnitCount() const override { return static_cast<int>(player.size()); }
    unitIdentification getPlayerUnitIdAt(int index) const override { return player[static_cast<size_t>(index)].id; }
    int32_t getPlayerUnitCountAt(int index) const override { return player[static_cast<size_t>(index)].count; }
    std::vector<unitSave>& studioEnemyLines() override { return studioEnemy; }
};

}  // namespace game
