#pragma once
// Records log lines and window requests in one ordered list, as the GUI thread would receive
// them, so a test can check the order of a step's requests against the order of its log lines.

#include "app/Log.h"
#include "instrument/TransferUi.h"

#include <mutex>
#include <string>
#include <vector>

class Recorder : public LogSink, public TransferUi {
public:
    struct Entry {
        bool isLog;
        std::string line;  // log line
        UiRequest request; // window request
    };

    Recorder()
        : m_scope(this)
    {
    }

    void write(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Entry entry { true, line, UiRequest() };
        m_entries.push_back(entry);
    }
    void post(const UiRequest& request) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back({ false, std::string(), request });
    }

    std::vector<Entry> entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        for (const Entry& e : m_entries)
            if (e.isLog)
                out.push_back(e.line);
        return out;
    }
    std::vector<UiRequest> requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<UiRequest> out;
        for (const Entry& e : m_entries)
            if (!e.isLog)
                out.push_back(e.request);
        return out;
    }
    bool hasLine(const std::string& line) const
    {
        for (const std::string& l : lines())
            if (l == line)
                return true;
        return false;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    ScopedLogSink m_scope;
};
