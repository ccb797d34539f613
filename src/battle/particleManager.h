#pragma once
// Fifteen pools of one-shot visual effects. An object of a pool is free while inactive; the
// effect deactivates its own object when it has played out, which returns it to its pool.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/SingleInstance.h"

namespace game {

class particleManager : public engine::ComponentImpl<particleManager, engine::Behaviour> {
public:
    enum Pool {
        Blood, Frost, Virus, Hit, Hit2, Hit3, Hit4, Hit5, Skull, MagicPoof, Death, Electro, Grenade, Boom, Nuke,
        kPoolCount
    };

    static engine::SingleInstance<particleManager>& instance(engine::World& w) {
        return engine::singleInstanceIn<particleManager>(w);
    }

    /// The most objects any one pool may hold.
    int32_t maxAmountToPool = 3;

    // Templates, scene content.
    engine::ObjectRef bloodPrefab, FrostPrefab, VirusPrefab, HitPrefab, HitPrefab2, HitPrefab3, HitPrefab4,
        HitPrefab5, SkullPrefab, MagicPoofPrefab, DeathPrefab, GrenadePrefab, BoomPrefab, NukePrefab, ElectroPrefab;

    void awake() override;
    void start() override;

    engine::GameObject* getBloodEffect() { return get(Blood); }
    engine::GameObject* getFrostEffect() { return get(Frost); }
    engine::GameObject* getVirusEffect() { return get(Virus); }
    engine::GameObject* getHitEffect() { return get(Hit); }
    engine::GameObject* getHitEffect2() { return get(Hit2); }
    engine::GameObject* getHitEffect3() { return get(Hit3); }
    engine::GameObject* getHitEffect4() { return get(Hit4); }
    engine::GameObject* getHitEffect5() { return get(Hit5); }
    engine::GameObject* getSkulleffect() { return get(Skull); }
    engine::GameObject* getMagicPoofeffect() { return get(MagicPoof); }
    engine::GameObject* getDeatheffect() { return get(Death); }
    engine::GameObject* getElectroffect() { return get(Electro); }
    engine::GameObject* getGrenadeffect() { return get(Grenade); }
    engine::GameObject* getBoomeffect() { return get(Boom); }
    engine::GameObject* getNukeeffect() { return get(Nuke); }
    /// One of the five hit flashes about 45 % of the time, else nothing.
    engine::GameObject* getPropablyAHitEffect();
    /// The same choice for a given draw r in [0, 9999).
    engine::GameObject* hitEffectForDraw(int r);

    /// Objects a pool holds now.
    size_t poolSize(Pool p) const { return pools_[p].size(); }

private:
    engine::GameObject* get(Pool p);
    const engine::ObjectRef& templateOf(Pool p) const;
    engine::GameObject& addToPool(Pool p);

    std::array<std::vector<engine::ObjectRef>, kPoolCount> pools_;
};

/// Places an effect from a pool at `at` and starts it; does nothing for no effect.
void playEffectAt(engine::GameObject* effect, const engine::Vec3& at);

}  // namespace game
