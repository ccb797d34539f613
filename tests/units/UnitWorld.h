/*
 * Extends the battle fixture with an effect manager built in code and with helpers for hazard
 * templates and passive units, so unit tests need no shipped content. Construction builds the
 * battle first, then fills the effect slots with one-second templates and activates the manager.
 * Tests then make hazards and dummies from templates kept in the fixture's own template store.
 */
#pragma once
// The battle fixture plus code-built templates for the unit classes and their hazards.

#include "battle/BattleWorld.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "units/Artilery.h"
#include "units/Freezer.h"
#include "units/Freezer2.h"
#include "units/GanMan.h"
#include "units/Hammer.h"
#include "units/Kamikazi.h"
#include "units/LandMiner.h"
#include "units/Mage.h"
#include "units/Pitcher.h"
#include "units/Projectiles.h"
#include "units/Vortex.h"
#include "battle/particleManager.h"

namespace gametest {

struct UnitWorld : BattleWorld {
    particleManager* fx = nullptr;

    UnitWorld() {
        lines({1}, {1});
        build();
        GameObject& pm = world.createObject("particles");
        // The object stays inactive until all its prefab slots are filled, and only then is it
        // activated and stepped. Activating it earlier would let the manager run with empty slots.
        pm.setActive(false);
        fx = &pm.addComponent<particleManager>();
        for (engine::ObjectRef* slot : {&fx->bloodPrefab, &fx->FrostPrefab, &fx->VirusPrefab, &fx->HitPrefab,
                                        &fx->HitPrefab2, &fx->HitPrefab3, &fx->HitPrefab4, &fx->HitPrefab5,
                                        &fx->SkullPrefab, &fx->MagicPoofPrefab, &fx->GrenadePrefab, &fx->BoomPrefab,
                                        &fx->NukePrefab, &fx->ElectroPrefab}) {
            GameObject& t = templates.createObject("effect");
            t.addComponent<engine::OneShotEffect>().playTime = 1.0f;
            *slot = t.ref();
        }
        GameObject& death = templates.createObject("death");
        death.addComponent<engine::OneShotEffect>().playTime = 1.0f;
        // The death effect differs from the others: it carries four child particle systems.
        for (int i = 0; i < 4; ++i) templates.createObject("part", &death).addComponent<engine::ParticleSystem>();
        fx->DeathPrefab = death.ref();
        pm.setActive(true);
        step();
    }

    // With live false the collider starts disabled, so the hazard touches nothing until something
    // enables it. The pointer given through out refers to the template's own component, not to a
    // spawned copy, and the template store owns it.
    template <class H>
    GameObject& hazardTemplate(const std::string& name, float radius, bool live, H** out = nullptr) {
        GameObject& t = templates.createObject(name);
        auto& h = t.addComponent<H>();
        auto& s = t.addComponent<engine::SphereCollider>();
        s.radius = radius;
        s.setEnabled(live);
        if (out) *out = &h;
        return t;
    }

    /// A unit that stands still and does nothing.
    Character& dummy(bool player, const Vec3& at, float lives = 100) {
        UnitValues v{.lives = lives, .damage = 0};
        Character& c = place(unitTemplate(v, "dummy"), player, at);
        // The agent goes off before the position is set again, so the dummy stands exactly at the
        // given point and is not steered away.
        c.agent->setEnabled(false);
        c.gameObject().setPosition(at);
        return c;
    }
};

}  // namespace gametest
