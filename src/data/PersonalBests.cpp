// PersonalBests: the records file, its reading, writing and the ghost's compact distances.
#include "data/PersonalBests.h"

#include "platform/FileSystem.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Korvane::Velotrix {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Platform::FileSystem;
using Platform::Log;

namespace {
// Keeps one best run for each pair of car and track that is added, together with running totals,
// and converts both to JSON text and back. Load reads the file through FromJson, which replaces
// the data only once the whole text has passed its checks. Add and Clear change memory alone, so
// Save has to follow for the change to reach the disk. A ghost's distances are stored as text by
// EncodeDistances and rebuilt by DecodeDistances, to the millimetre.
constexpr const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int64_t kMaxMillimetres = 1000000000000; // a billion metres

// The reverse of indexing kBase64: 'A' gives 0, 'a' 26, '0' 52. Any other character gives -1, '='
// included, so the decoder handles valid padding before calling this.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// A number rounded to 3 decimals as the file keeps it (times in ms, speeds in thousandths).
double Rounded(float value) { return std::round(static_cast<double>(value) * 1000.0) / 1000.0; }

// A missing key reads as 0, so a caller that requires the value must test for it, as FromJson does
// with time. A key that is present with null or text is an error.
float Number(const Json& j, const char* key) {
    if (!j.contains(key)) return 0.0f;
    if (!j[key].is_number()) throw std::runtime_error(std::string(key) + ": expected a number");
    const double value = j[key].get<double>();
    // Written as a negated test so that a NaN, for which every comparison is false, would be
    // refused as well.
    if (!(std::fabs(value) <= 1e9)) throw std::runtime_error(std::string(key) + ": out of range");
    return static_cast<float>(value);
}

std::string Text(const Json& j, const char* key) {
    if (!j.contains(key)) return {};
    if (!j[key].is_string()) throw std::runtime_error(std::string(key) + ": expected a text");
    return j[key].get<std::string>();
}

int64_t Whole(const Json& j, const char* key) {
    if (!j.contains(key)) return 0;
    // A number written with a decimal point, such as 3.0, is refused too, since the parser holds
    // it as floating point.
    if (!j[key].is_number_integer()) throw std::runtime_error(std::string(key) + ": expected a whole number");
    return j[key].get<int64_t>();
}
} // namespace

// Stores each distance as its increase in millimetres over the largest so far, in 7-bit groups
// with the lowest first, then writes the bytes as Base64. For 1.5 m and 1.8 m the increases are
// 1500 and 300, the bytes DC 0B AC 02 and the text "3AusAg==".
std::string PersonalBests::EncodeDistances(const std::vector<float>& metres) {
    std::string bytes;
    int64_t last = 0;
    for (float m : metres) {
        // The clamp keeps llround within range. A value that isn't finite becomes 0 and so adds
        // nothing to the distance.
        const double at = std::isfinite(m) ? std::clamp(static_cast<double>(m), 0.0, 1e9) : 0.0;
        const int64_t mm = std::llround(at * 1000.0);
        uint64_t delta = static_cast<uint64_t>(std::max<int64_t>(0, mm - last)); // distances never fall
        // Keeps the highest point, so that the decoder's running sum agrees after a dip: 2.0, 1.5
        // and 2.5 m give 2000, 0 and 500, which read back as 2.0, 2.0 and 2.5.
        last = std::max(last, mm);
        // Runs at least once, so an increase of 0 still takes one byte and the number of samples
        // is preserved. The high bit says that more groups follow.
        do {
            uint8_t b = delta & 0x7F;
            delta >>= 7;
            if (delta) b |= 0x80;
            bytes.push_back(static_cast<char>(b));
        } while (delta);
    }
    std::string out;
    // Rounds up to whole groups of four characters: 4 bytes need 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) |
                           (i + 1 < bytes.size() ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(uint8_t(bytes[i + 2])) : 0);
        out.push_back(kBase64[(n >> 18) & 63]);
        out.push_back(kBase64[(n >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? kBase64[n & 63] : '=');
    }
    return out;
}

// An empty text is valid and gives an empty list. On false, metres may already hold part of the
// list, so the caller must discard it.
bool PersonalBests::DecodeDistances(const std::string& text, std::vector<float>& metres) {
    if (text.size() % 4 != 0) return false;
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + size_t(k)];
            // Padding counts only in the last two places of the final group. The test on pad below
            // then refuses a character after it, as in "AB=C".
            if (c == '=' && k >= 2 && i + 4 == text.size()) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad) return false;
            v[k] = Base64Value(c);
            if (v[k] < 0) return false;
        }
        const uint32_t n = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
        bytes.push_back(static_cast<char>((n >> 16) & 0xFF));
        // One '=' means the group carries two bytes, two mean a single byte.
        if (pad < 2) bytes.push_back(static_cast<char>((n >> 8) & 0xFF));
        if (pad < 1) bytes.push_back(static_cast<char>(n & 0xFF));
    }
    metres.clear();
    int64_t total = 0;
    uint64_t delta = 0;
    int shift = 0;
    for (char c : bytes) {
        const uint8_t b = static_cast<uint8_t>(c);
        // Limits a value to nine groups: the ninth starts at bit 56 and still fits in 64 bits, a
        // tenth would not.
        if (shift > 56) return false;
        delta |= uint64_t(b & 0x7F) << shift;
        shift += 7;
        if (b & 0x80) continue;
        // Checked before adding, so neither operand exceeds the limit and the sum stays far inside
        // 64 bits.
        if (delta > static_cast<uint64_t>(kMaxMillimetres) || total > kMaxMillimetres)
            return false; // no strip is that long
        total += static_cast<int64_t>(delta);
        metres.push_back(static_cast<float>(static_cast<double>(total) / 1000.0));
        delta = 0;
        shift = 0;
    }
    // A shift left over means the bytes ended in the middle of a value.
    return shift == 0;
}

