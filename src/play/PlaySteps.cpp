// The steps of a play script as written on a command line or in a script file.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <sstream>

#include "platform/FileInput.h"
#include "platform/Utf8.h"
#include "play/Play.h"
#include "setup/LaunchArguments.h"

namespace game::play {

namespace {

// Far more than any script needs (the longest shipped one is a few kilobytes).
constexpr size_t kMaxScriptBytes = 1 << 20;

// The longest step text a message shows.
constexpr size_t kShownStep = 80;

// Splits at runs of white space, so blank text gives an empty list. There is no quoting: a blank
// always ends a word.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Steps and stored keys are echoed as JSON text, so they must be UTF-8. The message says where
// the first other byte stands ("byte 6 (0xff) of the step is not UTF-8 text") rather than
// showing the text. Empty when `text` is UTF-8.
std::string nonUtf8(std::string_view text, std::string_view what) {
    const std::optional<size_t> at = engine::firstNonUtf8Byte(text);
    if (!at) return {};
    // The position counts from 1 and the byte is written as two hex digits: 0xe9 gives b >> 4 = 14
    // and b & 15 = 9, so "e9". The unsigned cast keeps both indexes from being negative.
    static const char digits[] = "0123456789abcdef";
    const auto b = static_cast<unsigned char>(text[*at]);
    return "byte " + std::to_string(*at + 1) + " (0x" + digits[b >> 4] + digits[b & 15] + ") of the " + std::string(what) +
           " is not UTF-8 text";
}

}  // namespace

// Splits the text into words, picks the kind by the first one and checks the count and range of
// the rest. Only the fields of that kind are filled; the others keep their defaults.
PlayStep parsePlayStep(std::string_view text, std::string_view where, const std::vector<std::string>& extraVerbs) {
    // Checked before anything else because the errors below quote the step, and the step is later
    // echoed as JSON.
    if (std::string why = nonUtf8(text, "step"); !why.empty()) throw LaunchError{std::string(where) + ": " + why};
    std::vector<std::string> w = words(text);
    // Builds the error without throwing it, so each place that refuses a step shows its own throw.
    auto bad = [&](const std::string& why) -> LaunchError {
        return LaunchError{std::string(where) + ": " + why + " in step " + shownValue(text, kShownStep)};
    };
    if (w.empty()) throw bad("empty step");
    PlayStep s;
    // The echoed text has single blanks between words, however the step was spaced.
    for (size_t i = 0; i < w.size(); ++i) s.text += (i ? " " : "") + w[i];
    auto seconds = [&](const std::string& v) {
        const std::optional<double> d = readNumber(v);
        if (!d || *d < 0 || *d > 100000) throw bad("expected seconds from 0 to 100000, got " + shownValue(v));
        return *d;
    };
    const std::string& verb = w[0];
    // A program's own verbs are looked up first, so one that shares a built-in name takes its
    // place.
    if (std::find(extraVerbs.begin(), extraVerbs.end(), verb) != extraVerbs.end()) {
        if (w.size() < 2) throw bad("expected " + verb + " ARG");
        s.kind = PlayStep::Kind::custom;
        s.op = verb;
        // The words are joined again with single blanks, so the argument may be several words but
        // loses its original spacing.
        for (size_t i = 1; i < w.size(); ++i) s.arg += (i > 1 ? " " : "") + w[i];
    } else if (verb == "press") {
        if (w.size() < 2 || w.size() > 3) throw bad("expected press OP [ARG]");
        s.kind = PlayStep::Kind::press;
        s.op = w[1];
        if (w.size() == 3) s.arg = w[2];
    } else if (verb == "hold") {
        if (w.size() != 3) throw bad("expected hold OP SEC");
        s.kind = PlayStep::Kind::hold;
        s.op = w[1];
        s.seconds = seconds(w[2]);
    } else if (verb == "back" || verb == "snapshot") {
        if (w.size() != 1) throw bad("expected no arguments");
        s.kind = verb == "back" ? PlayStep::Kind::back : PlayStep::Kind::snapshot;
    } else if (verb == "wait") {
        if (w.size() != 2) throw bad("expected wait SEC");
        s.kind = PlayStep::Kind::wait;
        s.seconds = seconds(w[1]);
    } else if (verb == "focus") {
        if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) throw bad("expected focus on or focus off");
        s.kind = PlayStep::Kind::focus;
        s.on = w[1] == "on";
    } else if (verb == "until") {
        if (w.size() < 2 || w.size() > 3) throw bad("expected until COND [SEC]");
        s.kind = PlayStep::Kind::until;
        const std::string& c = w[1];
        // The first '=' divides the condition, so a value may itself contain one: scene=A=B waits
        // for the scene "A=B". An empty value, as in "scene=", is refused.
        size_t eq = c.find('=');
        if (c == "game_over") {
            s.cond = c;
        } else if (eq != std::string::npos && eq + 1 < c.size()) {
            s.cond = c.substr(0, eq);
            s.value = c.substr(eq + 1);
            static const std::set<std::string> conds = {"scene", "state", "popup"};
            if (!conds.count(s.cond)) throw bad("unknown condition " + shownValue(s.cond) + " (scene, state, popup, game_over)");
        } else {
            throw bad("expected scene=NAME, state=NAME, popup=NAME, popup=none or game_over");
        }
        if (w.size() == 3) {
            s.seconds = seconds(w[2]);
            // Tells a limit of 0 given by the script from no limit given, for which the player
            // uses its default.
            s.hasSeconds = true;
        }
    } else if (verb == "battle") {
        s.kind = PlayStep::Kind::battle;
        for (size_t i = 1; i < w.size(); ++i) {
            const size_t colon = w[i].find(':');
            const std::string_view press(w[i]);
            const auto t = colon == std::string::npos ? std::nullopt : readNumber(press.substr(0, colon));
            const auto line = colon == std::string::npos ? std::nullopt : readWholeNumber(press.substr(colon + 1));
            // The two empty checks come first, since the comparisons after them read the values.
            if (!t || !line || *t < 0 || *line < 0 || *line > 4)
                throw bad("expected T:LINE with T >= 0 and LINE 0 to 4, got " + shownValue(w[i]));
            s.presses.emplace_back(*t, static_cast<int>(*line));
        }
    } else {
        throw bad("unknown step " + shownValue(verb) + " (press, hold, back, wait, focus, until, battle, snapshot)");
    }
    return s;
}

