#pragma once
// The sound selection bar: button k is labelled with the name of sound k, bold when the sound holds
// sample data; the current sound's button is pressed. A click makes its sound current on the sound
// page. GUI thread only.

#include "sound/SoundSelectionPanel.h"

#include <wx/string.h>

#include <array>
#include <cstdint>

class InstrumentMemory;
class MySoundParam;

class SoundSelectionPanelImpl : public SoundSelectionPanel {
public:
    // 980 x 42 in the parent; button 1 pressed.
    SoundSelectionPanelImpl(wxWindow* parent, MySoundParam* owner, InstrumentMemory* memory);

    // Every button's label = its sound's name (up to the terminator of its name slot), shortened
    // with an ellipsis to what the button shows; the whole name is the button's tip.
    void updateNames();
    // The sound's button in normal weight when `empty`, else bold; other indexes change nothing.
    void markSound(uint8_t sound, bool empty);
    // Releases every button and presses the sound's; any other index leaves all released. The
    // current sound does not change.
    void selectSound(uint8_t sound);
    void clearSoundButtons();

    MySoundParam* m_owner_p;
    InstrumentMemory* m_memory_p;

protected:
    void onSoundButton1(wxCommandEvent&) override { chooseSound(0); }
    void onSoundButton2(wxCommandEvent&) override { chooseSound(1); }
    void onSoundButton3(wxCommandEvent&) override { chooseSound(2); }
    void onSoundButton4(wxCommandEvent&) override { chooseSound(3); }
    void onSoundButton5(wxCommandEvent&) override { chooseSound(4); }
    void onSoundButton6(wxCommandEvent&) override { chooseSound(5); }
    void onSoundButton7(wxCommandEvent&) override { chooseSound(6); }
    void onSoundButton8(wxCommandEvent&) override { chooseSound(7); }
    void onSoundButton9(wxCommandEvent&) override { chooseSound(8); }
    void onSoundButton10(wxCommandEvent&) override { chooseSound(9); }
    void onSoundButton11(wxCommandEvent&) override { chooseSound(10); }
    void onSoundButton12(wxCommandEvent&) override { chooseSound(11); }
    void onSoundButton13(wxCommandEvent&) override { chooseSound(12); }
    void onSoundButton14(wxCommandEvent&) override { chooseSound(13); }
    void onSoundButton15(wxCommandEvent&) override { chooseSound(14); }
    void onSoundButton16(wxCommandEvent&) override { chooseSound(15); }

private:
    // A click: only this button pressed, then its sound made current (the whole page reloads).
    void chooseSound(uint8_t sound);
    // GTK themes draw a toggle with its own background the same pressed or released: the pressed
    // button shows its colours inverted (black on white), the others white on black.
    void showPressedButton();
    // The name as far as it fits into the button in its current font.
    void fitLabel(uint8_t sound);

    static constexpr int kLabelMargin = 4; // pixels the button keeps beside its text
    std::array<wxString, 16> m_names; // the whole names, as the buttons' tips show them
};
