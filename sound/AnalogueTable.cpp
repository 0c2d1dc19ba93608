/*
 * Maps the analogue page's controls to bytes of a sound's parameter record and converts between
 * those bytes, slider positions and display text. kAnalogueFields lists each control with its
 * byte, its form and its range, and analogueFieldAt finds the entry for a byte. analogueSliderOf
 * and analogueTextOf read a record, and storeAnalogue writes one. writeAnalogueField stores a
 * value into instrument memory under the image lock, together with the stereo partner and, when
 * chosen, every sound, and reports what must be redrawn and sent.
 */
#include "sound/AnalogueTable.h"

#include <algorithm>
#include <cstdio>

namespace {

using S = AnalogueSection;
using F = AnalogueForm;
using G = GraphMark;

// Reads the high byte at `byte` and the low byte after it, so the word spans two bytes of the
// record.
int word(const SoundParams& record, uint8_t byte) { return int(record.bytes()[byte]) * 256 + record.bytes()[byte + 1]; }

// Resonance and cutoff: a stored word below the lowest one the page writes has no position of its
// own and shows as 0. Signed arithmetic throughout, so such words never wrap.
int wordSlider(const SoundParams& record, const AnalogueField& field, int step, int offset)
{
    const int w = word(record, field.byte);
    // Cutoff slider 255 is stored as 255*128+127 = 32767, and (32767-127)/128 gives back 255.
    return w < offset ? 0 : (w - offset) / step;
}

} // namespace

// Cutoff and Resonance use two bytes each (14–15 and 12–13), and no other entry uses those bytes,
// so each byte leads to at most one field.
const std::array<AnalogueField, kAnalogueFieldCount> kAnalogueFields = { {
    { "Attack", S::Velocity, 18, F::Signed, -127, 127, 0, G::None, nullptr },
    { "Release", S::Velocity, 19, F::Signed, -127, 127, 0, G::None, nullptr },
    { "VCA Peak", S::Velocity, 5, F::Signed, -127, 127, 0, G::None, nullptr },
    { "VCF Peak", S::Velocity, 11, F::Signed, -127, 127, 0, G::None, nullptr },
    { "Attack", S::VcaEnvelope, 4, F::Attack, 0, 62, 0, G::Vca, nullptr },
    { "Decay", S::VcaEnvelope, 2, F::Rate, 1, 63, 63, G::Vca, nullptr },
    { "Sustain", S::VcaEnvelope, 3, F::Sustain, 0, 255, 255, G::Vca, nullptr },
    { "Release", S::VcaEnvelope, 0, F::Rate, 1, 63, 1, G::Vca, nullptr },
    { "   2nd Rel.", S::VcaEnvelope, 1, F::Rate, 1, 63, 1, G::Vca, nullptr },
    { "Attack", S::VcfEnvelope, 10, F::Attack, 0, 62, 0, G::Vcf, nullptr },
    { "Decay", S::VcfEnvelope, 8, F::Rate, 1, 63, 63, G::Vcf, nullptr },
    { "Sustain", S::VcfEnvelope, 9, F::Sustain, 0, 255, 255, G::Vcf, nullptr },
    { "Release", S::VcfEnvelope, 6, F::Rate, 1, 63, 1, G::Vcf, nullptr },
    { "   2nd Rel.", S::VcfEnvelope, 7, F::Rate, 1, 63, 1, G::Vcf, nullptr },
    { " Cutoff  ", S::Filter, 14, F::Cutoff, 0, 255, 255, G::None, nullptr },
    { "  Reson. ", S::Filter, 12, F::Resonance, 0, 255, 0, G::None, nullptr },
    { "Env. Amt", S::Filter, 16, F::Signed, -127, 127, 0, G::Vcf, nullptr },
    { "KB Track", S::Filter, 17, F::Tracking, 0, 255, 127, G::None, "127 = 1:1 Tracking" },
} };

const AnalogueField* analogueFieldAt(uint8_t byte)
{
    for (const AnalogueField& field : kAnalogueFields) {
        // A word field also owns the byte after its own, so an edit to the low byte finds the same
        // control.
        const bool isWord = field.form == F::Resonance || field.form == F::Cutoff;
        if (field.byte == byte || (isWord && field.byte + 1 == byte))
            return &field;
    }
    // Returns null for any byte that no control shows.
    return nullptr;
}

