// Developer log: plain lines and warnings to standard error.
// Owns nothing but an optional capture sink for tests. Any code may call it.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

enum class LogLevel { Line, Warning };

class Log {
public:
    // Writes one line to standard error (and to the sink, when one is set).
    static void Line(std::string_view text);
    // Writes one line prefixed "warning: ".
    static void Warning(std::string_view text);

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
