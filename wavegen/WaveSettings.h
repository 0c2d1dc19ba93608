#pragma once
// The wave generator's settings block in the configuration file: 3034 bytes, eighteen items
// written one after another with no alignment between them. Fourteen hold the engine's parameter
// records (every multi-byte integer little-endian, reserved bytes carried as they are), the last
// four the dialog's note, length, length mode and rate index:
//
//    offset  size  item
//         0   304  DCO 1..4 oscillator records (76 bytes each)
//       304   304  pulse-width LFOs of DCO 1..4
//       608   304  pitch LFOs of DCO 1..4
//       912   384  pulse-width envelopes of DCO 1..4 (96 bytes each)
//      1296   384  pitch envelopes of DCO 1..4
//      1680    96  global envelope 1
//      1776    96  global envelope 2
//      1872    96  output envelope
//      1968   152  global LFO 1, global LFO 2
//      2120     4  model
//      2124     1  FM algorithm
//      2125   384  amplitude envelopes of DCO 1..4
//      2509   304  amplitude LFOs of DCO 1..4
//      2813   208  tune and transpose of DCO 1..4 (52 bytes each)
//      3021     1  note
//      3022     4  length in words
//      3026     4  length mode
//      3030     4  rate index
//
// Threads: GUI thread only (it reads and writes the engine's globals).

#include "app/ConfigStream.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t kWaveSettingsBytes = 3034;
constexpr size_t kWaveSettingsItems = 18;
constexpr std::array<uint16_t, kWaveSettingsItems> kWaveSettingsItemBytes { 304, 304, 304, 384, 384, 96, 96, 96, 152, 4,
    1, 384, 304, 208, 1, 4, 4, 4 };
constexpr size_t kOscillatorRecordBytes = 76;
constexpr size_t kEnvelopeRecordBytes = 96;
constexpr size_t kTuningRecordBytes = 52;

// The four values of the dialog that travel in the block.
struct WaveDialogSettings {
    uint8_t note_u8 = 36;
    uint32_t length_u32 = 1000;
    uint32_t lengthMode_u32 = 0;
    uint32_t rateIndex_u32 = 2;
};

using WaveSettingsBlock = std::array<uint8_t, kWaveSettingsBytes>;

// The block of the engine's records as they stand and the dialog's values.
WaveSettingsBlock encodeWaveSettings(const WaveDialogSettings& dialog);

// Takes the first `items` items (0..18) of `block` into the engine's records and `dialog`; the
// items after them keep their values.
void applyWaveSettings(const WaveSettingsBlock& block, size_t items, WaveDialogSettings& dialog);

// Replaces the loaded values that would overrun the wave buffer or that no choice of the pages
// can show by their defaults: rate index (0..2, else 2), length mode (0..4, else 0), length
// (0..262144, else 1000), model (0..5, else 4) and the waveform of every DCO and amplitude LFO
// (0..4, else 0). Every other value keeps what was loaded; the engine's own rules apply to it.
void checkWaveSettings(WaveDialogSettings& dialog);

// Reads the items one by one into `block` and returns how many were read completely. The stream
// stops at the first item cut short, so a partly read item and every item after it stay out.
size_t readWaveSettings(ConfigStream& stream, WaveSettingsBlock& block);
// Writes the eighteen items one by one; false when any write failed.
bool writeWaveSettings(ConfigStream& stream, const WaveSettingsBlock& block);
