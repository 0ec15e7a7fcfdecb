// Logging to stderr, an optional file and an optional test sink.
#include "platform/log.h"

#include "platform/files.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace plat {
namespace {

// Guards log_file and log_sink. Holding it across both writes also keeps lines from several
// threads whole and in the same order on stderr and in the file.
std::mutex log_mutex;
FILE* log_file = nullptr;
LogSink log_sink;

const char* GetLevelName(ELogLevel level) {
    switch (level) {
        case ELogLevel::DEBUG:
            return "debug";
        case ELogLevel::INFO:
            return "info";
        case ELogLevel::WARNING:
            return "warning";
        case ELogLevel::ERROR:
            return "error";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new level lacks its case.
    return "?";
}

}  // namespace

const char* GetLogChannelName(ELogChannel channel) {
    switch (channel) {
        case ELogChannel::PLATFORM:
            return "platform";
        case ELogChannel::AUDIO:
            return "audio";
        case ELogChannel::GDI:
            return "gdi";
        case ELogChannel::RUNTIME:
            return "runtime";
        case ELogChannel::SETTINGS:
            return "settings";
        case ELogChannel::VOCAB:
            return "vocab";
        case ELogChannel::SCREEN:
            return "screen";
        case ELogChannel::SPEECH:
            return "speech";
        case ELogChannel::ENGINE:
            return "engine";
        case ELogChannel::MENUS:
            return "menus";
        case ELogChannel::LINKS:
            return "links";
        case ELogChannel::PCTOOLS:
            return "pctools";
        case ELogChannel::TOOLS:
            return "tools";
        case ELogChannel::TESTS:
            return "tests";
    }
    return "?";
}

void LogMessage(ELogLevel level, ELogChannel channel, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Formatted on this thread's stack before the lock is taken, so threads wait for each other
    // only while writing. Text over 1023 bytes is cut, and still ends in a zero.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);

    LogSink sink;
    {
        std::lock_guard lock(log_mutex);
        fprintf(stderr, "zeph %s [%s] %s\n", GetLevelName(level), GetLogChannelName(channel), text);
        if (log_file) {
            fprintf(log_file, "%s [%s] %s\r\n", GetLevelName(level), GetLogChannelName(channel), text);
            // Flushed after each line, so what was logged before a crash is already out of the
            // program's buffer.
            fflush(log_file);
        }
        // The copy keeps the callable alive when SetLogSink() replaces it during the call below. A
        // sink may therefore still get one message just after its removal.
        sink = log_sink;
    }
    // Called without the lock, so a sink may log too.
    if (sink) sink(level, channel, text);
}

bool OpenLogFile(const std::string& host_path) {
    std::lock_guard lock(log_mutex);
    if (log_file) fclose(log_file);
    // A failed open leaves null here, so the old file is closed and messages go on to stderr
    // alone.
    log_file = OpenRegularFileForAppending(host_path);
    return log_file != nullptr;
}

void CloseLogFile() {
    std::lock_guard lock(log_mutex);
    if (log_file) fclose(log_file);
    log_file = nullptr;
}

void SetLogSink(LogSink sink) {
    std::lock_guard lock(log_mutex);
    log_sink = std::move(sink);
}

}  // namespace plat
