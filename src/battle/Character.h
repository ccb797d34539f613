#pragma once
// The behaviour of every fighting unit: it targets the nearest enemy, runs to it, strikes,
// dies, and with no enemy left runs to the enemy base and may win there. The unit classes
// derive from it and replace the operations marked virtual.

#include <string>
#include <string_view>

#include "battle/BattleStats.h"
#include "battle/Side.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/NavAgent.h"
#include "platform/Rendering.h"
#include "setup/UnitsData.h"

namespace engine {
class Animator;
}

namespace game {

class TeamIndex;

class Character : public engine::ComponentImpl<Character, engine::Behaviour> {
public:
    using Vec3 = engine::Vec3;
    using ObjectRef = engine::ObjectRef;

    // Fields in declaration order; "template" values come with the kind's template.
    float lives = 100;             ///< template
    float belief = 20;             ///< template; conversion resistance
    float damage = 10;             ///< template; lives taken by one blow
    float minAttackDistance = 1.4f;  ///< template; strikes when the target is closer
    ObjectRef currentTarget;
    std::string baseTag;
    engine::Ref<engine::NavAgent> agent;
    ObjectRef enemiesParent;
    bool dead = false;
    ObjectRef baseTagObj;
    Vec3 basePos{};
    float speed = 0;
    float attackTime = 0;
    float initialBelief = 0;
    float freezAmount = 20;        ///< template; freeze budget
    float initialFreezAmount = 0;
    float spwanTime = 3;           ///< template; the kind's deployment interval
    ObjectRef deactivateOnDeath;
    float AttackFreq = 2;          ///< template; pause after each blow
    float electricityFactor = 1;   ///< template; divides lightning damage
    bool freezed = false;
    bool isEvil = false;           ///< template
    engine::Color myColor{};       ///< template; colour of the burst death
    float agentFreq = 0.5f;        ///< template; seconds between decisions
    bool firstTime = true;
    unitIdentification id = unitIdentification::karate;  ///< template
    ObjectRef airStrikeBomb;       ///< template
    bool takenByVortex = false;    ///< template

    /// The field list (platform/Fields.h): the kind's content values with their limits, then
    /// the references a template carries.
    template <class V>
    void fields(V& v) {
        using engine::Limit;
        v("spwanTime", spwanTime, Limit::positive(120));           // seconds
        v("lives", lives, Limit::positive(100000));
        v("damage", damage, Limit::closed(0, 10000));              // 0 never strikes
        v("minAttackDistance", minAttackDistance, Limit::positive(20));  // world units
        v("AttackFreq", AttackFreq, Limit::closed(0, 60));         // seconds
        v("agentFreq", agentFreq, Limit::positive(10));            // seconds
        v("belief", belief, Limit::closed(0, 1000));
        v("freezAmount", freezAmount, Limit::closed(0, 1000));
        v("electricityFactor", electricityFactor, Limit::positive(100));
        v("isEvil", isEvil, engine::Content{});
        v("myColor", myColor, engine::Content{});
        v("currentTarget", currentTarget);
        v("agent", agent);
        v("enemiesParent", enemiesParent);
        v("baseTagObj", baseTagObj);
        v("deactivateOnDeath", deactivateOnDeath);
        v("airStrikeBomb", airStrikeBomb);
        v("takenByVortex", takenByVortex);
    }
    static void describe(engine::ClassInfo::Builder<Character>& b);

    // --- the kinds may replace these -------------------------------------------------------
    /// Binds the unit to its side: the base it attacks and its enemies' team root.
    virtual void init(std::string_view iBaseTag);
    /// The decision loop.
    virtual engine::Routine stateCoroutine();
    /// Chooses the nearest unit under the enemy team root (the earliest of equals).
    virtual void findCurrentTarget();
    /// Faces the target and starts the blow.
    virtual void attack();
    /// Applies the blow.
    virtual void damageEnemy();
    /// Faces the target, stops, plays "Block".
    virtual void block();
    /// Whether this unit drops a bomb when it dies (the kamikaze).
    virtual bool isKamikazi() const { return false; }
    /// Drops the kamikaze's bomb among `enemyRoot`'s units.
    virtual void dropBomb(engine::GameObject* enemyRoot) { (void)enemyRoot; }

