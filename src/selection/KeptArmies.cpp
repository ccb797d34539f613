/*
 * Keeps one army per mode as plain integer keys and rebuilds it all or nothing. Writing clears the
 * mode's old keys, stores the place and the lines of both sides, then flushes. Reading decodes the
 * lines side by side, then checks the place, and stops at the first problem; that problem becomes
 * one warning and the whole army is dropped. Both directions share the key builders and the
 * packing of kind and count into one number, so a change to either must be made for both.
 */
#include "selection/KeptArmies.h"

#include <algorithm>
#include <limits>

#include "flow/SavedKeys.h"
#include "platform/PreferencesStore.h"
#include "setup/UnitsData.h"

namespace game::keptArmies {

namespace {

constexpr int kSideLines = 5;

std::string modeName(bool studio) { return studio ? "studio" : "campaign"; }

// Clears all five slots of both sides, however many were in use, so a shorter new army is not
// followed by leftover lines of a longer old one.
void forget(engine::PreferencesStore& prefs, bool studio) {
    prefs.deleteKey(placeKey(studio));
    for (bool player : {true, false})
        for (int i = 0; i < kSideLines; ++i) prefs.deleteKey(lineKey(studio, player, i));
}

// A count of kLineFactor would spill into the kind: kind 2 with 1000000 units packs to 3000000,
// which reads back as kind 3 with no unit.
bool fits(const std::vector<unitSave>& side) {
    return side.size() <= static_cast<size_t>(kSideLines) &&
           std::all_of(side.begin(), side.end(), [](const unitSave& l) { return l.count >= 1 && l.count < kLineFactor; });
}

// Reads one side's lines; a problem is returned as the offending key and why.
struct Problem {
    std::string key;
    std::optional<int32_t> value;  // none for a key that is missing
    std::string why;
};

std::optional<Problem> readSide(const engine::PreferencesStore& prefs, bool studio, bool player,
                                std::vector<unitSave>& out) {
    // Lines must fill the slots from 0 without a gap. With slots 0 and 2 present, slot 1 sets this
    // flag and slot 2 is then reported.
    bool ended = false;
    for (int i = 0; i < kSideLines; ++i) {
        const std::string key = lineKey(studio, player, i);
        if (!prefs.hasKey(key)) {
            ended = true;
            continue;
        }
        const int32_t v = prefs.getInt(key);
        if (ended) return Problem{key, v, "follows a missing line"};
        // 3000012 splits into kind 3 and count 12. Division truncates toward zero, so -5 would
        // give kind 0; that is why the sign of v is tested as well as the kind.
        const int32_t kind = v / kLineFactor, count = v % kLineFactor;
        if (v < 0 || kind >= UnitsData::kKindCount) return Problem{key, v, "names no unit kind"};
        if (count < 1) return Problem{key, v, "holds no unit"};
        const auto id = static_cast<unitIdentification>(kind);
        // Compares within this side only, since read passes a separate vector for each; the same
        // kind may stand on both sides.
        if (std::any_of(out.begin(), out.end(), [id](const unitSave& l) { return l.id == id; }))
            return Problem{key, v, "repeats a kind of an earlier line"};
        out.emplace_back(count, id);
    }
    return std::nullopt;
}

}  // namespace

std::string lineKey(bool studio, bool player, int index) {
    return std::string(SavedKeys::lastArmy) + "." + modeName(studio) + "." + (player ? "player" : "enemy") +
           std::to_string(index);
}

std::string placeKey(bool studio) {
    return std::string(SavedKeys::lastArmy) + "." + modeName(studio) + (studio ? ".battlefield" : ".battle");
}

void keep(engine::PreferencesStore& prefs, bool studio, const KeptArmy& army) {
    forget(prefs, studio);
    // An empty enemy side is accepted, an empty player side is not.
    if (fits(army.player) && fits(army.enemy) && !army.player.empty()) {
        prefs.setInt(placeKey(studio), army.place);
        for (bool player : {true, false}) {
            const std::vector<unitSave>& side = player ? army.player : army.enemy;
            for (size_t i = 0; i < side.size(); ++i)
                prefs.setInt(lineKey(studio, player, static_cast<int>(i)),
                             static_cast<int32_t>(side[i].id) * kLineFactor + side[i].count);
        }
    }
    // Runs for a refused army too, so that the removal of the old one is also flushed.
    prefs.save();
}

std::optional<KeptArmy> read(engine::PreferencesStore& prefs, bool studio) {
    KeptArmy army;
    std::optional<Problem> problem = readSide(prefs, studio, true, army.player);
    if (!problem && studio) problem = readSide(prefs, studio, false, army.enemy);
    if (!problem && !studio && prefs.hasKey(lineKey(false, false, 0)))
        problem = Problem{lineKey(false, false, 0), prefs.getInt(lineKey(false, false, 0)), "is an enemy line outside the studio"};
    const std::string place = placeKey(studio);
    const bool hasPlace = prefs.hasKey(place);
    // Nothing stored at all is the ordinary case of no kept army, so it returns without a warning.
    if (!problem && !hasPlace && army.player.empty() && army.enemy.empty()) return std::nullopt;
    if (!problem) {
        army.place = prefs.getInt(place);
        // The studio accepts 1 to 8, so 9 names no battlefield; a campaign number has no upper
        // limit here.
        const int32_t most = studio ? kStudioBattlefields : std::numeric_limits<int32_t>::max();
        if (!hasPlace)
            problem = Problem{place, std::nullopt, "is missing beside the kept lines"};
        else if (army.place < 1 || army.place > most)
            problem = Problem{place, army.place, studio ? "names no battlefield" : "names no battle"};
        else if (army.player.empty())
            problem = Problem{lineKey(studio, true, 0), std::nullopt, "is missing beside " + place};
    }
    if (!problem) return army;
    prefs.warnings() << "preferences: " << (prefs.path().empty() ? std::string("(in memory)") : prefs.path().string())
                     << ": " << problem->key
                     << (problem->value ? " = " + std::to_string(*problem->value) : std::string()) << " " << problem->why
                     << "; the last "
                     << modeName(studio) << " army is forgotten\n";
    // With the keys gone, the next read finds nothing and does not repeat the warning.
    forget(prefs, studio);
    return std::nullopt;
}

}  // namespace game::keptArmies
