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

std::optional<std::string> FileSystem::ReadWholeFile(const fs::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream out;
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
    const fs::path temp = path.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return {false, std::strerror(errno)};
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            FileResult r{false, std::strerror(errno)};
            ::close(fd);
            ::unlink(temp.c_str());
            return r;
        }
        p += n;
        left -= size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        FileResult r{false, std::strerror(errno)};
        ::unlink(temp.c_str());
        return r;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        FileResult r{false, std::strerror(errno)};
        ::unlink(temp.c_str());
        return r;
    }
    // The rename lives in the folder's entry table: until the folder is synced too, a power cut can
    // bring back the old file (or none) although the new one was written.
    return SyncFolder(path.has_parent_path() ? path.parent_path() : fs::path("."));
}

FileResult FileSystem::SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {false, std::string("cannot open the folder to sync it: ") + std::strerror(errno)};
    const int result = ::fsync(fd);
    const int syncErrno = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; that is no failure of this write.
    if (result != 0 && syncErrno != EINVAL && syncErrno != ENOTSUP)
        return {false, std::string("cannot sync the folder: ") + std::strerror(syncErrno)};
    return {};
}

fs::path FileSystem::MoveAside(const fs::path& path) {
    for (int n = 1; n < 10000; ++n) {
        fs::path candidate = path.string() + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(candidate, ec)) continue;
        fs::rename(path, candidate, ec);
        return ec ? fs::path() : candidate;
    }
    return {};
}

fs::path FileSystem::ResolveDataFolder(const std::string& commandLineDir) {
    fs::path dir;
    if (!commandLineDir.empty()) {
        dir = commandLineDir;
    } else if (const char* env = std::getenv("VELOTRIX_DATA_DIR"); env && *env) {
        dir = env;
    } else {
        dir = XdgFolder("XDG_DATA_HOME", fs::path(".local") / "share");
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
