#pragma once
// The game's content, loaded once for the life of the app: the unit kinds, hazards and
// battlefields of the content folder, a template world holding every object template, the
// battle's sound clips, and the scenes built from them.
//
//   auto content = GameContent::load(dir);   // throws ContentError
//   content->installCatalogue(world);         // UnitsData and the setup record, once per world
//   content->registerScenes(world);           // "Game", "LevelSelection"
//
// The content must outlive every world whose scenes it registered (the builders use it).

#include <array>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "content/BattleCues.h"
#include "content/MenuCues.h"
#include "content/ContentError.h"
#include "content/ContentSpecs.h"
#include "content/LinksLoader.h"
#include "content/TemplateBuilder.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "battle/particleManager.h"

namespace game {

class GameContent {
public:
    /// Reads <contentDir>/projectiles.json, units.json, battlefields.json and links.json and builds every template.
    /// Throws ContentError naming the file, entry and field of the first problem.
    static std::unique_ptr<GameContent> load(const std::filesystem::path& contentDir);
    ~GameContent();
    /// Not copyable: scenes registered from it refer to it.
    GameContent(const GameContent&) = delete;
    GameContent& operator=(const GameContent&) = delete;

    /// The unit kinds in file (catalogue) order.
    const std::vector<UnitSpec>& units() const { return units_; }
    /// The kind `id` (every kind is present).
    const UnitSpec& unit(unitIdentification id) const;
    /// The hazards and effects units put on the field.
    const ProjectileSpecs& projectiles() const { return projectiles_; }
    /// The battlefields in file order; position i is environment i of the battle scene.
    const std::vector<BattlefieldSpec>& battlefields() const { return battlefields_; }
    /// The battle's sound clips.
    const BattleCues& cues() const { return cues_; }
    /// The menu sound player's clips.
    const MenuCues& menuCues() const { return menuCues_; }

    /// The web addresses the game opens (links.json).
    const LinkSettings& links() const { return links_; }

    /// The world of kind Templates that holds every template below.
    engine::World& templates() const { return *templates_; }
    /// The template of the kind `id`.
    engine::GameObject& unitTemplate(unitIdentification id) const;
    /// The template of an effect pool.
    engine::GameObject& effectTemplate(particleManager::Pool pool) const { return *effects_[pool]; }
    /// The battle-end popup shown when the player wins (title "win").
    engine::GameObject& winPopupTemplate() const { return *winPopup_; }
    /// The battle-end popup shown when the player loses (title "lose").
    engine::GameObject& losePopupTemplate() const { return *losePopup_; }
    /// The template of the hazard or effect `name` of projectiles.json, or nullptr.
    engine::GameObject* projectileTemplate(std::string_view name) const;
    /// The air strike's bomb (the hazard its entry names).
    engine::GameObject& airStrikeBombTemplate() const;

    /// Creates, in the running world `w`, the persistent catalogue (UnitsData, one record per kind
    /// in file order) and the persistent battle setup record (selectedUnitsDetails). Both register
    /// as their class's Instance unless a live one exists, in which case they remove themselves.
    void installCatalogue(engine::World& w) const;
    /// Registers the scenes "Game" (the battle) and "LevelSelection" (the menu) with `w`.
    void registerScenes(engine::World& w) const;

private:
    GameContent();
    void buildTemplates();

    std::vector<UnitSpec> units_;
    ProjectileSpecs projectiles_;
    std::vector<BattlefieldSpec> battlefields_;
    BattleCues cues_;
    LinkSettings links_;
    MenuCues menuCues_;
    std::unique_ptr<engine::World> templates_;
    std::array<engine::GameObject*, UnitsData::kKindCount> unitTemplates_{};  // by kind id
    std::array<engine::GameObject*, particleManager::kPoolCount> effects_{};
    engine::GameObject* winPopup_ = nullptr;
    engine::GameObject* losePopup_ = nullptr;
    TemplateIndex projectileTemplates_;
};

}  // namespace game
