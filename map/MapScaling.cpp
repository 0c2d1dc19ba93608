/*
 * Computes how a map scales a sound. It turns a scale byte into a percentage and applies the
 * page's rules, which yield graph values, and the dialog's rules, which yield a text plus a graph
 * value. It also assembles the envelope curves: every drawn sound of the map's half for the page,
 * and one sound scaled over its own for the dialog. All the arithmetic runs in int through
 * scaled(), which truncates towards zero, and each rule clips to its own range.
 */
#include "map/MapScaling.h"

#include "widgets/Colours.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string number(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// v * p / 100 in int: the products reach 255 * 200 and may be negative.
int scaled(int v, int percent) { return v * percent / 100; }

// Big-endian word read as signed: high 0xFF, low 0x80 gives -128.
int16_t signedWord(uint8_t high, uint8_t low) { return int16_t(uint16_t((high << 8) | low)); }

EnvelopeCurve curve(uint8_t attack, uint8_t decay, uint8_t sustain, uint8_t release, uint8_t release2, int peak,
    Rgb colour, int xShift, int yShift)
{
    EnvelopeCurve c;
    c.attack = attack;
    c.decay = decay;
    c.sustain = sustain;
    c.release = release;
    c.release2 = release2;
    c.peak = int16_t(peak);
    c.colour = colour;
    c.xShift = uint8_t(xShift);
    c.yShift = uint8_t(yShift);
    return c;
}

} // namespace

// Worked values: s = -128 gives 100 + (-12800 / 127) = 100 - 100 = 0, s = 127 gives 200, s = 64
// gives 150, and s = -1 gives 100.
int scalePercent(int scale) { return 100 + scale * 100 / 127; }

std::string formatScalePercent(int scale) { return number(scalePercent(scale)) + "%"; }

// Only scale byte 0 needs the clamp, moving from -128 to -127.
int sliderValueOfByte(uint8_t scaleByte) { return std::clamp(int(scaleByte) - 128, -127, 127); }

// A scaled rate never becomes 63 or 0. For example, v = 40 gives 60 at 150 %, is capped to 62 at
// 200 %, and is raised to 1 at 0 %.
uint8_t scaleRate(uint8_t v, int percent)
{
    if (v == 63)
        return 63;
    const int r = scaled(v, percent);
    if (r >= 62)
        return 62;
    return r <= 0 ? 1 : uint8_t(r);
}

// Zero stays off, but a nonzero sustain at 0 % becomes 0. v = 200 at 150 % gives 300, clipped to
// 255.
uint8_t scaleSustain(uint8_t v, int percent)
{
    if (v == 0)
        return 0;
    return uint8_t(std::clamp(scaled(v, percent), 0, 255));
}

// Example of a small attack turning into 0: v = 1 at 50 % gives 0.
uint8_t scaleAttack(uint8_t v, int percent)
{
    if (v == 0)
        return 0;
    return uint8_t(std::clamp(scaled(v, percent), 0, 62));
}

// The bias sits at 128, so amount 128 at 100 % gives peak 0. Amount 200 gives 144, and any amount
// at 0 % gives -256, clipped to -255.
int16_t amountLevel(uint8_t amount, int percent)
{
    return int16_t(std::clamp(2 * scaled(amount, percent) - 256, -255, 255));
}

ScaledValue dialogRate(uint8_t v, int percent)
{
    if (v == 63)
        return { "INF", 63 };
    const int t = scaleRate(v, percent);
    return { number(t), t };
}

// The text is half the scaled value and the graph value is twice the text. v = 201 at 100 % shows
// "100" and draws 200. A nonzero sustain at 0 % shows "0", not "OFF".
ScaledValue dialogSustain(uint8_t v, int percent)
{
    if (v == 0)
        return { "OFF", 0 };
    const int h = scaled(v, percent) / 2;
    return { number(std::min(h, 127)), std::min(2 * h, 255) };
}

