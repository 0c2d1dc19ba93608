/*
 * Serialises the engine's parameter globals and four dialog values into a fixed byte block and
 * back. A single item template, run with either a Writer or a Reader, describes the layout once,
 * so encoding and decoding share one field order. itemOffset sums the item sizes to find where
 * each item starts. encodeWaveSettings writes every item. On load, readWaveSettings fills the
 * block up to the first item cut short, applyWaveSettings takes that many items into the engine
 * and the dialog, and checkWaveSettings then replaces values that the pages cannot show.
 */
#include "wavegen/WaveSettings.h"

#include "wavegen/SynthEngine.h"
#include "wavegen/WaveRender.h"

#include <cstring>

using namespace synth;

namespace {

// Fields are serialised one by one at their offsets, never as a struct image: padding and the
// alignment of 64-bit fields are the compiler's, the block's layout is fixed.
class Writer {
public:
    explicit Writer(uint8_t* p)
        : m_p(p)
    {
    }
    // Emits exactly sizeof(T) bytes, lowest first: a uint32_t of 1000 becomes E8 03 00 00. A
    // signed value is widened with its sign, but only its low bytes are kept.
    template <class T> void field(const T& value)
    {
        uint64_t v = static_cast<uint64_t>(value);
        for (size_t i = 0; i < sizeof(T); ++i, v >>= 8)
            *m_p++ = static_cast<uint8_t>(v);
    }
    // Arrays go element by element, in index order, with nothing between them.
    template <class T, size_t N> void field(const T (&values)[N])
    {
        for (const T& v : values)
            field(v);
    }

private:
    uint8_t* m_p;
};

class Reader {
public:
    explicit Reader(const uint8_t* p)
        : m_p(p)
    {
    }
    // Assembles the bytes lowest first into 64 bits, then converts to T, which keeps T's low bits.
    template <class T> void field(T& value)
    {
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<uint64_t>(*m_p++) << (8 * i);
        value = static_cast<T>(v);
    }
    template <class T, size_t N> void field(T (&values)[N])
    {
        for (T& v : values)
            field(v);
    }

private:
    const uint8_t* m_p;
};

// One layout for both directions; Io is Writer or Reader.
template <class Io, class P> void oscillator(Io& io, P& p)
{
    // The order of these calls is the byte order of the record in the block; reordering them
    // changes the file layout for every stored configuration.
    io.field(p.wave);
    io.field(p.frequency);
    io.field(p.pulseWidth);
    io.field(p.level);
    io.field(p.reserved11);
    io.field(p.syncSource);
    io.field(p.pwEnvMode);
    io.field(p.pitchEnvMode);
    io.field(p.keySync);
    io.field(p.subLevel);
    io.field(p.frequencyMode);
    io.field(p.reserved27);
    io.field(p.reserved29);
    io.field(p.fixedFrequency);
    io.field(p.reserved36);
}

template <class Io, class P> void envelope(Io& io, P& p)
{
    io.field(p.delay);
    io.field(p.attack);
    io.field(p.decay);
    io.field(p.sustain);
    io.field(p.reserved26);
    io.field(p.release);
    io.field(p.amount);
    io.field(p.reserved41);
    io.field(p.reserved44);
    io.field(p.reserved92);
}

template <class Io, class T> void tuning(Io& io, T& t)
{
    io.field(t.tune);
    io.field(t.transpose);
    io.field(t.reserved2);
    io.field(t.reserved4);
}

template <class Io, class P, size_t N> void oscillators(Io& io, P (&records)[N])
{
    for (P& p : records)
        oscillator(io, p);
}

template <class Io, class P, size_t N> void envelopes(Io& io, P (&records)[N])
{
    for (P& p : records)
        envelope(io, p);
}

// Item `index` of the block: the records or the dialog values it holds.
template <class Io> void item(Io& io, size_t index, WaveDialogSettings& dialog)
{
    // Each case number is the item's position in kWaveSettingsItemBytes, so the sizes there and
    // these cases must stay in step.
    switch (index) {
    case 0:
        return oscillators(io, g_dcoParams);
    case 1:
        return oscillators(io, g_pwLfoParams);
    case 2:
        return oscillators(io, g_pitchLfoParams);
    case 3:
        return envelopes(io, g_pwEnvParams);
    case 4:
        return envelopes(io, g_pitchEnvParams);
    case 5:
        return envelope(io, g_globalEnvParams[0]);
    case 6:
        return envelope(io, g_globalEnvParams[1]);
    case 7:
        return envelope(io, g_outEnvParams);
    case 8:
        return oscillators(io, g_globalLfoParams);
    case 9:
        return io.field(g_synthModel_u32);
    case 10:
        return io.field(g_fmAlgorithm_u8);
    case 11:
        return envelopes(io, g_ampEnvParams);
    case 12:
        return oscillators(io, g_volLfoParams);
    case 13:
        for (DcoTuning& t : g_dcoTuning)
            tuning(io, t);
        return;
    case 14:
        return io.field(dialog.note_u8);
    case 15:
        return io.field(dialog.length_u32);
    case 16:
        return io.field(dialog.lengthMode_u32);
    case 17:
        return io.field(dialog.rateIndex_u32);
    // An index past the last item reads or writes nothing.
    default:
        return;
    }
}

// Recomputed on every call from the size table: index 2 gives 608, and index 10 gives 2124.
size_t itemOffset(size_t index)
{
    size_t offset = 0;
    for (size_t i = 0; i < index; ++i)
        offset += kWaveSettingsItemBytes[i];
    return offset;
}

// These tie the in-memory record types to the block's record sizes, so the build fails if a record
// type's size stops matching its stored size.
static_assert(sizeof(OscillatorParams) == kOscillatorRecordBytes, "an oscillator record is 76 bytes");
static_assert(sizeof(EnvelopeParams) == kEnvelopeRecordBytes, "an envelope record is 96 bytes");
static_assert(sizeof(DcoTuning) == kTuningRecordBytes, "a tuning record is 52 bytes");

} // namespace

