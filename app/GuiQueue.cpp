/*
 * Collects closures posted from any thread and runs them in order on the GUI thread, with a wake
 * callback fired when a post finds the queue empty.
 */
#include "app/GuiQueue.h"

bool GuiQueue::post(Task task)
{
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_shutdown)
            return false;
        wasEmpty = m_tasks.empty();
        m_tasks.push_back(std::move(task));
    }
    // One wake per batch: the drain that it triggers runs everything that arrives until the queue is empty.
    if (wasEmpty && m_wake)
        m_wake();
    return true;
}

void GuiQueue::drain()
{
    if (m_draining)
        return;
    m_draining = true;
    for (;;) {
        Task task;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_tasks.empty())
                break;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Each task runs outside the lock, so it can post further tasks, which this same loop then
        // runs.
        task();
    }
    m_draining = false;
}

void GuiQueue::beginShutdown()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shutdown = true;
}

void GuiQueue::discardAll()
{
    std::deque<Task> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The tasks are swapped out under the lock and destroyed after it is released.
        dropped.swap(m_tasks);
    }
}

size_t GuiQueue::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.size();
}

bool GuiQueue::shuttingDown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shutdown;
}