std::vector<PlayStep> readPlayScript(const std::string& path, const std::vector<std::string>& extraVerbs) {
    // The size limit is given to the reader itself, so a file over it is refused as a whole rather
    // than parsed in part.
    const engine::FileRead read = engine::readRegularFile(path, kMaxScriptBytes);
    if (read.status == engine::FileRead::Status::absent)
        throw LaunchError{"--script: cannot read " + oneLine(path, 200) + ": there is no such file"};
    if (read.status != engine::FileRead::Status::ok) throw LaunchError{"--script: " + oneLine(path, 200) + " " + read.problem};
    std::istringstream in(read.bytes);
    std::vector<PlayStep> steps;
    std::string line;
    // Blank and comment lines are counted too, so the number in an error is the line's number in
    // the file.
    for (int n = 1; std::getline(in, line); ++n) {
        // The comment is cut before the blank test, so a line of only a comment is skipped. A '#'
        // cuts the line wherever it stands, even within an argument.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (words(line).empty()) continue;
        steps.push_back(parsePlayStep(line, oneLine(path, 200) + ":" + std::to_string(n), extraVerbs));
    }
    return steps;
}

PlayOptions playOptions(const std::string& prefs, const std::vector<std::string>& sets,
                        const std::string& model, const std::vector<std::string>& steps, const std::string& script,
                        const std::vector<std::string>& extraVerbs) {
    PlayOptions o;
    if (!prefs.empty()) o.prefsPath = prefs;
    for (const std::string& kv : sets) {
        const size_t eq = kv.find('=');
        const auto v = eq == std::string::npos ? std::nullopt : readWholeNumber(std::string_view(kv).substr(eq + 1));
        // An empty key is refused, and the range is checked on the wide number before it is
        // narrowed to 32 bits below.
        if (eq == 0 || !v || *v < INT32_MIN || *v > INT32_MAX)
            throw LaunchError{"--set: expected KEY=INT (a whole number that fits 32 bits), got " + shownValue(kv)};
        // `kv` refers into `sets`, so the distance from its start gives the pair's place: the
        // third pair is reported as "--set 3".
        if (std::string why = nonUtf8(kv.substr(0, eq), "key"); !why.empty())
            throw LaunchError{"--set " + std::to_string(&kv - sets.data() + 1) + ": " + why};
        o.sets.emplace_back(kv.substr(0, eq), static_cast<int32_t>(*v));
    }
    if (!model.empty()) o.model = model;
    if (steps.empty() && script.empty()) throw LaunchError{"play: give the steps with --do or --script"};
    // Steps are numbered from 1 in errors, as the player numbers them in its output.
    for (size_t i = 0; i < steps.size(); ++i)
        o.steps.push_back(parsePlayStep(steps[i], "--do " + std::to_string(i + 1), extraVerbs));
    if (!script.empty()) o.steps = readPlayScript(script, extraVerbs);
    return o;
}

}  // namespace game::play
