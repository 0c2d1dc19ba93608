// Writes the seed inputs of every fuzz target into <folder>/<target>/, built with the same byte
// builders the unit tests use (tests/samples' WAV and SoundFont builders, the link's frame
// builders of tests/support) and with the program's own writers for its own files. Nothing binary
// is kept in the source tree: scripts/fuzz.sh runs this before the targets.
//
// The WAV, SoundFont and import seeds also sit next to the faults of size: sample headers that
// overlap the whole sample data many times over, ranges that end at the data's end or one word
// past it, chunk sizes that run to the end of their list or file or just past it, "RIFF" sizes
// larger than the file or smaller than its first chunk, and files followed by zero bytes, as
// long as the target's longest input allows: its -max_len in scripts/fuzz.sh, given as
// <target>=<bytes> (4096, libFuzzer's own default, for a target not named).
//
//   fuzz_seeds <folder> [<target>=<bytes> ...]
#include "app/ConfigFile.h"
#include "instrument/DataFile.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MemoryImageOps.h"
#include "map/MapRecords.h"
#include "samples/SoundFont.h"
#include "samples/SoundFontBytes.h"
#include "samples/WaveBytes.h"
#include "sound/SoundFile.h"
#include "support/SysexFrames.h"
#include "wavegen/WaveGenModel.h"
#include "wavegen/WaveSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

std::string g_folder;
int g_failures = 0;
std::map<std::string, size_t> g_longest; // the longest input of a target, where it was given

size_t longest(const std::string& target)
{
    const auto it = g_longest.find(target);
    return it == g_longest.end() ? 4096 : it->second;
}

void seed(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const std::string dir = g_folder + "/" + target;
    ::mkdir(dir.c_str(), 0777);
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        ++g_failures;
    }
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<uint16_t> sineWords(size_t count, double period, double amplitude)
{
    std::vector<uint16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = uint16_t(2048 + std::lround(amplitude * std::sin(2 * M_PI * double(i) / period)));
    return out;
}

// A 16-bit WAV whose frames hold the given 12-bit words, optionally with a "smpl" loop.
Bytes wav16(uint32_t rate, const std::vector<std::vector<uint16_t>>& channels, const Bytes& smpl = {})
{
    Bytes data;
    for (size_t i = 0; i < channels[0].size(); ++i)
        for (const auto& c : channels)
            put16(data, uint16_t(int16_t((int32_t(c[i]) - 2048) * 16)));
    const Bytes fmt = chunk("fmt ", fmtBody(unsigned(channels.size()), rate, 16));
    return smpl.empty() ? riff({ fmt, chunk("data", data) }) : riff({ fmt, chunk("data", data), chunk("smpl", smpl) });
}

std::vector<Bytes> waveFiles()
{
    const std::vector<uint16_t> up = sineWords(200, 40, 1500), down = sineWords(200, 25, 900);
    return {
        wav16(31250, { up }),
        wav16(44100, { up, down }, smplBody(0, 20, 180)),
        wav16(22050, { down }, smplBody(1, 10, 150)),
        wav16(41667, { up }, smplBody(2, 0, 200)),
        riff({ chunk("fmt ", fmtBody(1, 15625, 8)), chunk("data", samples(8, { 0, 128, 255, 64, 192 })) }),
        riff({ chunk("fmt ", fmtBody(2, 48000, 24, 2)), chunk("LIST", { 'I', 'N', 'F', 'O' }),
            chunk("data", samples(24, { 0x3412FF, -5000 * 256, 70000, -1 })) }),
    };
}

Bytes soundFont()
{
    std::vector<int16_t> words(300);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = int16_t(std::lround(12000 * std::sin(2 * M_PI * double(i) / 30)));
    return soundFontFile(words,
        { { "Piano C4", 0, 100, 10, 90, 44100, 60, 1 }, { "Strings", 100, 220, 120, 200, 22050, 72, 8 },
            { "ROM", 220, 300, 220, 300, 32000, 48, 0x8001 } });
}

