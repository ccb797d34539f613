/*
 * Gives tests a battle that can be set up with chosen numbers and then stepped by frames or
 * seconds. The constructor prepares the services and the setup record, lines() writes unit counts
 * into that record, and build() creates the scene and activates the manager last. Counts the
 * manager is to find at its set-up must therefore be written before build(). Unit and popup
 * templates live in a world of their own, and place() copies a unit template into the battle
 * world. What happens is gathered by one recorder, which the event list and the counting helpers
 * read.
 */
#pragma once
// A small battle scene built in code: eight environments, bases, team roots, five player and
// five enemy line widgets, win and lose popup templates, a nav field and a GameManager reading
// a setup record. Units are made from code-built templates.

#include <memory>
#include <string>
#include <vector>

#include "battle/AI.h"
#include "battle/BattleEvents.h"
#include "battle/Character.h"
#include "battle/GameManager.h"
#include "battle/Spawner.h"
#include "common/BattleRecorder.h"
#include "common/Clock.h"
#include "platform/Animation.h"
#include "platform/NavAgent.h"
#include "platform/Physics.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/UiElements.h"
#include "setup/selectedUnitsDetails.h"
#include "battle/GlobalAudioManager.h"

namespace gametest {

using namespace game;
using engine::GameObject;
using engine::Vec3;

// The default reach of 1.4 is longer than the stopping distance of 1.0, so a unit that halts at
// its stopping distance already has its target in reach.
struct UnitValues {
    float lives = 100, damage = 10, reach = 1.4f, stopping = 1.0f, attackClip = 0.9f, spawn = 2.0f;
    bool evil = false;
    unitIdentification id = unitIdentification::karate;
};

// The raw pointers do not own anything: the objects belong to the two worlds. Apart from the
// record, which the constructor makes, they are null until build() has run.
struct BattleWorld {
    engine::World templates{engine::World::Kind::Templates};
    engine::World world;
    engine::PreferencesStore prefs = engine::PreferencesStore::inMemory();
    // Must stay declared before events and contract: members are initialised in the order of
    // declaration, and both of those bind to the recorder.
    testctx::BattleRecorder recorder;
    std::vector<BattleEvent>& events = recorder.events;
    testctx::ContractCheck contract{recorder};
    selectedUnitsDetails* record = nullptr;
    GameObject* playerRoot = nullptr;
    GameObject* enemyRoot = nullptr;
    GameObject* playerBase = nullptr;
    GameObject* enemyBase = nullptr;
    GameObject* envs = nullptr;
    GameObject* enemyGroup = nullptr;
    GameObject* pause = nullptr;
    GameManager* gm = nullptr;
    GlobalAudioManager* audio = nullptr;
    std::vector<engine::Text*> playerTexts;
    std::vector<GameObject*> playerWidgets;
    std::vector<GameObject*> selectionAnims;

    BattleWorld() {
        world.setPreferences(&prefs);
        // A fixed seed makes random draws from this world repeat from run to run.
        world.random().seed(99);
        // Listening starts before the first object is created, so events raised during set-up are
        // recorded too.
        recorder.listen(world);
        engine::nav::FieldDesc field{-6.5f, 6.5f, -17, 17, {}, 0.35f, 0.1f};
        world.service<engine::NavigationService>().buildField(field);
        record = &world.createObject("record").addComponent<selectedUnitsDetails>();
    }

    GameObject& tagged(const char* name, const char* tag, GameObject* parent = nullptr) {
        GameObject& g = world.createObject(name, parent);
        g.setTag(tag);
        return g;
    }

    // The popup is made in the template world, so popupCount(), which searches the battle world,
    // does not count it.
    GameObject& popupTemplate(const char* name) {
        GameObject& p = templates.createObject(name);
        p.addComponent<engine::Popup>();
        return p;
    }

