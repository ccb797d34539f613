#pragma once
// One button of the row of languages. Its first child is its check mark.

#include <string>

#include "platform/Component.h"

namespace game {

class languageButton : public engine::ComponentImpl<languageButton, engine::Behaviour> {
public:
    /// The language's name as the localization knows it ("Français").
    std::string language;

    /// Shows the check mark when this is the language in use (others keep theirs as the scene set them).
    void start() override;
    /// Marks the change for the menu controller, switches the language (remembered across runs)
    /// and moves the check mark of the whole row to this button.
    void setLanguage();

    template <class V>
    void fields(V& v) {
        v("language", language);
    }
    static void describe(engine::ClassInfo::Builder<languageButton>& b);

private:
    void showCheck(engine::GameObject& button, bool on);
};

}  // namespace game
