/*
 * Hands out pooled effect objects, growing a pool on demand up to its limit. A getter returns an
 * inactive object without reserving it, so playEffectAt must activate it before the same pool is
 * asked again. Callers must expect null.
 */
#include "battle/particleManager.h"

#include "platform/World.h"

namespace game {

void particleManager::awake() { instance(world()).replace(*this); }

void particleManager::start() {
    for (auto& p : pools_) p.clear();
    if (DeathPrefab) {
        addToPool(Death);
        addToPool(Death);
    }
}

const engine::ObjectRef& particleManager::templateOf(Pool p) const {
    // Follows the order of enum Pool, not of the fields: Electro is 11, so ElectroPrefab comes
    // before GrenadePrefab.
    const engine::ObjectRef* order[kPoolCount] = {
        &bloodPrefab, &FrostPrefab,     &VirusPrefab, &HitPrefab,     &HitPrefab2,    &HitPrefab3,
        &HitPrefab4,  &HitPrefab5,      &SkullPrefab, &MagicPoofPrefab, &DeathPrefab, &ElectroPrefab,
        &GrenadePrefab, &BoomPrefab,    &NukePrefab,
    };
    return *order[p];
}

engine::GameObject& particleManager::addToPool(Pool p) {
    engine::GameObject& clone = world().instantiate(*templateOf(p).get());
    clone.setActive(false);
    pools_[p].push_back(clone.ref());
    return clone;
}

engine::GameObject* particleManager::get(Pool p) {
    size_t held = 0;
    for (auto& r : pools_[p]) {
        engine::GameObject* g = r.get();
        // A reference that no longer resolves stays in the vector but doesn't count towards the
        // limit, so a replacement can be made.
        if (!g) continue;
        ++held;
        if (!g->activeSelf()) return g;
    }
    if (static_cast<int32_t>(held) >= maxAmountToPool || !templateOf(p)) return nullptr;
    return &addToPool(p);
}

engine::GameObject* particleManager::getPropablyAHitEffect() { return hitEffectForDraw(world().random().range(0, 9999)); }

engine::GameObject* particleManager::hitEffectForDraw(int r) {
    // Draws 0 to 4499 split evenly, 900 to an effect: 4499 % 5 is 4, which picks getHitEffect5.
    if (r > 4499) return nullptr;
    switch (r % 5) {
        case 0: return getHitEffect();
        case 1: return getHitEffect2();
        case 2: return getHitEffect3();
        case 3: return getHitEffect4();
        default: return getHitEffect5();
    }
}

void playEffectAt(engine::GameObject* effect, const engine::Vec3& at) {
    if (!effect) return;
    effect->setPosition(at);
    effect->setActive(true);
}

}  // namespace game
