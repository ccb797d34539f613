/*
 * Finds the controls a script names by what they do, reports music and mixer activity as events,
 * and adds sound, language and visible screens to a snapshot. matchesLoopControl judges one object
 * at a time, mostly by the targets its button is bound to, and says through `handled` whether the
 * operation was one of its own. MusicWatch puts a listener on the mixer and a recording device in
 * the audio service; both share one emit function on the heap, so emptying it silences them
 * together. addLoopSnapshot walks the object tree from its roots and lists what is shown in a
 * fixed order.
 */
#include "play/LoopControls.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <vector>

#include "flow/MusicManager.h"
#include "flow/muteSound.h"
#include "flow/languageButton.h"
#include "flow/modeSelector.h"
#include "platform/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/SceneTransition.h"
#include "selection/tutorialUI.h"
#include "selection/howToPlay.h"

namespace game::play {

using json = nlohmann::ordered_json;
using engine::GameObject;

namespace {

// Takes the first click binding, in order, whose target is a T; null when the object has no button
// or no such binding.
template <class T>
T* boundTarget(const GameObject& g) {
    auto* b = g.getComponent<engine::Button>();
    if (!b) return nullptr;
    for (const engine::ButtonBinding& bind : b->onClick)
        if (auto* t = dynamic_cast<T*>(bind.target.get())) return t;
    return nullptr;
}

// The search starts at the object itself, so a popup counts as inside itself.
bool insidePopup(const GameObject& g) {
    for (const GameObject* p = &g; p; p = p->parent())
        if (p->getComponent<engine::Popup>()) return true;
    return false;
}

// The audio device of a driven run: headless, and it tells which music clip starts, holds and
// ends (the music manager's source plays through the group "Music").
class MusicRecorder : public engine::HeadlessAudioDevice {
public:
    explicit MusicRecorder(std::shared_ptr<std::function<void(json)>> emit) : emit_(std::move(emit)) {}
    void start(const engine::SoundStart& s) override {
        HeadlessAudioDevice::start(s);
        if (s.group != "Music") return;
        // A start without a clip is entered under an empty name, so its pause and stop are still
        // reported.
        music_[s.voice] = s.clip ? s.clip->name : std::string();
        report(s.voice, "play");
    }
    void pause(engine::VoiceId v) override {
        HeadlessAudioDevice::pause(v);
        report(v, "pause");
    }
    void stop(engine::VoiceId v) override {
        HeadlessAudioDevice::stop(v);
        // Reported before the entry goes, since report finds the clip by its voice; a second stop
        // of the same voice then tells nothing.
        report(v, "stop");
        music_.erase(v);
    }

private:
    void report(engine::VoiceId v, const char* action) {
        auto it = music_.find(v);
        // A voice of another group is not in the map, and the function is empty once the watch has
        // gone; both cases stay silent.
        if (it != music_.end() && *emit_) (*emit_)({{"event", "music"}, {"clip", it->second}, {"action", action}});
    }
    std::shared_ptr<std::function<void(json)>> emit_;
    std::map<engine::VoiceId, std::string> music_;
};

void collect(GameObject& g, std::vector<GameObject*>& out) {
    out.push_back(&g);
    for (GameObject* c : g.children()) collect(*c, out);
}

}  // namespace

bool matchesLoopControl(GameObject& g, const std::string& op, const std::string& arg, bool& handled) {
    // Set first and taken back only at the end: a known operation that does not fit this object is
    // a final no, not a question for the caller's own rules.
    handled = true;
    if (op == "setLanguage") {
        auto* lb = boundTarget<languageButton>(g);
        if (!lb) return false;
        // Without an argument the button of any language fits; otherwise the name is compared
        // first and the language's code after it.
        if (arg.empty() || lb->language == arg) return true;
        auto code = g.world().service<engine::LocalizationService>().localization().codeOf(lb->language);
        return code && *code == arg;
    }
    if (op == "pressed") {
        auto* t = boundTarget<muteSound>(g);
        return t && (arg.empty() || t->isMusic == (arg == "music"));
    }
    if (op == "home") {
        auto* t = boundTarget<engine::SceneTransition>(g);
        // The target scene alone would also match a control outside a popup, hence the name and
        // the popup test.
        return t && t->targetScene == "LevelSelection" && g.name() == "Home" && insidePopup(g);
    }
    if (op == "retry") {
        auto* t = boundTarget<engine::SceneTransition>(g);
        return t && t->targetScene == "Game" && g.name() == "Retry" && insidePopup(g);
    }
    if (op == "howToPlay") return boundTarget<howToPlay>(g) != nullptr;
    // The battle's game speed control (each press the next speed; past 4x it wraps to 0.5x).
    if (op == "speed") return g.name() == "SpeedControl" && g.getComponent<engine::Button>() != nullptr;
    handled = false;
    return false;
}

MusicWatch::MusicWatch(engine::World& w, std::function<void(json)> emit)
    : world_(w), emit_(std::make_shared<std::function<void(json)>>(std::move(emit))) {
    w.service<engine::AudioMixer>().setListener([e = emit_](std::string_view param, float dB) {
        if (*e) (*e)({{"event", "mixer"}, {"param", std::string(param)}, {"db", dB}});
    });
    w.service<engine::AudioService>().setDevice(std::make_unique<MusicRecorder>(emit_));
}

// The device stays in the audio service with its own share of the function, so the function is
// emptied rather than dropped: voices stopped later find nothing to call.
MusicWatch::~MusicWatch() {
    *emit_ = nullptr;
    world_.service<engine::AudioMixer>().setListener({});
}

void addLoopSnapshot(engine::World& w, json& j) {
    json music = json::object();
    const MusicManager* m = MusicManager::Instance(w).get();
    const engine::AudioSource* src = m ? m->source() : nullptr;
    music["clip"] = src && src->clip ? json(src->clip->name) : json(nullptr);
    music["playing"] = src && src->isPlaying();
    float v = 0;
    auto& mixer = w.service<engine::AudioMixer>();
    music["musicVol"] = mixer.getFloat("musicVol", v) ? v : 0.0f;
    music["sfxVol"] = mixer.getFloat("sfxVol", v) ? v : 0.0f;
    j["music"] = music;
    j["language"] = w.service<engine::LocalizationService>().localization().languageCode();

    std::vector<GameObject*> all;
    for (GameObject* r : w.rootObjects()) collect(*r, all);
    std::set<std::string> shown;
    // Names are gathered in a set, so several shown objects of one name make one entry.
    for (GameObject* g : all)
        if (g->activeInHierarchy() && !g->pendingDestroy()) shown.insert(g->name());
    // The mode screen's parts by their fields (the mode buttons are the home screen itself).
    for (modeSelector* sel : w.findAllOfType<modeSelector>()) {
        // Each part is listed under its field's name, whatever its object is called.
        const std::pair<const char*, const engine::ObjectRef*> parts[] = {
            {"compaignLevels", &sel->compaignLevels}, {"modes", &sel->modes}, {"studioPanel", &sel->studioPanel},
            {"LAN", &sel->LAN}};
        for (auto [name, ref] : parts)
            if (GameObject* g = ref->get(); g && g->activeInHierarchy()) shown.insert(name);
    }
    json visible = json::array();
    std::vector<std::string> order{"HomePageBtnParent", "SelectionPanel", "uiTutorial", "hint0", "hint1", "hint2", "hint3"};
    for (int i = 0; i < 10; ++i) order.push_back("page" + std::to_string(i));
    for (const char* n : {"compaignLevels", "modes", "studioPanel", "LAN", "consent"}) order.emplace_back(n);
    // The order comes from the list above, not from the tree; a shown name outside that list is
    // left out.
    for (const std::string& n : order)
        if (shown.count(n)) visible.push_back(n);
    j["visible"] = visible;
}

}  // namespace game::play