ScaledValue dialogAttack(uint8_t v, int percent)
{
    if (v == 0)
        return { "INST.", 0 };
    // percent and v are never negative here, so t is at least 0. A t of 0 shows "INST." like an
    // unscaled zero attack.
    const int t = std::min(scaled(v, percent), 62);
    return { t > 0 ? number(t) : "INST.", t };
}

// The scale applies around the centre 128: v = 192 at 150 % gives 96.
std::string dialogSigned(uint8_t v, int percent) { return number(std::clamp(scaled(v - 128, percent), -127, 127)); }

std::string dialogCutoff(uint8_t high, uint8_t low, int percent)
{
    // Only the upper end is clipped. Word 16384 gives (16384 - 127) / 128 = 127, which at 100 %
    // shows 63.
    const int c = (signedWord(high, low) - 127) / 128;
    return number(std::min(scaled(c, percent) / 2, 127));
}

std::string dialogResonance(uint8_t high, uint8_t low, int percent)
{
    const int c = (signedWord(high, low) - 63) / 64;
    return number(std::min(scaled(c, percent) / 2, 127));
}

// Unlike dialogSigned, this scales the biased byte and then removes the bias: v = 128 at 150 %
// gives 192 - 128 = 64.
std::string dialogAmount(uint8_t v, int percent) { return number(std::clamp(scaled(v, percent) - 128, -127, 127)); }

std::string dialogTracking(uint8_t v, int percent) { return number(std::min(scaled(v, percent) / 2, 127)); }

bool soundInMap(const SoundParams& sound, int map) { return sound.transposeMap(mapSlot(map)) != NotInMap; }

bool soundDrawnInMap(const SoundParams& sound, int map)
{
    return soundInMap(sound, map) && (sound.sample_status & SamplePresent) != 0;
}

// Bytes 0..4 scale the VCA rates and sustain, and 6..10 the VCF ones. Byte 16, the envelope
// amount, sets the VCF peak in the amount view.
MapGraph graphOfScaleByte(int byte)
{
    if (byte >= 0 && byte <= 4)
        return MapGraph::Vca;
    if ((byte >= 6 && byte <= 10) || byte == 16)
        return MapGraph::Vcf;
    return MapGraph::None;
}

MapGraphs buildMapGraphs(const SoundParams* sounds, const MapParams& map, uint8_t mapIndex, bool amountView)
{
    MapGraphs out;
    const int first = firstSoundOfMap(mapIndex);
    const int slot = mapSlot(mapIndex);
    const uint8_t* m = map.bytes();
    // The count comes first because every curve carries the total as its yShift.
    for (int s = first; s < first + 8; ++s)
        out.drawn += soundDrawnInMap(sounds[s], mapIndex) ? 1 : 0;
    int position = 0;
    // position counts only drawn sounds, so xShift runs from 0 to drawn - 1. All eight toggles are
    // set whether or not their sound is drawn.
    for (int s = first; s < first + 8; ++s) {
        const bool drawn = soundDrawnInMap(sounds[s], mapIndex);
        out.usingSound[s & 7] = uint8_t(s);
        out.usingPressed[s & 7] = drawn;
        if (!drawn)
            continue;
        const uint8_t* v = sounds[s].bytes();
        const Rgb colour = soundColours[s];
        // The sound bytes map as attack 4, decay 2, sustain 3, release 0 and release 2 into 1.
        // Each is scaled by the map byte of the same number, and the peak is the unscaled mix
        // level at this map's slot.
        out.vca.push_back(curve(scaleAttack(v[4], percentOfByte(m[4])), scaleRate(v[2], percentOfByte(m[2])),
            scaleSustain(v[3], percentOfByte(m[3])), scaleRate(v[0], percentOfByte(m[0])),
            scaleRate(v[1], percentOfByte(m[1])), sounds[s].relativeMixMap(slot), colour, position, out.drawn));
        const int peak = amountView ? amountLevel(v[16], percentOfByte(m[16])) : 255;
        out.vcf.push_back(curve(scaleAttack(v[10], percentOfByte(m[10])), scaleRate(v[8], percentOfByte(m[8])),
            scaleSustain(v[9], percentOfByte(m[9])), scaleRate(v[6], percentOfByte(m[6])),
            scaleRate(v[7], percentOfByte(m[7])), peak, colour, position, out.drawn));
        ++position;
    }
    return out;
}

