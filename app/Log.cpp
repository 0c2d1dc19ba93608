/*
 * Formats each call into a fixed 4096-byte buffer, cutting longer text, and passes it to the
 * atomically swapped sink, if any.
 */
#include "app/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<LogSink*> g_logSink { nullptr };
}

LogSink* setLogSink(LogSink* sink) { return g_logSink.exchange(sink); }

void logMessage(const char* format, ...)
{
    char buffer[4096] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (LogSink* sink = g_logSink.load())
        sink->write(buffer);
}
