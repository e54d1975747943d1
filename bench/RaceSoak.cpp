// Races in a row in one headless process: after each result the player presses Restart, as a player
// does. Prints resident memory after races 1, 10, 100, 200, ... and the growth since race 10.
// Exits 1 when a race does not finish or memory after race 10 grows by more than --limit-kb
// (0: no limit, only the figures, as under AddressSanitizer, whose quarantine holds freed memory).
//   velotrix_race_soak [--races N] [--limit-kb K]
#include "RaceHarness.h"
#include "ToolCommandLine.h"

#include <cstdio>

int main(int argc, char** argv) {
    int races = 1000;
    long limitKb = 2048;
    CLI::App app{"Races in a row, restarting after each result, and watches resident memory", "velotrix_race_soak"};
    app.add_option("--races", races, "Races to run (default 1000)")->type_name("N")->check(CLI::Range(1, 1000000));
    app.add_option("--limit-kb", limitKb, "Largest growth after race 10, KiB; 0: no limit (default 2048)")
        ->type_name("K")
        ->check(CLI::Range(0L, 1L << 30));
    if (const int code = ParseToolCommandLine(app, argc, argv); code >= 0) return code;
    RaceTest::RaceSession session("soak", 17, 5, {}, true);
    if (!session.Start("Race City")) return 1;
    const Korvane::Velotrix::ValuesToSave start = session.catalogue->valuesToSave;
    long afterTen = 0, last = 0;
    for (int race = 1; race <= races; ++race) {
        if (!RaceTest::PlayToResults(session)) {
            std::fprintf(stderr, "race %d did not reach the results\n", race);
            return 1;
        }
        session.catalogue->valuesToSave = start; // the same race every time
        Platform::InputEvent restart;
        restart.kind = Platform::InputEvent::Kind::WidgetClick;
        restart.path = "Game Over/Restart";
        session.engine.input().Push(restart);
        session.Frame();
        last = RaceTest::ResidentKilobytes();
        if (race == 10) afterTen = last;
        if (race == 1 || race == 10 || race % 100 == 0)
            std::printf("race %4d: resident %ld kB%s\n", race, last,
                        race > 10 ? (" (" + std::to_string(last - afterTen) + " kB since race 10)").c_str() : "");
    }
    std::fflush(stdout);
    if (limitKb > 0 && races > 10 && last - afterTen > limitKb) {
        std::fprintf(stderr, "resident memory grew by %ld kB after race 10 (limit %ld kB)\n", last - afterTen, limitKb);
        return 1;
    }
    return 0;
}
