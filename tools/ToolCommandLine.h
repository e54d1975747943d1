// The tools' command lines, parsed with CLI11 as the game parses its own: each tool has its --help,
// and a bad option or value is one line on standard error and exit code 2.
#pragma once
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

// Parses argv into app's options. Returns the code the tool exits with (0 after --help, 2 after an
// error), or -1 when the tool goes on.
inline int ParseToolCommandLine(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& e) {
        std::string reason = e.what();
        std::replace(reason.begin(), reason.end(), '\n', ' ');
        std::fprintf(stderr, "%s: %s (--help lists the options)\n", app.get_name().c_str(), reason.c_str());
        return 2;
    }
    return -1;
}