// An image with two samples, names, options and edited records, as the data-file tests fill it.
std::unique_ptr<InstrumentMemory> smallImage(bool stereo)
{
    auto m = std::make_unique<InstrumentMemory>(nullptr, nullptr, nullptr);
    const std::vector<uint16_t> words = sineWords(1000, 50, 1800);
    m->m_options_au8[0] = stereo ? 1 : 0;
    m->importSample(0, words.data(), 1000, 31250);
    m->importSample(9, words.data(), 300, 15625);
    if (stereo)
        m->importSample(8, words.data(), 1000, 31250);
    m->setSoundName("First", 0);
    m->setSoundName("Tenth", 9);
    SoundParams& s = m->m_sound_ast[0];
    s.sample_status |= ReleaseLoopOn | ReleaseLoopBackAndForth;
    set24(s.release_loop_start, get24(s.begin_addr) + 100);
    set24(s.release_loop_end, get24(s.begin_addr) + 900);
    s.transposeMap(0) = 0;
    s.hiKeyMap(0) = 72;
    m->m_sound_ast[9].transposeMap(3) = 2;
    m->m_sound_ast[9].hiKeyMap(3) = 60;
    m->m_map_ast[11].flags |= 0x08;
    m->m_map_ast[3].bytes()[0] = 200;
    PresetParams& p = m->m_preset_ast[2];
    p.left_map = 3;
    p.left_map_bank = 1;
    p.keyboard_mode = 2;
    p.map_split_point = 60;
    m->encodeParameters();
    m->remapMemory();
    return m;
}

Bytes soundRows(const InstrumentMemory& m, int first, int count)
{
    Bytes out;
    for (int s = first; s < first + count; ++s)
        out.insert(out.end(), m.m_soundparam_au8[s], m.m_soundparam_au8[s] + kSoundRawBytes);
    return out;
}

void dataFileSeeds()
{
    auto empty = std::make_unique<InstrumentMemory>(nullptr, nullptr, nullptr);
    seed("fuzz_data_file", "empty.vrk", buildDataFileBytes(*empty));
    seed("fuzz_data_file", "small.vrk", buildDataFileBytes(*smallImage(false)));
    Bytes stereo = buildDataFileBytes(*smallImage(true));
    seed("fuzz_data_file", "stereo.vrk", stereo);
    stereo.resize(stereo.size() - 20); // options cut short
    seed("fuzz_data_file", "short-options.vrk", stereo);
}

void soundFileSeeds()
{
    auto m = smallImage(true);
    seed("fuzz_sound_file", "looped.vrs", buildSoundFileBytes(*m, 0));
    seed("fuzz_sound_file", "short.vrs", buildSoundFileBytes(*m, 9));
    seed("fuzz_sound_file", "empty.vrs", buildSoundFileBytes(*m, 5));
}

void mapFileSeeds()
{
    auto m = smallImage(false);
    for (uint8_t map : { uint8_t(0), uint8_t(3), uint8_t(11) })
        for (uint8_t flags : { uint8_t(0), uint8_t(0xF0) }) {
            const Bytes control { uint8_t(map | flags) };
            seed("fuzz_map_file", "map" + std::to_string(map) + "-" + std::to_string(flags) + ".in",
                cat({ control, mapFileBytes(*m, map), soundRows(*m, map < 8 ? 0 : 8, 8) }));
        }
    seed("fuzz_map_file", "short.in", Bytes { 2, 0x05, 0x08, 0x00 });
}

