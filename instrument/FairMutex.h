#pragma once
// A first-come, first-served mutex. The busy worker takes the image lock again right after each
// step; with a plain mutex it could starve the GUI's edits. Tickets hand the lock over in the
// order in which it was asked for.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class FairMutex {
public:
    void lock()
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        const uint64_t ticket = m_next_ticket++;
        m_turn.wait(guard, [&] { return m_serving == ticket; });
    }
    void unlock()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            ++m_serving;
        }
        m_turn.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_turn;
    uint64_t m_next_ticket = 0;
    uint64_t m_serving = 0;
};
