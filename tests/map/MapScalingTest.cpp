// How a map scales its sounds: the percentage, the page's and the dialog's rules, and the curves
// both windows draw.

#include "map/MapScaling.h"
#include "widgets/Colours.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// All bytes are zeroed and every position's transpose is set to NotInMap, so a sound takes part in
// a map only where a test sets its transpose.
SoundParams plainSound()
{
    SoundParams s;
    std::memset(&s, 0, sizeof s);
    for (int k = 0; k < 8; ++k)
        s.transposeMap(k) = NotInMap;
    return s;
}

// Every byte is kUnscaled with the flags cleared, so the graph test can expect sound values such
// as decay 12 to pass through unchanged.
MapParams unscaledMap()
{
    MapParams m;
    std::memset(m.bytes(), kUnscaled, sizeof m);
    m.flags = 0;
    return m;
}

} // namespace

// The slider range -128..127 maps to 0..200 %. Values -1 to 1 all give 100 %, and -128 is held at
// 0 %; a stored byte is the slider value plus 128.
TEST(ScalePercent, OverTheWholeByteRange)
{
    const std::pair<int, int> cases[] = { { -128, 0 }, { -127, 0 }, { -64, 50 }, { -2, 99 }, { -1, 100 }, { 0, 100 },
        { 1, 100 }, { 2, 101 }, { 64, 150 }, { 127, 200 } };
    for (auto [scale, percent] : cases)
        EXPECT_EQ(scalePercent(scale), percent) << scale;
    // Bytes as the page shows them: 128 -> 100%, 1 -> 0%, 255 -> 200%, 192 -> 150%, 64 -> 50%, 0 -> 0%.
    const std::pair<uint8_t, const char*> bytes[]
        = { { 128, "100%" }, { 1, "0%" }, { 255, "200%" }, { 192, "150%" }, { 64, "50%" }, { 0, "0%" } };
    for (auto [byte, text] : bytes)
        EXPECT_EQ(formatScalePercent(int(byte) - 128), text) << int(byte);
    // Byte 0 sits below the slider range and is shown at the same position as byte 1.
    EXPECT_EQ(sliderValueOfByte(0), -127) << "byte 0 puts the slider at its lowest position";
    EXPECT_EQ(sliderValueOfByte(1), -127);
    EXPECT_EQ(sliderValueOfByte(255), 127);
}

// A rate is capped at 62 so that scaling never produces the endless 63, and it never drops below
// 1. Sustain caps at 255, and an attack may reach 0 (1 at 50 %) and caps at 62.
TEST(PageScaling, RatesSustainsAttacksAndAmount)
{
    for (int p : { 0, 50, 100, 200 })
        EXPECT_EQ(scaleRate(63, p), 63) << "the endless rate is never scaled, at " << p;
    EXPECT_EQ(scaleRate(40, 200), 62);
    EXPECT_EQ(scaleRate(1, 0), 1);
    EXPECT_EQ(scaleRate(40, 50), 20);
    EXPECT_EQ(scaleRate(200, 100), 62) << "a hostile rate byte stays in range";
    EXPECT_EQ(scaleSustain(200, 200), 255);
    EXPECT_EQ(scaleSustain(0, 200), 0);
    EXPECT_EQ(scaleAttack(1, 50), 0);
    EXPECT_EQ(scaleAttack(50, 150), 62);
    EXPECT_EQ(scaleAttack(0, 200), 0);
    // The cases fit (byte × percent / 100 − 128) × 2 within −255..255: for example, 128 at 50 %
    // gives (64 − 128) × 2 = −128, and 0 at 0 % would give −256, held at −255.
    EXPECT_EQ(amountLevel(255, 100), 254);
    EXPECT_EQ(amountLevel(255, 200), 255);
    EXPECT_EQ(amountLevel(128, 100), 0);
    EXPECT_EQ(amountLevel(1, 100), -254);
    EXPECT_EQ(amountLevel(128, 50), -128) << "the percentage applies to the stored byte, bias included";
    EXPECT_EQ(amountLevel(0, 0), -255);
}

