#pragma once
// The unit catalogue: one kind record per unit kind, with its template and icon. Survives scene
// loads and exists once in each game (world) for the game's whole life.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/SingleInstance.h"
#include "platform/Sprite.h"

namespace game {

class LaunchSelection;

class UnitsData : public engine::ComponentImpl<UnitsData, engine::Behaviour> {
public:
    /// Identifier of a unit kind.
    enum class unitIdentification : int32_t {
        karate = 0, heavy = 1, spear = 2, hammer = 3, twoHanded = 4, knight = 5, brute = 6, hunter = 7,
        ak47 = 8, grenade = 9, gas = 10, freezer = 11, thunder = 12, mage = 13, disruption = 14, vortex = 15,
        kamikazi = 16, landmine = 17, spider = 18, skeleton = 19, medik = 20, airstrike = 21,
    };
    static constexpr int kKindCount = 22;

    /// Broad class of a kind; only the campaign generator reads it.
    enum class unitType : int32_t { melee = 0, ranged = 1, magic = 2, special = 3, monster = 4 };

    /// One kind. The catalogue owns the records; army arrays share them.
    struct Data {
        engine::ObjectRef UnitPrefab;  ///< the unit's template
        engine::Sprite UnitIcon;
        unitType type = unitType::melee;
        unitIdentification id = unitIdentification::karate;
        bool isLightWeightMelee = false;
    };
    using DataRef = std::shared_ptr<const Data>;

    static engine::SingleInstance<UnitsData>& Instance(engine::World& w) {
        return engine::singleInstanceIn<UnitsData>(w);
    }

    /// The kinds in catalogue order.
    std::vector<DataRef> _unitsData;
    /// Per slot of a side: a catalogue position, or -1 for an empty slot.
    std::vector<int32_t> PlayerSelectedUnits;
    std::vector<int32_t> EnemySelectedUnits;

    void awake() override;

    /// Catalogue position of the first entry with `id`, scanning from 0; -1 if none.
    int findUnitById(unitIdentification id) const;
    /// The record of `id`, or nullptr when the catalogue lacks it.
    DataRef findData(unitIdentification id) const;
    engine::ObjectRef getPlayerUnit(int index) const;
    engine::ObjectRef getEnemyUnit(int index) const;
    /// Icon of a slot: the player's slots when `team` is exactly "player", else the enemy's.
    engine::Sprite getIcon(std::string_view team, int index) const;
    void fillPlayer(int pos, int value) { PlayerSelectedUnits[static_cast<size_t>(pos)] = value; }
    void fillEnemy(int pos, int value) { EnemySelectedUnits[static_cast<size_t>(pos)] = value; }
    void initPlayerUnitsDataArray();
    void initEnemyUnitsDataArray();
    bool isPlayerUnitsSelectionOk() const;
    bool isEnemyUnitsSelectionOk() const;

    // Launch preparation: each writes new arrays into the battle setup record.
    /// Campaign and studio battles: the enemy (in the studio the selection's enemy lines, sorted
    /// in place by ascending price; else the campaign generator's army), the player's lines, the
    /// menu state as the game mode and, in the campaign, the battle number as the location.
    void prepareForLaunch(LaunchSelection& selection);
    void prepareEnemyForLaunchInRandom();
    void preparePlayerForLaunchInRandom();
    void prepareTutorial();
    void prepareTutorial2();

    /// The kind's identifier name ("karate", "twoHanded"...).
    static std::string_view kindName(unitIdentification id);
    /// The kind with that identifier name; false when there is none.
    static bool kindFromName(std::string_view name, unitIdentification& out);
};

using unitIdentification = UnitsData::unitIdentification;

}  // namespace game
