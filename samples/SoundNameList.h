#pragma once
// The import dialog's "Sound:" box lists every sample of a SoundFont: a few hundred names in a
// real one, tens of thousands or more in a file made to hurt. The names are kept in one buffer and
// the popup is a virtual list that draws only the rows in view, so filling the box, replacing its
// names and opening it take the same time for any count. The popup lies wholly on the screen:
// below the box when it fits, else above it, else as tall as the larger room, and it keeps the
// highlighted row in view.
//
// Threads: GUI thread only.

#include <wx/combo.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class wxVListBox;

class SoundNameBox : public wxComboCtrl {
public:
    // Rows shown at most; the popup is smaller where the screen has less room.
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

    // The popup's list, once the box has been opened; null before.
    wxVListBox* popupList() const;

private:
    class ListPopup;
    friend class ListPopup;

    // Selects name n (when it differs) and tells the dialog, as a choice of the user.
    void choose(int n);

    std::string m_text; // every name, one after the other
    std::vector<size_t> m_ends; // where each name ends in m_text
    int m_selection = wxNOT_FOUND;
    ListPopup* m_popup = nullptr; // owned by the box
};
