#pragma once
// The battle's statistics record: per side and unit kind, what the units did (kills, damage
// dealt, heals given, freezes and conversions caused) and what they suffered (losses, damage
// taken). A deed counts for the kind and side its doer had at that moment: a converted unit's
// later kills go to its new side. The record also keeps the latest hits and heals with their
// place and time, so that a drawing of the battle can show them; it never changes the battle.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>

#include "platform/Math.h"
#include "platform/World.h"
#include "setup/UnitsData.h"

namespace game {

class Character;

/// Who did something: a unit's kind and the side it fought for when it did it.
struct Doer {
    bool known = false;
    bool player = false;
    unitIdentification kind = unitIdentification::karate;
    /// The unit as it is now.
    static Doer of(const Character& c);
};

/// One kind's line of one side.
struct KindTally {
    int32_t deployed = 0;
    /// Units this side had and no longer has: dead while on it, or turned to the other side. A
    /// unit turned and then killed is lost twice, once by each side that had it.
    int32_t lost = 0;
    int32_t kills = 0;
    double damage_dealt = 0;  ///< lives taken from enemies (not beyond what they had)
    double damage_taken = 0;  ///< lives lost, likewise
    double healed = 0;        ///< lives given by this kind's heals
    int32_t freezes = 0;      ///< enemies frozen
    int32_t conversions = 0;  ///< enemies turned to this side
};

/// Something that just happened to one unit, for the battle's look.
struct BattleMark {
    enum class Kind : uint8_t { hit, heal, freeze, convert, pulse };
    Kind kind = Kind::hit;
    bool player = false;     ///< the unit's side after it happened
    uint64_t unit = 0;       ///< object identity of the unit it happened to
    double time = 0;         ///< game time (of the latest part when hits are merged)
    float amount = 0;        ///< lives lost or gained (merged hits add up)
    engine::Vec3 at{};       ///< where the unit stood
    engine::Vec3 from{};     ///< convert: the caster; others: as `at`
};

class BattleStats : public engine::Service {
public:
    explicit BattleStats(engine::World& w) : world_(w) {}

    /// A new battle: everything is forgotten.
    void reset();

    /// The tallies of one side, by kind (kinds that did and suffered nothing are absent).
    const std::map<unitIdentification, KindTally>& side(bool player) const { return sides_[player ? 1 : 0]; }
    /// The sum over one side's kinds.
    KindTally total(bool player) const;

    void deployed(const Character& unit);
    /// `target` lost `lives` (already taken) at `by`'s hand.
    void damaged(const Doer& by, const Character& target, float lives);
    /// `victim` died; `killer` is unknown for a death nobody caused (the end of the battle, a
    /// kamikaze's own blast).
    void died(const Character& victim, const Doer& killer);
    /// `medic` gave `lives` to `mate`.
    void healed(const Character& medic, const Character& mate, float lives);
    /// A medic's healing round began.
    void healPulse(const Character& medic);
    void froze(const Doer& by, const Character& target);
    /// `target` is about to go over to `caster`'s side (it is still on its own): its side loses it.
    void converted(const Character& caster, const Character& target);

    /// The battle ended; `playerWon` says who won. Only the first call counts.
    void battleOver(bool playerWon);
    /// Game time of the start (the last reset) and of the end, if it came.
    double startedAt() const { return startedAt_; }
    const std::optional<double>& overAt() const { return overAt_; }
    /// How many battles this record has started (the resets so far): which battle it now holds.
    /// Every battle's game time starts at 0, so the start time does not tell two battles apart.
    uint64_t battleNumber() const { return battles_; }
    bool playerWon() const { return playerWon_; }

    /// The latest marks, oldest first (a bounded number; older ones are dropped). Hits on one
    /// unit in quick succession (a gas cloud's steady harm) are merged into one mark.
    const std::deque<BattleMark>& marks() const { return marks_; }

    /// The record of a world (created on first use).
    static BattleStats& of(engine::World& w) { return w.service<BattleStats>(); }

    /// How many marks are kept.
    static constexpr size_t kMarkCapacity = 768;

private:
    KindTally& at(bool player, unitIdentification kind) { return sides_[player ? 1 : 0][kind]; }
    void mark(BattleMark m);

    engine::World& world_;
    std::array<std::map<unitIdentification, KindTally>, 2> sides_;
    std::deque<BattleMark> marks_;
    double startedAt_ = 0;
    uint64_t battles_ = 0;
    std::optional<double> overAt_;
    bool playerWon_ = false;
};

}  // namespace game