std::string PersonalBests::ToJson() const {
    Json root = Json::object();
    root["totals"] = {{"races", totals_.races},
                      {"wins", totals_.wins},
                      {"perfectStarts", totals_.perfectStarts},
                      {"perfectShifts", totals_.perfectShifts},
                      {"moneyWon", totals_.moneyWon}};
    Json list = Json::array();
    for (const PersonalBest& b : bests_) {
        Json e = {{"car", b.car},           {"carName", b.carName},
                  {"track", b.track},       {"time", Rounded(b.time)},
                  {"date", b.date},         {"sixtyFeet", Rounded(b.sixtyFeet)},
                  {"trap", Rounded(b.trap)}};
        // Without a ghost the whole key is left out, and FromJson then leaves the ghost's members
        // at their defaults.
        if (!b.ghost.empty())
            e["ghost"] = {{"step", Rounded(b.ghostStep)},
                          {"startOffset", Rounded(b.ghostStartOffset)},
                          {"millimetres", EncodeDistances(b.ghost)}};
        list.push_back(std::move(e));
    }
    root["bests"] = std::move(list);
    return root.dump(2) + "\n";
}

// All or nothing: the text is read into local copies, so on false the current bests and totals are
// untouched and why, when given, holds the reason.
bool PersonalBests::FromJson(const std::string& text, std::string* why) {
    std::vector<PersonalBest> bests;
    RecordTotals totals;
    try {
        const Json root = Json::parse(text);
        if (!root.is_object()) throw std::runtime_error("expected an object");
        if (root.contains("totals")) {
            const Json& t = root["totals"];
            if (!t.is_object()) throw std::runtime_error("totals: expected an object");
            totals = {Whole(t, "races"), Whole(t, "wins"), Whole(t, "perfectStarts"), Whole(t, "perfectShifts"),
                      Whole(t, "moneyWon")};
        }
        if (root.contains("bests")) {
            const Json& list = root["bests"];
            if (!list.is_array()) throw std::runtime_error("bests: expected a list");
            for (size_t i = 0; i < list.size(); ++i) {
                const Json& e = list[i];
                const std::string where = "bests[" + std::to_string(i) + "].";
                // The inner try puts the entry's position before the message: a third entry with
                // car and track but no time gives "bests[2].time: expected more than 0".
                try {
                    if (!e.is_object()) throw std::runtime_error("expected an object");
                    PersonalBest b;
                    b.car = Text(e, "car");
                    b.carName = Text(e, "carName");
                    b.track = Text(e, "track");
                    b.time = Number(e, "time");
                    b.date = Text(e, "date");
                    b.sixtyFeet = Number(e, "sixtyFeet");
                    b.trap = Number(e, "trap");
                    if (b.car.empty() || b.track.empty()) throw std::runtime_error("car and track: expected names");
                    if (!(b.time > 0.0f)) throw std::runtime_error("time: expected more than 0");
                    if (e.contains("ghost")) {
                        const Json& g = e["ghost"];
                        if (!g.is_object()) throw std::runtime_error("ghost: expected an object");
                        b.ghostStep = Number(g, "step");
                        b.ghostStartOffset = Number(g, "startOffset");
                        if (!(b.ghostStep > 0.0f)) throw std::runtime_error("ghost.step: expected more than 0");
                        if (!DecodeDistances(Text(g, "millimetres"), b.ghost))
                            throw std::runtime_error("ghost.millimetres: not a list of distances");
                    }
                    bests.push_back(std::move(b));
                } catch (const std::runtime_error& problem) {
                    throw std::runtime_error(where + problem.what());
                }
            }
        }
    } catch (const std::exception& problem) {
        if (why) *why = problem.what();
        return false;
    }
    bests_ = std::move(bests);
    totals_ = totals;
    return true;
}