WaveSettingsBlock encodeWaveSettings(const WaveDialogSettings& dialog)
{
    WaveSettingsBlock block {};
    // A copy, because item takes a non-const reference that it shares with the Reader path.
    WaveDialogSettings values = dialog;
    for (size_t i = 0; i < kWaveSettingsItems; ++i) {
        // Each item starts at its own table offset, not wherever the previous item's fields ended.
        Writer writer(block.data() + itemOffset(i));
        item(writer, i, values);
    }
    return block;
}

void applyWaveSettings(const WaveSettingsBlock& block, size_t items, WaveDialogSettings& dialog)
{
    // The count comes from readWaveSettings, so a short read applies only the complete items.
    for (size_t i = 0; i < items && i < kWaveSettingsItems; ++i) {
        Reader reader(block.data() + itemOffset(i));
        item(reader, i, dialog);
    }
}

void checkWaveSettings(WaveDialogSettings& dialog)
{
    if (dialog.rateIndex_u32 > 2)
        dialog.rateIndex_u32 = 2;
    if (dialog.lengthMode_u32 > LengthDco4Interval)
        dialog.lengthMode_u32 = LengthFixed;
    if (dialog.length_u32 > kWaveBufferWords)
        dialog.length_u32 = 1000;
    if (g_synthModel_u32 > ModelFm)
        g_synthModel_u32 = ModelAdditive;
    for (int i = 0; i < kDcoCount; ++i) {
        if (g_dcoParams[i].wave > WaveNoise)
            g_dcoParams[i].wave = WaveSaw;
        if (g_volLfoParams[i].wave > WaveNoise)
            g_volLfoParams[i].wave = WaveSaw;
    }
}

size_t readWaveSettings(ConfigStream& stream, WaveSettingsBlock& block)
{
    size_t offset = 0;
    for (size_t i = 0; i < kWaveSettingsItems; ++i) {
        // Returns the count of complete items; bytes of the partial item may already sit in the
        // block, but that count keeps them out of applyWaveSettings.
        if (!stream.read(block.data() + offset, kWaveSettingsItemBytes[i]))
            return i;
        offset += kWaveSettingsItemBytes[i];
    }
    return kWaveSettingsItems;
}

bool writeWaveSettings(ConfigStream& stream, const WaveSettingsBlock& block)
{
    bool ok = true;
    size_t offset = 0;
    for (uint16_t size : kWaveSettingsItemBytes) {
        // The write comes before the "&& ok", so a failure does not short-circuit the remaining
        // writes; every item is still attempted.
        ok = stream.write(block.data() + offset, size) && ok;
        offset += size;
    }
    return ok;
}
