#include "content/GameContent.h"

#include "content/BattleEndPopups.h"
#include "content/BattleScene.h"
#include "content/ContentLoader.h"
#include "content/TemplateBuilder.h"
#include "setup/UnitsData.h"
#include "setup/selectedUnitsDetails.h"

namespace game {

GameContent::GameContent() : templates_(std::make_unique<engine::World>(engine::World::Kind::Templates)) {}
GameContent::~GameContent() = default;

std::unique_ptr<GameContent> GameContent::load(const std::filesystem::path& contentDir) {
    std::unique_ptr<GameContent> c(new GameContent());
    c->projectiles_ = loadProjectiles(contentDir / "projectiles.json");
    c->units_ = loadUnits(contentDir / "units.json", c->projectiles_);
    c->battlefields_ = loadBattlefields(contentDir / "battlefields.json");
    c->links_ = loadLinks(contentDir / "links.json");
    c->buildTemplates();
    return c;
}

void GameContent::buildTemplates() {
    engine::World& w = *templates_;
    projectileTemplates_ = buildProjectileTemplates(w, projectiles_);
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
    w.registerScene("LevelSelection", [](engine::World& world) { buildLevelSelectionScene(world); });
}

}  // namespace game
