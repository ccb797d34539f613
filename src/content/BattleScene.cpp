/*
 * Assembles a whole battle scene in a world from the game's content: effects, sounds,
 * battlefields, bases, camera, both sides' deployers, the battle manager and the screen's
 * controls. Each make step leaves its objects in the builder's fields, where later steps pick them
 * up, so the steps depend on their order. Root objects are created inactive and are switched on
 * together at the end, when all references between them are set. The templates for popups and
 * effects are referred to, and stay with the content. The battlefield step can also run alone in a
 * throwaway world, to get the navigation meshes ready before a battle.
 */
#include "content/BattleScene.h"

#include <string>

#include "battle/AI.h"
#include "battle/GameManager.h"
#include "battle/baseManager.h"
#include "battle/CameraScript.h"
#include "battle/Spawner.h"
#include "battle/unitSelectionButton.h"
#include "content/BattleEndPopups.h"
#include "content/BattlefieldNav.h"
#include "content/GameContent.h"
#include "content/UiBuild.h"
#include "flow/iPadLayout.h"
#include "flow/iPadButtonSelection.h"
#include "flow/iPadGameScene.h"
#include "flow/LandscapeLayout.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Rendering.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElements.h"
#include "selection/iconManager.h"
#include "setup/selectedUnitsDetails.h"
#include "battle/GlobalAudioManager.h"
#include "battle/particleManager.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

using ui::addImage;
using ui::addText;
using ui::place;
using ui::stretch;

namespace {

// Both rows loop to this count and lineAnchorX divides by it, so a change here adds or removes
// widgets and respaces them together.
constexpr int kLines = 5;   // army-line widgets per side
constexpr int kVoices = 8;  // sound voices of the audio manager
constexpr Color kPlayerBlue{0.15f, 0.4f, 1.0f, 1};
constexpr Color kEnemyRed{1.0f, 0.2f, 0.15f, 1};
constexpr Color kWhite = Color::white();
constexpr Color kButtonBlue{0.25f, 0.45f, 0.9f, 1};

float lineAnchorX(int line) { return (static_cast<float>(line) + 0.5f) / static_cast<float>(kLines); }

// Serves for one scene: it holds plain pointers to objects that live in the world, and is dropped
// once they are built.
class BattleSceneBuilder {
public:
    // Both arguments are kept by reference and must outlive the builder.
    BattleSceneBuilder(engine::World& w, const GameContent& c) : w_(w), content_(c) {}
    void build();
    /// Only the inactive environments, as build() makes them.
    GameObject& environmentsOnly() {
        makeEnvironments();
        return *envs_;
    }

private:
    GameObject& root(const std::string& name, const char* tag = nullptr);
    GameObject& child(const std::string& name, GameObject& parent) { return w_.createObject(name, &parent); }
    void makeEffects();
    void makeAudio();
    void makeEnvironments();
    void makeEnvironment(const BattlefieldSpec& b);
    void makeBasesAndRoots();
    void makeCamera();
    void makeDeployers();
    void makeManager();
    void makeUi();
    void makePlayerWidget(GameObject& row, int line);
    void makeEnemyLines(GameObject& canvas);
    void makeTabletDecor(GameObject& canvas);
    GameObject& makeOverlay(GameObject& canvas, const char* name, const char* messageKey, const char* label,
                            const char* labelKey,
                            const char* op);
    void wireManager();