ScaledValues buildScaledValues(
    const SoundParams& sound, uint8_t soundIndex, const MapParams& map, uint8_t mapIndex, bool amountView)
{
    ScaledValues out;
    const uint8_t* v = sound.bytes();
    const uint8_t* m = map.bytes();
    auto pct = [m](int byte) { return percentOfByte(m[byte]); };
    std::array<std::string, kScaledFieldCount>& t = out.texts;

    t[FieldVelAttack] = dialogSigned(v[18], pct(18));
    t[FieldVelRelease] = dialogSigned(v[19], pct(19));
    t[FieldVcaPeak] = dialogSigned(v[5], pct(5));
    t[FieldVcfPeak] = dialogSigned(v[11], pct(11));
    // The sample start is not one of bytes 0..19. It reads velocity_start_point and map byte 21.
    t[FieldSampleStart] = dialogSigned(sound.velocity_start_point, pct(kMapVelocityStartByte));
    t[FieldCutoff] = dialogCutoff(v[14], v[15], pct(14));
    t[FieldResonance] = dialogResonance(v[12], v[13], pct(12));
    t[FieldEnvAmount] = dialogAmount(v[16], pct(16));
    t[FieldKbTrack] = dialogTracking(v[17], pct(17));

    // Attack, decay, sustain, release, second release of each envelope.
    const ScaledValue vca[5] = { dialogAttack(v[4], pct(4)), dialogRate(v[2], pct(2)), dialogSustain(v[3], pct(3)),
        dialogRate(v[0], pct(0)), dialogRate(v[1], pct(1)) };
    const ScaledValue vcf[5] = { dialogAttack(v[10], pct(10)), dialogRate(v[8], pct(8)), dialogSustain(v[9], pct(9)),
        dialogRate(v[6], pct(6)), dialogRate(v[7], pct(7)) };
    for (int i = 0; i < 5; ++i) {
        t[FieldVcaAttack + i] = vca[i].text;
        t[FieldVcfAttack + i] = vcf[i].text;
    }

    const Rgb colour = soundColours[soundIndex & 15];
    // Every graph value lies in 0..255, so the narrowing keeps it.
    auto g = [](const ScaledValue& value) { return uint8_t(value.graph); };
    out.vca.push_back(curve(
        g(vca[0]), g(vca[1]), g(vca[2]), g(vca[3]), g(vca[4]), sound.relativeMixMap(mapSlot(mapIndex)), colour, 0, 2));
    // The sound's own curve is drawn in white from the raw bytes at full peak, after the scaled
    // curve, with yShift 1 against the scaled curve's 2.
    out.vca.push_back(curve(v[4], v[2], v[3], v[0], v[1], 255, kWhite, 0, 1));

    out.vcfTitle = amountView ? "VCF Envelope Amount" : "VCF Envelope Graph";
    const int scaledPeak = amountView ? amountLevel(v[16], pct(16)) : 255;
    // The own curve's amount peak is not clipped: -256 draws like -255 at the graph's height.
    const int ownPeak = amountView ? 2 * (int(v[16]) - 128) : 255;
    out.vcf.push_back(curve(g(vcf[0]), g(vcf[1]), g(vcf[2]), g(vcf[3]), g(vcf[4]), scaledPeak, colour, 0, 2));
    out.vcf.push_back(curve(v[10], v[8], v[9], v[6], v[7], ownPeak, kWhite, 0, 1));
    return out;
}
