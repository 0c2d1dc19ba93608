#pragma once
// What a transfer step asks of the windows. The worker never touches a window: it posts these
// requests, in order, and the GUI thread carries them out later (the step does not wait).
// The GUI's implementation puts them into the same ordered queue as the worker's log lines;
// tests record them.

#include <string>

struct UiRequest {
    enum Kind {
        Progress, // set the "Transfer" dialog's text and value; show it when `show`
        HideProgress, // hide the "Transfer" dialog
        UpdateAllViews, // MyPanel::updateAllViews
        ResetWaveView, // MyPanel::resetWaveView
        RefreshLoopPage, // MyPanel::refreshLoopPage
        EndTransfer, // MyPanel::endTransfer(closeLink)
    };
    Kind kind = UpdateAllViews;
    std::string text; // Progress: the dialog's text
    int value = 0; // Progress: 0..100 (clamped by the poster)
    bool show = false; // Progress: also show the dialog
    bool closeLink = false; // EndTransfer: close the link afterwards
};

class TransferUi {
public:
    virtual ~TransferUi() = default;
    // Any thread; must not block on the GUI.
    virtual void post(const UiRequest& request) = 0;
};
