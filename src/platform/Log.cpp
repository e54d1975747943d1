#include "platform/Log.h"

#include <cstdio>

namespace Platform {

namespace {
Log::Sink g_sink;
bool g_echo = true;

void Emit(LogLevel level, std::string_view text) {
    std::string line = level == LogLevel::Warning ? "warning: " : "";
    line.append(text);
    if (g_sink) g_sink(level, line);
    if (!g_sink || g_echo) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}
} // namespace

void Log::Line(std::string_view text) { Emit(LogLevel::Line, text); }
void Log::Warning(std::string_view text) { Emit(LogLevel::Warning, text); }

Log::Sink Log::SetSink(Sink sink, bool echo) {
    Sink old = std::move(g_sink);
    g_sink = std::move(sink);
    g_echo = g_sink ? echo : true;
    return old;
}

LogCapture::LogCapture() {
    previous_ = Log::SetSink([this](LogLevel, const std::string& line) {
        text_ += line;
        text_ += '\n';
        ++count_;
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

} // namespace Platform