// The dialog text and the graph value can differ. Sustain 255 reads "127" but graphs 254, rate 63
// reads "INF", and attack 0 reads "INST.". Signed and amount texts are centred on 128, and
// tracking is halved (101 gives 50); each text is capped at ±127.
TEST(DialogScaling, RulesAtTheEdgePercentages)
{
    struct Case {
        const char* rule;
        uint8_t v;
        int percent;
        const char* text;
        int graph; // -1: the rule has no graph value
    };
    const Case cases[] = {
        // 100 %: the sound's own values.
        { "rate", 63, 100, "INF", 63 },
        { "rate", 0, 100, "1", 1 },
        { "rate", 40, 100, "40", 40 },
        { "sustain", 0, 100, "OFF", 0 },
        { "sustain", 200, 100, "100", 200 },
        { "sustain", 255, 100, "127", 254 },
        { "attack", 0, 100, "INST.", 0 },
        { "attack", 30, 100, "30", 30 },
        { "signed", 200, 100, "72", -1 },
        { "amount", 200, 100, "72", -1 },
        { "tracking", 101, 100, "50", -1 },
        // 0 %.
        { "rate", 40, 0, "1", 1 },
        { "rate", 63, 0, "INF", 63 },
        { "sustain", 100, 0, "0", 0 },
        { "attack", 40, 0, "INST.", 0 },
        { "signed", 228, 0, "0", -1 },
        { "amount", 200, 0, "-127", -1 },
        // 200 %.
        { "rate", 40, 200, "62", 62 },
        { "attack", 40, 200, "62", 62 },
        { "sustain", 200, 200, "127", 255 },
        { "signed", 228, 200, "127", -1 },
        { "signed", 0, 200, "-127", -1 },
        { "amount", 128, 200, "127", -1 },
        { "tracking", 255, 200, "127", -1 },
    };
    // Rate, sustain and attack return a ScaledValue carrying both a text and a graph value. The
    // other rules return text only, so graph keeps the -1 that the cases expect for them.
    for (const Case& c : cases) {
        const std::string rule = c.rule;
        std::string text;
        int graph = -1;
        if (rule == "rate" || rule == "sustain" || rule == "attack") {
            const ScaledValue value = rule == "rate" ? dialogRate(c.v, c.percent)
                : rule == "sustain"                  ? dialogSustain(c.v, c.percent)
                                                     : dialogAttack(c.v, c.percent);
            text = value.text;
            graph = value.graph;
        } else if (rule == "signed") {
            text = dialogSigned(c.v, c.percent);
        } else if (rule == "amount") {
            text = dialogAmount(c.v, c.percent);
        } else {
            text = dialogTracking(c.v, c.percent);
        }
        EXPECT_EQ(text, c.text) << rule << " " << int(c.v) << " at " << c.percent;
        EXPECT_EQ(graph, c.graph) << rule << " " << int(c.v) << " at " << c.percent;
    }
}

// The cases fit reading the two bytes as a signed 16-bit word, shifted right by 8 for the cutoff
// and by 7 for the resonance. For example, 0x8000 gives -128 and -256.
TEST(DialogScaling, FilterWordsAreSigned)
{
    // The defaults (cutoff 0x7FFF, resonance 0x003F) and words with the top bit set, shown as computed.
    EXPECT_EQ(dialogCutoff(0x7F, 0xFF, 100), "127");
    EXPECT_EQ(dialogCutoff(0x40, 0x7F, 100), "64");
    EXPECT_EQ(dialogCutoff(0x80, 0x00, 100), "-128");
    EXPECT_EQ(dialogCutoff(0x7F, 0xFF, 200), "127") << "only the upper side is capped";
    EXPECT_EQ(dialogResonance(0x00, 0x3F, 100), "0");
    EXPECT_EQ(dialogResonance(0x1F, 0xFF, 100), "63");
    EXPECT_EQ(dialogResonance(0x80, 0x00, 100), "-256");
    EXPECT_EQ(dialogResonance(0x80, 0x00, 0), "0");
}

// Map A is index 9, so it uses position 1 (9 mod 8) among sounds 8-15. The cases expect a sound to
// be drawn only when it is in that half, has a transpose at that position, and has a sample.
TEST(MapGraphs, DrawsTheSoundsOfTheMapThatHoldASample)
{
    SoundParams sounds[kSoundCount];
    for (SoundParams& s : sounds)
        s = plainSound();
    MapParams map = unscaledMap();
    const uint8_t mapA = 9; // "A": sounds 9-16, position 1
    auto use = [&](int sound, bool sample, uint8_t mix) {
        sounds[sound].transposeMap(1) = 0;
        sounds[sound].relativeMixMap(1) = mix;
        sounds[sound].sample_status = sample ? (SamplePresent | Sampled) : 0;
        // Going by the expected values, these bytes place VCA release 10, release2 11, decay 12,
        // sustain 200 and attack 40, and VCF sustain 100 and attack 30.
        const uint8_t envelope[11] = { 10, 11, 12, 200, 40, 128, 20, 21, 22, 100, 30 };
        std::memcpy(sounds[sound].bytes(), envelope, sizeof envelope);
        sounds[sound].filt_env_amount = 255;
    };
    use(9, true, 200);
    use(12, false, 90); // in the map, no sample: not drawn
    use(14, true, 50);
    sounds[11].sample_status = SamplePresent; // a sample, but transpose 88: not drawn
    sounds[3].transposeMap(1) = 0; // the other half
    sounds[3].sample_status = SamplePresent;
    map.scale[4] = 192; // VCA attack at 150 %

    MapGraphs graphs = buildMapGraphs(sounds, map, mapA, false);
    EXPECT_EQ(graphs.drawn, 2);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(graphs.usingSound[size_t(k)], 8 + k);
        // Only sounds 9 and 14 (slots 1 and 6) are both in the map and sampled, so these are
        // exactly the drawn ones.
        EXPECT_EQ(graphs.usingPressed[size_t(k)], k == 1 || k == 6) << k;
    }
    ASSERT_EQ(graphs.vca.size(), 2u);
    ASSERT_EQ(graphs.vcf.size(), 2u);
    EXPECT_EQ(graphs.vca[0].colour, soundColours[9]);
    EXPECT_EQ(graphs.vca[1].colour, soundColours[14]);
    EXPECT_EQ(graphs.vca[0].xShift, 0);
    EXPECT_EQ(graphs.vca[1].xShift, 1);
    EXPECT_EQ(graphs.vca[0].yShift, 2);
    EXPECT_EQ(graphs.vcf[1].yShift, 2);
    // The map's mix scale is kUnscaled, so the peak is the position-1 mix as stored.
    EXPECT_EQ(graphs.vca[0].peak, 200) << "the mix in the map, unscaled";
    EXPECT_EQ(graphs.vca[1].peak, 50);
    EXPECT_EQ(graphs.vca[0].attack, 60) << "40 at 150 %";
    EXPECT_EQ(graphs.vca[0].decay, 12);
    EXPECT_EQ(graphs.vca[0].sustain, 200);
    EXPECT_EQ(graphs.vca[0].release, 10);
    EXPECT_EQ(graphs.vca[0].release2, 11);
    EXPECT_EQ(graphs.vcf[0].attack, 30);
    EXPECT_EQ(graphs.vcf[0].sustain, 100);
    EXPECT_EQ(graphs.vcf[0].peak, 255);

    // With the last argument true, the VCF peak becomes amountLevel(255, 100) = 254 instead of the
    // raw 255.
    graphs = buildMapGraphs(sounds, map, mapA, true);
    EXPECT_EQ(graphs.vcf[0].peak, 254) << "amount 255 at 100 %";

    graphs = buildMapGraphs(sounds, map, 0, false);
    EXPECT_EQ(graphs.drawn, 0) << "map 1 uses position 0, where no sound takes part";
    EXPECT_TRUE(graphs.vca.empty());
}

