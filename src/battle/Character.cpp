/*
 * Drives a unit through a decision loop: stateCoroutine waits, sight picks the nearest enemy, and
 * the unit closes in, strikes or, with nobody left, runs to the base and lets TryWinMatch test for
 * victory. init has to bind the side before the loop can find targets, and the start-up records
 * the speed and attack length the loop uses. Damage passes through loseLives, which remembers the
 * killer, and then Die, which takes the unit off its side's root so that GameManager's counts see
 * the loss. Freezing stops the routines and UnFreeze starts them again.
 */
#include "battle/Character.h"

#include <algorithm>

#include "battle/ArmableBomb.h"
#include "battle/BattleEvents.h"
#include "battle/GameManager.h"
#include "battle/TeamIndex.h"
#include "platform/Animation.h"
#include "platform/Physics.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "battle/GlobalAudioManager.h"
#include "battle/particleManager.h"

namespace game {

using engine::GameObject;
using engine::Routine;
using engine::Vec3;
using engine::wait;

// startRoutine, invoke and sendMessage below reach these functions by the strings given here, so a
// rename has to change both places.
void Character::describe(engine::ClassInfo::Builder<Character>& b) {
    b.routine("stateCoroutine", &Character::stateCoroutine)
        .routine("heal", &Character::heal)
        .routine("callAirStrike", &Character::callAirStrike)
        .op("destroyMe", &Character::destroyMe)
        .op("stopAgent", &Character::stopAgent)
        .op("UnFreeze", &Character::UnFreeze)
        .op("addMoreHp", &Character::addMoreHp)
        .op("Die", &Character::Die)
        .op("Win", &Character::Win);
}

Character* Character::of(const GameObject* g) {
    // What getComponent<Character>() finds (the first live one in attach order), told by the
    // behaviours' class tables: every unit class's table leads up to this one's.
    if (!g) return nullptr;
    const engine::ClassInfo* mine = &Character::staticClassInfo();
    for (const auto& c : g->components()) {
        engine::Behaviour* b = c->asBehaviour();
        if (!b || b->isDestroyed()) continue;
        // Climbs from the behaviour's own class through its bases; meeting this class's table
        // proves the object is a Character, which is what makes the static_cast valid.
        for (const engine::ClassInfo* ci = &b->classInfo(); ci; ci = ci->base())
            if (ci == mine) return static_cast<Character*>(b);
    }
    return nullptr;
}

// A failed lookup is not final: while the cache holds no live animator, the component search runs
// again on each call.
engine::Animator* Character::animator() const {
    // Components keep their attach order, so the first animator stays the first while it lives.
    if (engine::Animator* a = animator_.value.get()) return a;
    engine::Animator* a = gameObject().getComponent<engine::Animator>();
    animator_.value = a;
    return a;
}

BattleStats& Character::stats() const {
    if (!stats_.value) stats_.value = &BattleStats::of(world());
    return *stats_.value;
}

TeamIndex& Character::targetSearch() const {
    if (!targets_.value) targets_.value = &world().service<TeamIndex>();
    return *targets_.value;
}

void Character::playState(std::string_view state) const {
    if (engine::Animator* a = animator()) a->play(state);
}

void Character::faceFlat(const Vec3& p) {
    Vec3 here = gameObject().position();
    gameObject().lookAt({p.x, here.y, p.z});
}

// --- binding and start-up ----------------------------------------------------------------

void Character::init(std::string_view iBaseTag) {
    agent = gameObject().getComponent<engine::NavAgent>();
    baseTag = std::string(iBaseTag);
    // The tag names the base under attack, not the unit's own, so the side is derived as that
    // base's attacker.
    side_ = attackerOf(iBaseTag);
    initialFreezAmount = freezAmount;
    baseTagObj = world().findWithTag(iBaseTag);
    const bool attacksPlayer = side_ == Side::enemy;
    enemiesParent = world().findWithTag(teamRootTag(otherSide(side_)));
    Vec3 base = baseTagObj ? baseTagObj->position() : Vec3{};
    // The point to reach lies 1.1 off the base along z: a base at z = 15 attacked by the player
    // side gives 16.1, one at -15 attacked by the enemy gives -16.1. Without a base object the
    // offset is taken from the origin.
    basePos = base + Vec3{0, 0, attacksPlayer ? -1.1f : 1.1f};
}

void Character::start() { commonStartUp(); }

void Character::commonStartUp() {
    firstTime = true;
    initialBelief = belief;
    initialFreezAmount = freezAmount;
    agent = gameObject().getComponent<engine::NavAgent>();
    // The loop begins with a wait of 0.1 s, so speed and attackTime, set further down, are in
    // place before its first decision. firstTime must already be true here, because decisionPause
    // reads it.
    startRoutine("stateCoroutine");
    // Kept because a strike sets the agent's own speed to 0; run writes this value back.
    speed = agent ? agent->speed() : 0;
    dead = false;
    // With no animator or no clip named like "Attack", attackTime keeps its value, 0 by default,
    // and a blow then lands without delay.
    if (engine::Animator* a = animator())
        if (const engine::AnimationClip* clip = a->findClipContaining("Attack")) attackTime = clip->length;
    if (id == unitIdentification::medik) startRoutine("heal");
    if (id == unitIdentification::airstrike) startRoutine("callAirStrike");
    run();
}

// --- the decision loop ------------------------------------------------------------------------

double Character::decisionPause() {
    // UnFreeze does not set the flag again, so a thawed unit waits the full agentFreq before it
    // decides.
    if (firstTime) {
        firstTime = false;
        return 0.1;
    }
    return agentFreq;
}

namespace {
// Stopping distance of the run to the base point: well inside the 0.9 at which a unit wins there.
// With its kind's own stopping distance (0.9 to 7.5) a unit would halt at 0.9 or farther and the
// base rule could not be counted on to fire at all; the next approach restores the kind's own.
constexpr float kBaseStoppingDistance = 0.45f;

void setStoppingDistanceIfChanged(engine::NavAgent& agent, float d) {
    if (agent.stoppingDistance() != d) agent.setStoppingDistance(d);
}
}  // namespace

void Character::approach(const GameObject& target, float d) {
    engine::NavAgent* a = agent.get();  // looked up once: the calls below cannot remove it
    if (!a) return;
    // Undoes what runToBase lowered, before the distance test below reads the stopping distance. A
    // negative value means no run to the base has happened yet and the agent still has its own.
    if (fightStoppingDistance_ >= 0) setStoppingDistanceIfChanged(*a, fightStoppingDistance_);
    // Near enough already: destination, speed and pose are left as they are.
    if (d <= a->stoppingDistance()) return;
    a->setDestination(target.position());
    // The loop in this class comes here only with d at or above minAttackDistance, so the test
    // matters to a caller that approaches from closer.
    if (d >= minAttackDistance) a->resume();  // judged by where the units stand
    run();
}

void Character::runToBase() {
    engine::NavAgent* a = agent.get();
    if (!a) return;
    // Saved on the first run only. A kind with 3 stores 3 and is lowered to 0.45; saving again on
    // the next decision would store 0.45 as the kind's own and lose the 3.
    if (fightStoppingDistance_ < 0) fightStoppingDistance_ = a->stoppingDistance();
    setStoppingDistanceIfChanged(*a, std::min(fightStoppingDistance_, kBaseStoppingDistance));
    a->setDestination(basePos);
}

Character::Sighting Character::sight() {
    findCurrentTarget();
    GameObject* target = currentTarget.get();
    if (!target) return {};
    return {target, engine::distance(gameObject().position(), target->position())};
}

Routine Character::stateCoroutine() {
    for (;;) {
        co_await wait(decisionPause());
        // The sighting holds a plain pointer, so it is used only up to the next wait. After a wait
        // the target is taken afresh from currentTarget, which yields null once the object is
        // gone.
        const Sighting s = sight();
        if (!s.target) {
            TryWinMatch();
            runToBase();
            run();
            continue;
        }
        if (s.distance < minAttackDistance) {
            if (engine::NavAgent* a = agent.get()) a->setSpeed(0);
            disableAgent();
            attack();
            // The blow lands a third of the way into the clip. With a clip of 0.9 s, AttackFreq 2
            // and agentFreq 0.5, one round takes 0.3 + 2 + 0.5 = 2.8 s.
            co_await wait(attackTime / 3.0);
            damageEnemy();
            co_await wait(AttackFreq);
        } else {
            approach(*s.target, s.distance);
        }
    }
}

// A missing enemy root gives no target, which the loop treats like a field without enemies.
void Character::findCurrentTarget() {
    GameObject* enemies = enemiesParent.get();
    currentTarget = enemies ? targetSearch().nearest(*enemies, gameObject().position()) : nullptr;
}

void Character::TryWinMatch() {
    GameManager* gm = GameManager::Instance(world()).get();
    if (!gm) return;
    GameObject* enemies = enemiesParent.get();
    // Two ways to win. Wherever the unit stands, the other side has deployed everything and its
    // root is empty; or the unit is within 0.9 of the base point and the enemy root is empty, even
    // if that side still has units to deploy.
    if (gm->didIWin(isPlayerSide()))
        gm->gameOver(gameObject().parent(), enemies, EndRule::deployedAndEmpty);
    else if (engine::distance(basePos, gameObject().position()) <= 0.9f && enemies && enemies->childCount() == 0)
        gm->gameOver(gameObject().parent(), enemies, EndRule::base);
}

// The sound and the turn do not depend on the target being alive; only the pose does, and a unit
// with damage 0 never takes it.
void Character::attack() {
    if (auto* audio = GlobalAudioManager::Instance(world()).get()) audio->playPunchAndKick();
    GameObject* target = currentTarget.get();
    if (target) faceFlat(target->position());
    Character* t = of(target);
    if (t && !t->dead && damage > 0) playState("Attacking");
}

void Character::hurt(Character& target, float amount) const {
    // Has to come before Die, since it sets the killer that Die hands to the statistics.
    target.loseLives(amount, Doer::of(*this));
    particleManager* fx = particleManager::instance(world()).get();
    Vec3 at = target.gameObject().position();
    if (target.lives <= 0) {
        if (fx) playEffectAt(fx->getBloodEffect(), at);
        target.Die();
    } else if (fx) {
        playEffectAt(fx->getPropablyAHitEffect(), at + Vec3{0, 0, 1.5f});
    }
}

void Character::damageEnemy() {
    Character* t = of(currentTarget.get());
    // The target may have died during the wait between attack and blow; it is then left alone and
    // not killed twice.
    if (!t || t->dead || damage <= 0) return;
    hurt(*t, damage);
}

void Character::loseLives(float amount, const Doer& by) {
    const float before = lives;
    lives -= amount;
    if (dead) return;
    // Only lives the unit really had are recorded: a blow of 10 against 8 lives counts as 8. The
    // field itself drops to -2, and Die uses that excess to choose the kind of death.
    stats().damaged(by, *this, std::min(amount, std::max(before, 0.0f)));
    if (lives <= 0) killer_ = by;
}

void Character::dieBy(const Doer& by) {
    if (dead) return;
    // lives is recorded but not lowered, so a unit that had lives left dies with its pose and not
    // in a burst, unless it is a kamikaze.
    stats().damaged(by, *this, std::max(lives, 0.0f));
    killer_ = by;
    Die();
}

// --- movement and poses ---------------------------------------------------------------------

void Character::run() {
    if (engine::NavAgent* a = agent.get()) {
        // Clearing the stop flag alone would not move a unit that has just struck or idled,
        // because both set the agent's speed to 0.
        a->setSpeed(speed);
        a->setIsStopped(false);
    }
    playState("Running");
}

void Character::walk() {
    if (engine::NavAgent* a = agent.get()) a->setIsStopped(false);
    playState("Walk");
}

void Character::idle() {
    if (engine::NavAgent* a = agent.get()) {
        a->setSpeed(0);
        a->setIsStopped(true);
    }
    playState("Idle");
}

void Character::disableAgent() {
    if (engine::NavAgent* a = agent.get()) a->setIsStopped(true);
}

void Character::block() {
    if (GameObject* t = currentTarget.get()) faceFlat(t->position());
    disableAgent();
    playState("Block");
}

// The qualified call bypasses overrides, so a kind with its own block still gets this one.
void Character::agonize() { Character::block(); }

void Character::stopFighting() {
    stopAllRoutines();
    block();
}

// --- the end of a unit ---------------------------------------------------------------------------

void Character::Die() {
    if (dead) return;
    particleManager* fx = particleManager::instance(world()).get();
    GameObject& self = gameObject();
    if (isEvil && fx) playEffectAt(fx->getSkulleffect(), self.position());
    if (isKamikazi()) dropBomb(enemiesParent.get());
    stopAllRoutines();
    // Set before the statistics, the event and the defeat check, so that a further Die or dieBy
    // returns at once.
    dead = true;
    if (agent) agent->setEnabled(false);
    stats().died(*this, killer_);
    killer_ = {};
    // didIWin and didILose count the children of a side's root, so leaving it is what makes this
    // unit count as lost, even while its body is still shown.
    self.setParent(nullptr, true);
    if (auto* c = self.getComponent<engine::CapsuleCollider>()) c->setEnabled(false);
    if (GameObject* att = deactivateOnDeath.get()) att->setActive(false);

    auto* audio = GlobalAudioManager::Instance(world()).get();
    // Needs more than 100 lives of excess damage: 20 lives hit for 130 end at -110 and burst, hit
    // for 100 they end at -80 and fall. isEvil rules this out, but a kamikaze bursts regardless.
    const bool burst = (lives < -100 && !isEvil) || isKamikazi();
    BattleEvents::report(world(), {.kind = BattleEvent::Kind::death,
                                   .player = isPlayerSide(),
                                   .kindName = std::string(UnitsData::kindName(id)),
                                   .unit = self.instanceId(),
                                   .flag = burst});
    if (burst) {
        if (GameObject* effect = fx ? fx->getDeatheffect() : nullptr) {
            for (size_t i : {size_t{2}, size_t{3}})
                if (GameObject* ch = effect->child(i))
                    if (auto* ps = ch->getComponent<engine::ParticleSystem>()) ps->startColor = myColor;
            playEffectAt(effect, self.position());
        }
        if (!takenByVortex && audio) audio->playPainAndDeath();
        world().destroy(self);
        if (GameManager* gm = GameManager::Instance(world()).get()) gm->didILose(isPlayerSide());
        return;
    }
    if (!takenByVortex && audio) audio->playPainAndDeath();
    playState("Die");
    // The body stays for a second to show the pose. destroyMe makes the defeat check then, whereas
    // the burst branch makes it at once.
    invoke("destroyMe", 1.0);
}

void Character::destroyMe() {
    world().destroy(gameObject());
    if (GameManager* gm = GameManager::Instance(world()).get()) gm->didILose(isPlayerSide());
}

void Character::Win() {
    if (agent) {
        agent->setIsStopped(true);
        agent->setSpeed(0);
    }
    stopAllRoutines();
    playState("Win");
    // The agent is halted now but stays enabled for another second, until stopAgent disables it.
    invoke("stopAgent", 1.0);
}

void Character::stopAgent() {
    if (!agent) return;
    agent->setIsStopped(true);
    agent->setSpeed(0);
    agent->setEnabled(false);
}

// --- freezing, conversion, healing, air strike ---------------------------------------------------

void Character::freezeWith(bool quick) {
    if (dead) return;
    stopAllRoutines();
    freezed = true;
    GameObject& self = gameObject();
    // The air strike routine may have been stopped in mid-blink, with nobody left to switch its
    // lights off, so both are put out here.
    if (self.childCount() > 3 && self.child(3)->compareTag("airStrikeSignal")) {
        self.child(3)->setActive(false);
        if (GameObject* c4 = self.child(4)) c4->setActive(false);
    }
    if (quick)
        Character::agonize();
    else
        Character::block();
    invoke("UnFreeze", quick ? 3.0 : 10.0);
    BattleEvents::report(world(), {.kind = BattleEvent::Kind::freeze, .unit = self.instanceId(), .flag = quick});
}

void Character::Freeze() { freezeWith(false); }
void Character::QuickFreeze() { freezeWith(true); }

void Character::UnFreeze() {
    // A thaw that falls due after death must not start the loop again.
    if (dead) return;
    freezAmount = initialFreezAmount;
    // Freezing stopped every routine, so each one the start-up began is begun again from its top:
    // a medic heals at once, an air strike waits its full 22 s.
    startRoutine("stateCoroutine");
    if (id == unitIdentification::medik) startRoutine("heal");
    if (id == unitIdentification::airstrike) startRoutine("callAirStrike");
    freezed = false;
    BattleEvents::report(world(), {.kind = BattleEvent::Kind::thaw, .unit = gameObject().instanceId()});
}

void Character::changeTeam(const engine::Material& mat) {
    belief = initialBelief;
    // Must precede init, which points enemiesParent at the opposite root; afterwards the unit
    // would be put back among its old side.
    if (GameObject* newSide = enemiesParent.get()) gameObject().setParent(newSide, true);
    changeTeamMarker(mat);
    // A player unit gets the tag of the base the enemy side attacks, and init derives the new side
    // from it. The event below therefore reports the side joined, not the one left.
    Character::init(attackedBaseTag(otherSide(side_)));
    BattleEvents::report(world(), {.kind = BattleEvent::Kind::convert, .player = isPlayerSide(), .unit = gameObject().instanceId()});
}

void Character::changeTeamMarker(const engine::Material& mat) {
    for (GameObject* c : gameObject().children())
        if (c->compareTag("TeamMarker"))
            if (auto* r = c->getComponent<engine::Renderer>()) r->setMaterial(mat);
}

// There is no upper limit: a unit at 100 goes to 130, whatever its kind started with.
void Character::addMoreHp() { lives += kHealAmount; }

Routine Character::heal() {
    for (;;) {
        // Read anew on each pulse, so a converted medic heals the side it has joined.
        if (GameObject* side = gameObject().parent()) {
            BattleStats& record = stats();
            record.healPulse(*this);
            // Works on a copy of references, so a change to the side's children during the
            // messages cannot upset the loop. The medic is a child of this root too and heals
            // itself.
            std::vector<engine::ObjectRef> mates(side->children().begin(), side->children().end());
            for (auto& m : mates) {
                GameObject* g = m.get();
                if (!g) continue;
                g->sendMessage("addMoreHp");
                if (const Character* mate = of(g)) record.healed(*this, *mate, kHealAmount);
                BattleEvents::report(world(), {.kind = BattleEvent::Kind::heal, .unit = g->instanceId(),
                                               .other = gameObject().instanceId()});
            }
        }
        co_await wait(3.0);
    }
}

namespace {
void armAndDrop(engine::World& w, const GameObject& bombTemplate, GameObject* targetRoot, const Vec3& aim,
                const Doer& by) {
    // The bomb appears 20 above the aim and ends 1 above it: for an aim at height 0, from y = 20
    // to y = 1. Its target root and doer are set before the jump begins.
    GameObject& bomb = w.instantiate(bombTemplate, aim + Vec3{0, 20, 0}, engine::Quat{});
    for (auto& c : bomb.components())
        if (auto* a = dynamic_cast<ArmableBomb*>(c.get())) {
            a->setTargetRoot(targetRoot);
            a->setDoer(by);
        }
    w.service<engine::TweenService>().jump(bomb, aim + Vec3{0, 1, 0}, 2.0f, 1, 0.35f, false);
}
}  // namespace

Routine Character::callAirStrike() {
    for (;;) {
        GameObject* enemies = enemiesParent.get();
        bool player = enemies && enemies->compareTag(kEnemyRootTag);
        // One round lasts 26.5 s: this wait, three flashes of two lights at 0.5 s each (3 s), and
        // 1.5 s between the two bombs.
        co_await wait(22.0);
        if (auto* audio = GlobalAudioManager::Instance(world()).get()) audio->playMorseMessage();
        auto& tweens = world().service<engine::TweenService>();
        for (int i = 0; i < 3; ++i) {
            for (size_t light : {size_t{3}, size_t{4}}) {
                GameObject* l = gameObject().child(light);
                if (l) {
                    l->setActive(true);
                    tweens.shakeScale(*l, 0.5f, 0.25f, 10, 90.0f, true);
                }
                co_await wait(0.5);
                // Looked up again because the light may have gone during the wait.
                if ((l = gameObject().child(light))) l->setActive(false);
            }
        }
        for (size_t light : {size_t{4}, size_t{3}})
            if (GameObject* l = gameObject().child(light)) l->setActive(false);
        if (GameObject* t = airStrikeBomb.get()) armAndDrop(world(), *t, enemiesParent.get(), basePos, Doer::of(*this));
        co_await wait(1.5);
        Vec3 aim;
        // The second bomb follows the current target. With none, it falls 7 short of the base
        // point, toward the field: a player unit with the point at z = 16.1 aims at 9.1, an enemy
        // unit with -16.1 aims at -9.1.
        if (GameObject* target = currentTarget.get())
            aim = target->position();
        else if (player && basePos.z > 0)
            aim = basePos - Vec3{0, 0, 7};
        else
            aim = basePos + Vec3{0, 0, 7};
        if (GameObject* t = airStrikeBomb.get()) armAndDrop(world(), *t, enemiesParent.get(), aim, Doer::of(*this));
    }
}

}  // namespace game
