/*
 * Converts one channel of 12-bit offset-binary words to another rate with libsamplerate's one-shot
 * call, and scales loop points by the same ratio. Words become floats centred on zero, go through
 * the converter into a buffer sized from the ratio, and return through shorts as offset words
 * clamped to 0..4095.
 */
#include "samples/RateConverter.h"

#include <samplerate.h>

#include <algorithm>
#include <chrono>
#include <cmath>

ConversionResult convertRate(
    const uint16_t* words, uint32_t count, uint32_t inputRate, uint32_t targetRate, std::vector<uint16_t>& out)
{
    ConversionResult result;
    out.clear();
    // A null input is treated as empty, so equal rates give an empty copy.
    if (!words)
        count = 0;
    if (inputRate == targetRate) {
        out.assign(words, words + std::min(count, kConvertedMaxWords));
        result.ok = true;
        return result;
    }
    const double ratio = inputRate ? double(targetRate) / double(inputRate) : 0.0;
    if (inputRate == 0 || !src_is_valid_ratio(ratio)) {
        result.error = "invalid conversion ratio";
        return result;
    }
    // Checked after the ratio, so an empty input with a bad ratio still reports the error.
    if (count == 0) {
        result.ok = true;
        return result;
    }
    std::vector<float> in(count);
    for (uint32_t i = 0; i < count; ++i)
        in[i] = float(int32_t(words[i]) - 2048) * (1.0f / 32768.0f);
    // Room for what the ratio makes of the input and a little more, not the whole capacity: a short
    // sample then costs no fill of a 2 MB buffer.
    const double expected = std::ceil(double(count) * ratio) + 256.0;
    // Example: 1000 words at ratio 2 get 2256 floats.
    const uint32_t capacity = expected < double(kConvertCapacityWords) ? uint32_t(expected) : kConvertCapacityWords;
    std::vector<float> converted(capacity);
    SRC_DATA data {};
    data.data_in = in.data();
    data.data_out = converted.data();
    data.input_frames = long(count);
    data.output_frames = long(capacity);
    data.end_of_input = 1;
    data.src_ratio = ratio;
    const auto begin = std::chrono::steady_clock::now();
    const int error = src_simple(&data, SRC_SINC_BEST_QUALITY, 1);
    result.converterSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (error != 0) {
        result.error = src_strerror(error);
        return result;
    }
    // The generated count is kept non-negative and cut to kConvertedMaxWords.
    const uint32_t length = std::min<uint32_t>(uint32_t(std::max<long>(data.output_frames_gen, 0)), kConvertedMaxWords);
    std::vector<short> shorts(length);
    src_float_to_short_array(converted.data(), shorts.data(), int(length));
    out.resize(length);
    for (uint32_t i = 0; i < length; ++i)
        out[i] = uint16_t(std::clamp(int32_t(shorts[i]) + 2048, 0, 4095));
    result.ok = true;
    return result;
}

uint32_t scaleLoopPoint(uint32_t point, uint32_t sourceLength, uint32_t inputRate, uint32_t targetRate)
{
    point = std::min(point, sourceLength);
    if (inputRate == targetRate || inputRate == 0)
        return point;
    // Example: point 100 from 22050 Hz to 44100 Hz gives 200; fractions truncate.
    return uint32_t(double(point) * (double(targetRate) / double(inputRate)));
}
