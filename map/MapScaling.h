#pragma once
// How a map scales its sounds: the percentage a scale byte stands for, the page's and the
// scaled-values dialog's rules for each kind of sound parameter, and the envelope curves both
// windows draw. A map's bytes 0..19 scale the sound bytes of the same number, byte 21 scales
// velocity_start_point; each holds the signed scale s = byte - 128.
//
// Threads: pure functions of their arguments; callers copy the records under the image lock.

#include "instrument/Records.h"
#include "widgets/EnvelopeGraph.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kMapFlagsByte = 20;
constexpr int kMapVelocityStartByte = 21;
constexpr uint8_t kMapReverseBit = 0x08;
constexpr uint8_t kUnscaled = 128; // scale byte of 100 %

// Map m uses position m & 7 of the per-map tables of the eight sounds of its half.
inline int mapSlot(int map) { return map & 7; }
inline int firstSoundOfMap(int map) { return map < 8 ? 0 : 8; }

// Percentage 0..200 of scale s (-128..127): 100 + s * 100 / 127, truncated towards zero.
int scalePercent(int scale);
inline int percentOfByte(uint8_t scaleByte) { return scalePercent(int(scaleByte) - 128); }
// "%d%%" of scalePercent(s).
std::string formatScalePercent(int scale);
// Slider position -127..127 for a scale byte; byte 0 (only files or the instrument bring it)
// sits at the bottom.
int sliderValueOfByte(uint8_t scaleByte);

// ---- the page's rules (graph values) ----
// Rate: 63 (endless) stays; otherwise v * p / 100, at most 62, at least 1.
uint8_t scaleRate(uint8_t v, int percent);
// Sustain: 0 stays; otherwise v * p / 100, at most 255.
uint8_t scaleSustain(uint8_t v, int percent);
// Attack: 0 stays; otherwise v * p / 100, at most 62 (a small attack can become 0).
uint8_t scaleAttack(uint8_t v, int percent);
// Peak of the filter curve in the amount view: 2 * (a * p / 100) - 256, within -255..255. The
// percentage applies to the stored amount byte, bias included.
int16_t amountLevel(uint8_t amount, int percent);

// ---- the dialog's rules ----
struct ScaledValue {
    std::string text;
    int graph = 0; // the value drawn, where the rule has one
};
ScaledValue dialogRate(uint8_t v, int percent);
ScaledValue dialogSustain(uint8_t v, int percent);
ScaledValue dialogAttack(uint8_t v, int percent);
std::string dialogSigned(uint8_t v, int percent);
// Cutoff and resonance read the signed big-endian word of their two bytes.
std::string dialogCutoff(uint8_t high, uint8_t low, int percent);
std::string dialogResonance(uint8_t high, uint8_t low, int percent);
std::string dialogAmount(uint8_t v, int percent);
std::string dialogTracking(uint8_t v, int percent);

// A sound takes part in a map when its transpose there is not NotInMap; the page draws it only
// when it also holds a sample.
bool soundInMap(const SoundParams& sound, int map);
bool soundDrawnInMap(const SoundParams& sound, int map);

// Which envelope graph of the page a scale byte affects.
enum class MapGraph { None, Vca, Vcf };
MapGraph graphOfScaleByte(int byte);

// The page's two graphs and its eight "Using Sound" toggles for one map.
struct MapGraphs {
    std::vector<EnvelopeCurve> vca;
    std::vector<EnvelopeCurve> vcf;
    std::array<uint8_t, 8> usingSound {}; // sound shown on toggle k (label: sound + 1)
    std::array<bool, 8> usingPressed {};
    int drawn = 0;
};
// `sounds` are all 16 records, `map` the map's record; amountView draws the filter curves with
// their envelope amount as peak.
MapGraphs buildMapGraphs(const SoundParams* sounds, const MapParams& map, uint8_t mapIndex, bool amountView);

// The dialog's nineteen fields, in the order the dialog lays them out.
enum ScaledField : int {
    FieldVelAttack,
    FieldVelRelease,
    FieldVcaPeak,
    FieldVcfPeak,
    FieldSampleStart,
    FieldCutoff,
    FieldResonance,
    FieldEnvAmount,
    FieldKbTrack,
    FieldVcaAttack,
    FieldVcaDecay,
    FieldVcaSustain,
    FieldVcaRelease,
    FieldVcaRelease2,
    FieldVcfAttack,
    FieldVcfDecay,
    FieldVcfSustain,
    FieldVcfRelease,
    FieldVcfRelease2,
    kScaledFieldCount
};

struct ScaledValues {
    std::array<std::string, kScaledFieldCount> texts;
    std::vector<EnvelopeCurve> vca; // scaled curve, then the sound's own
    std::vector<EnvelopeCurve> vcf;
    std::string vcfTitle; // "VCF Envelope Graph" or "VCF Envelope Amount"
};
ScaledValues buildScaledValues(
    const SoundParams& sound, uint8_t soundIndex, const MapParams& map, uint8_t mapIndex, bool amountView);
