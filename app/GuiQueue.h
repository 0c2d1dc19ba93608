#pragma once
// The one ordered queue of work for the GUI thread: every window request of a transfer step and
// every line the worker logs become closures here, carried out in the order they were posted.
//
// Threads: post from any thread; drain, beginShutdown and discardAll from the GUI thread only.
// drain is not re-entrant: a drain reached from a nested event loop (a message box shown by a
// queued item) returns at once, and the outer drain carries on with the rest afterwards.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class GuiQueue {
public:
    using Task = std::function<void()>;

    // Called after a post into an empty queue, on the posting thread; production sets it to a
    // CallAfter of drain. Set it before any thread posts.
    void setWake(std::function<void()> wake) { m_wake = std::move(wake); }

    // Appends a task. False (and the task is dropped) once shutdown has begun.
    bool post(Task task);
    // Runs the queued tasks one at a time, in order, including tasks posted meanwhile.
    void drain();
    // From now on posts are dropped.
    void beginShutdown();
    // Drops every queued task without running it.
    void discardAll();
    size_t size() const;
    bool shuttingDown() const;

private:
    mutable std::mutex m_mutex;
    std::deque<Task> m_tasks;
    std::function<void()> m_wake;
    bool m_shutdown = false;
    bool m_draining = false; // GUI thread only
};
