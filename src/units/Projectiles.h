#pragma once
// Shells, gas, lightning, frost, vortex holes and mines: objects that act on their own once a
// unit has put them on the field. None moves by itself; a launcher moves it with a jump tween.

#include "platform/Rendering.h"
#include "units/Hazard.h"

namespace game {

/// An exploding projectile: thrown shell, mine blast, kamikaze bomb, air-strike bomb.
class ArtileryProjectile : public engine::ComponentImpl<ArtileryProjectile, ArmingHazard> {
public:
    float damage = 40;
    bool isLandManie = false;
    bool isAirStrike = false;

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        v("damage", damage, engine::Limit::positive(100000));
        armingFields(v);
        v("isLandManie", isLandManie, engine::Content{});  // a mine's blast
        v("isAirStrike", isAirStrike, engine::Content{});  // an air strike's bomb
    }
    static void describe(engine::ClassInfo::Builder<ArtileryProjectile>& b);

    void start() override;
    FieldLook fieldLook() const override;
    void enableTrigger();
    void onTriggerEnter(engine::Collider& other) override;
};

/// A gas ball that releases a damaging cloud.
class smokeBall : public engine::ComponentImpl<smokeBall, ArmingHazard> {
public:
    float damage = 0.2f;  ///< per physics step inside the cloud
    engine::ObjectRef Explosion;  ///< the visible cloud (template)

    smokeBall() { destroyAfter = 4; }

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        // Gas acts at every physics step (50 a second): its damage is a small per-step amount.
        v("damage", damage, engine::Limit::positive(50));
        armingFields(v);
        v("Explosion", Explosion);
    }
    static void describe(engine::ClassInfo::Builder<smokeBall>& b);

    void start() override;
    FieldLook fieldLook() const override;
    void enableTrigger();
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
};

/// A lightning strike.
class ThunderBall : public engine::ComponentImpl<ThunderBall, Hazard> {
public:
    float damage = 60;  ///< divided by each unit's electricityFactor
    float destroyAfter = 0.6f;

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        v("damage", damage, engine::Limit::positive(100000));
        v("destroyAfter", destroyAfter, engine::Limit::positive(60));  // seconds
    }
    void start() override;
    FieldLook fieldLook() const override;
    void onTriggerEnter(engine::Collider& other) override;
};

/// A freezing ball: drains the freeze budget and freezes for 10 s when it goes below 0.
class FreezerBall : public engine::ComponentImpl<FreezerBall, Hazard> {
public:
    float damage = 15;

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        v("damage", damage, engine::Limit::positive(1000));  // freeze budget
    }
    static void describe(engine::ClassInfo::Builder<FreezerBall>& b);
    void start() override;
    FieldLook fieldLook() const override;
    void DestroyMe();
    void onTriggerEnter(engine::Collider& other) override;
};

/// A freezing field: drains the freeze budget and freezes for 3 s when it goes below 0.
class agonyHole : public engine::ComponentImpl<agonyHole, Hazard> {
public:
    engine::ObjectRef vortexEffect;  ///< the visible frost blast (template)
    float damage = 25;

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        v("damage", damage, engine::Limit::positive(1000));  // freeze budget
        v("vortexEffect", vortexEffect);
    }
    void start() override;
    FieldLook fieldLook() const override;
    void onTriggerEnter(engine::Collider& other) override;
};

/// A hole that swallows every enemy unit in it.
class VortexHole : public engine::ComponentImpl<VortexHole, Hazard> {
public:
    engine::ObjectRef vortexEffect;  ///< the visible vortex (template)

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        v("vortexEffect", vortexEffect);
    }
    void start() override;
    FieldLook fieldLook() const override;
    void onTriggerEnter(engine::Collider& other) override;
};

/// A mine: kills the first enemy that touches it and leaves a blast.
class LandMine : public engine::ComponentImpl<LandMine, Hazard> {
public:
    engine::ObjectRef Explosion;  ///< the blast (template with an ArtileryProjectile)

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        v("Explosion", Explosion);
    }
    /// Sets the side it harms and gives its marker children the layer's material.
    void init(engine::GameObject* t, const engine::Material& mat);
    void start() override;
    FieldLook fieldLook() const override;
    void onTriggerEnter(engine::Collider& other) override;

private:
    bool used_ = false;
};

}  // namespace game
