#include "content/HistoryScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "content/UiBuild.h"
#include "platform/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "platform/ui/UiElements.h"
#include "setup/BattleRecording.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using namespace game::ui;

namespace {

constexpr int kRowsPerPage = 5;
constexpr Color kPaper{0.95f, 0.93f, 0.88f, 1};
constexpr Color kInk{0.1f, 0.1f, 0.12f, 1};
constexpr Color kRow{0.88f, 0.86f, 0.8f, 1};
constexpr Color kButton{0.25f, 0.45f, 0.9f, 1};
constexpr Color kQuiet{0.3f, 0.33f, 0.42f, 1};
constexpr Color kSecondary{0.16f, 0.43f, 0.5f, 1};
constexpr Color kWon{0.1f, 0.5f, 0.2f, 1};
constexpr Color kLost{0.7f, 0.2f, 0.15f, 1};

// "2026-12-24T01:02:03Z" as "2026-12-24 01:02".
std::string shortDate(const std::string& iso) {
    if (iso.size() < 16) return iso;
    return iso.substr(0, 10) + " " + iso.substr(11, 5);
}

// "karate:8,hunter:2" in the player's words: "Karate fighter 8, Hunter 2" (a kind without a
// name in the language, or a part that is no kind, stays as written).
std::string armyText(const engine::Localization& words, const std::string& army) {
    std::string out;
    size_t at = 0;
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

void historyEntry::replay() {
    auto& desk = world().service<HistoryDesk>();
    if (!desk.history || index < 0 || static_cast<size_t>(index) >= desk.history->entries().size()) return;
    desk.replayAsked = desk.history->entries()[static_cast<size_t>(index)];
}

void historyEntry::describe(engine::ClassInfo::Builder<historyEntry>& b) { b.op("replay", &historyEntry::replay); }

/// The list on the history screen: fills its rows from the history when it opens, a page at a time.
class historyList : public engine::ComponentImpl<historyList, engine::Behaviour> {
public:
    engine::ObjectRef rows, empty, pageText, older, newer;
    int page = 0;

    template <class V>
    void fields(V& v) {
        v("rows", rows);
        v("empty", empty);
        v("pageText", pageText);
        v("older", older);
        v("newer", newer);
    }

    void start() override { show(); }
    void showOlder() {
        ++page;
        show();
    }
    void showNewer() {
        page = std::max(0, page - 1);
        show();
    }
    static void describe(engine::ClassInfo::Builder<historyList>& b) {
        b.op("older", &historyList::showOlder);
        b.op("newer", &historyList::showNewer);
    }

private:
    void show() {
        const BattleHistory* h = world().service<HistoryDesk>().history;
        const int n = h ? static_cast<int>(h->entries().size()) : 0;
        const int pages = std::max(1, (n + kRowsPerPage - 1) / kRowsPerPage);
        page = std::clamp(page, 0, pages - 1);
        if (GameObject* e = empty.get()) e->setActive(n == 0);
        GameObject* list = rows.get();
        for (int r = 0; list && r < static_cast<int>(list->childCount()); ++r) {
            GameObject& row = *list->child(static_cast<size_t>(r));
            const int k = n - 1 - (page * kRowsPerPage + r);  // newest first
            row.setActive(k >= 0 && r < kRowsPerPage);
            if (k < 0) continue;
            const BattleRecording& b = h->entries()[static_cast<size_t>(k)];
            const bool won = b.winner && *b.winner == "player";
            const auto& words = world().service<engine::LocalizationService>().localization();
            const std::string time = words.decimal(b.time, 1);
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
            row.child(3)->getComponent<historyEntry>()->index = k;
        }
        if (auto* t = pageText.get() ? pageText->getComponent<engine::Text>() : nullptr)
            t->text = std::to_string(page + 1) + " / " + std::to_string(pages);
        if (GameObject* o = older.get()) o->setActive(page + 1 < pages);
        if (GameObject* o = newer.get()) o->setActive(page > 0);
    }
};

/// The home screen's control that opens the history (through the popup opener on its object).
class historyControl : public engine::ComponentImpl<historyControl, engine::Behaviour> {
public:
    void history() {
        if (auto* o = gameObject().getComponent<engine::PopupOpener>()) o->open();
    }
    static void describe(engine::ClassInfo::Builder<historyControl>& b) { b.op("history", &historyControl::history); }
};

namespace {

engine::Button& control(engine::World& w, GameObject& parent, const std::string& name, Vec2 size, float top, float x,
                        Color color, const char* key, float fontSize) {
    return *labelledButton(w, parent, name, size, top, x, color, key, fontSize).getComponent<engine::Button>();
}

}  // namespace

void buildHistoryScreen(engine::World& w, GameObject& home, GameObject& templates) {
    GameObject& p = w.createObject("history", &templates);
    p.addComponent<engine::RectTransform>().sizeDelta = {1000, 1560};
    addImage(p, kPaper);
    auto& popup = p.addComponent<engine::Popup>();
    auto& list = p.addComponent<historyList>();

    GameObject& title = topBox(w, p, "Title", {900, 110}, 30);
    addLocalized(title, "history", 60, kInk);

    GameObject& rows = topBox(w, p, "Rows", {920, kRowsPerPage * 225.f}, 160);
    for (int r = 0; r < kRowsPerPage; ++r) {
        GameObject& row = topBox(w, rows, "Row" + std::to_string(r), {920, 210}, static_cast<float>(r) * 225);
        addImage(row, kRow, {}, false);
        // Three lines at the left: number, date and mode; the armies; the result.
        // The armies get two lines' room: long ones wrap between their lines.
        const float sizes[] = {30, 24, 32}, tops[] = {10, 52, 166}, heights[] = {40, 110, 40};
        for (int l = 0; l < 3; ++l) {
            GameObject& t = w.createObject("Line" + std::to_string(l), &row);
            place(t, {0, 1}, {0, 1}, {650, heights[l]}, {20, -tops[l]}, {0, 1});
            engine::Text& text = addText(t, "", sizes[l], kInk);
            text.alignment = engine::TextAnchor::MiddleLeft;
            text.wrap = l == 1;  // the first and last lines have one line's room: set narrower, never wrapped
        }
        engine::Button& replay = control(w, row, "Replay", {220, 110}, 50, 330, kButton, "replay", 36);
        replay.bind(replay.gameObject().addComponent<historyEntry>(), "replay");
        replay.bind(popup, "close");
    }
    GameObject& empty = topBox(w, p, "Empty", {900, 200}, 500);
    addLocalized(empty, "history_empty", 44, kInk);

    const float bottom = 1295;
    engine::Button& newer = control(w, p, "Newer", {260, 100}, bottom, -320, kQuiet, "history_newer", 34);
    newer.bind(list, "newer");
    GameObject& pageText = topBox(w, p, "Page", {240, 100}, bottom);
    addText(pageText, "1 / 1", 38, kInk);
    engine::Button& older = control(w, p, "Older", {260, 100}, bottom, 320, kQuiet, "history_older", 34);
    older.bind(list, "older");
    engine::Button& close = control(w, p, "Close", {360, 100}, 1435, 0, kButton, "close", 40);
    close.bind(popup, "close");
    list.rows = &rows;
    list.empty = &empty;
    list.pageText = &pageText;
    list.older = &older.gameObject();
    list.newer = &newer.gameObject();

    // On the home screen, under the language row: apart from the battle modes, which it is not.
    engine::Button& open = control(w, home, "History", {440, 100}, 1790, 0, kSecondary, "history", 44);
    open.gameObject().addComponent<engine::PopupOpener>().popupTemplate = &p;
    open.bind(open.gameObject().addComponent<historyControl>(), "history");
}

}  // namespace game
