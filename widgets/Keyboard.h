#pragma once
// The on-screen keyboard window: KeyboardModel (keys, colours, labels, mouse rules) in a panel.
// Page keyboards derive from it, fill the colour and label tables in updateKeyColours and give the
// keys their meaning in onKeyDown, onKeyUp and onKeyRightDown. After a change of their own state
// they call Refresh() to have the keys repainted.
//
// Threads: GUI thread only.

#include "widgets/KeyboardModel.h"

#include <wx/panel.h>

class wxDC;

class Keyboard : public wxPanel, public KeyboardModel {
public:
    // A panel named "panel" of the given size; paints once when it is first shown.
    Keyboard(wxWindow* parent, const wxSize& size);
    ~Keyboard() override;

    // The paint body: keys in their two colours, then the labels. The paint handler draws through
    // it, as do tests into a bitmap.
    void paintKeys(wxDC& dc);

private:
    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onRightDown(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};
