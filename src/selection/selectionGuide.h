#pragma once
// What the selection screen tells a player beside its rules: the shown kind's name over the
// browser with its place in the list ("3 / 12"), the browse arrows dimmed at the list's ends, and a
// short note for a moment over the foot of the browser: why an add was refused ("Over the enemy's
// 12200", "Five lines at most") or that a kind was recruited from the cards into the browser.
// It reads the screen and changes nothing the rules look at.

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/UiElements.h"

namespace game {

class characterSelectionManager;

class selectionGuide : public engine::ComponentImpl<selectionGuide, engine::Behaviour> {
public:
    /// Seconds a note stays.
    static constexpr double kNoteSeconds = 2.5;
    /// How bright a browse arrow at the end of the list is kept.
    static constexpr float kDimmed = 0.35f;

    engine::Ref<engine::LocalizedText> kindName;  ///< the shown kind's name
    engine::Ref<engine::Text> position;           ///< "3 / 12"
    engine::ObjectRef note;  ///< shown while a note lasts; the LocalizedText below it holds the note

    template <class V>
    void fields(V& v) {
        v("kindName", kindName);
        v("position", position);
        v("note", note);
    }

    /// Shows the text `key` of the language tables with `args` as the note for kNoteSeconds of
    /// game time (a newer note replaces it).
    void say(std::string key, std::vector<std::string> args);
    /// The note shown now ("" when none).
    std::string noteShown() const;

    void start() override;
    void update() override;

private:
    void follow();
    double noteUntil_ = -1;
    int shownIndex_ = -2, shownCount_ = -1;
    std::vector<engine::Color> arrowColors_;  // the browse arrows' own colours, then their labels'
};

}  // namespace game
