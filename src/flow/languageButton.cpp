/*
 * Switches the language when pressed and keeps the check marks of the row in step. A button
 * reaches its siblings through its parent, so the row must hold the buttons as direct children,
 * each with its mark as child 0.
 */
#include "flow/languageButton.h"

#include "flow/UiManager.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/World.h"

namespace game {

void languageButton::describe(engine::ClassInfo::Builder<languageButton>& b) {
    b.op("setLanguage", &languageButton::setLanguage);
}

void languageButton::showCheck(engine::GameObject& button, bool on) {
    if (engine::GameObject* check = button.child(0)) check->setActive(on);
}

void languageButton::start() {
    if (world().service<engine::LocalizationService>().localization().languageName() == language)
        showCheck(gameObject(), true);
}

void languageButton::setLanguage() {
    if (UiManager* menu = UiManager::Instance(world()).get()) menu->LanguagedChanged = true;
    engine::Localization& loc = world().service<engine::LocalizationService>().localization();
    // The name is looked up for its code; a name the tables do not know changes nothing.
    if (auto code = loc.codeOf(language)) loc.setLanguage(*code);
    // The row's children include this button, so its own mark is cleared here too; that is why it
    // is set after the loop.
    if (engine::GameObject* row = gameObject().parent())
        for (engine::GameObject* b : row->children()) showCheck(*b, false);
    showCheck(gameObject(), true);
}

}  // namespace game