void presetFileSeeds()
{
    auto m = smallImage(false);
    const Bytes sounds = soundRows(*m, 0, kSoundCount);
    for (uint8_t mode = 0; mode <= 9; ++mode) {
        PresetParams& p = m->m_preset_ast[2];
        p.keyboard_mode = mode;
        p.right_map = uint8_t(mode % 8);
        p.right_map_bank = mode & 1;
        m->encodeParameters();
        const Bytes row(m->m_presetparam_au8[2], m->m_presetparam_au8[2] + kPresetRawBytes);
        seed("fuzz_preset_file", "mode" + std::to_string(mode) + ".in", cat({ Bytes { 2 }, row, sounds }));
    }
    Bytes odd(kPresetRawBytes, 0);
    const uint8_t maps[8] = { 0x0F, 0x00, 0x09, 0x08, 0x05, 0x00, 0x09, 0x08 }; // banks 25
    std::copy(maps, maps + 8, odd.begin());
    seed("fuzz_preset_file", "banks.in", cat({ Bytes { 7 }, odd, sounds }));
}

// Zero bytes after the file up to `total` bytes in all.
Bytes zeroTail(Bytes file, size_t total)
{
    if (file.size() < total)
        file.resize(total, 0);
    return file;
}

// The "RIFF" size of a file set to `size`.
Bytes withRiffSize(Bytes file, uint32_t size)
{
    Bytes field;
    put32(field, size);
    std::copy(field.begin(), field.end(), file.begin() + 4);
    return file;
}

// A 16-bit mono WAV of 31250 Hz without a loop (its reader then looks for one to the end).
Bytes plainWav(size_t frames) { return wav16(31250, { sineWords(frames, 40, 1500) }); }

// WAV files whose chunk sizes run to the end of the file or past it, whose "RIFF" size is no
// help, whose loop lies far behind zeros: each at most `room` bytes.
std::vector<std::pair<std::string, Bytes>> waveSizeFiles(size_t room)
{
    const Bytes fmt = chunk("fmt ", fmtBody(1, 31250, 16));
    const Bytes data = chunk("data", samples(16, { 100, -100, 2000, -2000, 0, 5 }));
    const Bytes loop = chunk("smpl", smplBody(0, 1, 5));
    std::vector<std::pair<std::string, Bytes>> files;
    // The data's size runs exactly to the end, one byte past it (half a frame), far past it.
    Bytes toEnd = riff({ fmt, chunk("data", samples(16, { 1, 2, 3, 4 })) });
    files.emplace_back("data-to-end", toEnd);
    toEnd[toEnd.size() - 8 - 4] += 1; // the data size's low byte
    files.emplace_back("data-past-end", toEnd);
    files.emplace_back("data-far-past-end", riff({ fmt, chunk("data", samples(16, { 1, 2, 3, 4 }), 0xFFFFFFF0) }));
    // A chunk before "data" whose size runs exactly to the end, over the data, or one byte past it.
    files.emplace_back("skip-to-end", riff({ fmt, chunk("LIST", Bytes(12, 0), int64_t(12 + data.size())), data }));
    files.emplace_back(
        "skip-past-end", riff({ fmt, chunk("LIST", Bytes(12, 0), int64_t(12 + data.size() + 1)), data }));
    // The loop chunk cut short by the end of the file, or its size past the end.
    Bytes cut = riff({ fmt, data, loop });
    cut.resize(cut.size() - 10);
    files.emplace_back("smpl-cut", cut);
    files.emplace_back("smpl-past-end", riff({ fmt, data, chunk("smpl", smplBody(0, 1, 5), 0x7FFFFFFF) }));
    // A valid file followed by zeros, with a "RIFF" size that tells where it ends, one larger than
    // the file, one smaller than its first chunk, and none.
    const Bytes valid = riff({ fmt, data });
    files.emplace_back("zero-tail", zeroTail(valid, room));
    files.emplace_back("riff-huge-zero-tail", withRiffSize(zeroTail(valid, room), 0xFFFFFFFF));
    files.emplace_back("riff-small-zero-tail", withRiffSize(zeroTail(valid, room), 4));
    files.emplace_back("riff-zero-zero-tail", withRiffSize(zeroTail(valid, room), 0));
    // The loop behind the zeros, inside the "RIFF" chunk: it must still be found.
    Bytes behind = zeroTail(valid, room - loop.size());
    behind.insert(behind.end(), loop.begin(), loop.end());
    files.emplace_back("smpl-behind-zeros", withRiffSize(behind, uint32_t(behind.size() - 8)));
    // Zero-size chunks of other names all the way, then the loop.
    Bytes empties = valid;
    while (empties.size() + 8 + loop.size() <= room)
        empties.insert(empties.end(), { 'J', 'U', 'N', 'K', 0, 0, 0, 0 });
    empties.insert(empties.end(), loop.begin(), loop.end());
    files.emplace_back("empty-chunks", withRiffSize(empties, uint32_t(empties.size() - 8)));
    return files;
}

