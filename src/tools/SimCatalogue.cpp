/*
 * Writes game content as single lines of JSON, either the whole unit catalogue or one enemy army.
 * Both commands build a headless world and read live objects from it, so the values are those the
 * game's own components hold. The catalogue goes through prefab components with a field visitor,
 * while the army is whatever a Campaign component generates on the menu controller.
 */
#include <ostream>

#include <nlohmann/json.hpp>

#include "battle/Character.h"
#include "content/GameContent.h"
#include "flow/BattleLaunch.h"
#include "flow/Campaign.h"
#include "flow/SavedKeys.h"
#include "flow/UiManager.h"
#include "platform/NavAgent.h"
#include "tools/SimCommon.h"
#include "units/Hazard.h"

namespace game::sim {

using json = nlohmann::ordered_json;
using engine::GameObject;

namespace {

// Every content value of a component's field list, in its order.
void addValues(engine::Component& c, json& e) {
    // Copies each visited field into the object under its own name, a colour as an array of four.
    // A field named like a key already present replaces that value.
    struct Print : engine::FieldVisitor {
        json* e;
        void number(std::string_view n, float& v, const engine::Limit&) override { (*e)[std::string(n)] = v; }
        void integer(std::string_view n, int32_t& v, const engine::Limit&) override { (*e)[std::string(n)] = v; }
        void flag(std::string_view n, bool& v) override { (*e)[std::string(n)] = v; }
        void color(std::string_view n, engine::Color& v) override { (*e)[std::string(n)] = {v.r, v.g, v.b, v.a}; }
    } print;
    print.e = &e;
    c.visitFields(print);
}

}  // namespace

void printCatalogue(const GameContent& content, std::ostream& out) {
    HeadlessWorld s(content, 1);
    json all = json::array();
    const auto& data = catalogue(s.world)._unitsData;
    for (size_t i = 0; i < data.size(); ++i) {
        const UnitsData::Data& d = *data[i];
        const GameObject* t = d.UnitPrefab.get();
        const Character* c = Character::of(t);
        const auto* agent = t ? t->getComponent<engine::NavAgent>() : nullptr;
        json e;
        e["position"] = i;
        e["id"] = static_cast<int>(d.id);
        e["kind"] = UnitsData::kindName(d.id);
        e["type"] = typeName(d.type);
        e["light"] = d.isLightWeightMelee;
        e["class"] = c ? c->typeName() : "none";
        e["price"] = Campaign::getUnitPrice(d.id);
        // The cast is needed because visitFields hands out mutable references; Print only reads
        // them.
        if (c) addValues(*const_cast<Character*>(c), e);
        const UnitSpec& spec = content.unit(d.id);
        // The hazard key appears only if the unit names a hazard, its template exists and that
        // template carries a Hazard component.
        if (const GameObject* h = spec.hazard.empty() ? nullptr : content.projectileTemplate(spec.hazard))
            if (auto* hazard = h->getComponent<Hazard>()) {
                json he{{"name", spec.hazard}, {"class", hazard->typeName()}};
                addValues(*hazard, he);
                e["hazard"] = he;
            }
        if (agent) {
            e["speed"] = agent->speed();
            e["stoppingDistance"] = agent->stoppingDistance();
        }
        all.push_back(e);
    }
    out << all.dump() << '\n';
}

void printArmy(const GameContent& content, const ArmyOptions& o, std::ostream& out) {
    if (!o.random && (!o.battle || *o.battle < 1)) throw ArgumentError{"--battle: must be 1 or more (or use --random)"};
    HeadlessWorld s(content, o.seed);
    UiManager& m = menu(s.world, o.random ? UiState::random : UiState::campaign);
    // Saved before the Campaign component is added, since no later call tells it which battle to
    // build.
    if (!o.random) s.prefs().setInt(SavedKeys::battleNumber, *o.battle);
    Campaign& gen = m.gameObject().addComponent<Campaign>();
    // Random mode needs this explicit call; in campaign mode the army is read straight after the
    // component is added.
    if (o.random) gen.randomFormEnemyTroops();
    json lines = json::array();
    for (const auto& l : gen.enemyUnitsForCurrentBattle)
        lines.push_back({{"kind", UnitsData::kindName(l.id)}, {"count", l.count}});
    out << json{{"battle", gen.getBattleNumber()}, {"lines", lines}, {"cost", gen.getRealEnemyCost()}}.dump() << '\n';
}

}  // namespace game::sim
