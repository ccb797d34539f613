#pragma once
// What the command-line tools share about CLI11: a refused command line is one line on stderr,
// numbers are taken as text and read by the one number reader (setup/LaunchArguments.h), and a
// value that is another option is refused.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>

#include "setup/LaunchArguments.h"

namespace game {

/// Makes `app` report a parse failure as "<program>: <what> (see --help)" on one line.
inline void oneLineErrors(CLI::App& app, const std::string& program) {
    app.failure_message([program](const CLI::App*, const CLI::Error& e) {
        return program + ": " + oneLine(e.what()) + " (see --help)\n";
    });
}

/// Options whose values are numbers. CLI11 keeps each one's text; read() turns the texts of the
/// options given into their targets, so that every number of a program is read the same way and
/// refused with the same one-line message.
class NumberOptions {
public:
    /// A whole number from `lo` to `hi`; the target's value is the default shown in the help.
    template <class Int>
    CLI::Option* whole(CLI::App& app, const std::string& name, Int& target, const std::string& help, int64_t lo, int64_t hi) {
        Entry& e = entries_.emplace_back();
        e.store = [&target, name, lo, hi](const std::string& text) {
            target = static_cast<Int>(wholeNumber(text, name, lo, hi));
        };
        return e.option = app.add_option(name, e.text, help)->type_name("INT")->default_str(std::to_string(target));
    }
    /// A number from `lo` to `hi` in `unit`.
    CLI::Option* number(CLI::App& app, const std::string& name, double& target, const std::string& help, double lo, double hi,
                        const std::string& unit = "seconds") {
        Entry& e = entries_.emplace_back();
        e.store = [&target, name, lo, hi, unit](const std::string& text) { target = game::number(text, name, lo, hi, unit); };
        return e.option = app.add_option(name, e.text, help)->type_name("NUMBER")->default_str(shownDefault(target));
    }
    /// A seed, 0 to 2^64 - 1; without the option the target stays as it is (none: drawn).
    CLI::Option* seed(CLI::App& app, const std::string& name, std::optional<uint64_t>& target, const std::string& help) {
        Entry& e = entries_.emplace_back();
        e.store = [&target, name](const std::string& text) { target = parseSeed(text, name); };
        e.option = app.add_option(name, e.text, help)->type_name("SEED");
        if (target) e.option->default_str(std::to_string(*target));
        return e.option;
    }
    CLI::Option* seed(CLI::App& app, const std::string& name, uint64_t& target, const std::string& help) {
        Entry& e = entries_.emplace_back();
        e.store = [&target, name](const std::string& text) { target = parseSeed(text, name); };
        return e.option = app.add_option(name, e.text, help)->type_name("SEED")->default_str(std::to_string(target));
    }
    /// Reads the text of every option given (of the subcommand that ran, too). Throws LaunchError.
    void read() const {
        for (const Entry& e : entries_)
            if (e.option->count() > 0) e.store(e.text);
    }

private:
    static std::string shownDefault(double v) {
        std::string s = std::to_string(v);
        if (s.find('.') != std::string::npos) {
            while (s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
        }
        return s;
    }
    struct Entry {
        CLI::Option* option = nullptr;
        std::string text;
        std::function<void(const std::string&)> store;
    };
    std::list<Entry> entries_;  // CLI11 holds references to the texts: they must not move
};

/// Whether a value given to an option is itself an option ("--history", "-h"): what a user
/// gets when an option's value was left out and the next option became it.
inline bool looksLikeOption(const std::string& value) {
    if (value == "-h") return true;
    return value.size() > 2 && value[0] == '-' && value[1] == '-' &&
           ((value[2] >= 'a' && value[2] <= 'z') || (value[2] >= 'A' && value[2] <= 'Z'));
}

/// Makes every option of `app` (and of its subcommands) that takes a value refuse one that looks
/// like an option: "--record: needs a value, not the option "--history"". Call it once the
/// options are added. (A file whose name starts with dashes can still be given as ./--name.)
inline void refuseOptionsAsValues(CLI::App& app) {
    const CLI::Validator notAnOption(
        [](std::string& value) { return looksLikeOption(value) ? "needs a value, not the option " + shownValue(value) : std::string(); },
        "");
    for (CLI::Option* opt : app.get_options())
        if (opt->get_type_size() != 0) opt->check(notAnOption);
    for (CLI::App* sub : app.get_subcommands({})) refuseOptionsAsValues(*sub);
}

}  // namespace game