// Returns a usable object in every outcome, empty if nothing could be read. With an empty folder
// the records live in memory only.
PersonalBests PersonalBests::Load(const fs::path& folder) {
    PersonalBests records;
    records.folder_ = folder;
    if (folder.empty()) return records;
    const fs::path path = folder / kFileName;
    if (!FileSystem::Exists(path)) return records;
    std::string error;
    const std::optional<std::string> text = FileSystem::ReadWholeFile(path, &error);
    // Keeps the read error for the case where there is no text; otherwise FromJson puts its own
    // reason here.
    std::string why = error;
    if (text && records.FromJson(*text, &why)) return records;
    // Moving the file away keeps the next Save from replacing its contents.
    const fs::path aside = FileSystem::MoveAside(path);
    if (aside.empty())
        Log::Warning(path.string() + ": cannot read the records (" + why +
                     "); it could not be moved aside either; the game goes on without records");
    else
        Log::Warning(path.string() + ": cannot read the records (" + why + "); moved aside to " + aside.string() +
                     "; the game goes on without records");
    return records;
}

bool PersonalBests::Save() const {
    // Having no folder is not treated as a failure worth a warning; the caller just gets false.
    if (folder_.empty()) return false;
    const fs::path path = folder_ / kFileName;
    const Platform::FileResult r = FileSystem::WriteAtomic(path, ToJson());
    if (!r.ok) Log::Warning(path.string() + ": cannot write the records (" + r.error + ")");
    return r.ok;
}

// The totals count every run passed in, even one without a valid time, which can't become a best.
PersonalBests::Outcome PersonalBests::Add(const FinishedRun& run) {
    ++totals_.races;
    if (run.won) ++totals_.wins;
    if (run.perfectStart) ++totals_.perfectStarts;
    totals_.perfectShifts += run.perfectShifts;
    totals_.moneyWon += run.money;

    Outcome outcome;
    if (!(run.time > 0.0f)) return outcome;
    auto it = std::find_if(bests_.begin(), bests_.end(),
                           [&](const PersonalBest& b) { return b.car == run.car && b.track == run.track; });
    if (it == bests_.end()) {
        PersonalBest fresh;
        fresh.car = run.car;
        fresh.carName = run.carName;
        fresh.track = run.track;
        bests_.push_back(std::move(fresh));
        // push_back may move the elements and invalidate the old iterator, so it is taken again.
        it = bests_.end() - 1;
    } else {
        outcome.previous = it->time;
    }
    PersonalBest& best = *it;
    // Bests compare as the file keeps them, to the millisecond.
    const bool faster = !outcome.previous || Rounded(run.time) < Rounded(best.time);
    // Times of 12.3454 and 12.3451 both round to 12.345, so the earlier run and its ghost stay.
    if (faster) {
        outcome.newBest = true;
        best.time = run.time;
        best.date = run.date;
        best.carName = run.carName;
        best.ghostStep = run.ghostStep;
        best.ghostStartOffset = run.ghostStartOffset;
        // A run without a ghost clears the old one, which belongs to the slower time.
        best.ghost = run.ghost ? *run.ghost : std::vector<float>{};
    }
    // The sixty-foot time and the trap speed are kept apart from the best time, so the three may
    // come from different runs. A stored 0 means no sixty-foot time yet.
    if (run.sixtyFeet && (best.sixtyFeet <= 0.0f || *run.sixtyFeet < best.sixtyFeet)) best.sixtyFeet = *run.sixtyFeet;
    if (run.trap && *run.trap > best.trap) best.trap = *run.trap;
    return outcome;
}

// The folder is kept, so a Save after this writes the emptied records over the file.
void PersonalBests::Clear() {
    bests_.clear();
    totals_ = {};
}

// The pointer leads into bests_, so don't hold it across Add, Clear or FromJson, which can move or
// remove the entries.
const PersonalBest* PersonalBests::Find(const std::string& car, const std::string& track) const {
    for (const PersonalBest& b : bests_)
        if (b.car == car && b.track == track) return &b;
    return nullptr;
}

} // namespace Korvane::Velotrix
