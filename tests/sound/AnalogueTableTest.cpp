/*
 * Tests the table of analogue-page sliders and the functions built on it. It checks that the rows
 * cover record bytes 0 to 19 exactly once, and that each slider position is stored into a
 * SoundParams record, read back and shown as text. It also checks how values the page never writes
 * are displayed, and how writeAnalogueField spreads an edit to a stereo partner or to every sound.
 * Finally, it checks how SynthGraphState turns graph marks into VCA and VCF curve redraws. The
 * graph tests depend on call order: marks pile up until a refresh or a click consumes them.
 */
#include "sound/AnalogueTable.h"
#include "sound/SoundEnvelopes.h"

#include "SoundFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

using F = AnalogueForm;

// Resonance and Cutoff are the rows treated as two-byte words. The coverage test counts their
// second byte too, which is how the 18 labelled rows reach 20 bytes.
bool isWord(const AnalogueField& f) { return f.form == F::Resonance || f.form == F::Cutoff; }

// ---- the table itself ----

TEST(AnalogueTable, EighteenSlidersCoverBytes0To19OnceInThePagesOrder)
{
    // A multiset keeps duplicates. Its size of 20, together with a set size of 20, shows that no
    // byte is claimed by two rows.
    std::multiset<int> bytes;
    for (const AnalogueField& f : kAnalogueFields) {
        bytes.insert(f.byte);
        if (isWord(f))
            bytes.insert(f.byte + 1);
        // The lookup must return the table row itself, compared by address, not an equal copy.
        EXPECT_EQ(analogueFieldAt(f.byte), &f);
        EXPECT_LE(f.minimum, f.initial);
        EXPECT_LE(f.initial, f.maximum);
    }
    EXPECT_EQ(bytes.size(), 20u);
    EXPECT_EQ(std::set<int>(bytes.begin(), bytes.end()).size(), 20u);
    // Byte 13 is the second byte of the word that starts at 12, so a lookup by either byte finds
    // the same row.
    EXPECT_EQ(analogueFieldAt(13), analogueFieldAt(12));
    // Byte 20 is past the last field, so the lookup gives nullptr rather than a neighbouring row.
    EXPECT_EQ(analogueFieldAt(20), nullptr);

    // Labels are joined with "|" and compared whole, so a change in row order or in the padding
    // spaces fails here.
    std::string labels;
    for (const AnalogueField& f : kAnalogueFields)
        labels += std::string(f.label) + "|";
    EXPECT_EQ(labels,
        "Attack|Release|VCA Peak|VCF Peak|"
        "Attack|Decay|Sustain|Release|   2nd Rel.|"
        "Attack|Decay|Sustain|Release|   2nd Rel.|"
        " Cutoff  |  Reson. |Env. Amt|KB Track|");
}

// ---- slider -> record -> slider and text ----

struct Conversion {
    uint8_t byte; // the field, by its (first) record byte
    int slider;
    // These are the expected bytes from the field's first byte onward; word rows list two bytes.
    std::vector<uint8_t> stored;
    const char* text;
};

// Signed rows store slider plus 128 and show an explicit sign: byte 5 stores 1 for -127 and 128
// for 0. Byte 3 shows slider 0 as "OFF" and slider 1 as "0". On the word row at 14, sliders 0 and
// 1 both show "0" but store different low bytes, so the text alone cannot tell them apart.
const Conversion kConversions[] = {
    { 2, 63, { 63 }, "INF" },
    { 2, 62, { 62 }, "62" },
    { 0, 1, { 1 }, "1" },
    { 4, 0, { 0 }, "INST." },
    { 10, 62, { 62 }, "62" },
    { 3, 0, { 0 }, "OFF" },
    { 3, 1, { 1 }, "0" },
    { 9, 2, { 2 }, "1" },
    { 3, 255, { 255 }, "127" },
    { 5, -127, { 1 }, "-127" },
    { 5, 0, { 128 }, "+0" },
    { 11, 127, { 255 }, "+127" },
    { 16, -1, { 127 }, "-1" },
    { 18, 5, { 133 }, "+5" },
    { 14, 255, { 0x7F, 0xFF }, "127" },
    { 14, 0, { 0x00, 0x7F }, "0" },
    { 14, 1, { 0x00, 0xFF }, "0" },
    { 14, 2, { 0x01, 0x7F }, "1" },
    { 12, 0, { 0x00, 0x3F }, "0" },
    { 12, 2, { 0x00, 0xBF }, "1" },
    { 12, 255, { 0x3F, 0xFF }, "127" },
    { 17, 127, { 127 }, "63" },
    { 17, 255, { 255 }, "127" },
};

