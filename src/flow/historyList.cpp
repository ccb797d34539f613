/*
 * Fills a fixed set of row objects with one page of the recorded battles. The paging operations
 * only move the page number and call show(), which clamps it, rewrites the rows and updates the
 * page text and paging controls. Each filled row also gets its entry's index, which historyEntry
 * uses to request the replay.
 */
#include "flow/historyList.h"

#include <algorithm>
#include <string>

#include "flow/historyEntry.h"
#include "platform/Localization.h"
#include "platform/World.h"
#include "platform/ui/UiElements.h"
#include "setup/BattleRecording.h"

namespace game {

using engine::Color;
using engine::GameObject;

namespace {

constexpr Color kInk{0.1f, 0.1f, 0.12f, 1};
constexpr Color kWon{0.1f, 0.5f, 0.2f, 1};
constexpr Color kLost{0.7f, 0.2f, 0.15f, 1};

// "2026-12-24T01:02:03Z" as "2026-12-24 01:02".
std::string shortDate(const std::string& iso) {
    // A shorter text is returned as it is, since the cuts below need 16 characters.
    if (iso.size() < 16) return iso;
    return iso.substr(0, 10) + " " + iso.substr(11, 5);
}

// "karate:8,hunter:2" in the player's words: "Karate fighter 8, Hunter 2" (a kind without a
// name in the language, or a part that is no kind, stays as written).
std::string armyText(const engine::Localization& words, const std::string& army) {
    std::string out;
    size_t at = 0;
    // For the 17 characters of "karate:8,hunter:2" the parts end at 8 and 17, then at becomes 18
    // and the loop stops. An empty army takes one pass and gives an empty text.
    while (at <= army.size()) {
        const size_t comma = std::min(army.find(',', at), army.size());
        const std::string part = army.substr(at, comma - at);
        const size_t colon = part.find(':');
        const std::string kind = "kind_" + part.substr(0, colon);
        if (!out.empty()) out += ", ";
        out += colon != std::string::npos && words.has(kind) ? words.get(kind) + " " + part.substr(colon + 1) : part;
        at = comma + 1;
    }
    return out;
}

// The battle's mode in the player's words, with the campaign's battle number or the tutorial's.
std::string modeText(const engine::Localization& words, const LaunchOptions& l) {
    const std::string name = launchModeName(l.mode);
    const std::string mode = words.has(name) ? words.get(name) : name;
    if (l.mode == UiState::campaign) return mode + " \u00b7 " + words.format("battle_title", {std::to_string(l.battle)});
    if (l.mode == UiState::tutorial) return mode + " " + std::to_string(l.tutorial);
    return mode;
}

}  // namespace

void historyList::showOlder() {
    // May step past the last page; show() clamps it.
    ++page;
    show();
}

void historyList::showNewer() {
    page = std::max(0, page - 1);
    show();
}

void historyList::describe(engine::ClassInfo::Builder<historyList>& b) {
    b.op("older", &historyList::showOlder);
    b.op("newer", &historyList::showNewer);
}

void historyList::show() {
    const BattleHistory* h = world().service<HistoryDesk>().history;
    const int n = h ? static_cast<int>(h->entries().size()) : 0;
    // Rounds up: 11 battles give (11 + 4) / 5 = 3 pages. An empty history still counts as one
    // page, which keeps the clamp's range valid.
    const int pages = std::max(1, (n + kRowsPerPage - 1) / kRowsPerPage);
    page = std::clamp(page, 0, pages - 1);
    if (GameObject* e = empty.get()) e->setActive(n == 0);
    GameObject* list = rows.get();
    for (int r = 0; list && r < static_cast<int>(list->childCount()); ++r) {
        GameObject& row = *list->child(static_cast<size_t>(r));
        // Entries are stored oldest first. With 11 battles, row 0 of page 1 gets 11 - 1 - 5 = 5,
        // shown as "#6"; on page 2 row 0 gets 0 and row 1 gets -1, so it is hidden.
        const int k = n - 1 - (page * kRowsPerPage + r);  // newest first
        row.setActive(k >= 0 && r < kRowsPerPage);
        // Must come before the entry is read; k can only be 0 or more when a history exists, so h
        // is not null below.
        if (k < 0) continue;
        const BattleRecording& b = h->entries()[static_cast<size_t>(k)];
        const bool won = b.winner && *b.winner == "player";
        const auto& words = world().service<engine::LocalizationService>().localization();
        const std::string time = words.decimal(b.time, 1);
        // The missing winner is tested first because won is also false for a battle without a
        // result.
        const std::string result = !b.winner ? words.get("history_unended")
                                   : won     ? words.format("history_won", {time})
                                             : words.format("history_lost", {time});
        const std::string lines[] = {
            "#" + std::to_string(k + 1) + "  " + shortDate(b.date) + "  " + modeText(words, b.launch),
            armyText(words, b.playerArmy.empty() ? b.launch.player : b.playerArmy) + "  vs  " +
                armyText(words, b.enemyArmy.empty() ? b.launch.enemy : b.enemyArmy),
            result};
        for (int l = 0; l < 3; ++l) row.child(static_cast<size_t>(l))->getComponent<engine::Text>()->text = lines[l];
        row.child(2)->getComponent<engine::Text>()->color = !b.winner ? kInk : won ? kWon : kLost;
        // The index into the whole history, not the row number, so replay() picks the right battle
        // on every page.
        row.child(3)->getComponent<historyEntry>()->index = k;
    }
    if (auto* t = pageText.get() ? pageText->getComponent<engine::Text>() : nullptr)
        t->text = std::to_string(page + 1) + " / " + std::to_string(pages);
    if (GameObject* o = older.get()) o->setActive(page + 1 < pages);
    if (GameObject* o = newer.get()) o->setActive(page > 0);
}

}  // namespace game
