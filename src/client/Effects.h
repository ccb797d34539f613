#pragma once
// What lands on the battlefield besides units: the pooled one-shot effects (blood, hit flashes,
// death bursts, skulls, poofs, blasts), projectiles and area hazards (shells, gas, lightning, frost,
// vortex holes, mines) and the air strike's bomb. Effects are told apart by their object's name,
// hazards by their behaviour class; each is drawn from its progress or age, so a halted battle
// holds them still.

#include <cstdint>
#include <string_view>

#include "client/Geometry.h"
#include "client/View.h"
#include "platform/Math.h"

namespace client {

/// A pooled effect, by the name of its template ("BloodEffect", "HitEffect3", "DeathEffect"...).
enum class EffectKind { Blood, Frost, Virus, Hit, Skull, MagicPoof, Death, Electro, Grenade, Boom, Nuke, Other };

/// The effect an object name stands for; Other for names the client does not know.
EffectKind effectKindOf(std::string_view objectName);

/// One effect at world point `at`, `t` (0 to 1) through its play. `color` is its particle start
/// colour, `second` the colour of its second part (the dying unit's colour in a death burst);
/// `seed` varies the scatter between effects.
void drawEffect(TriangleBatch& batch, const ObliqueView& view, EffectKind kind, const engine::Vec3& at, float t,
                Rgba color, Rgba second, uint32_t seed);

/// A projectile or area hazard, by behaviour class.
enum class HazardKind {
    Shell,        ///< ArtileryProjectile still flying (a thrown shell)
    Bomb,         ///< an air-strike bomb falling
    Scorch,       ///< ArtileryProjectile that went off: a scorch mark under the blast
    GasBall,      ///< smokeBall before it bursts
    GasCloud,     ///< smokeBall's cloud
    Lightning,    ///< ThunderBall
    IceBall,      ///< FreezerBall
    FreezeField,  ///< agonyHole
    Vortex,       ///< VortexHole
    Mine,         ///< LandMine
};

/// Whether the hazard lies flat on the ground (drawn under units) rather than standing up.
bool isGroundHazard(HazardKind kind);

/// A hazard at world point `at` with its volume's `radius` (world units), `age` seconds of game
/// time after it appeared; `team` is the colour of its side's marker (mines).
void drawHazard(TriangleBatch& batch, const ObliqueView& view, HazardKind kind, const engine::Vec3& at, float radius,
                float age, Rgba team, uint32_t seed);

}  // namespace client
