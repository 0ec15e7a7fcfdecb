// Logging: one call per message, tagged with the component (channel) that writes it.
//
// Use the macros: ZLOG_INFO(ELogChannel::VOCAB, "loaded %d keys", count). ZLOG_DEBUG is compiled out of
// release builds (it exists only where ZEPH_DEBUG_LOG is defined, i.e. in Debug builds). Messages go to
// stderr and, once OpenLogFile() was called, to that file as well. Any thread may log.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace plat {

enum class ELogLevel { DEBUG, INFO, WARNING, ERROR };

enum class ELogChannel {
    PLATFORM,
    AUDIO,
    GDI,
    RUNTIME,
    SETTINGS,
    VOCAB,
    SCREEN,
    SPEECH,
    ENGINE,
    MENUS,
    LINKS,
    PCTOOLS,
    TOOLS,
    TESTS,
};

// printf-style message; the text is UTF-8 (convert device text with text.h first when it matters).
void LogMessage(ELogLevel level, ELogChannel channel, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Appends every later message to the given host file (UTF-8 path); false when it cannot be opened.
bool OpenLogFile(const std::string& host_path);
void CloseLogFile();

// Short lower-case name of a channel ("vocab"), used in the log lines.
const char* GetLogChannelName(ELogChannel channel);

// Tests may watch the log: the sink sees every message after it is formatted. Pass {} to remove it.
using LogSink = std::function<void(ELogLevel, ELogChannel, std::string_view text)>;
void SetLogSink(LogSink sink);

}  // namespace plat

#ifdef ZEPH_DEBUG_LOG
#define ZLOG_DEBUG(channel, ...) ::plat::LogMessage(::plat::ELogLevel::DEBUG, channel, __VA_ARGS__)
#else
// Still type-checked (so its arguments count as used), but never run and dropped by the compiler.
#define ZLOG_DEBUG(channel, ...)                                                       \
    do {                                                                               \
        if (false) ::plat::LogMessage(::plat::ELogLevel::DEBUG, channel, __VA_ARGS__); \
    } while (false)
#endif
#define ZLOG_INFO(channel, ...) ::plat::LogMessage(::plat::ELogLevel::INFO, channel, __VA_ARGS__)
#define ZLOG_WARN(channel, ...) ::plat::LogMessage(::plat::ELogLevel::WARNING, channel, __VA_ARGS__)
#define ZLOG_ERROR(channel, ...) ::plat::LogMessage(::plat::ELogLevel::ERROR, channel, __VA_ARGS__)
