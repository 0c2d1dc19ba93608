#pragma once
// Helpers for GUI tests: pump the event loop until a condition holds, with a bound.

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>

// Yields to the event loop until `done` returns true or `timeoutMs` passes. True when done.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    return true;
}

// Runs pending events for a while.
inline void pumpFor(int ms)
{
    pumpUntil([] { return false; }, ms);
}
