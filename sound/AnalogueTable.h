#pragma once
// The analogue settings page's eighteen sliders as one table: for each, its label, section, record
// byte(s), slider range, value before the first refresh, display form and graph mark, with the
// conversions record -> slider, record -> display text and slider -> record. The page builds its
// sliders from this table and drives all of them with one handler; the tests read the same table.
//
// Threads: GUI thread (pure functions, and an edit that takes the image lock itself).

#include "sound/SoundEdits.h"

#include <array>
#include <cstdint>
#include <string>

enum class AnalogueSection : uint8_t { Velocity, VcaEnvelope, VcfEnvelope, Filter };

// How a field is stored and shown.
enum class AnalogueForm : uint8_t {
    Rate, // 1..63, "INF" at 63
    Sustain, // 0..255, "OFF" at 0, else half
    Attack, // 0..62, "INST." at 0
    Signed, // excess 128, slider -127..127, "%+d"
    Resonance, // big-endian word v * 64 + 63; text (word - 63) / 128
    Cutoff, // big-endian word v * 128 + 127; text (word - 127) / 256
    Tracking, // 0..255, text half
};

// Which envelope graph a slider's edit marks for redrawing.
enum class GraphMark : uint8_t { None, Vca, Vcf };

struct AnalogueField {
    const char* label; // text under the slider, as the page shows it
    AnalogueSection section;
    uint8_t byte; // record byte; the high byte of a word
    AnalogueForm form;
    int minimum; // slider range
    int maximum;
    int initial; // slider value before the first refresh
    GraphMark graph;
    const char* tooltip; // extra tooltip of the slider, or nullptr
};

constexpr int kAnalogueFieldCount = 18;
// In the page's order: section by section (Velocity, VCA envelope, VCF envelope, Filter), each
// left to right.
extern const std::array<AnalogueField, kAnalogueFieldCount> kAnalogueFields;

// The field stored at record byte `byte` (either byte of a word), or nullptr.
const AnalogueField* analogueFieldAt(uint8_t byte);

// Slider position for the stored value. Values outside the slider's range are handed over as they
// are (the slider shows its nearest end); a resonance word of 0, or one below 63, and a cutoff word
// below 127 (no position of their own) give 0.
int analogueSliderOf(const AnalogueField& field, const SoundParams& record);
// The value as the instrument's display shows it ("INF", "OFF", "INST.", "+0", "-128", "127").
std::string analogueTextOf(const AnalogueField& field, const SoundParams& record);
// Writes slider value v (held in the slider's range) into the field's own byte(s) only.
void storeAnalogue(const AnalogueField& field, SoundParams& record, int v);

struct AnalogueEdit {
    SoundEdit edit;
    GraphMark graph = GraphMark::None; // the graph to mark before the page's graph refresh
    bool copiedToAll = false; // online with "Apply parameter changes to all": every sound took the parameters
};

// A slider edit: the field of the sound and, in stereo mode, of its partner; re-encoded. With
// "Online" and "Apply parameter changes to all" both on, the sound's bytes 0..19 and velocity start
// then go to all sixteen sounds: every view is refreshed and every sound's parameters are sent in
// place of the single sound. Offline the apply option has no effect.
AnalogueEdit writeAnalogueField(
    InstrumentMemory& memory, uint8_t sound, const AnalogueField& field, int v, bool online, bool applyToAll);
