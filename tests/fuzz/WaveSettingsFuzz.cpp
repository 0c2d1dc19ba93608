// libFuzzer target: arbitrary bytes as the wave generator's block in the configuration file
// (through the file's line-end translation), loaded into the dialog's model as start-up loads it:
// the block is checked, the rate and the periods are restored and the wave is rendered once.
#include "FuzzSupport.h"
#include "app/ConfigFile.h"
#include "wavegen/SynthEngine.h"
#include "wavegen/WaveGenModel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// One model for every input: a new one would fill its whole wave buffer first, which costs more
// than most renders. Before each input it is put back as construction leaves it: the dialog's
// values at their defaults and the engine at its own.
WaveGenModel& startUpModel()
{
    static WaveGenModel model(nullptr, nullptr);
    const WaveDialogSettings defaults;
    model.m_note_u8 = defaults.note_u8;
    model.m_length_u32 = defaults.length_u32;
    model.m_length_mode_u32 = defaults.lengthMode_u32;
    model.m_rate_index_u32 = defaults.rateIndex_u32;
    synth::g_synthRate_u16 = uint16_t(waveRateHz(defaults.rateIndex_u32));
    synth::synthResetEnvelopes();
    synth::synthResetOscillators();
    synth::synthInit();
    return model;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WaveGenModel& model = startUpModel();
    ConfigReader reader(std::vector<uint8_t>(data, data + size));
    ScopedConfigFile scope(&reader);
    model.loadSettings();
    FUZZ_CHECK(model.m_length_u32 <= kWaveBufferWords);
    for (uint32_t i = 0; i < model.m_length_u32; ++i)
        FUZZ_CHECK(model.m_wave_au16[i] >= 1 && model.m_wave_au16[i] <= 4095); // normalised, or silent at 2048
    return 0;
}
