// Writes the seed inputs of every fuzz target into <folder>/<target>/, built with the same byte
// builders the unit tests use (tests/samples' WAV and SoundFont builders, the link's frame
// builders of tests/support) and with the program's own writers for its own files. Nothing binary
// is kept in the source tree: scripts/fuzz.sh runs this before the targets.
//
//   fuzz_seeds <folder>
#include "instrument/DataFile.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MemoryImageOps.h"
#include "map/MapRecords.h"
#include "samples/SoundFontBytes.h"
#include "samples/WaveBytes.h"
#include "sound/SoundFile.h"
#include "support/SysexFrames.h"
#include "app/ConfigFile.h"
#include "wavegen/WaveGenModel.h"
#include "wavegen/WaveSettings.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::string g_folder;
int g_failures = 0;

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

void waveSeeds()
{
    int n = 0;
    for (const Bytes& file : waveFiles()) {
        seed("fuzz_wave", "file" + std::to_string(n) + ".in", cat({ Bytes { uint8_t(n) }, file }));
        ++n;
    }
}

void soundFontSeeds()
{
    const Bytes file = soundFont();
    seed("fuzz_soundfont", "three.sf2", file);
    // An odd first byte stands for the "RIFF" size "sfbk" head.
    seed("fuzz_soundfont", "headless.in", cat({ Bytes { 1 }, Bytes(file.begin() + 12, file.end()) }));
    seed("fuzz_soundfont", "no-smpl.sf2",
        riffFile("sfbk", { listChunk("pdta", { shdrChunk({ { "x", 0, 4, 0, 4 } }) }) }));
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
    seed("fuzz_frames", "sound.in", cat({ Bytes { 1, 0, 0, 0 }, paramDump(0, m->m_soundparam_au8[0], kSoundRawBytes) }));
    seed("fuzz_frames", "preset.in", cat({ Bytes { 1, 2, 0, 0 }, paramDump(0x42, m->m_presetparam_au8[2], kPresetRawBytes) }));
    seed("fuzz_frames", "map.in", cat({ Bytes { 1, 3, 0, 0 }, paramDump(0x63, m->m_mapparam_au8[3], kMapRawBytes) }));
    seed("fuzz_frames", "handshakes.in",
        cat({ Bytes { 0, 0, 1, 0 }, handshake(kAck, 0, 0), handshake(kNak, 0, 1), handshake(kWait, 0, 2),
            handshake(kCancel, 0, 3), genericDumpRequest(0x61), sampleDumpRequest(4), baudRate(8) }));
}

void importSeeds()
{
    int n = 0;
    for (const Bytes& file : waveFiles()) {
        const uint8_t road = uint8_t((n % 2 ? 0x08 : 0) | (n % 3) << 4 | (n % 3) << 1);
        seed("fuzz_import", "wave" + std::to_string(n) + ".in", cat({ Bytes { road, uint8_t(n * 5), 0x20, 0x70 }, file }));
        ++n;
    }
    seed("fuzz_import", "soundfont.in", cat({ Bytes { 0x11, 0x13, 0x81, 0x89 }, soundFont() }));
    seed("fuzz_import", "soundfont-stereo.in", cat({ Bytes { 0x59, 0x02, 0x00, 0x7F }, soundFont() }));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    g_folder = argv[1];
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
