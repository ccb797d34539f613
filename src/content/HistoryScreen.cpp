/*
 * Builds the battle history popup once as a template, then the home screen button that opens it.
 * The popup has a fixed set of rows and a pager; historyList, a component on the popup itself, is
 * given pointers to these pieces, and the pager buttons reach it by named bindings. No battle is
 * read here: the three lines of each row start blank.
 */
#include "content/HistoryScreen.h"

#include <string>

#include "content/UiBuild.h"
#include "flow/historyControl.h"
#include "flow/historyEntry.h"
#include "flow/historyList.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "platform/ui/UiElements.h"

namespace game {

using engine::Color;
using engine::GameObject;
using namespace game::ui;

namespace {

constexpr int kRowsPerPage = historyList::kRowsPerPage;
constexpr Color kRow{0.88f, 0.86f, 0.8f, 1};

}  // namespace

void buildHistoryScreen(engine::World& w, GameObject& home, GameObject& templates) {
    engine::Popup& popup = popupPanel(w, templates, "history", {1000, 1560});
    GameObject& p = popup.gameObject();
    auto& list = p.addComponent<historyList>();

    GameObject& title = topBox(w, p, "Title", {900, 110}, 30);
    addLocalized(title, "history", 60, kInk);

    GameObject& rows = topBox(w, p, "Rows", {920, kRowsPerPage * 225.f}, 160);
    for (int r = 0; r < kRowsPerPage; ++r) {
        // Rows sit 225 apart and are 210 tall, leaving a gap of 15: row 2 runs from 450 to 660 and
        // row 3 starts at 675.
        GameObject& row = topBox(w, rows, "Row" + std::to_string(r), {920, 210}, static_cast<float>(r) * 225);
        addImage(row, kRow, {}, false);
        // Three lines at the left: number, date and mode; the armies; the result.
        // The armies get two lines' room: long ones wrap between their lines.
        const float sizes[] = {30, 24, 32}, tops[] = {10, 52, 166}, heights[] = {40, 110, 40};
        for (int l = 0; l < 3; ++l) {
            GameObject& t = w.createObject("Line" + std::to_string(l), &row);
            // Anchored to the row's top left corner, where y grows upwards, hence the minus. The
            // lines cover 10 to 50, 52 to 162 and 166 to 206, all inside the row's 210.
            place(t, {0, 1}, {0, 1}, {650, heights[l]}, {20, -tops[l]}, {0, 1});
            engine::Text& text = addText(t, "", sizes[l], kInk);
            text.alignment = engine::TextAnchor::MiddleLeft;
            text.wrap = l == 1;  // the first and last lines have one line's room: set narrower, never wrapped
        }
        engine::Button& replay = labelledButton(w, row, "Replay", {220, 110}, 50, 330, kButton, "replay", 36);
        // One press has two bindings: the entry's replay and the closing of the popup.
        replay.bind(replay.gameObject().addComponent<historyEntry>(), "replay");
        replay.bind(popup, "close");
    }
    GameObject& empty = topBox(w, p, "Empty", {900, 200}, 500);
    addLocalized(empty, "history_empty", 44, kInk);

    // The pager covers 1295 to 1395 and Close 1435 to 1535, within the panel's height of 1560.
    const float bottom = 1295;
    engine::Button& newer = labelledButton(w, p, "Newer", {260, 100}, bottom, -320, kQuiet, "history_newer", 34);
    newer.bind(list, "newer");
    GameObject& pageText = topBox(w, p, "Page", {240, 100}, bottom);
    addText(pageText, "1 / 1", 38, kInk);
    engine::Button& older = labelledButton(w, p, "Older", {260, 100}, bottom, 320, kQuiet, "history_older", 34);
    older.bind(list, "older");
    engine::Button& close = labelledButton(w, p, "Close", {360, 100}, 1435, 0, kButton, "close", 40);
    close.bind(popup, "close");
    list.rows = &rows;
    list.empty = &empty;
    list.pageText = &pageText;
    list.older = &older.gameObject();
    list.newer = &newer.gameObject();

    // On the home screen, under the language row: apart from the battle modes, which it is not.
    engine::Button& open = labelledButton(w, home, "History", {440, 100}, kHistoryRowTop, 0, kSecondary, "history", 44);
    open.gameObject().addComponent<engine::PopupOpener>().popupTemplate = &p;
    // Only historyControl is bound to the press here; the PopupOpener beside it is just given the
    // template.
    open.bind(open.gameObject().addComponent<historyControl>(), "history");
}

}  // namespace game