    engine::World& w_;
    const GameContent& content_;
    // These stay null until their make step has run. A step that reads one set by a later step
    // would dereference null.
    GameObject *effects_ = nullptr, *audio_ = nullptr, *envs_ = nullptr, *camera_ = nullptr, *canvas_ = nullptr;
    GameObject *playerBase_ = nullptr, *enemyBase_ = nullptr, *playerRoot_ = nullptr, *enemyRoot_ = nullptr;
    GameObject *managerObj_ = nullptr, *playerDeployer_ = nullptr, *enemyDeployer_ = nullptr;
    GameObject *playerLines_ = nullptr, *enemyLines_ = nullptr;
    GameObject *tutorial1_ = nullptr, *tutorial2_ = nullptr, *pause_ = nullptr;
    GameManager* gm_ = nullptr;
    Spawner* spawner_ = nullptr;
    AI* ai_ = nullptr;
    // Set by makeDeployers and read again by build(), so that the deployers are switched on in the
    // order in which they were made.
    Side first_ = Side::player;
};

// Leaves the object inactive; build() must list it among those it activates, or it stays off.
// `tag` may be null, for an object that needs none.
GameObject& BattleSceneBuilder::root(const std::string& name, const char* tag) {
    GameObject& g = w_.createObject(name);
    g.setActive(false);  // nothing awakes before the whole scene is wired
    if (tag) g.setTag(tag);
    return g;
}

// The order matters: the deployers take the bases and roots, the player's widgets take spawner_
// and gm_, and wireManager takes something from nearly every step before it. A new step belongs
// after those whose fields it reads.
void BattleSceneBuilder::build() {
    makeEffects();
    makeAudio();
    makeEnvironments();
    makeBasesAndRoots();
    makeCamera();
    makeDeployers();
    makeManager();
    makeUi();
    wireManager();
    GameObject* firstDeployer = first_ == Side::player ? playerDeployer_ : enemyDeployer_;
    GameObject* secondDeployer = first_ == Side::player ? enemyDeployer_ : playerDeployer_;
    // The list is an order too: the surroundings, camera and canvas come on before the manager,
    // and the deployers last, the side that goes first in ties ahead of the other.
    for (GameObject* g : {effects_, audio_, envs_, playerBase_, enemyBase_, playerRoot_, enemyRoot_, camera_, canvas_,
                          managerObj_, firstDeployer, secondDeployer})
        g->setActive(true);
}

void BattleSceneBuilder::makeEffects() {
    effects_ = &root("particleManager");
    auto& pm = effects_->addComponent<particleManager>();
    // Refers to the content's own template without cloning it, so the content has to stay alive as
    // long as the scene may use its effects.
    auto t = [&](particleManager::Pool p) { return engine::ObjectRef(&content_.effectTemplate(p)); };
    using P = particleManager;
    // Each field must get the pool of its own kind. The numbered hits start at 2: HitPrefab goes
    // with Hit, HitPrefab2 with Hit2.
    pm.bloodPrefab = t(P::Blood);
    pm.FrostPrefab = t(P::Frost);
    pm.VirusPrefab = t(P::Virus);
    pm.HitPrefab = t(P::Hit);
    pm.HitPrefab2 = t(P::Hit2);
    pm.HitPrefab3 = t(P::Hit3);
    pm.HitPrefab4 = t(P::Hit4);
    pm.HitPrefab5 = t(P::Hit5);
    pm.SkullPrefab = t(P::Skull);
    pm.MagicPoofPrefab = t(P::MagicPoof);
    pm.DeathPrefab = t(P::Death);
    pm.GrenadePrefab = t(P::Grenade);
    pm.BoomPrefab = t(P::Boom);
    pm.NukePrefab = t(P::Nuke);
    pm.ElectroPrefab = t(P::Electro);
}

void BattleSceneBuilder::makeAudio() {
    audio_ = &root("GlobalAudioManager");
    content_.cues().assignTo(audio_->addComponent<GlobalAudioManager>());
    // Makes Voice0 to Voice7 as children of the manager, each with its own source in the same
    // mixer group.
    for (int i = 0; i < kVoices; ++i)
        child("Voice" + std::to_string(i), *audio_).addComponent<engine::AudioSource>().mixerGroup = "SFX";
}

void BattleSceneBuilder::makeEnvironments() {
    envs_ = &root("envParents");
    // All the battlefields of the content are built for each scene, though a battle uses one; the
    // others cost their objects but stay inactive.
    for (const BattlefieldSpec& b : content_.battlefields()) makeEnvironment(b);
}

// Turns one battlefield's numbers into objects, and records the ground and obstacles in its
// BattlefieldNav, from which the description for the navigation mesh is taken.
void BattleSceneBuilder::makeEnvironment(const BattlefieldSpec& b) {
    GameObject& env = child(b.name, *envs_);
    env.setActive(false);  // the battle manager activates the one in use
    auto& nav = env.addComponent<BattlefieldNav>();

    GameObject& ground = child("Ground", env);
    // The slab is 0.1 thick and centred at -0.05, which puts its upper face at height 0, where
    // bases and obstacles stand. A field from x -10 to 30 gets its centre at 10 and a width of 40.
    ground.setPosition({(b.minX + b.maxX) * 0.5f, -0.05f, (b.minZ + b.maxZ) * 0.5f});
    ground.setLocalScale({b.maxX - b.minX, 0.1f, b.maxZ - b.minZ});
    auto& gr = ground.addComponent<engine::Renderer>();
    gr.mesh = "ground";
    gr.material = {b.theme + "_ground", b.groundColor};
    nav.ground = ground.ref();

    for (size_t k = 0; k < b.obstacles.size(); ++k) {
        const ObstacleSpec& o = b.obstacles[k];
        GameObject& box = child("Obstacle" + std::to_string(k), env);
        // Raised by half its height so that it rests on the ground: a box 3 high has its centre at
        // 1.5.
        box.setPosition({o.x, o.size.y * 0.5f, o.z});
        box.setLocalScale(o.size);
        box.setEulerAngles({0, o.yaw, 0});
        auto& r = box.addComponent<engine::Renderer>();
        r.mesh = "obstacle";
        r.material = {b.theme + "_obstacle", b.obstacleColor};
        // An obstacle left out of this list would be drawn but missing from what the field's
        // navigation data refers to.
        nav.obstacles.push_back(box.ref());
    }
    GameObject& p = child("PlayerBasePlaceHolder", env);
    // Each environment carries these same two tags, so a tag alone does not tell which battlefield
    // a placeholder belongs to.
    p.setTag("PlayerBasePlaceHolder");
    p.setPosition({b.playerBaseX, 0, b.playerBaseZ});
    GameObject& e = child("EnemyBasePlaceHolder", env);
    e.setTag("EnemyBasePlaceHolder");
    e.setPosition({b.enemyBaseX, 0, b.enemyBaseZ});
}

// The bases and the roots for units are shared by all the battlefields, so they are roots of their
// own and not children of an environment.
void BattleSceneBuilder::makeBasesAndRoots() {
    // `tag` serves three times: as the object's name, its tag and its material's name. `z` is a
    // fixed starting place; a battlefield's own base positions are in its placeholders.
    auto base = [&](const char* tag, Color color, float z) {
        GameObject& g = root(tag, tag);
        g.setPosition({0, 0, z});
        g.addComponent<baseManager>();
        auto& r = g.addComponent<engine::Renderer>();
        r.mesh = "base";
        r.material = {std::string(tag), color};
        return &g;
    };
    playerBase_ = base("PlayerBase", kPlayerBlue, -15);
    enemyBase_ = base("EnemyBase", kEnemyRed, 15);
    playerRoot_ = &root("PlayerParent", "PlayerParent");
    enemyRoot_ = &root("EnemyParent", "EnemyParent");
}

void BattleSceneBuilder::makeCamera() {
    camera_ = &root("Main Camera", "MainCamera");
    // Thirty units straight above the middle of the world; the pitch of 90 degrees below turns the
    // view down to the ground.
    camera_->setPosition({0, 30, 0});
    camera_->setEulerAngles({90, 0, 0});  // looking down, the enemy's side at the top of the screen
    camera_->addComponent<engine::Camera>();
    camera_->addComponent<CameraScript>();
}

void BattleSceneBuilder::makeDeployers() {
    // The side that goes first in ties has its deployer made first: see firstInTies.
    auto player = [&] {
        playerDeployer_ = &root("PlayerSpawner");
        spawner_ = &playerDeployer_->addComponent<Spawner>();
        spawner_->HomeBase = playerBase_;
        spawner_->ParentObj = playerRoot_;
        // Each side is known from the start: units can be placed for a deployer that never ran.
        spawner_->attackBaseTag = attackedBaseTag(Side::player);
        spawner_->unitMaterial = {"team_blue", kPlayerBlue};
    };
    auto enemy = [&] {
        enemyDeployer_ = &root("EnemyAI");
        ai_ = &enemyDeployer_->addComponent<AI>();
        ai_->HomeBase = enemyBase_;
        ai_->ParentObj = enemyRoot_;
        ai_->attackBaseTag = attackedBaseTag(Side::enemy);
        // Only the enemy's deployer is given the other side's root as well, which holds the
        // player's units.
        ai_->parentEnemy = playerRoot_;
        ai_->unitMaterial = {"team_red", kEnemyRed};
    };
    // Asked once and kept, since a second call could answer differently and the order of creation
    // would then no longer match the order of activation.
    first_ = firstInTies(w_.random());
    if (first_ == Side::player) {
        player();
        enemy();
    } else {
        enemy();
        player();
    }
}

// Comes before makeUi, which adds to the manager's lists and binds buttons to it; the rest of its
// fields are filled in wireManager.
void BattleSceneBuilder::makeManager() {
    managerObj_ = &root("GameManager");
    gm_ = &managerObj_->addComponent<GameManager>();
    managerObj_->addComponent<engine::PopupOpener>();
}

// Children added later are drawn over earlier ones, so the order runs from the decoration at the
// back, through the line widgets and the pause control, to the full-screen messages in front.
void BattleSceneBuilder::makeUi() {
    canvas_ = &root("Canvas");
    canvas_->addComponent<engine::Canvas>();
    stretch(*canvas_);
    makeTabletDecor(*canvas_);
    playerLines_ = &child("PlayerLines", *canvas_);
    // Anchored along the whole bottom edge, with no width of its own: the row is as wide as the
    // canvas, 240 high, and starts 24 above the edge.
    place(*playerLines_, {0, 0}, {1, 0}, {0, 240}, {0, 24}, {0.5f, 0});
    for (int i = 0; i < kLines; ++i) makePlayerWidget(*playerLines_, i);
    makeEnemyLines(*canvas_);
    // A tablet's screen is wider for its height than a phone's: both rows of line widgets are drawn
    // smaller there, which leaves the field more of the height.
    playerLines_->addComponent<iPadButtonSelection>();
    enemyLines_->addComponent<iPadButtonSelection>();
    // A landscape window draws both rows larger, beside the field's length.
    canvas_->addComponent<LandscapeLayout>();
    // The pause control before the full-screen messages, so a tutorial page or the halt overlay
    // covers it (drawn over it, and taking its clicks) while it is up.
    buildPauseControl(w_, *canvas_, *gm_);
    tutorial1_ = &makeOverlay(*canvas_, "TutorialParent", "tutorial_1_text", "Start", "start", "startTutorial1");
    tutorial2_ = &makeOverlay(*canvas_, "Tutorial2", "tutorial_2_text", "Start", "start", "startTutorial1");
    pause_ = &makeOverlay(*canvas_, "SpecialPauseStatus", "paused", "Resume", "resume", "unHalt");
}

// On a tablet the field leaves room at both sides of the screen: a pennant in each side's colour
// stands in each corner beside the field, the enemy's at the top and the player's at the bottom,
// clear of the pause and speed controls. On a phone the decoration removes itself.
void BattleSceneBuilder::makeTabletDecor(GameObject& canvas) {
    GameObject& decor = child("TabletDecor", canvas);
    stretch(decor);
    decor.addComponent<iPadGameScene>();
    constexpr engine::Vec2 kPennant{70, 380};
    constexpr float kEdge = 30, kFromEnd = 400;
    const engine::Color enemy{0.78f, 0.22f, 0.2f, 0.55f}, player{0.2f, 0.42f, 0.86f, 0.55f};
    // `x` is 0 for the left side and 1 for the right, and serves as both anchor and pivot. The
    // offset therefore changes sign to point inward: the left pennants cover 30 to 100 units from
    // the left edge, the right ones the same from the right.
    for (float x : {0.0f, 1.0f}) {
        const float inward = x == 0 ? kEdge : -kEdge;
        GameObject& top = child(x == 0 ? "EnemyPennantLeft" : "EnemyPennantRight", decor);
        place(top, {x, 1}, {x, 1}, kPennant, {inward, -kFromEnd}, {x, 1});
        addImage(top, enemy, {}, false);
        GameObject& bottom = child(x == 0 ? "PlayerPennantLeft" : "PlayerPennantRight", decor);
        place(bottom, {x, 0}, {x, 0}, kPennant, {inward, kFromEnd}, {x, 0});
        addImage(bottom, player, {}, false);
    }
}

// widget -> "Button" (icon, deploy button, line selection) -> "SelectionAnim"; widget -> "Fill", "Count".
void BattleSceneBuilder::makePlayerWidget(GameObject& row, int line) {
    // Needs gm_ and spawner_, and must be called once for each line in rising order, because it
    // appends to lists that are read by line.
    GameObject& widget = child("PlayerLine" + std::to_string(line), row);
    place(widget, {lineAnchorX(line), 0.5f}, {lineAnchorX(line), 0.5f}, {190, 220});
    addImage(widget, {0.12f, 0.12f, 0.18f, 0.85f});

    GameObject& button = child("Button", widget);
    // The same margin of 12 is used for Fill below, so that the deployment fill lies exactly over
    // the button.
    stretch(button, 12);
    addImage(button, kWhite);
    auto& icon = button.addComponent<iconManager>();
    icon.team = "player";
    icon.index = line;
    auto& b = button.addComponent<engine::Button>();
    auto& select = button.addComponent<unitSelectionButton>();
    select.sp = spawner_;
    // The same `line` goes to the icon and to the selection, so the unit shown is the one that a
    // press selects.
    select.index = line;
    b.bind(select, "selectUnit");

    GameObject& anim = child("SelectionAnim", button);
    stretch(anim);
    addImage(anim, {1, 0.85f, 0.2f, 0.35f}, {}, false);
    anim.addComponent<engine::SimpleAnimation>().clip = {"line_selected", 1.0f, true};

    GameObject& fill = child("Fill", widget);
    stretch(fill, 12);
    engine::Image& fillImage = addImage(fill, {1, 1, 1, 0.35f}, {}, false);
    fillImage.fillMethod = engine::Image::Vertical;
    fillImage.setFillAmount(0);  // grows with the line's deployment timer

    GameObject& count = child("Count", widget);
    place(count, {1, 0}, {1, 0}, {90, 60}, {-10, 10}, {1, 0});
    engine::Text& text = addText(count, "0", 40);

    gm_->playerUnitsCountText.emplace_back(&text);
    gm_->playerButtonsSelection.emplace_back(&b);
    gm_->animationSelectionObjs.emplace_back(&anim);
    gm_->unitSelectionButtons.emplace_back(&select);
    spawner_->images.emplace_back(&fillImage);
}

// The enemy's row only shows: its widgets have an icon and a count, but no button, fill or
// selection.
void BattleSceneBuilder::makeEnemyLines(GameObject& canvas) {
    enemyLines_ = &child("EnemyLines", canvas);
    place(*enemyLines_, {0, 1}, {1, 1}, {0, 170}, {0, -24}, {0.5f, 1});
    for (int i = 0; i < kLines; ++i) {
        GameObject& w = child("EnemyLine" + std::to_string(i), *enemyLines_);
        place(w, {lineAnchorX(i), 0.5f}, {lineAnchorX(i), 0.5f}, {150, 150});
        addImage(w, kWhite, {}, false);
        auto& icon = w.addComponent<iconManager>();
        icon.team = "enemy";
        icon.index = i;
        GameObject& count = child("Count", w);
        place(count, {1, 0}, {1, 0}, {80, 50}, {-6, 6}, {1, 0});
        // Appended in line order, so that entry i is the count of the widget whose icon has index
        // i.
        gm_->enemyUnitsCountText.emplace_back(&addText(count, "0", 36));
    }
}

// A full-screen panel with a message and one button (named `label`) calling the battle manager's
// `op`; both texts in the player's language.
GameObject& BattleSceneBuilder::makeOverlay(GameObject& canvas, const char* name, const char* messageKey,
                                            const char* label, const char* labelKey, const char* op) {
    GameObject& panel = child(name, canvas);
    // Built hidden; the manager gets the returned panel in wireManager.
    panel.setActive(false);
    stretch(panel);
    addImage(panel, {0, 0, 0, 0.75f});
    GameObject& m = child("Message", panel);
    // With a size of zero the message fills its anchors: from 10% to 90% of the panel's width and
    // from 45% to 75% of its height, clear of the button centred at 30%.
    place(m, {0.1f, 0.45f}, {0.9f, 0.75f}, {0, 0});
    ui::addLocalized(m, messageKey, 54);
    GameObject& button = child(label, panel);
    place(button, {0.5f, 0.3f}, {0.5f, 0.3f}, {420, 140});
    addImage(button, kButtonBlue);
    // The operation is given by name, so renaming it in the manager means changing the name passed
    // from makeUi too.
    button.addComponent<engine::Button>().bind(*gm_, op);
    GameObject& l = child("Label", button);
    stretch(l);
    ui::addLocalized(l, labelKey, 48);
    return panel;
}

// Runs last, as it reads fields from almost all the steps. Nothing is active yet, so the manager
// does not start with half of its references set.
void BattleSceneBuilder::wireManager() {
    GameManager& gm = *gm_;
    gm.enemiesParent = enemyRoot_;
    gm.playerParent = playerRoot_;
    gm.enemyUnitsSelectionGroup = enemyLines_;
    gm.playerAnimationScript = spawner_;
    gm.PlayerBase = playerBase_;
    gm.EnemyBase = enemyBase_;
    // Like the effects, the end popups remain the content's templates; the scene only points at
    // them.
    gm.winPrefab = &content_.winPopupTemplate();
    gm.losePrefab = &content_.losePopupTemplate();
    gm.envParents = envs_;
    gm.TutorialParent = tutorial1_;
    gm.Tutorial2 = tutorial2_;
    gm.SpecialPauseStatus = pause_;
    // The line controls mean nothing once the battle is decided, and the deployers stop: a unit
    // that arrived under the end popup would stand on the field and count as alive.
    gm.destroyOnGameOver = {playerLines_->ref(), enemyLines_->ref(), playerDeployer_->ref(), enemyDeployer_->ref()};
}

}  // namespace

// The builder is a temporary and ends with this line; what it made lives on in `w`, while
// `content` must outlive the scene that refers to its templates.
void buildBattleScene(engine::World& w, const GameContent& content) { BattleSceneBuilder(w, content).build(); }

// Returns how many battlefields have a mesh, which is less than the number of battlefields when
// one could not be had.
size_t prepareBattlefieldNavMeshes(const GameContent& content) {
    // Needed only for the objects that describe the fields; nothing in it is activated, and it
    // goes with them on return.
    engine::World scratch;
    GameObject& envs = BattleSceneBuilder(scratch, content).environmentsOnly();
    size_t ready = 0;
    // Each field is described from the same objects that a battle would build, so the mesh asked
    // for here fits the one a battle asks for.
    for (GameObject* env : envs.children())
        if (const BattlefieldNav* nav = env->getComponent<BattlefieldNav>())
            ready += engine::nav::sharedNavMesh(nav->fieldDesc(), nullptr) ? 1 : 0;
    return ready;
}

}  // namespace game
