// The engine a player hears, captured from the real program: a race started from the garage, in a window,
// OpenAL's wave writer as the sound device, the player revving with W during the countdown and
// shifting up with E. sox turns the capture into plain samples; the dominant frequency of each tenth
// of a second must rise with the revs, fall back when the gas is let go, and drop at every up-shift
// before it climbs again. Only the player's engine is heard: the copy of the content gives the
// opponent a silent engine and leaves out the beeps, the click and the gear clunk, which would cover it.
#include "WindowTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return Json::parse(in);
}
void WriteJson(const fs::path& file, const Json& j) { std::ofstream(file) << j.dump(1); }

// The content copy: the opponents drive "Car Quiet" (the hatchback with its engine at volume 0), the
// race scenes have no countdown beeps, the buttons no click and the player's hatchback no gear clunk.
void PrepareContent(const fs::path& content) {
    fs::copy(VELOTRIX_CONTENT_DIR, content, fs::copy_options::recursive);
    Json quiet = ReadJson(content / "templates" / "Pipit Hatch.json");
    quiet["name"] = "Car Quiet";
    for (auto& child : quiet["children"])
        if (child.value("name", "") == "Engine Sound")
            for (auto& c : child["components"])
                if (c["type"] == "AudioSource") c["volume"] = 0;
    WriteJson(content / "templates" / "Car Quiet.json", quiet);

    Json player = ReadJson(content / "templates" / "Pipit Hatch.json");
    for (auto& c : player["components"])
        if (c["type"] == "VehicleController") c.erase("switchGearAudioClip");
    WriteJson(content / "templates" / "Pipit Hatch.json", player);

    Json garage = ReadJson(content / "scenes" / "Garage.json");
    for (auto& o : garage["objects"])
        if (o.contains("components"))
            for (auto& c : o["components"])
                if (c["type"] == "MenuManager")
                    for (auto& opponent : c["opponentCars"]) opponent["vehicleController"] = "@Car Quiet";
    WriteJson(content / "scenes" / "Garage.json", garage);

    Json ui = ReadJson(content / "templates" / "UI Manager.json");
    for (auto& c : ui["components"])
        if (c["type"] == "UIManager") c.erase("buttonClickAudioClip");
    WriteJson(content / "templates" / "UI Manager.json", ui);

    for (const char* scene : {"Race City", "Race Desert"}) {
        const fs::path file = content / "scenes" / (std::string(scene) + ".json");
        Json race = ReadJson(file);
        for (auto& o : race["objects"]) {
            if (!o.contains("components")) continue; // a placement of a template
            for (auto& c : o["components"])
                if (c["type"] == "GameManager") {
                    c.erase("countdownAudioClip");
                    c.erase("goAudioClip");
                }
        }
        WriteJson(file, race);
    }
}

std::vector<int16_t> ReadRaw(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    return samples;
}

constexpr int kRate = 8000;     // the capture, resampled by sox
constexpr double kWindow = 0.2; // seconds of sound per frequency
constexpr double kHop = 0.1;    // seconds between windows

// The strongest frequency between 40 and 400 Hz in the window (a Hann-weighted scan, 0.5 Hz apart);
// 0 for a window too quiet to have one.
double Dominant(const std::vector<int16_t>& s, size_t start, size_t n) {
    double energy = 0;
    for (size_t i = 0; i < n; ++i) energy += double(s[start + i]) * double(s[start + i]);
    if (std::sqrt(energy / double(n)) < 300) return 0; // about -40 dB: silence
    double best = 0, bestPower = -1;
    for (double f = 40; f <= 400; f += 0.5) {
        double re = 0, im = 0;
        const double w = 2 * M_PI * f / kRate;
        for (size_t i = 0; i < n; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
            re += hann * s[start + i] * std::cos(w * double(i));
            im += hann * s[start + i] * std::sin(w * double(i));
        }
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            best = f;
        }
    }
    return best;
}

