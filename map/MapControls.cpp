#include "map/MapControls.h"

#include "widgets/Look.h"

#include <wx/settings.h>

#include <algorithm>

ScaleSlider::ScaleSlider(wxWindow* parent, int length)
    : wxSlider(parent, wxID_ANY, 0, -127, 127, wxDefaultPosition, wxSize(-1, length), wxSL_VERTICAL | wxSL_INVERSE)
    , m_length(length)
{
}

wxSize ScaleSlider::DoGetBestSize() const { return wxSize(wxSlider::DoGetBestSize().GetWidth(), m_length); }

ValueField::ValueField(wxWindow* parent, const wxString& widest)
    : wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(40, -1), wxTE_READONLY | wxTE_CENTRE)
    , m_widest(widest)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
    // Little padding: nineteen fields stand in one row of the map page, and no one types here.
    makeCompact(this);
    // Measured before the field is realised: the height GTK then draws it at.
    m_height = GetSizeFromTextSize(GetTextExtent(widest)).GetHeight();
    SetMinSize(wxSize(-1, m_height));
}

wxSize ValueField::DoGetBestSize() const
{
    // The width is measured anew each time: a text measured before the window is realised comes
    // out narrower than it is drawn at a larger font.
    return wxSize(std::max(40, textBoxWidthFor(const_cast<ValueField*>(this), m_widest)), m_height);
}
