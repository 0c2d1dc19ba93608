/*
 * Turns a sound record into the curves for the two envelope graphs, and keeps the page's view
 * choice and redraw flags. mark and markAll only set flags. refresh builds the parts whose flags
 * are set, clears those flags, and fills the map toggles every time. clickVcfGraph flips the view
 * and forces the VCF title and curve into the refresh it runs.
 */
#include "sound/SoundEnvelopes.h"

#include "sound/SampleConfig.h"

namespace {

EnvelopeCurve curve(
    uint8_t attack, uint8_t decay, uint8_t sustain, uint8_t release, uint8_t release2, int16_t peak, uint8_t sound)
{
    EnvelopeCurve c;
    c.attack = attack;
    c.decay = decay;
    c.sustain = sustain;
    c.release = release;
    c.release2 = release2;
    c.peak = peak;
    // Masking with 15 keeps the colour index within 0..15 whatever the sound number is.
    c.colour = soundColours[sound & 15];
    c.xShift = 0;
    c.yShift = 1;
    return c;
}

} // namespace

EnvelopeCurve vcaCurveOf(const SoundParams& r, uint8_t sound)
{
    return curve(r.amp_attack_rate, r.amp_decay_rate, r.amp_sustain_level, r.amp_release_rate, r.amp_2nd_release_rate,
        255, sound);
}

EnvelopeCurve vcfCurveOf(const SoundParams& r, uint8_t sound, bool amountView)
{
    // Worked values: an amount of 128 gives a peak of 0, 0 gives -256, and 255 gives 254.
    const int16_t peak = amountView ? int16_t(2 * (int(r.filt_env_amount) - 128)) : int16_t(255);
    return curve(r.filt_attack_rate, r.filt_decay_rate, r.filt_sustain_level, r.filt_release_rate,
        r.filt_2nd_release_rate, peak, sound);
}

const char* vcfGraphTitle(bool amountView) { return amountView ? "VCF Envelope Amount" : "VCF Envelope Graph"; }

void SynthGraphState::markAll()
{
    m_vca_dirty_u8 = 1;
    m_vcf_dirty_u8 = 1;
    m_vcf_title_dirty_u8 = 1;
}

void SynthGraphState::mark(GraphMark graph)
{
    if (graph == GraphMark::Vca)
        m_vca_dirty_u8 = 1;
    else if (graph == GraphMark::Vcf)
        m_vcf_dirty_u8 = 1;
}

GraphRefresh SynthGraphState::refresh(const SoundParams& record, uint8_t sound)
{
    GraphRefresh out;
    out.usedInMap = usedInMapOf(record);
    if (m_vca_dirty_u8) {
        out.vca = vcaCurveOf(record, sound);
        m_vca_dirty_u8 = 0;
    }
    // The title and the VCF curve both read amountView, so after a click they always match.
    if (m_vcf_title_dirty_u8) {
        out.vcfTitle = vcfGraphTitle(amountView());
        m_vcf_title_dirty_u8 = 0;
    }
    if (m_vcf_dirty_u8) {
        out.vcf = vcfCurveOf(record, sound, amountView());
        m_vcf_dirty_u8 = 0;
    }
    return out;
}

GraphRefresh SynthGraphState::clickVcfGraph(const SoundParams& record, uint8_t sound)
{
    // The view toggles between 0 and 1; the VCA flag is left alone, so its graph is not redrawn.
    m_amount_view_u8 = m_amount_view_u8 ? 0 : 1;
    m_vcf_dirty_u8 = 1;
    m_vcf_title_dirty_u8 = 1;
    return refresh(record, sound);
}
