#pragma once
// What the command-line tools share about CLI11: a refused command line is one line on stderr.

#include <CLI/CLI.hpp>

#include <string>

namespace game {

/// Makes `app` report a parse failure as "<program>: <what> (see --help)" on one line.
inline void oneLineErrors(CLI::App& app, const std::string& program) {
    app.failure_message([program](const CLI::App*, const CLI::Error& e) {
        std::string what = e.what();
        for (char& c : what)
            if (c == '\n') c = ' ';
        return program + ": " + what + " (see --help)\n";
    });
}

}  // namespace game
