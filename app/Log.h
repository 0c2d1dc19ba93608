#pragma once
// The one diagnostic channel. logMessage formats once into a 4096-byte buffer (at most 4095
// characters) and hands the plain text to the installed sink; the text is never formatted again.
//
// Threads: logMessage may be called from any thread. The sink decides how a line reaches the log
// window: the GUI's sink writes lines of the GUI thread at once and posts the worker's lines into
// the same ordered queue as the worker's window requests. Tests install a recording sink.

#include <string>

class LogSink {
public:
    virtual ~LogSink() = default;
    // Receives one formatted line. Called on the thread that logged it.
    virtual void write(const std::string& line) = 0;
};

// Installs a sink (nullptr drops every line) and returns the previous one.
LogSink* setLogSink(LogSink* sink);

void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink for the lifetime of the object, then restores the previous one.
class ScopedLogSink {
public:
    explicit ScopedLogSink(LogSink* sink)
        : m_previous(setLogSink(sink))
    {
    }
    ~ScopedLogSink() { setLogSink(m_previous); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    LogSink* m_previous;
};
