/*
 * Keeps two settings for a world, reached through Instance and changed by plain setters. On awake
 * the object claims the instance and enemyType returns to ai, while selectionPanel is left as it
 * was.
 */
#pragma once
// Which selection panel the mode screen opened, and what kind of opponent the enemy side is.

#include <cstdint>

#include "platform/Component.h"
#include "platform/SingleInstance.h"

namespace game {

enum class UiSelectionType : int32_t { compaign = 0, studio = 1, endless = 2, lan = 3, online = 4 };

class contextManager : public engine::ComponentImpl<contextManager, engine::Behaviour> {
public:
    // Values for enemyType, which is a bare int32_t: setEnemyType stores what it is given without
    // checking.
    static constexpr int32_t human = 0;
    static constexpr int32_t ai = 1;

    static engine::SingleInstance<contextManager>& Instance(engine::World& w) {
        return engine::singleInstanceIn<contextManager>(w);
    }

    UiSelectionType selectionPanel = UiSelectionType::compaign;
    int32_t enemyType = ai;

    void awake() override;
    void setSelectionPanel(UiSelectionType i) { selectionPanel = i; }
    UiSelectionType getSelectionPanel() const { return selectionPanel; }
    void setEnemyType(int32_t i) { enemyType = i; }
    int32_t getEnemyType() const { return enemyType; }
};

}  // namespace game