// Sound index 11 in map index 11 uses position 3, so the mix at position 0 (11) must be ignored.
// Sample start 138 is 10 above 128, and byte 255 is 200 %, which gives 20.
TEST(ScaledValues, SoundTwelveFromMapC)
{
    SoundParams sound = plainSound();
    sound.relativeMixMap(3) = 77;
    sound.relativeMixMap(0) = 11;
    sound.filt_env_amount = 128;
    sound.amp_sustain_level = 255;
    sound.amp_attack_rate = 0;
    sound.filt_cutoff[0] = 0x7F;
    sound.filt_cutoff[1] = 0xFF;
    sound.velocity_start_point = 138;
    MapParams map = unscaledMap();
    map.scale[16] = 192; // amount at 150 %
    map.velocity_start_scale = 255; // S. Start reads map byte 21

    ScaledValues values = buildScaledValues(sound, 11, map, 11, false);
    EXPECT_EQ(values.texts[FieldVcaSustain], "127");
    EXPECT_EQ(values.texts[FieldVcaAttack], "INST.");
    EXPECT_EQ(values.texts[FieldCutoff], "127");
    EXPECT_EQ(values.texts[FieldSampleStart], "20") << "10 at 200 %";
    EXPECT_EQ(values.texts[FieldEnvAmount], "64") << "192 - 128";
    EXPECT_EQ(values.vcfTitle, "VCF Envelope Graph");
    ASSERT_EQ(values.vca.size(), 2u);
    ASSERT_EQ(values.vcf.size(), 2u);
    EXPECT_EQ(values.vca[0].colour, Rgb(216, 167, 206));
    EXPECT_EQ(values.vca[0].peak, 77) << "mix from byte 64 + 3";
    EXPECT_EQ(values.vca[0].sustain, 254) << "drawn at 2 x 127";
    EXPECT_EQ(values.vca[0].yShift, 2);
    // The second curve is the sound's own, in white and unscaled, so its sustain stays 255 where
    // the scaled curve draws 254.
    EXPECT_EQ(values.vca[1].colour, kWhite);
    EXPECT_EQ(values.vca[1].sustain, 255) << "the own curve as stored";
    EXPECT_EQ(values.vca[1].peak, 255);
    EXPECT_EQ(values.vca[1].yShift, 1);
    EXPECT_EQ(values.vcf[0].peak, 255);

    values = buildScaledValues(sound, 11, map, 11, true);
    EXPECT_EQ(values.vcfTitle, "VCF Envelope Amount");
    // amountLevel(128, 150) = (192 − 128) × 2 = 128, while the own curve at 100 % gives (128 −
    // 128) × 2 = 0.
    EXPECT_EQ(values.vcf[0].peak, 128) << "amount 128 at 150 %";
    EXPECT_EQ(values.vcf[1].peak, 0) << "the own curve of amount 128 lies flat";
    sound.filt_env_amount = 0;
    values = buildScaledValues(sound, 11, map, 11, true);
    // The own curve of amount 0 is (0 − 128) × 2 = −256, below the −255 that amountLevel holds to.
    EXPECT_EQ(values.vcf[1].peak, -256) << "not clipped";
}