    // --- common operations ---------------------------------------------------------------
    /// The common start-up (the kinds have their own).
    void start() override;
    void agonize();
    void run();
    void walk();
    void idle();
    void disableAgent();
    void disableObstacle() {}
    void TryWinMatch();
    void Win();
    void Die();
    void destroyMe();
    void stopAgent();
    void stopFighting();

    // --- freezing, conversion, healing, air strike ----------------------------------------
    void Freeze();
    void QuickFreeze();
    void UnFreeze();
    void changeTeam(const engine::Material& mat);
    void changeTeamMarker(const engine::Material& mat);
    /// Lives a medic's heal gives each unit of its side.
    static constexpr float kHealAmount = 30;
    void addMoreHp();
    /// Takes `amount` lives from this unit on `by`'s behalf (the caller kills it at 0 or below);
    /// the battle's statistics record what was lost and, when it dies of it, who killed it.
    void loseLives(float amount, const Doer& by);
    /// Dies at once at `by`'s hand (swallowed, blown up), with what lives it had counted as damage.
    void dieBy(const Doer& by);
    engine::Routine heal();
    engine::Routine callAirStrike();

    /// The side this unit fights for, decided by its base tag at init.
    Side side() const { return side_; }
    bool isPlayerSide() const { return side_ == Side::player; }
    /// The unit's animator (nullptr when the template has none).
    engine::Animator* animator() const;
    /// Plays an animation state if the unit has an animator.
    void playState(std::string_view state) const;
    /// The unit behaviour on a template or unit object.
    static Character* of(const engine::GameObject* g);

protected:
    /// The pause before a decision: 0.1 s the first time, then agentFreq (`co_await wait(decisionPause())`).
    double decisionPause();
    /// What the head of a decision loop sees: the current target (none when no enemy is left)
    /// and its distance. Its unit behaviour is looked up only when asked for: most decisions
    /// only approach.
    struct Sighting {
        engine::GameObject* target = nullptr;
        float distance = 0;
        /// The target's unit behaviour (nullptr when there is no target or it has none).
        Character* unit() const { return of(target); }
        /// A unit is seen, closer than `reach`.
        bool reaches(float reach) const { return distance < reach && unit(); }
    };
    /// Chooses the current target (findCurrentTarget) and measures it.
    Sighting sight();
    /// Runs toward a target `d` away unless it is within the agent's stopping distance. A unit
    /// whose target is out of reach never stays settled short of it behind a crowd.
    void approach(const engine::GameObject& target, float d);
    /// Gives the agent the base point as its destination, with a stopping distance that lets it
    /// get close enough to win there. The next approach restores the kind's stopping distance.
    void runToBase();
    /// Turns about the vertical axis toward a point taken at the unit's own height.
    void faceFlat(const Vec3& p);
    /// The common start-up's steps, for kinds that reuse them.
    void commonStartUp();
    /// Deals a blow of `amount` to `target`, with the blood or hit effect; kills at 0 or below.
    void hurt(Character& target, float amount) const;
    void freezeWith(bool quick);
    /// The world's battle record and target search, found once.
    BattleStats& stats() const;
    TeamIndex& targetSearch() const;

private:
    /// What a unit finds once and keeps; a copy of the unit (a clone of its template) finds its own.
    template <class T>
    struct Found {
        Found() = default;
        Found(const Found&) {}
        Found& operator=(const Found&) { return *this; }
        T value{};
    };
    mutable Found<engine::Ref<engine::Animator>> animator_;
    mutable Found<BattleStats*> stats_;  // the world's record: a service lives as long as its world
    mutable Found<TeamIndex*> targets_;  // the world's target search, likewise
    Doer killer_;  // who brought the lives to 0, until the death is recorded
    /// The kind's own stopping distance, kept while the run to the base has lowered it (< 0: not yet).
    float fightStoppingDistance_ = -1;
    Side side_ = Side::player;  // from baseTag at init
};

}  // namespace game
