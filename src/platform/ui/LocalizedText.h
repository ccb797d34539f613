#pragma once
// A text shown in the player's language: the Text on the same object shows the localization's
// text for `key` (with `args` filled into its {0}, {1}... placeholders), and follows every
// change of language while it is active, so switching the language rebuilds every visible text.

#include <string>
#include <vector>

#include "platform/Component.h"

namespace engine {

class LocalizedText : public ComponentImpl<LocalizedText, Behaviour> {
public:
    std::string key;                ///< text id in the language tables
    std::vector<std::string> args;  ///< placeholder values; a decimal number ("1.5") is written as the language writes it
    /// Shown while no language has a text for `key` (a name that comes from content, such as a
    /// battlefield's, before it is translated); empty shows the id itself.
    std::string fallback;

    /// Shows the text in the language in use, unless it already does: a text that code has
    /// added to since (the campaign title's battle number) keeps its addition.
    void onEnable() override;
    /// Follows a change of language.
    void update() override;
    /// Shows the text again now (after a change of key or args).
    void refresh();

    template <class V>
    void fields(V& v) {
        v("key", key);
        v("args", args);
        v("fallback", fallback);
    }

private:
    std::string shownIn_;  // the language code the text was last built in
};

}  // namespace engine