void waveSeeds()
{
    int n = 0;
    for (const Bytes& file : waveFiles()) {
        seed("fuzz_wave", "file" + std::to_string(n) + ".in", cat({ Bytes { uint8_t(n) }, file }));
        ++n;
    }
    for (const auto& [name, file] : waveSizeFiles(longest("fuzz_wave") - 1))
        seed("fuzz_wave", name + ".in", cat({ Bytes { 0 }, file }));
    // Bit 7: the target puts a long run of zeros after the file; the loop chunk before them or none.
    seed("fuzz_wave", "long-tail.in", cat({ Bytes { 0x80 }, plainWav(200) }));
    seed("fuzz_wave", "long-tail-smpl.in",
        cat({ Bytes { 0x82 }, wav16(15625, { sineWords(300, 30, 900) }, smplBody(1, 5, 250)) }));
}

// SoundFont files whose sample headers overlap the sample data many times over, end at its end or
// just past it, and whose chunk sizes run to the ends of their lists or of the file or past them:
// each at most `room` bytes.
std::vector<std::pair<std::string, Bytes>> soundFontSizeFiles(size_t room, uint32_t rate)
{
    std::vector<std::pair<std::string, Bytes>> files;
    auto wordsOf = [](size_t count) {
        std::vector<int16_t> words(count);
        for (size_t i = 0; i < count; ++i)
            words[i] = int16_t(std::lround(12000 * std::sin(2 * M_PI * double(i) / 37)));
        return words;
    };
    // The fixed part of a file built by soundFontFile, headers and words aside.
    const size_t frame = soundFontFile({}, {}).size();
    const size_t record = SoundFont::kHeaderRecordBytes;

    // Half the room in words, the rest in headers that each cover all of them: read one copy per
    // header, they would ask for room * room / 184 bytes, the most a file of that size can.
    {
        const size_t words = room / 4;
        const size_t headers = (room - frame - 2 * words) / record - 1;
        const std::vector<SampleHeader> all(
            headers, SampleHeader { "all", 0, uint32_t(words), 10, uint32_t(words - 10), rate, 60, 1 });
        files.emplace_back("overlap-all", soundFontFile(wordsOf(words), all));
    }
    // A few headers over all of a few thousand words: a small file whose samples, read apart,
    // would hold more words than it has bytes.
    {
        const uint32_t words = uint32_t(std::min<size_t>(2000, room / 4));
        files.emplace_back("overlap-few",
            soundFontFile(
                wordsOf(words), std::vector<SampleHeader>(4, SampleHeader { "few", 0, words, 0, words, rate, 60, 1 })));
    }
    // Headers that all end at the data's end, from starts spread over it; then ranges ending one
    // word before the end, at it, one past it, and one empty at the end.
    {
        const size_t words = room / 4;
        const size_t headers = (room - frame - 2 * words) / record - 5;
        std::vector<SampleHeader> toEnd;
        for (size_t i = 0; i < headers; ++i)
            toEnd.push_back({ "end", uint32_t(i * words / headers), uint32_t(words), 0, 0, rate, 60, 1 });
        toEnd.push_back({ "before", 0, uint32_t(words - 1), 0, uint32_t(words - 1), rate, 60, 1 });
        toEnd.push_back({ "at", uint32_t(words - 1), uint32_t(words), 0, 0, rate, 60, 1 });
        toEnd.push_back({ "past", uint32_t(words - 1), uint32_t(words + 1), 0, 0, rate, 60, 1 });
        toEnd.push_back({ "empty", uint32_t(words), uint32_t(words), 0, 0, rate, 60, 1 });
        files.emplace_back("overlap-to-end", soundFontFile(wordsOf(words), toEnd));
    }
    // One "smpl", then up to a thousand "pdta" lists, each with a header over all the words: the
    // samples of every list share the one copy too.
    {
        const SampleHeader again { "again", 0, 0, 0, 0, rate, 60, 1 };
        const size_t listBytes = listChunk("pdta", { shdrChunk({ again }) }).size();
        const size_t lists = std::min<size_t>(1000, room / 4 / listBytes);
        const size_t words = (room - lists * listBytes - 64) / 2;
        Bytes file = riffFile("sfbk", { listChunk("sdta", { smplChunk(wordsOf(words)) }) });
        const Bytes list
            = listChunk("pdta", { shdrChunk({ { "again", 0, uint32_t(words), 0, uint32_t(words), rate, 60, 1 } }) });
        for (size_t i = 0; i < lists; ++i)
            file.insert(file.end(), list.begin(), list.end());
        files.emplace_back("overlap-lists", withRiffSize(file, uint32_t(file.size() - 8)));
    }

    // Chunk sizes at the ends: the sample data's size running to the end of its list and one byte
    // past it, the last list's size running to the end of the file and one byte past it, the
    // header chunk's size one record past its list.
    const std::vector<int16_t> w = wordsOf(100);
    const std::vector<SampleHeader> h { { "a", 0, 100, 10, 90, rate, 60, 1 }, { "b", 50, 100, 0, 0, rate, 60, 1 } };
    const Bytes sdta = listChunk("sdta", { smplChunk(w) });
    Bytes smplPast = sdta;
    smplPast[12 + 4] += 1; // the "smpl" size, after "LIST" <size> "sdta" "smpl"
    const Bytes pdta = listChunk("pdta", { shdrChunk(h) });
    files.emplace_back("sizes-exact", riffFile("sfbk", { sdta, pdta }));
    files.emplace_back("smpl-past-list", riffFile("sfbk", { smplPast, pdta }));
    files.emplace_back(
        "list-past-end", riffFile("sfbk", { sdta, listChunk("pdta", { shdrChunk(h) }, pdta.size() - 8 + 1) }));
    files.emplace_back(
        "list-far-past-end", riffFile("sfbk", { sdta, listChunk("pdta", { shdrChunk(h) }, 0xFFFFFFF0) }));
    {
        Bytes shdr = shdrChunk(h);
        const uint32_t past = uint32_t(shdr.size() - 8 + record);
        shdr[4] = uint8_t(past);
        shdr[5] = uint8_t(past >> 8);
        files.emplace_back("shdr-past-list", riffFile("sfbk", { sdta, listChunk("pdta", { shdr }) }));
    }
    // The sample data's list running to the file's end, its "smpl" too, the headers before it.
    {
        Bytes tailData = riffFile("sfbk", { listChunk("pdta", { shdrChunk(h) }), sdta });
        files.emplace_back("smpl-at-end", tailData);
    }

    // A valid file followed by zeros, with a "RIFF" size that tells where it ends, one larger than
    // the file, one smaller than its first chunk, and none; and the lists behind the zeros.
    const Bytes valid = soundFontFile(w, h);
    files.emplace_back("zero-tail", zeroTail(valid, room));
    files.emplace_back("riff-huge-zero-tail", withRiffSize(zeroTail(valid, room), 0xFFFFFFFF));
    files.emplace_back("riff-small-zero-tail", withRiffSize(zeroTail(valid, room), 4));
    files.emplace_back("riff-zero-zero-tail", withRiffSize(zeroTail(valid, room), 0));
    {
        Bytes behind = zeroTail(riffFile("sfbk", { sdta }), room - pdta.size());
        behind.insert(behind.end(), pdta.begin(), pdta.end());
        files.emplace_back("pdta-behind-zeros", withRiffSize(behind, uint32_t(behind.size() - 8)));
    }
    return files;
}

