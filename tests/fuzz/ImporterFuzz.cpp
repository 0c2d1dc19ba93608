// libFuzzer target: arbitrary bytes as the file of the sample import dialog, WAV or SoundFont,
// taken through the import core as the dialog takes it: read, converted to an instrument rate,
// normalised, trimmed with snapping start and end points, and stored into a slot or a stereo pair.
// Converted words must be 12-bit words, the trim points must stay inside the conversion, the
// stored sound must hold its sample and release loop inside its slot, and the SoundFont's samples
// may hold no more words than twice the file's (headers that overlap share their words; the run's
// -rss_limit_mb and -malloc_limit_mb in scripts/fuzz.sh catch memory taken and let go).
//
// Input: five control bytes, then the file.
//   0  bit 0 SoundFont (else WAV), bits 1-2 channel choice (mod 3), bit 3 stereo mode, bits 4-5
//      target rate (mod 3), bit 6 stereo mode switched before the import, bit 7 the channel
//      choice changed after the load
//   1  bits 0-3 the slot, bits 4-6 the SoundFont sample, bit 7 extended memory
//   2  start point: bit 7 an arrow step of bits 0-2 (bit 3 down), else a jump to bits 0-6 / 128
//      of the length
//   3  end point, the same way
//   4  bit 0 the file's "RIFF" size covers exactly its bytes and a long run of zeros follows it
//      (FuzzSupport.h): the import must take a time that follows the chunks (-timeout)
#include "FuzzSupport.h"
#include "instrument/MemoryImageOps.h"
#include "samples/RateConverter.h"
#include "samples/SampleImporter.h"

#include <algorithm>

namespace {

int32_t trimValue(uint8_t control, int32_t last, uint32_t length)
{
    if (control & 0x80) {
        const int32_t step = control & 7;
        return control & 8 ? last - step : last + step;
    }
    return int32_t(uint64_t(control & 0x7F) * length / 128);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ReusedImage image;
    static InputFile input;
    static uint32_t dirtySlots = 0, dirtyWords = 0;
    if (size < 5)
        return 0;
    image.reset(dirtySlots, dirtyWords);
    dirtySlots = 0;
    InstrumentMemory& m = image.memory();
    const uint8_t road = data[0], where = data[1];
    const bool stereo = road & 0x08;
    const ImportChannel channel = ImportChannel((road >> 1 & 3) % 3);
    const size_t tail = data[4] & 1 ? kZeroTailBytes : 0;
    std::vector<uint8_t> file(data + 5, data + size);
    if (tail)
        coverBytes(file);
    const uint64_t fileBytes = file.size() + tail;
    const std::string& path = input.write(file.data(), file.size(), tail);

    // One importer for every input, as the dialog keeps one: each input loads a file, which sets
    // or clears everything the store uses, and the trim starts from a start point typed as 0.
    static SampleImporter importer;
    importer.setTargetRate(SampleImporter::kTargetRates[(road >> 4 & 3) % 3]);
    if (road & 1) {
        importer.loadSoundFontFile(path, stereo);
        FUZZ_CHECK(heldWords(importer.soundFontSamples()) <= fileBytes);
        importer.selectSoundFontSample((where >> 4) & 7, stereo);
    } else {
        importer.loadWaveFile(path, channel, stereo);
        if (road & 0x80)
            importer.reloadChannel(ImportChannel((int(channel) + 1) % 3), stereo);
    }
    const bool stereoAtImport = (road & 0x40) ? !stereo : stereo;
    importer.matchStereo(stereoAtImport);

    const uint32_t length = importer.convertedLength();
    FUZZ_CHECK(length < kConvertCapacityWords);
    for (uint32_t i = 0; i < kConvertCapacityWords; ++i) {
        FUZZ_CHECK(importer.left()[i] <= 4095 && (i < length || importer.left()[i] == kSilence));
        if (stereoAtImport)
            FUZZ_CHECK(importer.right()[i] <= 4095);
        if (i >= length && i > 64)
            break; // the silence after the conversion: a few words tell
    }
    importer.setLastEnd(int32_t(length));
    importer.snapStart(0);
    importer.snapStart(trimValue(data[2], importer.startPoint(), length));
    importer.snapEnd(trimValue(data[3], importer.endPoint(), length));
    if (length) {
        FUZZ_CHECK(importer.startPoint() >= 0 && importer.endPoint() <= int32_t(length));
        FUZZ_CHECK(importer.startPoint() < importer.endPoint());
    }

    const uint8_t k = where & 0x0F;
    m.m_options_au8[0] = stereoAtImport ? 1 : 0;
    m.m_extended_memory_u8 = where >> 7;
    const uint8_t first = stereoAtImport ? uint8_t(k & 7) : k;
    dirtySlots = stereoAtImport ? (1u << first) | (1u << (first + 8)) : 1u << k;
    dirtyWords = kSlotWords; // until the store's extent is known
    importer.store(m, k, stereoAtImport);
    dirtyWords = 0;
    for (uint8_t s = 0; s < kSoundCount; ++s) {
        if (!(dirtySlots & (1u << s)))
            continue;
        const uint32_t extent = m.sampleExtentWords(s);
        dirtyWords = std::max(dirtyWords, extent);
        if (m.m_sound_ast[s].sample_status == 0)
            continue; // nothing stored
        FUZZ_CHECK(extent <= blockEnd(m.m_extended_memory_u8 ? 0x40000 : 0x20000));
        FUZZ_CHECK(m.getReleaseLoopStart(s) >= 0 && m.getReleaseLoopStart(s) <= m.getReleaseLoopEnd(s));
        FUZZ_CHECK(m.getReleaseLoopEnd(s) <= m.getSampleLength(s));
        for (uint32_t i = 0; i < extent; ++i)
            FUZZ_CHECK(m.m_sample_au16[s][i] <= 4095);
    }
    return 0;
}