// Gives gtest a short readable name for a failing parameter instead of a raw byte dump.
void PrintTo(const Conversion& c, std::ostream* os) { *os << "byte " << int(c.byte) << " slider " << c.slider; }

class AnalogueConversion : public ::testing::TestWithParam<Conversion> { };

TEST_P(AnalogueConversion, StoresReadsBackAndShows)
{
    const Conversion& c = GetParam();
    const AnalogueField& field = *analogueFieldAt(c.byte);
    SoundParams record;
    // Filling with 0xA5 makes the bytes the store must leave alone different from zeros, so the
    // loop below catches a write that spills past the field.
    std::memset(&record, 0xA5, sizeof record);
    const SoundParams before = record;
    storeAnalogue(field, record, c.slider);
    for (size_t k = 0; k < c.stored.size(); ++k)
        EXPECT_EQ(record.bytes()[c.byte + k], c.stored[k]) << "byte " << c.byte + k;
    for (size_t b = 0; b < sizeof record; ++b) {
        if (b < c.byte || b >= c.byte + c.stored.size()) {
            EXPECT_EQ(record.bytes()[b], before.bytes()[b]) << "only its own field: byte " << b;
        }
    }
    // Reading back must return the exact slider position, including negative values on the signed
    // rows.
    EXPECT_EQ(analogueSliderOf(field, record), c.slider);
    EXPECT_EQ(analogueTextOf(field, record), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnalogueConversion, ::testing::ValuesIn(kConversions));

// Every slider position of every row survives the way through the record.
TEST(AnalogueTable, EveryPositionOfEveryRowReadsBack)
{
    for (const AnalogueField& field : kAnalogueFields) {
        // Each row starts from a zeroed record; every store overwrites the previous position.
        SoundParams record {};
        for (int v = field.minimum; v <= field.maximum; ++v) {
            storeAnalogue(field, record, v);
            // ASSERT stops at the first failure, so one broken row does not produce hundreds of
            // messages.
            ASSERT_EQ(analogueSliderOf(field, record), v) << field.label << " " << v;
        }
    }
}

// ---- record values the page never writes ----

struct Odd {
    const char* name;
    uint8_t byte;
    std::vector<uint8_t> stored;
    int slider;
    const char* text;
};

// These are raw record values outside what storeAnalogue writes. They must show as their own
// numbers, not folded into the slider range: a signed byte of 0 reads -128, and a resonance word
// of 0xFFFF reads slider 1023, shown as "511".
const Odd kOdd[] = {
    { "rate 0", 2, { 0 }, 0, "0" },
    { "attack 63", 4, { 63 }, 63, "63" },
    { "signed 0", 5, { 0 }, -128, "-128" },
    { "resonance word 0", 12, { 0, 0 }, 0, "0" },
    { "resonance word 1", 12, { 0, 1 }, 0, "0" },
    { "resonance word 62", 12, { 0, 62 }, 0, "0" },
    { "resonance word 0xFFFF", 12, { 0xFF, 0xFF }, 1023, "511" },
    { "cutoff word 0", 14, { 0, 0 }, 0, "0" },
    { "cutoff word 126", 14, { 0, 126 }, 0, "0" },
    { "cutoff word 0xFFFF", 14, { 0xFF, 0xFF }, 511, "255" },
};

TEST(AnalogueTable, OddRecordValuesShowWithoutWrapping)
{
    for (const Odd& c : kOdd) {
        SoundParams record {};
        for (size_t k = 0; k < c.stored.size(); ++k)
            record.bytes()[c.byte + k] = c.stored[k];
        const AnalogueField& field = *analogueFieldAt(c.byte);
        EXPECT_EQ(analogueSliderOf(field, record), c.slider) << c.name;
        EXPECT_EQ(analogueTextOf(field, record), c.text) << c.name;
    }
}

// ---- the edit ----

const AnalogueField& fieldAt(uint8_t byte) { return *analogueFieldAt(byte); }

TEST(AnalogueEdits, StereoWritesThePartner)
{
    SoundFixture f;
    f.setStereo(true);
    const AnalogueEdit e = writeAnalogueField(*f.memory, 11, fieldAt(2), 40, false, false); // sound 12: Decay
    EXPECT_EQ(f.sound(11).amp_decay_rate, 40);
    // In this stereo fixture sound 3 is the partner of sound 11. Its decoded and encoded copies
    // must both carry the value.
    EXPECT_EQ(f.sound(3).amp_decay_rate, 40);
    EXPECT_EQ(f.encodedSound(3).amp_decay_rate, 40);
    EXPECT_EQ(e.graph, GraphMark::Vca);
    EXPECT_EQ(e.edit.refresh, EditRefresh::Page);
    EXPECT_EQ(e.edit.send, EditSend::Sound);

    // With stereo off, only sound 11 changes; sound 3 keeps the 40 from the stereo edit.
    f.setStereo(false);
    writeAnalogueField(*f.memory, 11, fieldAt(2), 30, false, false);
    EXPECT_EQ(f.sound(11).amp_decay_rate, 30);
    EXPECT_EQ(f.sound(3).amp_decay_rate, 40);
}

TEST(AnalogueEdits, ApplyToAllActsOnlyOnline)
{
    struct Case {
        bool online, applyToAll;
        bool copied;
        EditSend send;
        EditRefresh refresh;
    };
    // The copy to all sounds happens only when both online and applyToAll are true. Only then does
    // the edit send all sound parameters and refresh all views.
    for (const Case& c : std::vector<Case> {
             { false, false, false, EditSend::Sound, EditRefresh::Page },
             { false, true, false, EditSend::Sound, EditRefresh::Page },
             { true, false, false, EditSend::Sound, EditRefresh::Page },
             { true, true, true, EditSend::AllSoundParameters, EditRefresh::AllViews },
         }) {
        SoundFixture f;
        // This field is set on sound 6 only. Other sounds get 99 when copied, or keep the
        // fixture's 128, which shows the whole record is copied and not just the edited field.
        f.sound(6).velocity_start_point = 99;
        const AnalogueEdit e = writeAnalogueField(*f.memory, 6, fieldAt(17), 200, c.online, c.applyToAll);
        EXPECT_EQ(e.copiedToAll, c.copied);
        EXPECT_EQ(e.edit.send, c.send);
        EXPECT_EQ(e.edit.refresh, c.refresh);
        EXPECT_EQ(f.sound(6).filt_key_tracking, 200);
        for (int s = 0; s < kSoundCount; ++s) {
            if (s == 6)
                continue;
            EXPECT_EQ(f.sound(s).filt_key_tracking, c.copied ? 200 : 0) << s;
            EXPECT_EQ(f.sound(s).velocity_start_point, c.copied ? 99 : 128) << s;
            EXPECT_EQ(f.encodedSound(s).filt_key_tracking, c.copied ? 200 : 0) << s;
        }
    }
}

TEST(AnalogueEdits, OnlyEnvelopeSlidersAndTheAmountMarkAGraph)
{
    for (const AnalogueField& field : kAnalogueFields) {
        // The marking rule is: VCA-envelope rows mark Vca, VCF-envelope rows and byte 16 ("Env.
        // Amt") mark Vcf, and every other row marks None.
        GraphMark expected = GraphMark::None;
        if (field.section == AnalogueSection::VcaEnvelope)
            expected = GraphMark::Vca;
        if (field.section == AnalogueSection::VcfEnvelope || field.byte == 16)
            expected = GraphMark::Vcf;
        EXPECT_EQ(field.graph, expected) << field.label << " byte " << int(field.byte);
    }
}

// ---- envelope graph plans ----

SoundParams envelopes()
{
    SoundParams r {};
    // Envelope bytes are 11 to 15 at bytes 0 to 4 and 21 to 25 at bytes 6 to 10; byte 16 is 128.
    // The curve test below shows which byte feeds each stage.
    const uint8_t head[20] = { 11, 12, 13, 14, 15, 0, 21, 22, 23, 24, 25, 0, 0, 0, 0, 0, 128, 0, 0, 0 };
    std::memcpy(r.bytes(), head, sizeof head);
    for (int k = 0; k < 8; ++k)
        r.transposeMap(k) = k % 2 ? NotInMap : 0;
    return r;
}

std::string show(const EnvelopeCurve& c)
{
    char text[128];
    std::snprintf(text, sizeof text, "a%d d%d s%d r%d r2%d peak%d rgb%d,%d,%d x%d y%d", c.attack, c.decay, c.sustain,
        c.release, c.release2, c.peak, c.colour.red, c.colour.green, c.colour.blue, c.xShift, c.yShift);
    return text;
}

TEST(EnvelopeGraphs, CurvesTakeTheRecordsBytesInTheSoundsColour)
{
    const SoundParams r = envelopes();
    // Traced: attack comes from byte 4 (15), decay from byte 2 (13), sustain from byte 3 (14),
    // release from byte 0 (11) and release2 from byte 1 (12). The colour comes from sound 2.
    EXPECT_EQ(show(vcaCurveOf(r, 2)), "a15 d13 s14 r11 r212 peak255 rgb0,255,0 x0 y1");
    EXPECT_EQ(show(vcfCurveOf(r, 15, false)), "a25 d23 s24 r21 r222 peak255 rgb235,248,250 x0 y1");
}

TEST(EnvelopeGraphs, AmountViewScalesByTheEnvelopeAmount)
{
    SoundParams r = envelopes();
    // The amount-view peak is (amount - 128) * 2: 255 gives 254, 1 gives -254, 128 gives 0 and 0
    // gives -256. The envelope view always peaks at 255.
    for (const auto& c : std::vector<std::pair<uint8_t, int>> { { 1, -254 }, { 255, 254 }, { 128, 0 }, { 0, -256 } }) {
        r.filt_env_amount = c.first;
        EXPECT_EQ(vcfCurveOf(r, 0, true).peak, c.second) << int(c.first);
        EXPECT_EQ(vcfCurveOf(r, 0, false).peak, 255);
    }
}

TEST(EnvelopeGraphs, FlagsDecideWhatARefreshDraws)
{
    SoundParams r = envelopes();
    SynthGraphState graphs;
    graphs.markAll(); // the page's refresh
    GraphRefresh g = graphs.refresh(r, 0);
    EXPECT_TRUE(g.vca && g.vcf);
    EXPECT_EQ(g.vcfTitle, std::optional<std::string>("VCF Envelope Graph"));
    EXPECT_EQ(g.usedInMap, (std::array<bool, 8> { true, false, true, false, true, false, true, false }));

    // The first refresh consumed the flags, so the second draws nothing.
    g = graphs.refresh(r, 0);
    EXPECT_FALSE(g.vca || g.vcf || g.vcfTitle) << "nothing marked, nothing drawn";

    graphs.mark(GraphMark::None); // cutoff, resonance, tracking, peaks, velocities
    g = graphs.refresh(r, 0);
    EXPECT_FALSE(g.vca || g.vcf);

    graphs.mark(GraphMark::Vcf); // "Env. Amt" in the envelope view: same curve, peak 255
    g = graphs.refresh(r, 0);
    EXPECT_FALSE(g.vca);
    ASSERT_TRUE(g.vcf);
    EXPECT_EQ(g.vcf->peak, 255);
    EXPECT_FALSE(g.vcfTitle);

    r.filt_env_amount = 1;
    // A click switches to the amount view and redraws only the VCF curve with its new title,
    // without any mark.
    g = graphs.clickVcfGraph(r, 0);
    EXPECT_FALSE(g.vca) << "a click does not redraw the VCA graph";
    ASSERT_TRUE(g.vcf);
    EXPECT_EQ(g.vcf->peak, -254);
    EXPECT_EQ(g.vcfTitle, std::optional<std::string>("VCF Envelope Amount"));
    // The click's title flag does not linger past the click's own result.
    EXPECT_FALSE(graphs.refresh(r, 0).vcfTitle) << "the title is set only when flagged";

    // Another sound keeps the view: its own curve, scaled by its own amount.
    SoundParams other = envelopes();
    other.filt_env_amount = 255;
    // The amount view stays when another sound is shown; markAll brings the title back.
    graphs.markAll();
    g = graphs.refresh(other, 9);
    EXPECT_EQ(g.vcfTitle, std::optional<std::string>("VCF Envelope Amount"));
    ASSERT_TRUE(g.vcf);
    EXPECT_EQ(g.vcf->peak, 254);
    EXPECT_EQ(g.vcf->colour, soundColours[9]);

    // A second click switches back to the envelope view with peak 255.
    g = graphs.clickVcfGraph(other, 9);
    EXPECT_EQ(g.vcfTitle, std::optional<std::string>("VCF Envelope Graph"));
    EXPECT_EQ(g.vcf->peak, 255);
    EXPECT_FALSE(graphs.amountView());
}

TEST(EnvelopeGraphs, MarkedFlagsStayUntilTheNextRefresh)
{
    SynthGraphState graphs;
    // The marks from markAll and mark add together and stay set, even with no refresh between
    // them.
    graphs.markAll(); // a menu command's refresh, with no graph refresh after it
    graphs.mark(GraphMark::Vca);
    EXPECT_TRUE(graphs.vcaDirty() && graphs.vcfDirty() && graphs.vcfTitleDirty());
    graphs.refresh(envelopes(), 0);
    EXPECT_FALSE(graphs.vcaDirty() || graphs.vcfDirty() || graphs.vcfTitleDirty());
}

} // namespace