void soundFontSeeds()
{
    // Control byte: bit 0 the target writes the "RIFF" head itself, bit 1 a long run of zeros after.
    const Bytes file = soundFont();
    seed("fuzz_soundfont", "three.sf2", cat({ Bytes { 0 }, file }));
    seed("fuzz_soundfont", "headless.in", cat({ Bytes { 1 }, Bytes(file.begin() + 12, file.end()) }));
    seed("fuzz_soundfont", "no-smpl.sf2",
        cat({ Bytes { 0 }, riffFile("sfbk", { listChunk("pdta", { shdrChunk({ { "x", 0, 4, 0, 4 } }) }) }) }));
    for (const auto& [name, bytes] : soundFontSizeFiles(longest("fuzz_soundfont") - 1, 44100))
        seed("fuzz_soundfont", name + ".in", cat({ Bytes { 0 }, bytes }));
    // Bit 1: the target puts a long run of zeros after the file.
    seed("fuzz_soundfont", "long-tail.in", cat({ Bytes { 2 }, file }));
    seed("fuzz_soundfont", "long-tail-headless.in", cat({ Bytes { 3 }, Bytes(file.begin() + 12, file.end()) }));
    // A sample data list whose body is the zeros: some 33 million empty chunks in a row.
    Bytes emptyChunks { 3 };
    putTag(emptyChunks, "LIST");
    put32(emptyChunks, 0x0FFFFFF0);
    putTag(emptyChunks, "sdta");
    seed("fuzz_soundfont", "empty-chunks.in", emptyChunks);
}