int analogueSliderOf(const AnalogueField& field, const SoundParams& record)
{
    const int b = record.bytes()[field.byte];
    switch (field.form) {
    case F::Signed:
        // Byte 128 is the centre, so byte 1 shows as -127 and byte 255 as +127.
        return b - 128;
    case F::Resonance:
        return wordSlider(record, field, 64, 63);
    case F::Cutoff:
        return wordSlider(record, field, 128, 127);
    case F::Rate:
    case F::Sustain:
    case F::Attack:
    case F::Tracking:
        return b;
    }
    return b;
}

std::string analogueTextOf(const AnalogueField& field, const SoundParams& record)
{
    const int b = record.bytes()[field.byte];
    char text[16];
    switch (field.form) {
    case F::Rate:
        // Rate 63 is shown as infinite rather than as a number.
        return b == 63 ? "INF" : std::to_string(b);
    case F::Sustain:
        // Sustain 0 reads OFF, and other values show half the byte, so 255 reads 127.
        return b == 0 ? "OFF" : std::to_string(b / 2);
    case F::Attack:
        return b == 0 ? "INST." : std::to_string(b);
    case F::Signed:
        std::snprintf(text, sizeof text, "%+d", b - 128);
        return text;
    case F::Resonance:
        // The text step is twice the slider step, so a stored word for slider 255 (16383) reads
        // (16383-63)/128 = 127.
        return std::to_string(wordSlider(record, field, 128, 63));
    case F::Cutoff:
        return std::to_string(wordSlider(record, field, 256, 127));
    case F::Tracking:
        return std::to_string(b / 2);
    }
    return std::to_string(b);
}

void storeAnalogue(const AnalogueField& field, SoundParams& record, int v)
{
    // Values outside the field's range are clamped first, so a word is at most 255*128+127 and
    // fits in two bytes.
    v = std::clamp(v, field.minimum, field.maximum);
    uint8_t* bytes = record.bytes();
    int w = 0;
    switch (field.form) {
    case F::Signed:
        // The inverse of the slider reading: -127 is stored as byte 1.
        bytes[field.byte] = uint8_t((v + 128) & 0xFF);
        return;
    case F::Resonance:
        w = v * 64 + 63;
        break;
    case F::Cutoff:
        w = v * 128 + 127;
        break;
    case F::Rate:
    case F::Sustain:
    case F::Attack:
    case F::Tracking:
        bytes[field.byte] = uint8_t(v);
        return;
    }
    // Stored big-endian, as word() reads it.
    bytes[field.byte] = uint8_t(w / 256);
    bytes[field.byte + 1] = uint8_t(w % 256);
}

AnalogueEdit writeAnalogueField(
    InstrumentMemory& memory, uint8_t sound, const AnalogueField& field, int v, bool online, bool applyToAll)
{
    AnalogueEdit result;
    // A sound number out of range changes nothing and returns the result as it was
    // default-constructed.
    if (sound >= kSoundCount)
        return result;
    const bool copyToAll = online && applyToAll;
    {
        // The lock covers both stores, the encoding and the copy to all sounds, so the image is
        // never seen with the edit only partly applied.
        ImageLock lock(memory);
        storeAnalogue(field, memory.m_sound_ast[sound], v);
        if (stereoMode(memory))
            storeAnalogue(field, memory.m_sound_ast[stereoPartner(sound)], v);
        memory.encodeParameters();
        if (copyToAll)
            copyParametersToAllSounds(memory, sound);
    }
    result.graph = field.graph;
    result.copiedToAll = copyToAll;
    result.edit.written = true;
    // Copying to every sound touches every view and needs all sound parameters sent. A single edit
    // needs only the page and the one sound.
    result.edit.refresh = copyToAll ? EditRefresh::AllViews : EditRefresh::Page;
    result.edit.send = copyToAll ? EditSend::AllSoundParameters : EditSend::Sound;
    return result;
}
