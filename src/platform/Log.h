// The program's log: lines at four levels to standard error and, when one is open, to a log file
// with a time stamp on each line. Owns the level, the open log file and an optional capture sink
// for tests. Any code may call it; the program's start opens the file and sets the level.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

enum class LogLevel { Error, Warning, Info, Debug };

class Log {
public:
    // Writes one line prefixed "error: ".
    static void Error(std::string_view text);
    // Writes one line prefixed "warning: ".
    static void Warning(std::string_view text);
    // Writes one plain line (the info level).
    static void Line(std::string_view text);
    // Writes one line prefixed "debug: ", shown only at the debug level.
    static void Debug(std::string_view text);

    // Lines above this level are dropped (default Info).
    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // "error", "warn", "info" or "debug".
    static std::optional<LogLevel> ParseLevel(std::string_view name);

    // From now on every line also goes, time-stamped, to this file (written anew); false and the
    // system's reason when it cannot be opened.
    static bool OpenFile(const std::filesystem::path& file, std::string* error = nullptr);
    // Opens folder/<name> after moving the earlier runs' logs along (<name>.1, <name>.2; the oldest
    // goes). The moves happen under a lock file in the folder, so runs starting together each keep a
    // log of their own; a run still writing goes on writing into its renamed file.
    static bool OpenRotatedFile(const std::filesystem::path& folder, const std::string& name,
                                std::string* error = nullptr);
    static void CloseFile();
    // The open log file (empty when none).
    static std::filesystem::path FilePath();
    // On SIGSEGV, SIGABRT, SIGBUS, SIGFPE or SIGILL: one last line naming the signal, with a short
    // backtrace, to standard error and the log file; then the signal's default action.
    static void InstallCrashHandler();

    using Sink = std::function<void(LogLevel, const std::string&)>;
    // Replaces the sink; returns the previous one. With a sink set, stderr stays quiet unless echo is on.
    static Sink SetSink(Sink sink, bool echo = false);
};

// Captures log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::string& Text() const { return text_; }
    bool Contains(std::string_view part) const { return text_.find(part) != std::string::npos; }
    int Count() const { return count_; }
    void Clear() {
        text_.clear();
        count_ = 0;
    }

private:
    std::string text_;
    int count_ = 0;
    Log::Sink previous_;
};

} // namespace Platform
