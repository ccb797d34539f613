// The whole game driven headless through the same pointer events as the window.

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "battle/BattleEvents.h"
#include "battle/BattleView.h"
#include "flow/historyEntry.h"
#include "content/GameContent.h"
#include "flow/Campaign.h"
#include "flow/locationEntry.h"
#include "flow/locationPopUpOpener.h"
#include "flow/MenuEvents.h"
#include "flow/UiManager.h"
#include "platform/Device.h"
#include "platform/Localization.h"
#include "platform/Rendering.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerReceiver.h"
#include "platform/ui/Popup.h"
#include "platform/ui/SceneTransition.h"
#include "platform/ui/UiService.h"
#include "selection/inventoryUnitManager.h"
#include "selection/addRemoveUnitButton.h"
#include "selection/unitIdentity.h"
#include "selection/characterSelectionManager.h"
#include "selection/selectionGuide.h"
#include "platform/ui/LocalizedText.h"
#include "play/HeadlessWorld.h"
#include "play/LoopControls.h"
#include "play/Play.h"
#include "session/Session.h"
#include "setup/LaunchArguments.h"
#include "setup/selectedUnitsDetails.h"

namespace game::play {

using json = nlohmann::ordered_json;
using engine::GameObject;

namespace {

// Seconds an until step waits when it names no limit, counted in frames of o.dt: about 1800 frames
// at the default 1/60.
constexpr double kUntilLimit = 30;

// A state without a case of its own prints as "tutorial".
const char* stateName(UiState s) {
    switch (s) {
        case UiState::home: return "home";
        case UiState::campaign: return "campaign";
        case UiState::random: return "random";
        case UiState::studio: return "studio";
        default: return "tutorial";
    }
}

// The three colours with a word of their own are compared as a whole, alpha included; any other
// prints its four components.
std::string colorName(const engine::Color& c) {
    if (c == engine::Color{1, 0, 0, 1}) return "red";
    if (c == engine::Color::white()) return "white";
    if (c == engine::Color::black()) return "black";
    std::ostringstream s;
    s << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
    return s.str();
}

// The popup's name in the output: its template's name (the battle's end popups by their fields).
std::string popupName(const engine::Popup& p) {
    const std::string& n = p.gameObject().name();
    if (n == "WinPopup") return "winPrefab";
    if (n == "LosePopup") return "losePrefab";
    return n;
}

// Depth first, a parent before its children. Nothing is filtered here; that is left to the
// callers.
void allObjects(GameObject& g, std::vector<GameObject*>& out) {
    out.push_back(&g);
    for (GameObject* c : g.children()) allObjects(*c, out);
}

// Runs the steps on one session. Events that the world reports or that watch() finds are queued
// while a step runs and written after the step's own line, so a reader sees the step first and
// then what it caused.
class Player {
public:
    Player(const GameContent& content, const PlayOptions& o, std::ostream& out);
    int run();

private:
    // Running frames and watching what they change.
    double frame();  // one frame of o_.dt real seconds; returns the game time its steps counted
    void watch();
    void emit(json e);
    void flush();
    double elapsedOf() const;
    engine::World& world() { return s_.world(); }
    const engine::World& world() const { return const_cast<Session&>(s_).world(); }
    // Steps.
    std::optional<std::string> press(const PlayStep& s);  // press and hold
    // For this and the other step methods, a returned text is a refusal, after which the run goes
    // on, while a thrown std::string is a failure that ends it.
    std::optional<std::string> wait(double seconds);
    std::optional<std::string> until(const PlayStep& s);
    std::optional<std::string> battle(const PlayStep& s, json& extra);
    json snapshot();
    // Controls.
    struct Found {
        GameObject* object = nullptr;
        std::string why;  // empty: usable
    };
    // Empty when no object matches, with the reason in `failure`; a match that cannot be used is
    // still returned, with its `why` filled.
    std::optional<Found> findControl(const std::string& op, const std::string& arg, std::string& failure);
    bool matches(GameObject& g, const std::string& op, const std::string& arg) const;
    std::string whyNotUsable(GameObject& g) const;
    engine::Vec2 centre(const GameObject& g) const;
    bool holds(const PlayStep& s) const;