void configSeeds()
{
    Bytes data(kConfigDataBytes, 0);
    data[0] = 10;
    const uint8_t link[6] = { 2, 3, 16, 0, 9, 10 }; // a divider of 10 is stored as 0D 0A
    std::copy(link, link + 6, data.begin() + 1);
    data[7] = 26;
    data[11] = 1;
    const WaveSettingsBlock block = encodeWaveSettings(WaveDialogSettings {});
    std::copy(block.begin(), block.end(), data.begin() + 12);
    data[3046] = 1;
    data[3048] = 1;
    seed("fuzz_config_file", "full.cfg", encodeConfigBytes(data));
    data.resize(20);
    seed("fuzz_config_file", "short.cfg", encodeConfigBytes(data));
}

void waveSettingsSeeds()
{
    WaveGenModel model(nullptr, nullptr); // the engine's defaults
    auto file = [&] {
        const WaveSettingsBlock block = encodeWaveSettings(model.dialogSettings());
        return encodeConfigBytes(Bytes(block.begin(), block.end()));
    };
    seed("fuzz_wave_settings", "defaults.in", file());
    for (int k = 0; k < 6; ++k) {
        model.editModel(k);
        model.editDcoWave(k % 4, k % 5);
        model.editLengthMode(k % 5);
        seed("fuzz_wave_settings", "model" + std::to_string(k) + ".in", file());
    }
}

void frameSeeds()
{
    using namespace sysex;
    const std::vector<uint16_t> words = sineWords(120, 30, 1500);
    auto m = smallImage(false);
    const Bytes sample = cat({ dumpHeader(0, 0, kPeriod31250, 120, 10, 100), dataPacket(0, 0, words.data(), 60),
        dataPacket(0, 1, words.data() + 60, 60) });
    seed("fuzz_frames", "sample.in", cat({ Bytes { 1, 0, 1, 0 }, sample }));
    seed(
        "fuzz_frames", "sound.in", cat({ Bytes { 1, 0, 0, 0 }, paramDump(0, m->m_soundparam_au8[0], kSoundRawBytes) }));
    seed("fuzz_frames", "preset.in",
        cat({ Bytes { 1, 2, 0, 0 }, paramDump(0x42, m->m_presetparam_au8[2], kPresetRawBytes) }));
    seed("fuzz_frames", "map.in", cat({ Bytes { 1, 3, 0, 0 }, paramDump(0x63, m->m_mapparam_au8[3], kMapRawBytes) }));
    seed("fuzz_frames", "handshakes.in",
        cat({ Bytes { 0, 0, 1, 0 }, handshake(kAck, 0, 0), handshake(kNak, 0, 1), handshake(kWait, 0, 2),
            handshake(kCancel, 0, 3), genericDumpRequest(0x61), sampleDumpRequest(4), baudRate(8) }));
}

