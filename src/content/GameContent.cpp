/*
 * Loads the content folder into checked records, builds object templates in a separate template
 * world, and then serves both to running worlds. load() is the only way in: it reads the files,
 * checks the language tables and builds the templates last, and a failure on the way throws, so
 * the caller gets no half-built content. installCatalogue() then puts the unit records in a
 * running world, and registerScenes() hands it builders that keep a pointer to this object.
 */
#include "content/GameContent.h"

#include <nlohmann/json.hpp>

#include "content/BattleEndPopups.h"
#include "content/BattleScene.h"
#include "content/ContentLoader.h"
#include "content/TemplateBuilder.h"
#include "platform/Localization.h"
#include "setup/UnitsData.h"
#include "setup/selectedUnitsDetails.h"

namespace game {

GameContent::GameContent() : templates_(std::make_unique<engine::World>(engine::World::Kind::Templates)) {}
GameContent::~GameContent() = default;

namespace {

// The loaders check every value before using it; should a JSON library error slip through all
// the same, it still becomes a content error that names its file.
template <class Load>
auto loadNamed(const std::filesystem::path& file, Load load) {
    // Only JSON library errors are rewrapped here; a ContentError from the loader passes through
    // with its own message.
    try {
        return load(file);
    } catch (const nlohmann::json::exception& e) {
        throw ContentError(file.string() + ": " + e.what());
    }
}

}  // namespace

std::unique_ptr<GameContent> GameContent::load(const std::filesystem::path& contentDir) {
    // The constructor is private, so std::make_unique cannot call it.
    std::unique_ptr<GameContent> c(new GameContent());
    c->projectiles_ = loadNamed(contentDir / "projectiles.json", [](const auto& f) { return content::loadProjectiles(f); });
    // Needs projectiles_ filled first, since the units' hazard names are checked against it.
    c->units_ = loadNamed(contentDir / "units.json", [&](const auto& f) { return content::loadUnits(f, c->projectiles_); });
    c->battlefields_ = loadNamed(contentDir / "battlefields.json", [](const auto& f) { return content::loadBattlefields(f); });
    c->links_ = loadNamed(contentDir / "links.json", [](const auto& f) { return loadLinks(f); });
    // Each session reads the text tables again for its own localization; a damaged one is refused
    // here with the rest of the content, not when the first screen opens.
    try {
        (void)engine::loadLanguageTables(contentDir);
    } catch (const std::runtime_error& e) {
        // Rewrapped so that a damaged table reaches the caller as the same error type as other bad
        // content.
        throw ContentError(e.what());
    }
    c->buildTemplates();
    return c;
}

void GameContent::buildTemplates() {
    engine::World& w = *templates_;
    // Hazards come first: the unit templates are built with this index.
    projectileTemplates_ = buildProjectileTemplates(w, projectiles_);
    // The slot is the id's own value, while units_ keeps file order; that is why unit() scans and
    // unitTemplate() indexes.
    for (const UnitSpec& u : units_)
        unitTemplates_[static_cast<size_t>(u.id)] = &buildUnitTemplate(w, u, projectileTemplates_);
    effects_ = buildEffectTemplates(w);
    winPopup_ = &buildBattleEndPopup(w, true, links_);
    losePopup_ = &buildBattleEndPopup(w, false, links_);
}

const UnitSpec& GameContent::unit(unitIdentification id) const {
    for (const UnitSpec& u : units_)
        if (u.id == id) return u;
    throw ContentError("content: no unit kind " + std::string(UnitsData::kindName(id)));  // the loader requires all
}

engine::GameObject& GameContent::unitTemplate(unitIdentification id) const {
    return *unitTemplates_[static_cast<size_t>(id)];
}

engine::GameObject* GameContent::projectileTemplate(std::string_view name) const {
    auto it = projectileTemplates_.find(name);
    return it == projectileTemplates_.end() ? nullptr : it->second;
}

engine::GameObject& GameContent::airStrikeBombTemplate() const {
    return *projectileTemplate(unit(unitIdentification::airstrike).hazard);  // the loader requires it
}

void GameContent::installCatalogue(engine::World& w) const {
    engine::GameObject& cat = w.createObject("UnitsData");
    // Stays inactive until the list is complete, so the object goes live with every kind in it.
    cat.setActive(false);
    auto& data = cat.addComponent<UnitsData>();
    for (const UnitSpec& u : units_) {
        auto d = std::make_shared<UnitsData::Data>();
        d->UnitPrefab = unitTemplate(u.id).ref();
        d->UnitIcon = engine::Sprite{u.kind};
        d->type = u.type;
        d->id = u.id;
        d->isLightWeightMelee = u.light;
        data._unitsData.push_back(std::move(d));
    }
    cat.setActive(true);
    w.createObject("selectedUnitsDetails").addComponent<selectedUnitsDetails>();
}

void GameContent::registerScenes(engine::World& w) const {
    w.registerScene("Game", [this](engine::World& world) { buildBattleScene(world, *this); });
    w.registerScene("LevelSelection", [this](engine::World& world) { buildLevelSelectionScene(world, *this); });
}

}  // namespace game
