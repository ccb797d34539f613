#pragma once
// The common part of the objects that units leave or throw on the battlefield: they act only
// on units of one team root (the enemy side of whoever launched them).

#include "battle/ArmableBomb.h"
#include "battle/BattleView.h"
#include "battle/Character.h"
#include "platform/Component.h"
#include "platform/Physics.h"

namespace game {

class Hazard : public engine::Behaviour, public ArmableBomb, public LooksOnField {
public:
    /// The enemy team root: only its direct children are harmed.
    engine::ObjectRef enemyParent;
    /// The unit that put it on the field, as it was then (for the battle's statistics).
    Doer by;

    /// Sets the side this object harms.
    void init(engine::GameObject* t) { enemyParent = t; }
    void setTargetRoot(engine::GameObject* teamRoot) override { init(teamRoot); }
    void setDoer(const Doer& d) override { by = d; }

    /// The living enemy unit behind a collider, or nullptr.
    Character* enemyUnit(engine::Collider& other) const;

    bool sided() const override { return enemyParent.get() != nullptr; }
    bool forPlayer() const override;
    double bornAt() const override { return bornAt_; }

protected:
    /// Announces the object to whoever watches the battle.
    void reportCreated(std::string_view className);
    /// Enables or disables this object's trigger volume.
    void setVolume(bool on);
    /// Whether its trigger volume is on.
    bool volumeOn() const;
    /// Makes every child inactive (the flying look goes away when it goes off).
    void hideChildren();

private:
    double bornAt_ = -1;
};

}  // namespace game