TEST(EnginePitchCapture, TheEngineRisesWithTheRevsAndDropsAtEveryUpShift) {
    if (WindowTest::Shell("command -v sox").empty()) GTEST_SKIP() << "sox is not installed";
    // A private X server where Xvfb is at hand: other window tests on a shared display move the
    // pointer and take the focus, which pauses a race.
    if (!WindowTest::Shell("command -v Xvfb").empty()) unsetenv("DISPLAY");
    if (!WindowTest::EnsureXDisplay()) GTEST_SKIP() << "no X display and no Xvfb to start one";
    const fs::path dir = WindowTest::TempFolder("engine-pitch");
    PrepareContent(dir / "content");
    fs::create_directories(dir / "data");
    // A player with the hatchback bought and selected, as the garage leaves the file.
    fs::copy_file(fs::path(VELOTRIX_TEST_DIR) / "garage" / "scripts" / "expected" / "bought_hatchback.json",
                  dir / "data" / "GameData.json");
    std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers = wave\nfrequency = 44100\n[wave]\nfile = "
                                       << (dir / "capture.wav").string() << "\n";
    // From the garage's Race button: idle, rev up with W held, let go, then three up-shifts, each
    // when the car has about reached its gear's limit (an early shift leaves the engine lugging low,
    // which is a drop with no climb after it).
    std::ofstream(dir / "steps.txt") << "frames 2\n"
                                        "click Main Menu/Buttons/Start\n"
                                        "wait-active \"Race Screen\" true 10\n"
                                        "wait 1.2\n"
                                        "key W down\n"
                                        "wait 1.3\n"
                                        "key W up\n"
                                        "wait-active \"Race Screen/Countdown\" false 10\n"
                                        "wait 2.5\n"
                                        "key E down\nkey E up\nwait 3.5\n"
                                        "key E down\nkey E up\nwait 4.5\n"
                                        "key E down\nkey E up\nwait 2\n"
                                        "quit\n";
    const std::string run = "cd " + dir.string() +
                            " && ALSOFT_CONF=alsoft.conf ALSOFT_DRIVERS=wave SDL_VIDEODRIVER=x11 "
                            "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
                            std::string(VELOTRIX_BINARY) +
                            " --seed 5 --content content --data-dir data --script steps.txt 2>&1";
    int status = -1;
    const std::string out = WindowTest::Shell(run, &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(fs::exists(dir / "capture.wav")) << out;
    WindowTest::Shell("sox " + (dir / "capture.wav").string() + " -t raw -e signed -b 16 -c 1 -r " +
                          std::to_string(kRate) + " " + (dir / "capture.raw").string(),
                      &status);
    ASSERT_EQ(status, 0) << "sox could not read the capture";
    const std::vector<int16_t> samples = ReadRaw(dir / "capture.raw");
    const size_t n = size_t(kWindow * kRate), hop = size_t(kHop * kRate);
    ASSERT_GT(samples.size(), 50 * hop) << "the capture is too short";

    std::vector<double> f;
    for (size_t start = 0; start + n <= samples.size(); start += hop)
        if (const double d = Dominant(samples, start, n); d > 0) f.push_back(d);
    std::string track;
    for (double d : f) track += std::to_string(int(std::lround(d))) + " ";
    std::printf("engine pitch capture: dominant frequency every %.1f s (Hz): %s\n", kHop, track.c_str());
    ASSERT_GT(f.size(), 60u);

    // The countdown: from idle the revs climb to at least 1.45 times the idle note, then fall back.
    std::vector<double> first(f.begin(), f.begin() + 5);
    std::sort(first.begin(), first.end());
    const double idle = first[2];
    size_t peak = 0;
    for (size_t i = 0; i < 40 && i < f.size(); ++i)
        if (f[i] > f[peak]) peak = i;
    EXPECT_GT(f[peak], 1.45 * idle) << "the revs did not raise the note";
    size_t climbStart = peak;
    while (climbStart > 0 && f[climbStart - 1] <= f[climbStart] * 1.01) --climbStart;
    EXPECT_GE(peak - climbStart, 4u) << "the note jumped instead of climbing with the revs";
    size_t settle = peak;
    while (settle + 1 < f.size() && f[settle + 1] < f[settle] * 1.01 && f[settle] > 1.1 * idle) ++settle;
    EXPECT_LT(f[settle], 1.1 * idle) << "the note did not fall back when the gas was let go";

    // The race: every up-shift is a drop of at least 6 % within 0.8 s; the note goes down to the dip's
    // bottom and then climbs again by at least 4 % (after the last shift the capture ends before it can).
    std::vector<std::pair<double, double>> dips; // (bottom, highest after it)
    size_t i = settle + 5;
    while (i + 8 < f.size()) {
        size_t k = 1;
        while (k <= 8 && f[i + k] > 0.94 * f[i]) ++k;
        if (k > 8) {
            ++i;
            continue;
        }
        size_t bottom = i + k;
        while (bottom + 1 < f.size() && f[bottom + 1] <= f[bottom]) ++bottom;
        size_t top = bottom;
        while (top + 1 < f.size() && f[top + 1] >= f[top]) ++top;
        dips.emplace_back(f[bottom], f[top]);
        i = top;
    }
    for (size_t d = 0; d + 1 < dips.size(); ++d)
        EXPECT_GT(dips[d].second, 1.04 * dips[d].first) << "no climb after drop " << d + 1;
    const size_t drops = dips.size();
    for (const auto& [bottom, top] : dips)
        std::printf("engine pitch capture: up-shift dip to %.1f Hz, then up to %.1f Hz\n", bottom, top);
    EXPECT_GE(drops, 3u) << "three up-shifts, " << drops << " drops heard";
}

} // namespace
