#pragma once
// Controls the map windows share: the vertical scale slider and the read-only value field. Both
// report the size they are laid out at as their best size. wxGTK reports the toolkit's natural
// size instead (a 100-pixel slider; a field 41 pixels high once realised, though GTK draws it
// whole at the 27 pixels it measures before), which is more than the page has room for.
//
// Threads: GUI thread only.

#include <wx/slider.h>
#include <wx/textctrl.h>

// Vertical, -127..127, +127 at the top, `length` pixels long, no value labels.
class ScaleSlider : public wxSlider {
public:
    ScaleSlider(wxWindow* parent, int length);

protected:
    wxSize DoGetBestSize() const override;

private:
    int m_length;
};

// Read-only, centred, light grey, wide enough for `widest` (and at least 40 pixels).
class ValueField : public wxTextCtrl {
public:
    ValueField(wxWindow* parent, const wxString& widest);

protected:
    wxSize DoGetBestSize() const override;

private:
    wxString m_widest;
    int m_height = 0;
};
