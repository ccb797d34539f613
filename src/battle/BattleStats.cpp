/*
 * Keeps two records of a battle: running sums per side and unit kind, and a bounded list of recent
 * marks for a drawing. The reporting calls add to the sums, the marks or both, and a kind's line
 * comes into being when first added to. Whatever enters the list passes through mark(), which
 * stamps the time itself. reset() has to open each battle, since it empties both records and lets
 * battleOver() take a result again.
 */
#include "battle/BattleStats.h"

#include <algorithm>

#include "battle/Character.h"

namespace game {

namespace {
// Hits on one unit closer together than this make one mark.
constexpr double kMergeWindow = 0.3;
// How far back a new hit looks for a mark to merge with.
constexpr size_t kMergeLookBack = 24;
}  // namespace

Doer Doer::of(const Character& c) { return {.known = true, .player = c.isPlayerSide(), .kind = c.id}; }

void BattleStats::reset() {
    for (auto& s : sides_) s.clear();
    marks_.clear();
    startedAt_ = world_.time().time;
    ++battles_;
    overAt_.reset();
    playerWon_ = false;
}

// overAt_ doubles as the latch: while it holds a time, later calls change neither the time nor the
// winner, and reset() releases it.
void BattleStats::battleOver(bool playerWon) {
    if (overAt_) return;
    overAt_ = world_.time().time;
    playerWon_ = playerWon;
}

KindTally BattleStats::total(bool player) const {
    KindTally t;
    for (const auto& [kind, k] : side(player)) {
        t.deployed += k.deployed;
        t.lost += k.lost;
        t.kills += k.kills;
        t.damage_dealt += k.damage_dealt;
        t.damage_taken += k.damage_taken;
        t.healed += k.healed;
        t.freezes += k.freezes;
        t.conversions += k.conversions;
    }
    return t;
}

void BattleStats::mark(BattleMark m) {
    m.time = world_.time().time;
    if (m.kind == BattleMark::Kind::hit) {
        // Newest first; stepping an iterator back is cheaper than indexing the deque.
        auto it = marks_.end();
        // Bounding by the list's size keeps the iterator from stepping before the first mark: with
        // 5 marks it takes at most 5 steps, with 100 at most 24.
        for (size_t look = std::min(marks_.size(), kMergeLookBack); look > 0; --look) {
            BattleMark& old = *--it;
            // The window runs from the latest merged hit: hits on one unit at 1.0, 1.2 and 1.4
            // share one mark, which ends with time 1.4. The mark keeps its place in the list, so
            // places follow the first hit, not the time.
            if (old.unit == m.unit && old.kind == m.kind && m.time - old.time < kMergeWindow) {
                old.amount += m.amount;
                old.time = m.time;
                old.at = m.at;
                return;
            }
        }
    }
    if (m.kind != BattleMark::Kind::convert) m.from = m.at;
    if (marks_.size() >= kMarkCapacity) marks_.pop_front();
    marks_.push_back(m);
}

void BattleStats::deployed(const Character& unit) { ++at(unit.isPlayerSide(), unit.id).deployed; }

void BattleStats::damaged(const Doer& by, const Character& target, float lives) {
    // The negated test also turns away NaN, which `lives <= 0` would let through into the sums.
    if (!(lives > 0)) return;
    if (by.known) at(by.player, by.kind).damage_dealt += lives;
    at(target.isPlayerSide(), target.id).damage_taken += lives;
    mark({.kind = BattleMark::Kind::hit, .player = target.isPlayerSide(), .unit = target.gameObject().instanceId(),
          .amount = lives, .at = target.gameObject().position()});
}

void BattleStats::died(const Character& victim, const Doer& killer) {
    ++at(victim.isPlayerSide(), victim.id).lost;
    if (killer.known) ++at(killer.player, killer.kind).kills;
}

void BattleStats::healed(const Character& medic, const Character& mate, float lives) {
    at(medic.isPlayerSide(), medic.id).healed += lives;
    mark({.kind = BattleMark::Kind::heal, .player = mate.isPlayerSide(), .unit = mate.gameObject().instanceId(),
          .amount = lives, .at = mate.gameObject().position()});
}

void BattleStats::healPulse(const Character& medic) {
    mark({.kind = BattleMark::Kind::pulse, .player = medic.isPlayerSide(), .unit = medic.gameObject().instanceId(),
          .at = medic.gameObject().position()});
}

void BattleStats::froze(const Doer& by, const Character& target) {
    if (by.known) ++at(by.player, by.kind).freezes;
    mark({.kind = BattleMark::Kind::freeze, .player = target.isPlayerSide(), .unit = target.gameObject().instanceId(),
          .at = target.gameObject().position()});
}

void BattleStats::converted(const Character& caster, const Character& target) {
    ++at(caster.isPlayerSide(), caster.id).conversions;
    // Called before the turn: the target still stands on the side that loses it.
    ++at(target.isPlayerSide(), target.id).lost;
    // The mark carries the caster's side, because that is where the target stands once turned.
    mark({.kind = BattleMark::Kind::convert, .player = caster.isPlayerSide(), .unit = target.gameObject().instanceId(),
          .at = target.gameObject().position(), .from = caster.gameObject().position()});
}

}  // namespace game
