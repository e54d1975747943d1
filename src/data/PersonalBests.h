// PersonalBests: the player's history beside the progress, in "records.json" in the data folder:
// per car and track the best finish time (with its date and the run's distance at every physics step,
// for a ghost), the best 60 ft and the best trap speed, and the player's totals (races, wins, perfect
// starts, perfect shifts, money won). The save file knows nothing of it, and a data reset keeps it.
// Every write is atomic; a file that cannot be read is moved aside ("records.json.corrupt-N", logged)
// and the game goes on with no records.
// Includes the engine's file system and log. Read and written by the race's results and the profile.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::Velotrix {

struct PersonalBest {
    std::string car;     // carId
    std::string carName; // as the shop names it when the best was set
    std::string track;   // the race scene's name
    float time = 0;      // seconds, the slip's finish
    std::string date;    // of the best time, YYYY-MM-DD
    float sixtyFeet = 0; // best 60 ft of any run, seconds (0: none)
    float trap = 0;      // best trap speed of any run, speed units (0: none)
    // The best time's run: the car's distance (metres) after each physics step from the signal on.
    float ghostStep = 0.02f;
    float ghostStartOffset = 0;
    std::vector<float> ghost;
};

struct RecordTotals {
    int64_t races = 0, wins = 0, perfectStarts = 0, perfectShifts = 0, moneyWon = 0;
};

// One finished run as the slip measured it.
struct FinishedRun {
    std::string car, carName, track, date;
    float time = 0;
    std::optional<float> sixtyFeet, trap;
    bool won = false, perfectStart = false;
    int32_t perfectShifts = 0;
    int64_t money = 0;
    float ghostStep = 0.02f, ghostStartOffset = 0;
    const std::vector<float>* ghost = nullptr; // distances after each step, or none
};

class PersonalBests {
public:
    static constexpr const char* kFileName = "records.json";

    // Reads folder/records.json; an absent file is no records, a broken one is moved aside (logged).
    static PersonalBests Load(const std::filesystem::path& folder);
    // Writes the file atomically; false (logged) when it could not be written.
    bool Save() const;

    // Adds the run to the totals and to its car's and track's bests. Returns the best time before
    // this run, when there was one, and whether the run set a new best time.
    struct Outcome {
        std::optional<float> previous;
        bool newBest = false;
    };
    Outcome Add(const FinishedRun& run);
    // Forgets every best and the totals.
    void Clear();

    const PersonalBest* Find(const std::string& car, const std::string& track) const;
    const std::vector<PersonalBest>& Bests() const { return bests_; }
    const RecordTotals& Totals() const { return totals_; }

    // The file's text, and the reverse (false with the reason when the text is not a records file).
    std::string ToJson() const;
    bool FromJson(const std::string& text, std::string* why);

    // The ghost's distances as text: millimetres after each step, each as its difference from the
    // one before, in a variable-length code, in base 64 (about three characters a step).
    static std::string EncodeDistances(const std::vector<float>& metres);
    static bool DecodeDistances(const std::string& text, std::vector<float>& metres);

private:
    std::filesystem::path folder_;
    std::vector<PersonalBest> bests_;
    RecordTotals totals_;
};

} // namespace Korvane::Velotrix
