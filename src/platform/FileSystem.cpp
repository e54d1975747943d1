/*
 * Reads whole files, replaces files through a temporary sibling and a rename, finds free names for
 * files set aside, and works out the data folder. WriteAtomic, SyncFolder and MoveAside make their
 * system calls through small wrappers that first consult one shared fault record, so a test can
 * make a chosen call fail. Errors leave as a FileResult built from errno, which has to be read
 * before any cleanup call can overwrite it.
 */
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Platform {

namespace {
// The one injected fault (tests only): how many system calls pass before it, and its errno.
struct InjectedFault {
    // Negative means no fault is armed; 0 means the next matching call fails.
    int callsBefore = -1;
    int error = 0;
    FileSystem::Step only = FileSystem::Step::Any;
    bool always = false;
};
InjectedFault fault;

// True (with errno set) when this system call is the one to fail.
bool Faulted(FileSystem::Step step) {
    // Calls of another step neither fail nor use up the count. With callsBefore 2, two matching
    // calls pass (2 to 1, 1 to 0) and the third fails.
    if (fault.callsBefore < 0 || (fault.only != FileSystem::Step::Any && fault.only != step)) return false;
    if (fault.callsBefore > 0) {
        --fault.callsBefore;
        return false;
    }
    // A single fault disarms itself here; with always the count stays at 0, so later matching
    // calls fail too.
    if (!fault.always) fault.callsBefore = -1;
    errno = fault.error;
    return true;
}

using Step = FileSystem::Step;
int Open(const char* path, int flags, mode_t mode = 0) { return Faulted(Step::Open) ? -1 : ::open(path, flags, mode); }
ssize_t Write(int fd, const char* p, size_t n) { return Faulted(Step::Write) ? -1 : ::write(fd, p, n); }
int Fsync(int fd) { return Faulted(Step::Sync) ? -1 : ::fsync(fd); }
int Close(int fd) {
    if (Faulted(Step::Close)) {
        // The descriptor is still closed for real, so a simulated failure leaks nothing; that call
        // may change errno, hence the saved copy.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return ::close(fd);
}
int Rename(const char* from, const char* to) { return Faulted(Step::Rename) ? -1 : ::rename(from, to); }

FileResult Failure(int error, const std::string& prefix = {}) { return {false, prefix + std::strerror(error), error}; }
} // namespace

void FileSystem::InjectFault(int callsBefore, int error, Step only, bool always) {
    fault = {callsBefore, error, only, always};
}
bool FileSystem::FaultPending() { return fault.callsBefore >= 0; }
void FileSystem::ClearFault() { fault = {}; }

std::optional<std::string> FileSystem::ReadWholeFile(const fs::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream out;
    // An empty file inserts nothing and sets the fail bit of out, which is not checked, so the
    // result is an empty string and not nullopt.
    out << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "read error";
        return std::nullopt;
    }
    return out.str();
}

bool FileSystem::Exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

FileResult FileSystem::WriteAtomic(const fs::path& path, std::string_view data) {
    // The same folder keeps the rename within one directory. The name is fixed, so a leftover from
    // an interrupted write is truncated and reused.
    const fs::path temp = path.string() + ".tmp";
    const int fd = Open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Failure(errno);
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = Write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            const FileResult r = Failure(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return r;
        }
        // A write may take fewer bytes than asked: 4 of 10 moves p on by 4 and leaves 6 for the
        // next round.
        p += n;
        left -= size_t(n);
    }
    // The data must reach the disk before the rename, or the target's name could end up on a file
    // whose contents were lost.
    if (Fsync(fd) != 0) {
        const FileResult r = Failure(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return r;
    }
    // A failed close skips the rename, so the old target stays in place.
    if (Close(fd) != 0 || Rename(temp.c_str(), path.c_str()) != 0) {
        const FileResult r = Failure(errno);
        ::unlink(temp.c_str());
        return r;
    }
    // The rename lives in the folder's entry table: until the folder is synced too, a power cut can
    // bring back the old file (or none) although the new one was written.
    return SyncFolder(path.has_parent_path() ? path.parent_path() : fs::path("."));
}

FileResult FileSystem::SyncFolder(const fs::path& folder) {
    const int fd = Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Failure(errno, "cannot open the folder to sync it: ");
    const int result = Fsync(fd);
    const int syncErrno = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; that is no failure of this write.
    if (result != 0 && syncErrno != EINVAL && syncErrno != ENOTSUP)
        return Failure(syncErrno, "cannot sync the folder: ");
    return {};
}

fs::path FileSystem::FirstFreeName(const fs::path& path, const std::string& tag) {
    for (int n = 1; n < 10000; ++n) {
        fs::path candidate = path.string() + tag + std::to_string(n);
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also counts as a taken name.
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
    return {};
}

fs::path FileSystem::MoveAside(const fs::path& path) {
    const fs::path candidate = FirstFreeName(path, ".corrupt-");
    if (candidate.empty() || Rename(path.c_str(), candidate.c_str()) != 0) return {};
    return candidate;
}

fs::path FileSystem::ResolveDataFolder(const std::string& commandLineDir) {
    fs::path dir;
    if (!commandLineDir.empty()) {
        dir = commandLineDir;
    } else if (const char* env = std::getenv("VELOTRIX_DATA_DIR"); env && *env) {
        dir = env;
    } else {
        dir = XdgFolder("XDG_DATA_HOME", fs::path(".local") / "share");
        // With no usable variable the folder is relative to the working directory.
        if (dir.empty()) dir = "velotrix-data";
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

fs::path FileSystem::XdgFolder(const char* variable, const fs::path& homeFallback) {
    if (const char* xdg = std::getenv(variable); xdg && *xdg == '/') return fs::path(xdg) / "velotrix";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / homeFallback / "velotrix";
    return {};
}

} // namespace Platform