    // The options and the stream are held by reference, so both must outlive the player.
    const PlayOptions& o_;
    std::ostream& out_;
    Session s_;
    // Events in the order they came, waiting for flush().
    std::vector<json> pending_;
    // What the previous frame showed.
    std::string scene_;
    uint64_t loads_ = 0;  // scene loads seen: a reload of the same scene is a new scene too
    // References rather than pointers, because a popup may be destroyed between two frames.
    std::vector<engine::Ref<engine::Popup>> popups_;
    std::map<std::string, int32_t> prefs_;
    // How many of the URL opener's requests have been reported.
    size_t urls_ = 0;
    bool quit_ = false;
    UnitNumbers numbers_;
    // World time at which the current battle scene was noticed; the press times of a battle step
    // count from here.
    double battleStart_ = 0;
    double speed_ = 1;  // the game speed last reported
    std::unique_ptr<MusicWatch> music_;  // last: it goes before the world and the event list
};

// Holds only what the session needs to be built; the texts, the device model and the preset keys
// are applied in Player's constructor, once there is a world.
SessionOptions sessionOptions(const PlayOptions& o) {
    SessionOptions so;
    so.seed = o.seed;
    so.prefsFile = o.prefsPath;  // and the history beside it
    so.width = o.width;
    so.height = o.height;
    so.workers = o.workers;
    so.step = o.dt;
    return so;
}

// Sets up the world before any scene is loaded: texts, music watch, device model, preset keys,
// then the event sinks. The callbacks capture `this`, so the player must stay where it was built.
Player::Player(const GameContent& content, const PlayOptions& o, std::ostream& out)
    : o_(o), out_(out), s_(content, sessionOptions(o)) {
    engine::World& w = world();
    // The language choice is kept beside the preferences, so it lasts as long as they do (and
    // stays in memory while they do).
    std::filesystem::path choice;
    // Without a lasting preferences file the path stays empty, and the language choice is then not
    // kept on disk.
    if (o.prefsPath && w.preferences().persistent())
        choice = std::filesystem::path(*o.prefsPath).parent_path() / "language.json";
    s_.installTexts(o.contentDir, choice);
    music_ = std::make_unique<MusicWatch>(w, [this](json e) {
        // The time goes in first because ordered_json keeps insertion order, so "t" leads these
        // lines as it does the others.
        json j{{"t", tidy(world().time().time)}};
        j.update(e);
        emit(std::move(j));
    });
    if (o.model) s_.setModel(*o.model);
    for (const auto& [k, v] : o.sets) w.preferences().setInt(k, v);
    // Taken after the preset keys are written, so the first watch() does not report them as
    // changes.
    for (auto& [k, v] : w.preferences().entries()) prefs_[k] = v;
    w.service<MenuEvents>().setSink([this](const MenuEvent& e) {
        json j;
        j["t"] = tidy(e.time);
        if (e.kind == MenuEvent::Kind::cue) {
            j["event"] = "cue";
            j["cue"] = e.name;
            // The key appears only for dropped cues; its absence means the cue was not dropped.
            if (e.dropped) j["dropped"] = true;
        } else {
            j["event"] = "shake";
            j["object"] = e.name;
            j["duration"] = e.duration;
        }
        emit(std::move(j));
    });
    w.service<BattleEvents>().setSink([this](const BattleEvent& e) { emit(eventJson(e, numbers_)); });
}

void Player::emit(json e) { pending_.push_back(std::move(e)); }

void Player::flush() {
    for (const json& e : pending_) out_ << e.dump() << '\n';
    pending_.clear();
}

// A frame as the window's: o_.dt of real time, stepped by the session at the game speed (one
// step at 1x, none or several at others). Waits count real time, so a wait at 2x sees twice the
// game time; a battle's time limit counts the game time of the steps (a halted step its real time).
double Player::frame() {
    // The session calls back for its steps and their times are summed, so a frame in which no step
    // runs returns 0.
    double elapsed = 0;
    s_.advance(o_.dt, [&] { elapsed += elapsedOf(); });
    watch();
    return elapsed;
}

// Compares the world with what the previous call saw and queues an event for each difference. Only
// the state at the end of a frame counts: a key changed and set back within one frame leaves no
// event. All events of one call carry the same time.
void Player::watch() {
    engine::World& w = world();
    const double t = tidy(w.time().time);
    if (w.sceneLoadCount() != loads_) {
        loads_ = w.sceneLoadCount();
        scene_ = w.activeSceneName();
        if (scene_ == "Game") {
            // Every load of the battle scene, a retry included, starts unit numbers at 1 again and
            // restarts the clock for presses.
            numbers_ = {};
            battleStart_ = w.time().time;
        }
        emit({{"t", t}, {"event", "scene"}, {"scene", scene_}});
    }
    std::vector<engine::Popup*> open;
    if (auto* ps = w.findService<engine::PopupService>()) open = ps->openPopups();
    // Closings come before openings, so a popup replaced within one frame reads as a close
    // followed by an open.
    for (const auto& r : popups_) {
        engine::Popup* p = r.get();
        // A popup already destroyed has no name left to read and is reported as "gone"; one that
        // merely left the open list still gives its name.
        if (!p || std::find(open.begin(), open.end(), p) == open.end())
            emit({{"t", t}, {"event", "popup_close"}, {"popup", p ? popupName(*p) : std::string("gone")}});
    }
    for (engine::Popup* p : open)
        if (std::none_of(popups_.begin(), popups_.end(), [p](const auto& r) { return r.get() == p; }))
            emit({{"t", t}, {"event", "popup_open"}, {"popup", popupName(*p)}});
    popups_.assign(open.begin(), open.end());
    std::map<std::string, int32_t> now;
    for (auto& [k, v] : w.preferences().entries()) now[k] = v;
    // New and changed keys come first, then a second pass over the old map finds those that
    // vanished. With {a:1, b:2} before and {a:3} now, this reports a = 3 and then b as deleted.
    for (auto& [k, v] : now)
        if (auto it = prefs_.find(k); it == prefs_.end() || it->second != v)
            emit({{"t", t}, {"event", "prefs"}, {"key", k}, {"value", v}});
    for (auto& [k, v] : prefs_)
        if (!now.count(k)) emit({{"t", t}, {"event", "prefs"}, {"key", k}, {"deleted", true}});
    prefs_ = std::move(now);
    engine::Device& d = w.service<engine::Device>();
    // Only the headless opener keeps a list of requests. The counter carries on from the last
    // call, so each request is reported once.
    if (auto* opener = dynamic_cast<engine::HeadlessUrlOpener*>(&d.urlOpener())) {
        for (; urls_ < opener->requests().size(); ++urls_)
            emit({{"t", t}, {"event", "url"}, {"url", opener->requests()[urls_]}});
    }
    if (s_.clock().speed() != speed_) {
        speed_ = s_.clock().speed();
        emit({{"t", t}, {"event", "speed"}, {"speed", speed_}});
    }
    // Reported once; run() looks at quit_ before it starts another step.
    if (d.quitRequested() && !quit_) {
        quit_ = true;
        emit({{"t", t}, {"event", "quit"}});
    }
}

// Game time a step counts for a battle's time limit; a halted one counts real time, so no battle step runs for ever.
double Player::elapsedOf() const {
    const engine::Time& t = world().time();
    // At a time scale of 0 the game's delta would add nothing and the limit of a battle step would
    // never be reached.
    return t.timeScale > 0 ? t.deltaTime : t.unscaledDeltaTime;
}

// --- controls -------------------------------------------------------------------------------------

bool Player::matches(GameObject& g, const std::string& op, const std::string& arg) const {
    bool handled = false;
    // The loop controls answer first; where they know the operation, their answer stands even if
    // it is no.
    if (bool m = matchesLoopControl(g, op, arg, handled); handled) return m;
    // These are known by their component and not by a click binding, since they react to the
    // pointer going down and up.
    if (op == "add" || op == "remove") {
        auto* b = g.getComponent<addRemoveUnitButton>();
        return b && b->isAdd == (op == "add");
    }
    if (op == "location") return g.getComponent<locationPopUpOpener>() != nullptr;
    auto* button = g.getComponent<engine::Button>();
    if (!button) return false;
    for (const engine::ButtonBinding& bind : button->onClick) {
        // The first binding with this operation decides; later bindings of the button are not
        // asked.
        if (bind.op != op) continue;
        engine::Behaviour* target = bind.target.get();
        if (arg.empty()) return true;
        if (auto* u = dynamic_cast<unitIdentity*>(target)) {
            // "enemy:" is six characters long, so the kind's name starts at index 6. Searching
            // backwards from position 0 finds the prefix only at the very start.
            bool enemyArg = arg.rfind("enemy:", 0) == 0;
            unitIdentification kind{};
            if (!UnitsData::kindFromName(enemyArg ? arg.substr(6) : arg, kind) || u->id != kind) return false;
            const characterSelectionManager* sc = characterSelectionManager::Instance(g.world()).get();
            bool inEnemyRow = sc && g.parent() && g.parent() == sc->enemySelectedUnitsIconsParent.get();
            // A kind may stand in both rows, so the side must agree as well: a plain name never
            // means an icon in the enemy row, and "enemy:" never means one outside it.
            return enemyArg == inEnemyRow;
        }
        if (auto* inv = dynamic_cast<inventoryUnitManager*>(target)) {
            unitIdentification kind{};
            return UnitsData::kindFromName(arg, kind) && inv->id == kind;
        }
        // An index is read as every number a user types is read: 03 is 3.
        if (auto* entry = dynamic_cast<locationEntry*>(target)) {
            const std::optional<int64_t> n = readWholeNumber(arg);
            return n && *n == entry->index;
        }
        if (auto* row = dynamic_cast<historyEntry*>(target)) {
            const std::optional<int64_t> n = readWholeNumber(arg);
            return n && *n == row->index;
        }
        // The operation fits but its target is of a type that no argument can pick out, so an
        // argument given here matches nothing.
        return false;
    }
    return false;
}

engine::Vec2 Player::centre(const GameObject& g) const {
    auto* rt = g.getComponent<engine::RectTransform>();
    // An object without a rectangle gets a point left of and above the screen's origin.
    if (!rt) return {-1, -1};
    engine::Rect r = world().findService<engine::UiService>()
                         ? world().findService<engine::UiService>()->screenRect(*rt)
                         : engine::Rect{};
    return r.center();
}

// Gives the first reason that applies, in a fixed order, or an empty text when a pointer at the
// control's centre would reach it. findControl ranks these very words, so a changed wording must
// be changed there too.
std::string Player::whyNotUsable(GameObject& g) const {
    if (!g.activeInHierarchy()) return "hidden";
    if (auto* b = g.getComponent<engine::Button>(); b && !b->interactable) return "not interactable";
    // takesClick is optional: a button without it takes any click.
    if (auto* b = g.getComponent<engine::Button>(); b && b->takesClick && !b->takesClick())
        return s_.replaying() ? "a replay presses only its recording's lines" : "refused";
    auto& ui = const_cast<engine::World&>(world()).service<engine::UiService>();
    engine::Vec2 c = centre(g);
    // Only the centre is tested, because that is where press() puts the pointer; a control free at
    // its edges but overlaid at its centre counts as covered.
    GameObject* hit = ui.hitTest(c.x, c.y);
    // The pointer goes to the nearest handler from the element it hits upwards.
    GameObject* handler = hit;
    while (handler && !handler->getComponent<engine::Button>() && !handler->getComponent<engine::PointerReceiver>())
        handler = handler->parent();
    // The hit may be a label inside the button, so the handler found by climbing is compared with
    // the control, not the hit itself.
    if (!hit || handler != &g) return "covered";
    return {};
}

// Returns the first usable match in tree order. Failing that, it returns the match that came
// closest to being usable, so that the step can say why it was refused.
std::optional<Player::Found> Player::findControl(const std::string& op, const std::string& arg, std::string& failure) {
    std::vector<GameObject*> all;
    for (GameObject* r : world().rootObjects()) allObjects(*r, all);
    std::optional<Found> best;
    // Higher is nearer to usable. With one match hidden (0) and another covered (2), the answer is
    // "covered"; among equals the earlier one stays.
    auto rank = [](const std::string& why) { return why == "hidden" ? 0 : why == "not interactable" ? 1 : 2; };
    for (GameObject* g : all) {
        if (g->pendingDestroy() || !matches(*g, op, arg)) continue;
        std::string why = whyNotUsable(*g);
        if (why.empty()) return Found{g, {}};
        if (!best || rank(why) > rank(best->why)) best = Found{g, why};
    }
    if (!best) failure = "no control for " + op + (arg.empty() ? "" : " " + arg);
    return best;
}

// A press clicks the control (add and remove react to the pointer going down and up over two
// frames); a hold keeps the pointer down for its seconds.
std::optional<std::string> Player::press(const PlayStep& s) {
    std::string failure;
    auto found = findControl(s.op, s.arg, failure);
    // No such control at all fails the step and ends the run, while one that is there but
    // unusable, on the next line, only refuses it.
    if (!found) throw failure;
    if (!found->why.empty()) return found->why;
    auto& ui = world().service<engine::UiService>();
    engine::Vec2 c = centre(*found->object);
    if (s.kind == PlayStep::Kind::press && s.op != "add" && s.op != "remove") {
        ui.click(c.x, c.y);
        // Runs one frame so that what the click changed is seen and queued with this step.
        frame();
        return std::nullopt;
    }
    const engine::ObjectRef kept = found->object->ref();  // the frames below may destroy it
    // Asked before any frame runs, while the object surely exists. A control without a Button is
    // not judged at the release.
    const bool clicks = found->object->getComponent<engine::Button>() != nullptr;
    ui.pointerDown(c.x, c.y);
    // The pointer stays down while these frames run. A hold of 0 seconds runs none, so down and up
    // then follow each other directly.
    if (s.kind == PlayStep::Kind::hold)
        wait(s.seconds);
    else
        frame();
    // A button clicks only when the pointer comes up over it: one that something (a popup) has
    // covered meanwhile takes no click, as under a finger in the window.
    GameObject* control = kept.get();
    std::string atRelease;
    // Judged before the pointer comes up, because the click itself may hide or remove the control
    // and would then look like a refusal.
    if (clicks) atRelease = !control || control->pendingDestroy() ? "gone" : whyNotUsable(*control);
    ui.pointerUp(c.x, c.y);
    frame();
    if (!atRelease.empty()) return atRelease + " at the release";
    return std::nullopt;
}

std::optional<std::string> Player::wait(double seconds) {
    // Runs whole frames until the time is covered: 0.25 s at a step of 0.1 takes three. The small
    // margin absorbs rounding: ten steps of 0.1 add up to just under 1, and without it a wait of 1
    // s would run an eleventh frame.
    for (double waited = 0; waited < seconds - 1e-9; waited += o_.dt) frame();
    return std::nullopt;
}

// Tests the condition on the world as it stands, without running a frame. The popup condition
// needs no test of its own: it is what remains after the others.
bool Player::holds(const PlayStep& s) const {
    engine::World& w = const_cast<engine::World&>(world());
    // While a fade runs towards a load, the scene on the screen is on its way out.
    if (s.cond == "scene") return w.activeSceneName() == s.value && engine::SceneTransition::sceneAhead(w).empty();
    if (s.cond == "state") return stateName(UiManager::currentState(w)) == s.value;
    if (s.cond == "game_over") return BattleView::of(w).over();
    // None: no popup on the screen, a closing one included (it still covers the screen).
    if (s.value == "none") return w.findAllOfType<engine::Popup>().empty();
    std::vector<engine::Popup*> open;
    // A named popup must be in the open list, so one that is already closing no longer counts.
    if (auto* ps = w.findService<engine::PopupService>()) open = ps->openPopups();
    return std::any_of(open.begin(), open.end(), [&](engine::Popup* p) { return popupName(*p) == s.value; });
}

std::optional<std::string> Player::until(const PlayStep& s) {
    const double limit = s.hasSeconds ? s.seconds : kUntilLimit;
    // The condition is tested before the first frame, so one that already holds takes no time, and
    // a limit of 0 tests it exactly once.
    for (double waited = 0; !holds(s);) {
        if (waited >= limit - 1e-9) throw std::string("did not happen within ") + json(limit).dump() + " s";
        frame();
        waited += o_.dt;
    }
    return std::nullopt;
}

// Plays the current battle until a win or lose popup opens or the limit is reached, pressing lines
// as they fall due. Needs the battle scene to be active with no other load on its way; otherwise
// the step fails.
std::optional<std::string> Player::battle(const PlayStep& s, json& extra) {
    engine::World& w = world();
    if (w.activeSceneName() != "Game") throw std::string("not in the battle scene");
    if (std::string ahead = engine::SceneTransition::sceneAhead(w); !ahead.empty())
        throw "the scene " + ahead + " is still loading";
    auto presses = s.presses;
    // Stable, so presses written for the same moment keep the order of the script.
    std::stable_sort(presses.begin(), presses.end(), [](auto& a, auto& b) { return a.first < b.first; });
    size_t next = 0;
    auto& ui = w.service<engine::UiService>();
    // The name of the open end popup, or an empty text while the battle has none.
    auto endPopup = [&] {
        auto* ps = w.findService<engine::PopupService>();
        if (!ps) return std::string();
        for (engine::Popup* p : ps->openPopups())
            if (std::string n = popupName(*p); n == "winPrefab" || n == "losePrefab") return n;
        return std::string();
    };
    double ran = 0;
    std::string popup;
    const BattleView& view = BattleView::of(w);
    // The popup is looked up before the limit is tested, so one that opened in the last allowed
    // frame is still reported.
    while ((popup = endPopup()).empty() && ran < o_.battleLimit) {
        // A tap lands on the widget at the line's place among the lines still listed.
        while (next < presses.size() && presses[next].first <= w.time().time - battleStart_) {
            const int line = presses[next++].second;
            if (line < 0) continue;
            // A number with no listed line behind it gives null, and the press is dropped without
            // an error.
            if (const GameObject* widget = view.listedLine(static_cast<size_t>(line))) {
                engine::Vec2 c = centre(*widget);
                ui.click(c.x, c.y);
            }
        }
        // A tutorial overlay halts the battle until its start control is pressed.
        if (w.time().timeScale == 0 && view.present()) {
            std::string failure;
            // Tried anew each frame while the clock is halted. Finding no usable start control is
            // not an error here, so `failure` is ignored.
            if (auto start = findControl("startTutorial1", "", failure); start && start->why.empty()) {
                engine::Vec2 c = centre(*start->object);
                ui.click(c.x, c.y);
            }
        }
        ran += frame();
        // Checked after each frame, because the loop's widgets and popups belong to the battle
        // scene; leaving it fails the step.
        if (w.activeSceneName() != "Game") throw std::string("left the battle scene");
    }
    // Null means the limit ended the step before an end popup came; the step still counts as ok.
    extra["popup"] = popup.empty() ? json(nullptr) : json(popup);
    return std::nullopt;
}

// Describes the world as it stands, without running a frame, so two snapshots in a row show the
// same time.
json Player::snapshot() {
    engine::World& w = world();
    json j;
    j["snapshot"] = true;
    j["t"] = tidy(w.time().time);
    j["scene"] = w.activeSceneName();
    // Present only while a transition is heading for another scene.
    if (std::string ahead = engine::SceneTransition::sceneAhead(w); !ahead.empty()) j["loading"] = ahead;
    j["state"] = stateName(UiManager::currentState(w));
    const UiManager* m = UiManager::Instance(w).get();
    j["tutorialRunning"] = m ? m->tutorialRunning : false;
    json popups = json::array();
    if (auto* ps = w.findService<engine::PopupService>())
        for (engine::Popup* p : ps->openPopups()) popups.push_back(popupName(*p));
    j["popups"] = popups;
    const selectedUnitsDetails& rec = *selectedUnitsDetails::Instance(w).get();
    j["locationIndex"] = rec.locationIndex;
    j["gameMode"] = stateName(rec.gameMode);
    j["timeScale"] = w.time().timeScale;
    json prefs = json::object();
    for (auto& [k, v] : w.preferences().entries()) prefs[k] = v;
    j["prefs"] = prefs;
    addLoopSnapshot(w, j);

    characterSelectionManager* sc = characterSelectionManager::Instance(w).get();
    // Without a selection screen in view the key is still written, as null, and the snapshot ends
    // here.
    if (!sc || !sc->gameObject().activeInHierarchy()) {
        j["selection"] = nullptr;
        return j;
    }
    auto lines = [](const std::vector<unitSave>& l) {
        json a = json::array();
        for (const unitSave& u : l) a.push_back({{"kind", UnitsData::kindName(u.id)}, {"count", u.count}});
        return a;
    };
    json sel;
    sel["shown"] = UnitsData::kindName(sc->shownKind());
    sel["index"] = sc->characterSelectionIndex;
    json selectable = json::array();
    if (GameObject* list = sc->activeUnits.get())
        for (GameObject* c : list->children())
            if (auto* u = c->getComponent<unitIdentity>()) selectable.push_back(UnitsData::kindName(u->id));
    sel["selectable"] = selectable;
    sel["player"] = lines(sc->selectedUnits);
    // In the studio the enemy's units are those picked on this screen; in other states they come
    // from the campaign's current battle, as an empty list when there is no campaign object.
    if (UiManager::currentState(w) == UiState::studio) {
        sel["enemy"] = lines(sc->studioEnemySelectedUnits);
    } else {
        const Campaign* gen = Campaign::Instance(w).get();
        sel["enemy"] = lines(gen ? gen->enemyUnitsForCurrentBattle : std::vector<unitSave>{});
    }
    sel["playerTroopsCost"] = sc->playerTroopsCost;
    sel["studioEnemyTroopsCost"] = sc->studioEnemyTroopsCost;
    sel["playerTroopsCount"] = sc->playerTroopsCount;
    sel["selectingForPlayer"] = sc->selectingForPlayer;
    json texts = json::object();
    const std::pair<const char*, engine::Text*> named[] = {
        {"playerTroopsCostText", sc->playerTroopsCostText.get()},
        {"currentUnitTmpInventoryCount", sc->currentUnitTmpInventoryCount.get()},
        {"enemyTroopsCost", sc->enemyTroopsCost.get()},
        {"battleNumberText", sc->battleNumberText.get()}};
    // A text the scene does not have is written as null, so all four keys are present.
    for (const auto& [name, text] : named)
        texts[name] = text ? json{{"text", text->text}, {"color", colorName(text->color)}} : json(nullptr);
    sel["texts"] = texts;
    // Reads a row of unit icons by the order of their children, so a change of the slot's layout
    // must be followed here. A missing row gives an empty list.
    auto slots = [](GameObject* row, bool player) {
        json a = json::array();
        if (!row) return a;
        for (GameObject* slot : row->children()) {
            auto* u = slot->getComponent<unitIdentity>();
            auto* b = slot->getComponent<engine::Button>();
            // The count is child 0 in the player's row and child 1 in the enemy's; child 2 is the
            // marker in both.
            GameObject* count = slot->child(player ? 0 : 1);
            GameObject* marker = slot->child(2);
            auto* countText = count ? count->getComponent<engine::Text>() : nullptr;
            a.push_back({{"kind", u ? UnitsData::kindName(u->id) : "none"},
                         {"filled", marker ? !marker->activeSelf() : false},
                         {"count", countText && count->activeSelf() ? countText->text : std::string()},
                         {"interactable", b ? b->interactable : false},
                         {"active", slot->activeSelf()}});
        }
        return a;
    };
    sel["playerSlots"] = slots(sc->playerSelectedUnitsIconsParent.get(), true);
    sel["enemySlots"] = slots(sc->enemySelectedUnitsIconsParent.get(), false);
    // Stays false when no button under the selection screen is bound to PlayGame; with several,
    // the last one in tree order decides.
    bool playInteractable = false;
    std::vector<GameObject*> all;
    allObjects(sc->gameObject(), all);
    for (GameObject* g : all)
        if (auto* b = g->getComponent<engine::Button>())
            for (const auto& bind : b->onClick)
                if (bind.op == "PlayGame") playInteractable = b->interactable;
    sel["playInteractable"] = playInteractable;
    // The key is left out when the screen has no guide. The kind is read from the Text beside the
    // LocalizedText, which is what the screen shows.
    if (const auto* guide = sc->gameObject().getComponent<selectionGuide>()) {
        const engine::LocalizedText* name = guide->kindName.get();
        const engine::Text* kind = name ? name->gameObject().getComponent<engine::Text>() : nullptr;
        const engine::Text* place = guide->position.get();
        sel["guide"] = {{"kind", kind ? kind->text : std::string()},
                        {"position", place ? place->text : std::string()},
                        {"note", guide->noteShown()}};
    }
    j["selection"] = sel;
    return j;
}

// Starts the session, then runs the steps in order and writes for each its result line, a snapshot
// if it made one, and the queued events.
int Player::run() {
    // A recording to play again starts the run in its battle; else the run starts on the home screen.
    if (o_.replay)
        s_.startReplay(*o_.replay);
    else
        s_.startMenu();
    // Watched once before any frame, so the first scene is reported and a replayed battle's start
    // time is taken before the clock moves on.
    watch();
    frame();
    // Events of the start are written ahead of the first step's line.
    flush();
    int n = 0;
    for (const PlayStep& step : o_.steps) {
        ++n;
        if (quit_) break;  // the app has ended
        json line;
        line["step"] = n;
        line["do"] = step.text;
        json extra = json::object();
        std::optional<std::string> refused;
        std::optional<std::string> failed;
        std::optional<json> snap;
        try {
            switch (step.kind) {
                case PlayStep::Kind::press:
                case PlayStep::Kind::hold: refused = press(step); break;
                case PlayStep::Kind::back:
                    // Set before the frame so that the steps in it see the key as pressed.
                    world().input().backKeyDown = true;
                    frame();
                    break;
                case PlayStep::Kind::wait: refused = wait(step.seconds); break;
                case PlayStep::Kind::focus:
                    world().service<engine::Device>().setFocus(step.on);
                    frame();
                    break;
                case PlayStep::Kind::until: refused = until(step); break;
                case PlayStep::Kind::battle: refused = battle(step, extra); break;
                case PlayStep::Kind::snapshot: snap = snapshot(); break;
                case PlayStep::Kind::custom:
                    // A program that gave no runner refuses the step, and the run goes on.
                    refused = o_.custom ? o_.custom(world(), step) : std::optional<std::string>("no such step here");
                    break;
            }
        } catch (const std::string& why) {
            failed = why;
        }
        line["ok"] = !refused && !failed;
        line["t"] = tidy(world().time().time);
        if (refused) line["why"] = *refused;
        if (failed) line["why"] = *failed;
        // A battle step's extra keys follow the common ones, so every line starts with the same
        // fields.
        for (auto& [k, v] : extra.items()) line[k] = v;
        out_ << line.dump() << '\n';
        if (snap) out_ << snap->dump() << '\n';
        flush();
        if (failed) {
            // A failed run keeps what its steps changed, just as a finished one does, so
            // preferences are saved on this way out too.
            s_.savePreferences();
            return 3;
        }
    }
    s_.savePreferences();
    return 0;
}

}  // namespace

int runPlay(const GameContent& content, const PlayOptions& o, std::ostream& out) {
    Player p(content, o, out);
    return p.run();
}

}  // namespace game::play
