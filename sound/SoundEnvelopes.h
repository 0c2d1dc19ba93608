#pragma once
// The analogue settings page's two envelope graphs without their windows: the curve each graph
// gets from a record (EnvelopeCurve, as EnvDisp::addEnvelope takes it), and the page's view and
// redraw flags, which decide what a graph refresh draws. A refresh returns a plan; the page
// applies it in its order: map toggles, VCA graph (clear, add, repaint), VCF frame title, VCF graph.
//
// Threads: GUI thread (plain state, no lock; the caller reads the record under the image lock).

#include "instrument/Records.h"
#include "sound/AnalogueTable.h"
#include "widgets/EnvelopeGraph.h"

#include <array>
#include <optional>
#include <string>

// The amplifier envelope of sound `sound` at full height, in the sound's colour.
EnvelopeCurve vcaCurveOf(const SoundParams& record, uint8_t sound);
// The filter envelope: at full height (peak 255), or in the amount view scaled by the envelope
// amount (peak 2 x (filt_env_amount - 128), -256..254; negative hangs it from the top).
EnvelopeCurve vcfCurveOf(const SoundParams& record, uint8_t sound, bool amountView);

// "VCF Envelope Graph" or "VCF Envelope Amount".
const char* vcfGraphTitle(bool amountView);

// What one graph refresh does.
struct GraphRefresh {
    std::array<bool, 8> usedInMap {}; // the map toggles, set on every refresh
    std::optional<EnvelopeCurve> vca; // set: clear the VCA graph, add this curve, repaint
    std::optional<std::string> vcfTitle; // set: the VCF frame's new title
    std::optional<EnvelopeCurve> vcf; // set: clear the VCF graph, add this curve, repaint
};

// The page's graph state (SoundSynthPanelImpl's view and three flags). The view belongs to the
// page, not to a sound: choosing another sound keeps it.
class SynthGraphState {
public:
    // The page's refresh of its controls: both graphs and the title are drawn at the next refresh.
    void markAll();
    // A slider edit's mark (GraphMark of its table row).
    void mark(GraphMark graph);
    // The graph refresh (updateEnvelopeGraphs): draws what the flags mark and clears them.
    GraphRefresh refresh(const SoundParams& record, uint8_t sound);
    // A left click on the VCF graph: the other view, its title, and a refresh.
    GraphRefresh clickVcfGraph(const SoundParams& record, uint8_t sound);

    bool amountView() const { return m_amount_view_u8 != 0; }
    bool vcaDirty() const { return m_vca_dirty_u8 != 0; }
    bool vcfDirty() const { return m_vcf_dirty_u8 != 0; }
    bool vcfTitleDirty() const { return m_vcf_title_dirty_u8 != 0; }

private:
    uint8_t m_amount_view_u8 = 0;
    uint8_t m_vca_dirty_u8 = 0;
    uint8_t m_vcf_dirty_u8 = 0;
    uint8_t m_vcf_title_dirty_u8 = 0;
};
