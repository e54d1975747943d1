// Races in a row in one headless process: after each result the player presses Restart, as a player
// does, or (--garage) Exit, back to the garage, and Start again. Prints resident memory after races
// 1, 10, 100, 200, ..., the growth since race 10 and, at the end, kb_per_100_races=... .
// Exits 1 when a race does not finish or memory after race 10 grows by more than --limit-kb
// (0: no limit, only the figures, as under AddressSanitizer, whose quarantine holds freed memory).
//   velotrix_race_soak [--races N] [--limit-kb K] [--garage]
#include "RaceHarness.h"
#include "ToolCommandLine.h"
#include "garage/MenuManager.h"

#include <cstdio>

int main(int argc, char** argv) {
    int races = 1000;
    long limitKb = 2048;
    bool garage = false;
    CLI::App app{"Races in a row, restarting after each result (or going back to the garage), and watches "
                 "resident memory",
                 "velotrix_race_soak"};
    app.add_option("--races", races, "Races to run (default 1000)")->type_name("N")->check(CLI::Range(1, 1000000));
    app.add_option("--limit-kb", limitKb, "Largest growth after race 10, KiB; 0: no limit (default 2048)")
        ->type_name("K")
        ->check(CLI::Range(0L, 1L << 30));
    app.add_flag("--garage", garage, "After each result go back to the garage and press Start, instead of Restart");
    if (const int code = ParseToolCommandLine(app, argc, argv); code >= 0) return code;
    RaceTest::RaceSession session(garage ? "soak-garage" : "soak", 17, 5, {}, true);
    auto click = [&session](const char* path) {
        Platform::InputEvent e;
        e.kind = Platform::InputEvent::Kind::WidgetClick;
        e.path = path;
        session.engine.input().Push(e);
        session.Frame();
        session.Frame();
    };
    if (garage) {
        if (!session.Start("Garage")) return 1;
        for (const char* path : {"Main Menu/Buttons/Cars", "Car Shop/Select", "Car Shop/Back"}) click(path);
    } else if (!session.Start("Race City")) {
        return 1;
    }
    const Korvane::Velotrix::ValuesToSave start = session.catalogue->valuesToSave;
    long afterTen = 0, last = 0;
    for (int race = 1; race <= races; ++race) {
        if (garage) click("Main Menu/Buttons/Start");
        if (!RaceTest::PlayToResults(session)) {
            std::fprintf(stderr, "race %d did not reach the results\n", race);
            return 1;
        }
        if (!garage) session.catalogue->valuesToSave = start; // the same race every time (the garage reads the file)
        click(garage ? "Game Over/Exit" : "Game Over/Restart");
        if (garage && !session.engine.FindComponent<Korvane::Velotrix::MenuManager>()) {
            std::fprintf(stderr, "race %d did not go back to the garage\n", race);
            return 1;
        }
        last = RaceTest::ResidentKilobytes();
        if (race == 10) afterTen = last;
        if (race == 1 || race == 10 || race % 100 == 0)
            std::printf("race %4d: resident %ld kB%s\n", race, last,
                        race > 10 ? (" (" + std::to_string(last - afterTen) + " kB since race 10)").c_str() : "");
    }
    if (races > 10) std::printf("kb_per_100_races=%.1f\n", double(last - afterTen) * 100.0 / double(races - 10));
    std::fflush(stdout);
    if (limitKb > 0 && races > 10 && last - afterTen > limitKb) {
        std::fprintf(stderr, "resident memory grew by %ld kB after race 10 (limit %ld kB)\n", last - afterTen, limitKb);
        return 1;
    }
    return 0;
}
