/*
 * Sends each log line through one function, Emit, which drops it by level, adds the prefix and
 * passes it to the sink, standard error and the log file as the shared settings say. Those
 * settings sit behind one mutex, and the calls that change the level, file or sink take it too.
 * The crash handler is a separate path: it builds its line in a fixed buffer and writes straight
 * to the descriptors. A LogCapture swaps its own sink in and puts the earlier one back when it
 * ends.
 */
#include "platform/Log.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Platform {

namespace {
// Guards the settings below. The crash handler reads g_fd without it, since the thread it
// interrupted may hold the lock and would never let go.
std::mutex g_mutex;
Log::Sink g_sink;
bool g_echo = true;
LogLevel g_level = LogLevel::Info;
int g_fd = -1; // the log file; a plain descriptor, so the crash handler can write to it
fs::path g_path;

const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Error:
        return "error: ";
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Info:
        return "";
    case LogLevel::Debug:
        return "debug: ";
    }
    return "";
}

// "2026-12-26 04:55:01.123 " in local time, into a caller's buffer (the crash handler's too).
struct Stamp {
    char text[40];
};
Stamp TimeStamp() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    Stamp s{};
    const size_t n = std::strftime(s.text, sizeof s.text, "%Y-%m-%d %H:%M:%S", &local);
    // The date and time take 19 characters, so the milliseconds go in from there: 123456789 ns
    // becomes ".123 ". The division cuts rather than rounds, so the result stays below 1000.
    std::snprintf(s.text + n, sizeof s.text - n, ".%03ld ", long(now.tv_nsec / 1000000));
    return s;
}

// A write may take only part of the bytes, so the loop goes on from where it stopped and retries
// after an interrupting signal. On any other failure the rest is dropped without a report.
void WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= size_t(w);
    }
}

void Emit(LogLevel level, std::string_view text) {
    std::lock_guard lock(g_mutex);
    // The levels run from Error (0) to Debug (3), so a larger number means less urgent: at Warning
    // (1), Info (2) is dropped and Error passes.
    if (level > g_level) return;
    std::string line = Prefix(level);
    line.append(text);
    // The sink runs with g_mutex held, so it must not call Log itself: the mutex is not recursive.
    if (g_sink) g_sink(level, line);
    if (!g_sink || g_echo) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    if (g_fd >= 0) {
        const std::string stamped = TimeStamp().text + line + "\n";
        WriteAll(g_fd, stamped.data(), stamped.size());
    }
}

// Takes over the descriptor and closes the one before it. A negative fd means the open failed, and
// errno must still hold its reason on entry.
bool SetFile(int fd, const fs::path& path, std::string* error) {
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    std::lock_guard lock(g_mutex);
    if (g_fd >= 0) ::close(g_fd);
    g_fd = fd;
    g_path = path;
    return true;
}

// The crash line is put together without allocating: the heap may be what broke.
class CrashLine {
public:
    // Text that does not fit is cut off at 2047 bytes.
    void Add(const char* s) {
        while (*s && n_ < buf_.size() - 1) buf_[n_++] = *s++;
    }
    // Digits come out lowest first and are then copied backwards: 0x1f gives 'f', '1' and reads
    // "0x1f". The do loop runs at least once, so zero reads "0x0".
    void AddHex(uintptr_t v) {
        char digits[2 * sizeof v];
        int k = 0;
        do {
            digits[k++] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while (v && k < int(sizeof digits));
        Add("0x");
        while (k > 0 && n_ < buf_.size() - 1) buf_[n_++] = digits[--k];
    }
    void Write(int fd) const { WriteAll(fd, buf_.data(), n_); }

private:
    std::array<char, 2048> buf_{};
    size_t n_ = 0;
};

const char* SignalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    }
    return "signal";
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Indexed by signal number; InstallCrashHandler fills the entries OnCrash hands back.
struct sigaction g_previous[NSIG];

