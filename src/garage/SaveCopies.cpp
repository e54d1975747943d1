// SaveCopies: listing, labelling, keeping and putting back the copies of the save file.
#include "garage/SaveCopies.h"

#include "data/GameAssets.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace Korvane::Velotrix {

namespace fs = std::filesystem;

namespace {
// The kinds ParseName accepts. A copy kept under a kind not named here would be written by Keep
// but not found by List; a new kind also needs its own wording in Label.
constexpr const char* kKinds[] = {"before-reset", "repaired", "before-restore"};

// "GameData.json.<kind>-N" → kind and N; false for any other name.
bool ParseName(const std::string& name, std::string& kind, int& number) {
    const std::string prefix = std::string(GameAssets::kSaveFileName) + ".";
    if (name.rfind(prefix, 0) != 0) return false;
    for (const char* k : kKinds) {
        const std::string head = prefix + k + "-";
        // One to six digits must follow the dash, which keeps std::stoi below from overflowing.
        // "GameData.json.repaired-12" gives "repaired" and 12.
        if (name.rfind(head, 0) != 0 || name.size() == head.size() || name.size() - head.size() > 6) continue;
        const std::string digits = name.substr(head.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
        kind = k;
        number = std::stoi(digits);
        // Copies count from 1, so "-0" is refused. The outputs are already written by then, so a
        // caller may use them only when the result is true.
        return number > 0;
    }
    return false;
}

int64_t KeptAt(const fs::path& path) {
    std::error_code ec;
    const auto time = fs::last_write_time(path, ec);
    // An unreadable time becomes 0, so the copy stays in the list but is sorted and labelled as if
    // written at the start of 1970.
    if (ec) return 0;
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}
} // namespace

std::vector<SaveCopies::Copy> SaveCopies::List(const fs::path& folder) {
    std::vector<Copy> copies;
    std::error_code ec;
    // Errors go to ec instead of being thrown: a folder that cannot be opened gives an empty list,
    // and a failed step ends the walk with the copies found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        Copy copy;
        if (!it->is_regular_file(ec) || !ParseName(it->path().filename().string(), copy.kind, copy.number)) continue;
        copy.path = it->path();
        std::string error;
        const auto text = Platform::FileSystem::ReadWholeFile(copy.path, &error);
        ValuesToSave record;
        // Each copy is parsed in full before it is offered. The error text comes from whichever
        // step failed, the reading or the parsing.
        if (!text || !GameAssets::FromJson(*text, record, copy.path.string(), &error)) {
            Platform::Log::Warning(copy.path.string() + ": not offered for restoring (" + error + ")");
            continue;
        }
        copy.keptAt = KeptAt(copy.path);
        copy.money = record.currentMoney;
        copy.level = record.currentLevel;
        copies.push_back(std::move(copy));
    }
    // Directory order is unspecified, so the order is fixed here. Copies of the same second go by
    // kind, then by the higher number first.
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        if (a.keptAt != b.keptAt) return a.keptAt > b.keptAt;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.number > b.number;
    });
    return copies;
}

std::string SaveCopies::Label(const Copy& copy) {
    // Any kind other than the first two gets the "Before reset" wording.
    const char* name = copy.kind == "repaired"         ? "Repaired copy "
                       : copy.kind == "before-restore" ? "Before restore "
                                                       : "Before reset ";
    char date[32] = "";
    const std::time_t when = static_cast<std::time_t>(copy.keptAt);
    std::tm local{};
    // The date stays empty when the time cannot be converted; the rest of the label is still
    // built.
    if (localtime_r(&when, &local)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
    // A stored level of 3 is shown as "Level 4".
    return name + std::to_string(copy.number) + "  |  " + date + "  |  $" + std::to_string(copy.money) + "  |  Level " +
           std::to_string(copy.level + 1);
}

fs::path SaveCopies::Keep(const fs::path& file, const std::string& kind) {
    std::string error;
    const auto bytes = Platform::FileSystem::ReadWholeFile(file, &error);
    if (!bytes) {
        Platform::Log::Warning(file.string() + ": cannot keep a copy (" + error + ")");
        return {};
    }
    // The suffix is built the way ParseName takes it apart, so List can find the copy again.
    const fs::path copy = Platform::FileSystem::FirstFreeName(file, "." + kind + "-");
    if (copy.empty()) {
        Platform::Log::Warning(file.string() + ": cannot keep a copy: every " + kind + " name is taken");
        return {};
    }
    const Platform::FileResult written = Platform::FileSystem::WriteAtomic(copy, *bytes);
    if (written.ok) return copy;
    Platform::Log::Warning(file.string() + ": cannot keep a copy as " + copy.string() + " (" + written.error + ")");
    return {};
}

bool SaveCopies::Restore(const fs::path& folder, const Copy& copy) {
    const fs::path file = folder / GameAssets::kSaveFileName;
    std::string error;
    // The copy is read before anything is written, so an unreadable one fails without leaving a
    // needless "before-restore" copy behind.
    const auto bytes = Platform::FileSystem::ReadWholeFile(copy.path, &error);
    if (!bytes) {
        Platform::Log::Warning(copy.path.string() + ": cannot be read for restoring (" + error + ")");
        return false;
    }
    // With no save file there is nothing to keep, and the restore goes ahead.
    if (Platform::FileSystem::Exists(file)) {
        const fs::path kept = Keep(file, "before-restore");
        if (kept.empty()) return false; // the current progress is never given up without a copy
        Platform::Log::Line(file.string() + ": kept as " + kept.string() + " before restoring");
    }
    // When this write fails, the "before-restore" copy made above stays in the folder.
    const Platform::FileResult written = Platform::FileSystem::WriteAtomic(file, *bytes);
    if (!written.ok) {
        Platform::Log::Warning(file.string() + ": cannot restore " + copy.path.string() + " (" + written.error + ")");
        return false;
    }
    Platform::Log::Line(file.string() + ": restored from " + copy.path.string());
    return true;
}

} // namespace Korvane::Velotrix
