// libFuzzer target: arbitrary bytes as the wave generator's block in the configuration file
// (through the file's line-end translation), loaded into a fresh dialog model, which checks them,
// restores the rate and the periods and renders the wave once.
#include "app/ConfigFile.h"
#include "wavegen/WaveGenModel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WaveGenModel model(nullptr, nullptr); // the engine's defaults, as at start-up
    ConfigReader reader(std::vector<uint8_t>(data, data + size));
    ScopedConfigFile scope(&reader);
    model.loadSettings();
    if (model.m_length_u32 > kWaveBufferWords)
        __builtin_trap();
    for (uint32_t i = 0; i < model.m_length_u32; ++i)
        if (model.m_wave_au16[i] < 1 || model.m_wave_au16[i] > 4095)
            __builtin_trap(); // a normalised wave lies in 1..4095, a silent one at 2048
    return 0;
}
