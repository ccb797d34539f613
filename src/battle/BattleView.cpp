/*
 * Answers questions about the running battle from the scene's own objects, with an empty, zero or
 * similar neutral answer when there is no battle manager. Units and field objects are read in two
 * steps: a walk over the components finds what matters, then a cheap read through those pointers
 * gives the current view. The line widgets depend on battleStarted(), which ties each widget to
 * its count text while the manager's lists are in starting order; lines() later uses that text to
 * find where the line has moved. Kind lives, deployers and the camera's fitting object are looked
 * up once and remembered.
 */
#include "battle/BattleView.h"

#include <algorithm>

#include "battle/Character.h"
#include "battle/GameManager.h"
#include "battle/CameraScript.h"
#include "battle/Spawner.h"
#include "battle/unitSelectionButton.h"
#include "platform/Animation.h"
#include "platform/Physics.h"
#include "platform/ui/UiElements.h"
#include "setup/selectedUnitsDetails.h"

namespace game {

using engine::GameObject;

const GameManager* BattleView::manager() const {
    return GameManager::Instance(world_).get();
}

bool BattleView::present() const { return manager() != nullptr; }

bool BattleView::over() const {
    const GameManager* gm = manager();
    return gm && gm->gameOverAlreadyCalled;
}

std::string BattleView::battlefield() const {
    const GameManager* gm = manager();
    const GameObject* envs = gm ? gm->envParents.get() : nullptr;
    if (!envs) return {};
    // The first live, active child in child order names the battlefield.
    for (const GameObject* e : envs->children())
        if (e->activeSelf() && !e->isDestroyed()) return e->name();
    return {};
}

int BattleView::battlefieldIndex() const {
    const GameManager* gm = manager();
    return gm ? gm->battleNumber : -1;
}

bool BattleView::covered() const {
    const GameManager* gm = manager();
    if (!gm) return false;
    // activeInHierarchy also needs the parents to be active, so a page under a switched-off parent
    // does not count as covering.
    for (const engine::ObjectRef* o : {&gm->TutorialParent, &gm->Tutorial2, &gm->SpecialPauseStatus})
        if (const GameObject* g = o->get(); g && g->activeInHierarchy()) return true;
    return false;
}

// The table is built from the unit prefabs on the first call and indexed by kind afterwards. A
// kind that has no prefab with a Character stays at 0, which unit() raises to 1 so that a share of
// lives can be divided by it.
float BattleView::maxLivesOf(unitIdentification kind) const {
    if (maxLives_.empty()) {
        maxLives_.assign(UnitsData::kKindCount, 0.0f);
        if (const UnitsData* cat = UnitsData::Instance(world_).get())
            for (const auto& d : cat->_unitsData)
                if (const Character* c = d ? Character::of(d->UnitPrefab.get()) : nullptr)
                    maxLives_[static_cast<size_t>(d->id)] = c->lives;
    }
    auto i = static_cast<size_t>(kind);
    return i < maxLives_.size() ? maxLives_[i] : 0.0f;
}

// Names must match exactly, including case. "Idle" has no line of its own because it falls through
// to the same answer as an unknown name.
UnitPose unitPoseOf(std::string_view state) {
    if (state.empty()) return UnitPose::none;
    if (state == "Running") return UnitPose::running;
    if (state == "Walk") return UnitPose::walk;
    if (state == "Attacking") return UnitPose::attacking;
    if (state == "Block") return UnitPose::block;
    if (state == "Die") return UnitPose::die;
    if (state == "Win") return UnitPose::win;
    if (state == "Crouch") return UnitPose::crouch;
    return UnitPose::idle;
}

std::optional<UnitSource> BattleView::unitSource(const GameObject& g) const {
    const Character* c = g.getComponent<Character>();
    if (!c) return std::nullopt;
    UnitSource s;
    s.character = c;
    // Both versions are noted so that UnitSource::current() can tell when the raw pointers
    // gathered below must be found again.
    s.components = g.componentsVersion();
    s.children = g.childrenVersion();
    // The last of each counts, as a reading of every component in turn would leave it.
    for (const auto& comp : g.components()) {
        if (comp->isDestroyed()) continue;
        if (const auto* k = dynamic_cast<const engine::CapsuleCollider*>(comp.get()))
            s.capsule = k;
        else if (const auto* a = dynamic_cast<const engine::Animator*>(comp.get()))
            s.animator = a;
    }
    if (const engine::Animator* a = s.animator)
        for (size_t i = 0; i < s.poses.size() && i < a->states.size(); ++i) {
            // Slot i belongs to the animator's state i, which lets unit() index the arrays with
            // the current state's number instead of comparing names on each read.
            s.poses[i] = unitPoseOf(a->states[i].name);
            // The clip the state plays, found as playing it finds it.
            auto clip = std::find_if(a->clips.begin(), a->clips.end(),
                                     [&](const engine::AnimationClip& k) { return k.name == a->states[i].clip; });
            s.clipLengths[i] = clip == a->clips.end() ? 1.0f : clip->length;
        }
    // More than four children are required because places 3 and 4 are read. The two signals are
    // set together, so unit() need only test the first before using both.
    if (c->id == unitIdentification::airstrike && g.childCount() > 4 && g.child(3)->compareTag("airStrikeSignal")) {
        s.signals[0] = g.child(3);
        s.signals[1] = g.child(4);
    }
    return s;
}

// Follows the source's raw pointers without checking them, so the caller must first make sure the
// source is still current. Parts the unit lacks leave the defaults of UnitView in place.
UnitView BattleView::unit(const UnitSource& s) const {
    const Character* c = s.character;
    UnitView u;
    u.player = c->isPlayerSide();
    u.kind = c->id;
    u.dead = c->dead;
    u.frozen = c->freezed;
    u.medic = c->id == unitIdentification::medik;
    u.lives = c->lives;
    u.maxLives = std::max(maxLivesOf(c->id), 1.0f);
    if (const engine::CapsuleCollider* k = s.capsule) {
        u.height = k->height;
        u.radius = k->radius;
    }
    if (const engine::Animator* a = s.animator) {
        const size_t state = a->currentStateIndex();
        // Both bounds matter: the arrays hold 12 slots, and slots past the animator's own states
        // were never filled. State 13 of 15, for example, takes the slower path by name below.
        if (state < s.poses.size() && state < a->states.size()) {
            u.pose = s.poses[state];
            u.clipLength = s.clipLengths[state];
        } else {
            u.pose = unitPoseOf(a->currentStateName());
            const engine::AnimationClip* clip = a->currentClip();
            u.clipLength = clip ? clip->length : 1.0f;
        }
        u.poseTime = a->stateTime();
    }
    if (s.signals[0]) {
        u.signalling = s.signals[0]->activeSelf() || s.signals[1]->activeSelf();
        u.strikeAt = c->basePos;
    }
    return u;
}

std::optional<UnitView> BattleView::unit(const GameObject& g) const {
    std::optional<UnitSource> s = unitSource(g);
    if (!s) return std::nullopt;
    return unit(*s);
}

// The first live component that implements LooksOnField wins, unlike unitSource(), where the last
// one does.
const LooksOnField* BattleView::fieldSource(const GameObject& g) {
    for (const auto& comp : g.components()) {
        if (comp->isDestroyed()) continue;
        if (const auto* l = dynamic_cast<const LooksOnField*>(comp.get())) return l;
    }
    return nullptr;
}

FieldView BattleView::field(const LooksOnField& l) const {
    FieldView f;
    f.look = l.fieldLook();
    f.sided = l.sided();
    f.player = l.forPlayer();
    // An unknown birth time leaves the age at -1. Something born at 10 has age 2.5 when the game
    // time is 12.5.
    if (double born = l.bornAt(); born >= 0) f.age = static_cast<float>(world_.time().time - born);
    return f;
}

std::optional<FieldView> BattleView::field(const GameObject& g) const {
    const LooksOnField* l = fieldSource(g);
    if (!l) return std::nullopt;
    return field(*l);
}

// Must run before any line leaves the manager's lists, because one index i picks the selection
// mark, count text, timer image and troop of the same line. The manager's identity is stored so
// that lines() can refuse widgets that belong to another battle.
void BattleView::battleStarted(const GameManager& gm) {
    battle_ = gm.gameObject().instanceId();
    for (auto& w : widgets_) w.clear();
    for (auto& s : spawners_) s = nullptr;
    // Clearing these lets spawner() search the scene once more for the new battle.
    searched_[0] = searched_[1] = false;
    const selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world_).get();
    auto kindOf = [&](bool player, size_t i) {
        if (!rec) return unitIdentification::karate;
        const auto& troops = player ? rec->playerTroops : rec->enemyTroops;
        return i < troops.size() && troops[i] ? troops[i]->id : unitIdentification::karate;
    };
    const size_t playerLines = rec ? rec->playerTroops.size() : 0;
    for (size_t i = 0; i < gm.animationSelectionObjs.size() && i < playerLines; ++i) {
        const GameObject* a = gm.animationSelectionObjs[i].get();
        // The selection mark sits two levels below its line's widget, so the widget is reached
        // through the mark's grandparent.
        const GameObject* w = a && a->parent() ? a->parent()->parent() : nullptr;
        // A line without a widget or count text is skipped, so a place in widgets_ need not equal
        // the line's index.
        if (!w || i >= gm.playerUnitsCountText.size()) continue;
        Widget wd{engine::ObjectRef(w), engine::ObjectRef(&gm.playerUnitsCountText[i]->gameObject()), kindOf(true, i)};
        wd.selectionMark = engine::ObjectRef(a);
        if (const Spawner* sp = gm.playerAnimationScript.get(); sp && i < sp->images.size())
            if (const engine::Image* img = sp->images[i].get()) wd.timerFill = engine::ObjectRef(&img->gameObject());
        widgets_[1].push_back(wd);
    }
    const GameObject* group = gm.enemyUnitsSelectionGroup.get();
    const size_t enemyLines = rec ? rec->enemyTroops.size() : 0;
    for (size_t i = 0; group && i < enemyLines && i < group->childCount() && i < gm.enemyUnitsCountText.size(); ++i)
        widgets_[0].push_back({engine::ObjectRef(group->child(i)),
                               engine::ObjectRef(&gm.enemyUnitsCountText[i]->gameObject()), kindOf(false, i)});
}