void OnCrash(int sig, siginfo_t* info, void*) {
    CrashLine line;
    line.Add("fatal signal ");
    line.Add(SignalName(sig));
    line.Add(" (");
    line.Add(strsignal(sig));
    line.Add("), backtrace:");
    void* frames[16];
    const int count = backtrace(frames, 16);
    for (int i = 1; i < count; ++i) { // frame 0 is this handler
        Dl_info where{};
        line.Add(" ");
        if (dladdr(frames[i], &where) && where.dli_fname) {
            const char* base = std::strrchr(where.dli_fname, '/');
            line.Add(base ? base + 1 : where.dli_fname);
            line.Add("+");
            // The offset from the module's load address stays the same between runs of one build,
            // even when the module is loaded elsewhere.
            line.AddHex(uintptr_t(frames[i]) - uintptr_t(where.dli_fbase));
        } else {
            line.AddHex(uintptr_t(frames[i]));
        }
    }
    line.Add("\n");
    WriteAll(STDERR_FILENO, "velotrix: ", 10);
    line.Write(STDERR_FILENO);
    if (g_fd >= 0) {
        const Stamp stamp = TimeStamp();
        WriteAll(g_fd, stamp.text, std::strlen(stamp.text));
        line.Write(g_fd);
        ::fsync(g_fd);
    }
    // Hand the signal on to whoever handled it before (the default action, or a sanitizer's report):
    // a fault comes back by itself when the instruction runs again, a sent signal is sent anew.
    sigaction(sig, &g_previous[sig], nullptr);
    // A si_code of 0 or less marks a signal sent by a call such as raise or kill. The signal is
    // blocked while this handler runs, so the new one arrives after it returns.
    if (info == nullptr || info->si_code <= 0) std::raise(sig);
}
} // namespace

void Log::Error(std::string_view text) { Emit(LogLevel::Error, text); }
void Log::Warning(std::string_view text) { Emit(LogLevel::Warning, text); }
void Log::Line(std::string_view text) { Emit(LogLevel::Info, text); }
void Log::Debug(std::string_view text) { Emit(LogLevel::Debug, text); }

void Log::SetLevel(LogLevel level) {
    std::lock_guard lock(g_mutex);
    g_level = level;
}

LogLevel Log::Level() {
    std::lock_guard lock(g_mutex);
    return g_level;
}

std::optional<LogLevel> Log::ParseLevel(std::string_view name) {
    if (name == "error") return LogLevel::Error;
    if (name == "warn") return LogLevel::Warning;
    if (name == "info") return LogLevel::Info;
    if (name == "debug") return LogLevel::Debug;
    return std::nullopt;
}

bool Log::OpenFile(const fs::path& file, std::string* error) {
    return SetFile(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), file, error);
}

bool Log::OpenRotatedFile(const fs::path& folder, const std::string& name, std::string* error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path file = folder / name;
    const int lock = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {}
    const fs::path one = file.string() + ".1", two = file.string() + ".2";
    // The older file moves first; the other way round, the rename to .1 would overwrite the log
    // that should become .2.
    if (fs::exists(one, ec)) fs::rename(one, two, ec);
    if (fs::exists(file, ec)) fs::rename(file, one, ec);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int openErrno = errno;
    ::flock(lock, LOCK_UN);
    ::close(lock);
    // Unlocking and closing may change errno, which SetFile reads for its message.
    errno = openErrno;
    return SetFile(fd, file, error);
}

void Log::CloseFile() {
    std::lock_guard lock(g_mutex);
    if (g_fd >= 0) ::close(g_fd);
    g_fd = -1;
    g_path.clear();
}

fs::path Log::FilePath() {
    std::lock_guard lock(g_mutex);
    return g_path;
}

void Log::InstallCrashHandler() {
    static bool installed = false; // a second install would hand the signal on to itself
    if (installed) return;
    installed = true;
    // backtrace() loads its unwinder on first use; doing that now keeps the handler from
    // allocating when it runs.
    void* warmUp[1];
    backtrace(warmUp, 1);
    struct sigaction action {};
    action.sa_sigaction = OnCrash;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action as the handler is entered, so it does not run twice
    // for one signal. SA_SIGINFO supplies the si_code that OnCrash tests.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    for (int sig : kCrashSignals) sigaction(sig, &action, &g_previous[sig]);
}

Log::Sink Log::SetSink(Sink sink, bool echo) {
    std::lock_guard lock(g_mutex);
    Sink old = std::move(g_sink);
    g_sink = std::move(sink);
    // Without a sink, echo is put back to true whatever the caller passed.
    g_echo = g_sink ? echo : true;
    return old;
}

LogCapture::LogCapture() {
    // The sink is replaced, not chained: of nested captures only the innermost sees a line, so
    // they must end in reverse order of their making.
    previous_ = Log::SetSink([this](LogLevel, const std::string& line) {
        text_ += line;
        text_ += '\n';
        ++count_;
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

} // namespace Platform
