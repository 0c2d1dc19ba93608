#pragma once
// The import dialog's "Sound:" box lists every sample of a SoundFont: a few hundred names in a
// real one, tens of thousands or more in a file made to hurt. The names are kept in one buffer and
// the popup is a virtual list that draws only the rows in view, so filling the box, replacing its
// names and opening it take the same time for any count.
//
// It is a drop-down list as the toolkit's own is to a user: its field is a read-only text field
// that Tab and a click reach, that assistive technology reads with the chosen name and the label
// tied to it, and that opens the list with Alt+Down, Space or a click; Up, Down, the Page keys,
// Home, End and the wheel choose on the closed box, and Enter or Space in the open list. A choice
// reaches the owner at once, before the key or click is done with. The popup lies inside the work
// area of the box's monitor: below the box when it fits, else above it, else as tall as the larger
// room, in whole rows, and it keeps the highlighted row in view.
//
// Threads: GUI thread only.

#include <wx/combo.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class wxStaticText;
class wxVListBox;

class SoundNameBox : public wxComboCtrl {
public:
    // Rows shown at most; the popup is smaller where the work area has less room.
    static constexpr int kPopupMaxHeight = 400;

    SoundNameBox(wxWindow* parent, wxWindowID id, const wxSize& size);

    // Replaces the names by `count` texts, name i being textAt(i) in UTF-8, and selects none;
    // sends no event.
    void setNames(size_t count, const std::function<std::string(size_t)>& textAt);

    // As a combo box has them. SetSelection sends no event; wxNOT_FOUND selects none.
    unsigned int GetCount() const { return unsigned(m_ends.size()); }
    wxString GetString(unsigned int n) const;
    int GetSelection() const { return m_selection; }
    void SetSelection(int n);

    // Assistive technology reads `label` as the box's label, as for a label placed before a
    // toolkit's control.
    void setLabel(wxStaticText* label);

    // The popup's list, once the box has been opened; null before.
    wxVListBox* popupList() const;

protected:
    // Moves the popup into the work area; its height was set for that area already.
    void DoShowPopup(const wxRect& rect, int flags) override;

private:
    class ListPopup;
    friend class ListPopup;

    // Selects name n (when it differs) and tells the owner at once, as a choice of the user.
    void choose(int n);
    // The work area of the monitor the box is on, in screen pixels.
    wxRect workArea() const;
    // The pixels of `area` below the box and above it.
    std::pair<int, int> roomBelowAndAbove(const wxRect& area) const;
    void onFieldLeftDown(wxMouseEvent& event);
    void onButtonLeftDown(wxMouseEvent& event);

    std::string m_text; // every name, one after the other
    std::vector<size_t> m_ends; // where each name ends in m_text
    int m_selection = wxNOT_FOUND;
    ListPopup* m_popup = nullptr; // owned by the box
};