// Tries the remembered object first, then the manager's own pointer for the player. The scene
// search therefore serves the enemy side, or the player when no manager exists.
Spawner* BattleView::spawner(bool player) {
    engine::ObjectRef& ref = spawners_[player ? 1 : 0];
    if (GameObject* g = ref.get())
        if (Spawner* s = g->getComponent<Spawner>()) return s;
    const GameManager* gm = manager();
    if (player && gm) {
        Spawner* s = gm->playerAnimationScript.get();
        if (s) ref = engine::ObjectRef(&s->gameObject());
        return s;
    }
    // Searched once per battle (the search walks the whole scene): a deployer is told by its home
    // base, which it has from the start.
    bool& searched = searched_[player ? 1 : 0];
    // A search that found nothing is remembered too, so calls made every frame do not walk the
    // scene again before the next battleStarted().
    if (searched) return nullptr;
    searched = true;
    for (Spawner* s : world_.findAllOfType<Spawner>())
        if (const GameObject* home = s->HomeBase.get(); home && home->compareTag("PlayerBase") == player) {
            ref = engine::ObjectRef(&s->gameObject());
            return s;
        }
    return nullptr;
}

std::vector<LineView> BattleView::lines(bool player) {
    std::vector<LineView> out;
    const GameManager* gm = manager();
    // Widgets recorded for another manager would be matched against the wrong lists, so the answer
    // is empty until battleStarted() has run for this one.
    if (!gm || gm->gameObject().instanceId() != battle_) return out;
    Spawner* sp = spawner(player);
    const auto& texts = player ? gm->playerUnitsCountText : gm->enemyUnitsCountText;
    const auto& counts = player ? gm->playerUnitsCount : gm->enemyUnitsCount;
    for (const Widget& w : widgets_[player ? 1 : 0]) {
        LineView l;
        l.widget = w.widget.get();
        l.kind = w.kind;
        l.timerFill = w.timerFill.get();
        l.selectionMark = w.selectionMark.get();
        if (!l.widget) continue;
        const GameObject* text = w.countText.get();
        // The count text is the line's lasting identity, while its index is not. If the first of
        // three lines leaves the list, the second line's text is found at 0, and that is the index
        // for its count, waiting time and cycle.
        auto at = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t && &t->gameObject() == text; });
        l.retired = at == texts.end() || !sp || sp->index < 0;
        if (!l.retired) {
            const auto i = static_cast<size_t>(at - texts.begin());
            l.count = i < counts.size() ? counts[i] : 0;
            l.active = static_cast<int>(i) == sp->index;
            l.retired = l.count <= 0;
            if (i < sp->fullCycleTime.size()) l.cycle = sp->fullCycleTime[i];
            if (i < sp->WaitingTime.size()) l.secondsLeft = std::max(sp->WaitingTime[i], 0.0f);
            // Without a cycle recorded yet, the deployer's spawn time for this line stands in,
            // provided the line has an entry in Guys.
            if (l.cycle <= 0 && i < sp->Guys.size()) l.cycle = sp->getSpawnTime(static_cast<int>(i));
            // With a cycle of 4 and 1 second left the fill is 0.75; with 5 seconds left it would
            // be -0.25 and is clamped to 0. A cycle of 0 skips the division and leaves the fill at
            // 0.
            if (l.cycle > 0) l.fill = std::clamp(1.0f - l.secondsLeft / l.cycle, 0.0f, 1.0f);
        }
        out.push_back(l);
    }
    return out;
}

