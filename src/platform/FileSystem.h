// Whole-file reads and atomic whole-file writes, and the data folder where the player's files live.
// Owns no state but the chosen data folder. Called by the preference store, the save file and tools.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace Platform {

struct FileResult {
    bool ok = true;
    std::string error;   // the system's reason when !ok
    int errorNumber = 0; // its errno (ENOSPC, EROFS, ...) when !ok
};

class FileSystem {
public:
    // Reads the whole file; nullopt (with the reason in error, when given) if it cannot be read.
    static std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error = nullptr);
    static bool Exists(const std::filesystem::path& path);
    // Writes a temporary file beside the target, flushes it to disk, renames it over the target and
    // flushes the folder, so a crash or power cut at any instant leaves either the old or the new file.
    static FileResult WriteAtomic(const std::filesystem::path& path, std::string_view data);
    // Flushes a folder's entries (a rename inside it) to disk; a file system that cannot sync folders
    // counts as done.
    static FileResult SyncFolder(const std::filesystem::path& folder);
    // Moves a bad file aside to "<name>.corrupt-N" (first free N); returns the new path, empty on failure.
    static std::filesystem::path MoveAside(const std::filesystem::path& path);
    // "<name><tag>N" for the first N from 1 that names no file yet (tag ".corrupt-", ".repaired-", ...).
    static std::filesystem::path FirstFreeName(const std::filesystem::path& path, const std::string& tag);

    // Tests of failing disks: the system call number `callsBefore` from now (0: the next one) made by
    // WriteAtomic, SyncFolder or MoveAside fails with `error` (ENOSPC, EIO, EROFS, ...), once (or every
    // call from then on, with always: a full disk, a read-only folder); with a step given, only calls
    // of that step are counted and failed.
    enum class Step { Any, Open, Write, Sync, Close, Rename };
    static void InjectFault(int callsBefore, int error, Step only = Step::Any, bool always = false);
    // True while an injected fault has not been met yet; ClearFault drops it.
    static bool FaultPending();
    static void ClearFault();

    // The data folder: --data-dir, else $VELOTRIX_DATA_DIR, else the per-user folder
    // ($XDG_DATA_HOME/velotrix or ~/.local/share/velotrix). Created on first use.
    static std::filesystem::path ResolveDataFolder(const std::string& commandLineDir);
    // The game's folder under an XDG base folder: $variable/velotrix when the variable holds an
    // absolute path (a relative one is ignored, as the XDG rules say), else $HOME/homeFallback/velotrix;
    // empty without either. Nothing is created.
    static std::filesystem::path XdgFolder(const char* variable, const std::filesystem::path& homeFallback);
};

} // namespace Platform
