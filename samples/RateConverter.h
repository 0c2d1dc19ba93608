#pragma once
// Rate conversion of one channel of 12-bit offset-binary words (2048 = silence) with the
// best-quality sinc converter of libsamplerate. The words are centred before the conversion and
// offset again after it, so silence stays silence; results are clamped to 0..4095.
//
// Threads: any; each call is independent (two channels may be converted at once).

#include <cstdint>
#include <string>
#include <vector>

// The output capacity of one conversion, and the longest result kept (one word less).
constexpr uint32_t kConvertCapacityWords = 0x80800;
constexpr uint32_t kConvertedMaxWords = 0x807FF;

struct ConversionResult {
    bool ok = false;
    std::string error; // the converter's error text when !ok
    // Seconds spent inside libsamplerate (for the benchmark's split).
    double converterSeconds = 0.0;
};

// Converts `count` words at inputRate to targetRate into `out` (resized to the converted length,
// at most kConvertedMaxWords). Equal rates copy. Refuses an input rate of 0 and any ratio that the
// converter rejects; `out` is then empty.
ConversionResult convertRate(
    const uint16_t* words, uint32_t count, uint32_t inputRate, uint32_t targetRate, std::vector<uint16_t>& out);

// A loop point in source words scaled to the target rate: point times target / input (double),
// truncated. The point is clamped to 0..sourceLength first.
uint32_t scaleLoopPoint(uint32_t point, uint32_t sourceLength, uint32_t inputRate, uint32_t targetRate);
