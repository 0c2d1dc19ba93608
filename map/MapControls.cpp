#include "map/MapControls.h"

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
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
    // Measured before the field is realised: the height GTK then draws it at.
    const wxSize fit = GetSizeFromTextSize(GetTextExtent(widest));
    m_size = wxSize(std::max(40, fit.GetWidth()), fit.GetHeight());
    SetMinSize(m_size);
}

wxSize ValueField::DoGetBestSize() const { return m_size; }
