#pragma once
// The map editor panel at work: shows the current map's scales and reverse flag, writes every
// slider step and the reverse box into the memory image (and the stereo partner's), sends the
// map online, draws the scaled envelopes of the map's sounds, switches maps with the 16 toggles
// and opens a sound of the map on the " Sounds " page. The arithmetic lives in map/MapScaling.h
// and map/MapRecords.h.
//
// Threads: GUI thread only. Image reads and writes happen under the image lock; the lock is
// released before a view refresh or an online send.

#include "map/MapPanel.h"

#include <cstdint>

class InstrumentMemory;
class MyMapParam;
class MyPanel;

class MapPanelImpl : public MapPanel {
public:
    MapPanelImpl(wxWindow* parent, MyPanel* mainPanel, InstrumentMemory* memory, MyMapParam* page);

    // Presses map toggle `map` (none above 15) and marks both graphs; the current map stays.
    void selectMapButton(uint8_t map);
    // Loads the current map into the sliders, texts and " Reverse"; marks both graphs.
    void updateControls();
    // Rebuilds the marked graphs and sets the "Using Sound" toggles.
    void updateEnvelopeGraphs();
    void clearMapButtons();
    static wxString formatScalePercent(int scale);
    // Toggle (sound & 7) reads sound + 1 and is pressed when `used`.
    void setUsingSoundButton(uint8_t sound, bool used);

    MyPanel* m_main_panel;
    InstrumentMemory* m_memory;
    uint8_t m_map_u8;
    MyMapParam* m_page;
    uint8_t m_vcf_amount_view_u8;
    uint8_t m_relabel_vcf_u8;
    uint8_t m_vca_dirty_u8;
    uint8_t m_vcf_dirty_u8;

protected:
    void onMapButton1(wxCommandEvent& event) override;
    void onMapButton2(wxCommandEvent& event) override;
    void onMapButton3(wxCommandEvent& event) override;
    void onMapButton4(wxCommandEvent& event) override;
    void onMapButton5(wxCommandEvent& event) override;
    void onMapButton6(wxCommandEvent& event) override;
    void onMapButton7(wxCommandEvent& event) override;
    void onMapButton8(wxCommandEvent& event) override;
    void onMapButton9(wxCommandEvent& event) override;
    void onMapButton10(wxCommandEvent& event) override;
    void onMapButton11(wxCommandEvent& event) override;
    void onMapButton12(wxCommandEvent& event) override;
    void onMapButton13(wxCommandEvent& event) override;
    void onMapButton14(wxCommandEvent& event) override;
    void onMapButton15(wxCommandEvent& event) override;
    void onMapButton16(wxCommandEvent& event) override;
    void onVcfGraphClick(wxMouseEvent& event) override;
    void onReverse(wxCommandEvent& event) override;
    void onVelocityAttack(wxScrollEvent& event) override;
    void onVelocityRelease(wxScrollEvent& event) override;
    void onVcaPeak(wxScrollEvent& event) override;
    void onVcfPeak(wxScrollEvent& event) override;
    void onSampleStart(wxScrollEvent& event) override;
    void onLoad(wxCommandEvent& event) override;
    void onSave(wxCommandEvent& event) override;
    void onCopy(wxCommandEvent& event) override;
    void onVcaAttack(wxScrollEvent& event) override;
    void onVcaDecay(wxScrollEvent& event) override;
    void onVcaSustain(wxScrollEvent& event) override;
    void onVcaRelease(wxScrollEvent& event) override;
    void onVcaRelease2(wxScrollEvent& event) override;
    void onVcfAttack(wxScrollEvent& event) override;
    void onVcfDecay(wxScrollEvent& event) override;
    void onVcfSustain(wxScrollEvent& event) override;
    void onVcfRelease(wxScrollEvent& event) override;
    void onVcfRelease2(wxScrollEvent& event) override;
    void onCutoff(wxScrollEvent& event) override;
    void onResonance(wxScrollEvent& event) override;
    void onEnvAmount(wxScrollEvent& event) override;
    void onKbTrack(wxScrollEvent& event) override;
    void onUsingSound1(wxCommandEvent& event) override;
    void onUsingSound2(wxCommandEvent& event) override;
    void onUsingSound3(wxCommandEvent& event) override;
    void onUsingSound4(wxCommandEvent& event) override;
    void onUsingSound5(wxCommandEvent& event) override;
    void onUsingSound6(wxCommandEvent& event) override;
    void onUsingSound7(wxCommandEvent& event) override;
    void onUsingSound8(wxCommandEvent& event) override;

private:
    struct ScaleControl {
        int byte;
        wxSlider* slider;
        wxTextCtrl* text;
    };
    ScaleControl scaleControl(int byte) const;
    void pressMapButton(uint8_t map);
    void chooseMap(uint8_t map);
    void scaleEdit(int byte);
    void openSoundAt(int position);
    void sendOnline();
    void setSelectFirst();
};
