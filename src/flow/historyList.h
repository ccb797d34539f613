#pragma once
// The history screen's list of recorded battles, a page at a time.

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace game {

/// The list on the history screen: fills its rows from the history when it opens, a page at a
/// time, newest first. Each row holds three texts (number, date and mode; the armies; the
/// result) and the row's historyEntry control as its children 0 to 3.
class historyList : public engine::ComponentImpl<historyList, engine::Behaviour> {
public:
    static constexpr int kRowsPerPage = 5;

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
    void showOlder();
    void showNewer();
    static void describe(engine::ClassInfo::Builder<historyList>& b);

private:
    void show();
};

}  // namespace game