void importSeeds()
{
    // Five control bytes (tests/fuzz/ImporterFuzz.cpp), then the file.
    int n = 0;
    for (const Bytes& file : waveFiles()) {
        const uint8_t road = uint8_t((n % 2 ? 0x08 : 0) | (n % 3) << 4 | (n % 3) << 1);
        seed("fuzz_import", "wave" + std::to_string(n) + ".in",
            cat({ Bytes { road, uint8_t(n * 5), 0x20, 0x70, 0 }, file }));
        ++n;
    }
    seed("fuzz_import", "soundfont.in", cat({ Bytes { 0x11, 0x13, 0x81, 0x89, 0 }, soundFont() }));
    seed("fuzz_import", "soundfont-stereo.in", cat({ Bytes { 0x59, 0x02, 0x00, 0x7F, 0 }, soundFont() }));

    // The size files at the target rate of 31250 Hz, which the import copies rather than
    // converts: the time goes to the reading. WAV road mono into slot 2, SoundFont road stereo.
    const size_t room = longest("fuzz_import") - 5;
    for (const auto& [name, bytes] : waveSizeFiles(room))
        seed("fuzz_import", "wave-" + name + ".in", cat({ Bytes { 0x10, 0x02, 0x00, 0x7F, 0 }, bytes }));
    // As many 8-bit frames as the room takes: with scripts/fuzz.sh's length, more than the import
    // takes of a source (0x80800 words).
    Bytes frames((room - 64) & ~size_t(1));
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = uint8_t(128 + std::lround(100 * std::sin(2 * M_PI * double(i) / 50)));
    seed("fuzz_import", "wave-long-data.in",
        cat({ Bytes { 0x10, 0x02, 0x00, 0x7F, 0 },
            riff({ chunk("fmt ", fmtBody(1, 31250, 8)), chunk("data", frames) }) }));
    for (const auto& [name, bytes] : soundFontSizeFiles(room, 31250))
        seed("fuzz_import", "sf-" + name + ".in", cat({ Bytes { 0x19, 0x11, 0x00, 0x7F, 0 }, bytes }));
    // Byte 4 bit 0: the target puts a long run of zeros after the file.
    seed("fuzz_import", "wave-long-tail.in", cat({ Bytes { 0x18, 0x03, 0x00, 0x7F, 1 }, plainWav(300) }));
    seed("fuzz_import", "sf-long-tail.in", cat({ Bytes { 0x11, 0x04, 0x00, 0x7F, 1 }, soundFont() }));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [<target>=<bytes> ...]\n", argv[0]);
        return 2;
    }
    g_folder = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        const size_t bytes = eq == std::string::npos ? 0 : size_t(std::strtoull(arg.c_str() + eq + 1, nullptr, 10));
        if (bytes < 4096) {
            std::fprintf(stderr, "%s: %s: expected <target>=<bytes>, 4096 bytes or more\n", argv[0], argv[i]);
            return 2;
        }
        g_longest[arg.substr(0, eq)] = bytes;
    }
    ::mkdir(g_folder.c_str(), 0777);
    dataFileSeeds();
    soundFileSeeds();
    mapFileSeeds();
    presetFileSeeds();
    waveSeeds();
    soundFontSeeds();
    configSeeds();
    waveSettingsSeeds();
    frameSeeds();
    importSeeds();
    return g_failures ? 1 : 0;
}