    /// Builds the scene objects and the GameManager (which sets itself up at once).
    void build() {
        GameObject& audioObj = world.createObject("audio");
        // Kept inactive until its voices and clips are in place, so that code run on activation
        // finds them.
        audioObj.setActive(false);
        audio = &audioObj.addComponent<GlobalAudioManager>();
        for (int i = 0; i < 2; ++i) world.createObject("voice", &audioObj).addComponent<engine::AudioSource>();
        auto clip = [](const char* n) {
            auto c = std::make_shared<engine::AudioClip>();
            c->name = n;
            c->length = 0.3f;
            return std::shared_ptr<const engine::AudioClip>(c);
        };
        audio->winSound = clip("win");
        audio->loseSound = clip("lose");
        audio->PunchAndKick = {clip("punch")};
        audio->PainAndDeath = {clip("pain")};
        audioObj.setActive(true);

        envs = &world.createObject("envParents");
        for (int i = 0; i < 8; ++i) {
            GameObject& env = world.createObject("env" + std::to_string(i), envs);
            env.setActive(false);
            // The bases shift by half a unit per environment and in opposite directions:
            // environment 3 has the player at x = 1.5 and the enemy at x = -1.5. A base's position
            // thus tells which environment was used.
            tagged("p", "PlayerBasePlaceHolder", &env).setPosition({static_cast<float>(i) * 0.5f, 0, -15});
            tagged("e", "EnemyBasePlaceHolder", &env).setPosition({-static_cast<float>(i) * 0.5f, 0, 15});
        }
        playerBase = &tagged("PlayerBase", "PlayerBase");
        enemyBase = &tagged("EnemyBase", "EnemyBase");
        playerRoot = &tagged("PlayerParent", "PlayerParent");
        enemyRoot = &tagged("EnemyParent", "EnemyParent");
        pause = &world.createObject("SpecialPauseStatus");
        pause->setActive(false);

        GameObject& gmObj = world.createObject("GameManager");
        // The manager sets itself up on activation, so its object stays inactive until each
        // reference and widget list below has been filled.
        gmObj.setActive(false);
        gm = &gmObj.addComponent<GameManager>();
        gm->playerParent = playerRoot;
        gm->enemiesParent = enemyRoot;
        gm->PlayerBase = playerBase;
        gm->EnemyBase = enemyBase;
        gm->envParents = envs;
        gm->SpecialPauseStatus = pause;
        gm->winPrefab = popupTemplate("win");
        gm->losePrefab = popupTemplate("lose");
        enemyGroup = &world.createObject("enemyGroup");
        gm->enemyUnitsSelectionGroup = enemyGroup;
        for (int i = 0; i < 5; ++i) {
            GameObject& w = world.createObject("enemyWidget", enemyGroup);
            gm->enemyUnitsCountText.emplace_back(&w.addComponent<engine::Text>());
        }
        // Entry i of the texts, buttons, selection marks and selection buttons belongs to the same
        // line, so all these lists must be filled in the same order.
        for (int i = 0; i < 5; ++i) {
            GameObject& widget = world.createObject("playerWidget" + std::to_string(i));
            GameObject& button = world.createObject("button", &widget);
            GameObject& anim = world.createObject("anim", &button);
            playerWidgets.push_back(&widget);
            selectionAnims.push_back(&anim);
            auto& text = widget.addComponent<engine::Text>();
            playerTexts.push_back(&text);
            gm->playerUnitsCountText.emplace_back(&text);
            gm->playerButtonsSelection.emplace_back(&button.addComponent<engine::Button>());
            gm->animationSelectionObjs.emplace_back(&anim);
            auto& sel = button.addComponent<unitSelectionButton>();
            sel.index = i;
            gm->unitSelectionButtons.emplace_back(&sel);
        }
        gmObj.setActive(true);
    }

    /// Sets both sides' lines (counts only; troops from `unitTemplate` when given).
    void lines(std::vector<int32_t> player, std::vector<int32_t> enemy) {
        // Replaces earlier counts. The length of a list is the number of lines: {2, 1} means two
        // lines, with two units and one unit.
        record->PlayerSelectedUnitsCount = std::move(player);
        record->EnemySelectedUnitsCount = std::move(enemy);
    }

    /// A unit template of class K (the common Character by default) with an agent, an animator
    /// whose attack clip is the only one containing "Attack", a capsule and one team marker.
    template <class K = Character>
    GameObject& unitTemplate(const UnitValues& v, const std::string& name = "unit", K** out = nullptr) {
        // Built in the template world, which owns it; the reference returned and the pointer in
        // out stay valid as long as that world keeps the object.
        GameObject& t = templates.createObject(name);
        auto& c = t.addComponent<K>();
        c.lives = v.lives;
        c.damage = v.damage;
        c.minAttackDistance = v.reach;
        c.spwanTime = v.spawn;
        c.isEvil = v.evil;
        c.id = v.id;
        t.addComponent<engine::NavAgent>().configure(3.5f, v.stopping);
        auto& anim = t.addComponent<engine::Animator>();
        anim.clips = {{"Run", 1.0f, true}, {"Unit_Attacking", v.attackClip, false}, {"Die", 1.0f, false}};
        // These six states share the "Run" clip, which keeps the attack clip unique by name while
        // tests can still tell the states apart.
        for (const char* s : {"Running", "Walk", "Idle", "Block", "Win", "Crouch"}) anim.states.push_back({s, "Run"});
        anim.states.push_back({"Attacking", "Unit_Attacking"});
        anim.states.push_back({"Die", "Die"});
        auto& cap = t.addComponent<engine::CapsuleCollider>();
        cap.center = {0, 0.9f, 0};
        GameObject& marker = templates.createObject("marker", &t);
        marker.setTag("TeamMarker");
        marker.addComponent<engine::Renderer>();
        // The return value is the plain object, so a test that wants to change fields of K itself
        // asks for the component here.
        if (out) *out = &c;
        return t;
    }

    /// A unit placed directly on the field, bound to its side as the deployer does.
    Character& place(const GameObject& tmpl, bool player, const Vec3& at) {
        // Needs build() first, because the team roots are null before it.
        GameObject& u = world.instantiate(tmpl, at, engine::Quat{});
        u.setParent(player ? playerRoot : enemyRoot, true);
        Character& c = *u.getComponent<Character>();
        // A unit is given the tag of the opposing base: a player unit heads for "EnemyBase".
        c.init(player ? "EnemyBase" : "PlayerBase");
        // No deployer made this unit, so the recorder has to be told of it by its id.
        recorder.placed(u.instanceId());
        return c;
    }

    void step(int frames = 1) { testctx::stepFrames(world, frames); }
    void run(double seconds) { testctx::runFor(world, seconds); }

    int count(BattleEvent::Kind k) const { return recorder.count(k); }
    int popupCount() const { return static_cast<int>(world.findAllOfType<engine::Popup>().size()); }
};

}  // namespace gametest