const GameObject* BattleView::listedLine(size_t k) const {
    const GameManager* gm = manager();
    if (!gm || k >= gm->unitSelectionButtons.size()) return nullptr;
    const unitSelectionButton* sel = gm->unitSelectionButtons[k].get();
    return sel ? &sel->gameObject() : nullptr;
}

int BattleView::alive(bool player) const {
    const GameManager* gm = manager();
    const GameObject* root = gm ? (player ? gm->playerParent : gm->enemiesParent).get() : nullptr;
    // Counts the children of the side's parent object without asking whether each is dead.
    return root ? static_cast<int>(root->childCount()) : 0;
}

int BattleView::toDeploy(bool player) const {
    const GameManager* gm = manager();
    if (!gm) return 0;
    int n = 0;
    // Negative counts are taken as 0 so that they cannot eat into other lines: 3, -1 and 2 give 5.
    for (int32_t c : player ? gm->playerUnitsCount : gm->enemyUnitsCount) n += std::max(c, 0);
    return n;
}

bool BattleView::deployedAll(bool player) const {
    const GameManager* gm = manager();
    return gm && (player ? gm->allPlayerUnitsSpawned : gm->allEnemiesUnitsSpawned);
}

const CameraScript* BattleView::fitter() const {
    if (!present()) return nullptr;
    const CameraScript* fit = nullptr;
    // The remembered object is used only while it is active in the scene; otherwise the search
    // below picks a fitting again.
    if (const GameObject* g = cameraFit_.get(); g && g->activeInHierarchy()) fit = g->getComponent<CameraScript>();
    if (!fit) {
        // The loop stops at once because any one result will do; it simply takes the first.
        for (const CameraScript* c : world_.findAllOfType<CameraScript>()) {
            fit = c;
            break;
        }
        if (!fit) return nullptr;
        cameraFit_ = engine::ObjectRef(&fit->gameObject());
    }
    return fit;
}

std::optional<float> BattleView::cameraFit(float width, float height) const {
    const CameraScript* fit = fitter();
    if (!fit) return std::nullopt;
    // Computed from the fitting's own sizes on each call, so a changed screen size gives a new
    // answer without touching the camera.
    return CameraScript::fitSize(fit->xSize, fit->ySize, width, height);
}

std::optional<std::pair<engine::Vec2, engine::Vec2>> BattleView::bases() const {
    const GameManager* gm = manager();
    const GameObject* player = gm ? gm->PlayerBase.get() : nullptr;
    const GameObject* enemy = gm ? gm->EnemyBase.get() : nullptr;
    if (!player || !enemy) return std::nullopt;
    const engine::Vec3 p = player->position(), e = enemy->position();
    // The height is dropped: the second component of each point holds the world's z, not its y.
    return std::pair{engine::Vec2{p.x, p.z}, engine::Vec2{e.x, e.z}};
}

std::optional<engine::Vec2> BattleView::fieldArea() const {
    const CameraScript* fit = fitter();
    if (!fit) return std::nullopt;
    return engine::Vec2{fit->xSize, fit->ySize};
}

}  // namespace game
