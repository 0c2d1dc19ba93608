// libFuzzer target: arbitrary bytes as the configuration file, read in the order start-up reads
// it (font size, link settings, audio device, "MIDI Keyboard" flag, the wave generator's block,
// the option flags) with every range check applied. What was read, written back in the same order
// and read again, must give the same values: a setting survives a run of the program.
#include "FuzzSupport.h"
#include "app/ConfigFile.h"
#include "instrument/MidiInterface.h"
#include "wavegen/SynthEngine.h"
#include "wavegen/WaveSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct Settings {
    uint8_t font = kDefaultFontSize;
    std::array<uint8_t, 6> link {};
    int32_t audio = 0;
    uint8_t keyboard = 0;
    WaveDialogSettings wave;
    WaveSettingsBlock engine {}; // the engine's records as the block holds them after the load
    OptionFlags options;
};

Settings readAll(const std::vector<uint8_t>& file)
{
    ConfigReader reader(file);
    ScopedConfigFile scope(&reader);
    Settings s;
    readFontSize(s.font);
    MidiInterface midi(std::make_unique<QuietPorts>(), nullptr, nullptr);
    midi.loadSettings();
    s.link = { midi.m_input_port_u8, midi.m_output_port_u8, midi.m_channel_u8, midi.m_use_midi_u8,
        midi.m_com_port_u8, midi.m_divider_u8 };
    readAudioDevice(s.audio);
    readFlagByte(s.keyboard);
    // The engine starts from its defaults, as at start-up.
    synth::synthResetEnvelopes();
    synth::synthResetOscillators();
    synth::synthInit();
    WaveSettingsBlock block {};
    const size_t items = readWaveSettings(*g_configFile, block);
    FUZZ_CHECK(items <= kWaveSettingsItems);
    applyWaveSettings(block, items, s.wave);
    checkWaveSettings(s.wave);
    s.engine = encodeWaveSettings(s.wave);
    s.options.load();
    FUZZ_CHECK(s.font >= 4 && s.font <= 12);
    FUZZ_CHECK(s.link[2] >= 1 && s.link[2] <= 16);
    FUZZ_CHECK(s.wave.rateIndex_u32 <= 2 && s.wave.lengthMode_u32 <= 4 && s.wave.length_u32 <= 262144);
    return s;
}

std::vector<uint8_t> writeAll(const Settings& s)
{
    ConfigWriter writer;
    ScopedConfigFile scope(&writer);
    writeFontSize(s.font);
    g_configFile->write(s.link.data(), s.link.size());
    writeAudioDevice(s.audio);
    writeFlagByte(s.keyboard);
    writeWaveSettings(*g_configFile, s.engine);
    s.options.save();
    return writer.fileBytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Settings first = readAll(std::vector<uint8_t>(data, data + size));
    const std::vector<uint8_t> written = writeAll(first);
    FUZZ_CHECK(written.size() >= kConfigDataBytes && written.size() <= kConfigMaxFileBytes);
    const Settings second = readAll(written);
    FUZZ_CHECK(second.font == first.font && second.link == first.link && second.audio == first.audio);
    FUZZ_CHECK(second.keyboard == first.keyboard);
    FUZZ_CHECK(second.engine == first.engine);
    FUZZ_CHECK(second.options.online_u8 == first.options.online_u8);
    FUZZ_CHECK(second.options.extended_memory_u8 == first.options.extended_memory_u8);
    FUZZ_CHECK(second.options.intelligent_loop_points_u8 == first.options.intelligent_loop_points_u8);
    FUZZ_CHECK(second.options.rx_handshake_u8 == first.options.rx_handshake_u8);
    return 0;
}
