#pragma once
// Helpers of the GUI tests that work the sample import dialog while a conversion runs.

#include "samples/LoadSampleDlg.h"

#include <wx/app.h>
#include <wx/eventfilter.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

// Holds the dialog's next conversion on its thread while `meanwhile` runs on this thread, inside
// the dialog's own wait for that conversion: what a user does while a conversion runs, however
// fast the machine converts. `boundMs` only ends a hold whose `meanwhile` never ran.
class HeldConversion {
public:
    HeldConversion(LoadSampleDlg* dialog, std::function<void()> meanwhile, int boundMs = 180000)
        : m_dialog(dialog)
    {
        dialog->m_before_conversion = [this, meanwhile, boundMs] {
            if (m_conversions++ > 0)
                return;
            auto done = std::make_shared<std::promise<void>>();
            std::future<void> finished = done->get_future();
            wxTheApp->CallAfter([meanwhile, done] {
                meanwhile();
                done->set_value();
            });
            finished.wait_for(std::chrono::milliseconds(boundMs));
            if (!m_failure.empty())
                throw std::runtime_error(m_failure);
        };
    }
    ~HeldConversion() { m_dialog->m_before_conversion = nullptr; }
    HeldConversion(const HeldConversion&) = delete;
    HeldConversion& operator=(const HeldConversion&) = delete;

    // The conversions that have started, the held one included.
    int conversions() const { return m_conversions; }
    // Makes the held conversion fail once `meanwhile` has run, as a load that throws `reason`.
    // Called before the conversion starts.
    void failWith(const std::string& reason) { m_failure = reason; }

private:
    LoadSampleDlg* m_dialog;
    std::atomic<int> m_conversions { 0 };
    std::string m_failure;
};

// Close requests that reached a window, counted before any handler of the program acts on them.
class CloseWatch : public wxEventFilter {
public:
    explicit CloseWatch(wxWindow* window)
        : m_window(window)
    {
        wxEvtHandler::AddFilter(this);
    }
    ~CloseWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_CLOSE_WINDOW && event.GetEventObject() == m_window)
            ++m_count;
        return Event_Skip;
    }
    int count() const { return m_count; }

private:
    wxWindow* m_window;
    int m_count = 0;
};
