// Rate conversion with the real converter on short signals.

#include "samples/RateConverter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rounds each word to the nearest integer around 2048. With the default amplitude of 1500, every
// word lies in 548..3548.
std::vector<uint16_t> sine(double hz, uint32_t rate, uint32_t count, double amplitude = 1500)
{
    std::vector<uint16_t> out(count);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = uint16_t(2048 + std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    return out;
}

// Frequency from the upward zero crossings of the middle half (linear interpolation between words).
double measuredHz(const std::vector<uint16_t>& w, uint32_t rate)
{
    std::vector<double> crossings;
    for (size_t i = w.size() / 4; i + 1 < w.size() * 3 / 4; ++i) {
        const double a = double(w[i]) - 2048, b = double(w[i + 1]) - 2048;
        if (a < 0 && b >= 0)
            crossings.push_back(double(i) + a / (a - b));
    }
    // Two crossings are needed to span one period.
    if (crossings.size() < 2)
        return 0;
    return (crossings.size() - 1) * double(rate) / (crossings.back() - crossings.front());
}

// Each input rate below is converted to each of these targets.
const uint32_t kTargets[] = { 15625, 31250, 41667 };

TEST(RateConversion, KeepsLengthFrequencyAndSilence)
{
    for (uint32_t input : { 22050u, 44100u, 48000u, 96000u }) {
        // Half a second of 440 Hz at the input rate; at 22050 that is 11025 words.
        const std::vector<uint16_t> source = sine(440, input, input / 2);
        for (uint32_t target : kTargets) {
            std::vector<uint16_t> out;
            ASSERT_TRUE(convertRate(source.data(), uint32_t(source.size()), input, target, out).ok);
            // The length scales by target over input. For example, 22050 words from 44100 to 31250
            // expect 15625.
            const double expected = double(source.size()) * target / input;
            EXPECT_NEAR(double(out.size()), expected, 2.0) << input << " -> " << target;
            EXPECT_NEAR(measuredHz(out, target), 440.0, 0.5) << input << " -> " << target;
            int peak = 0;
            // Only words at least 100 from either end are counted, so the level is checked on the
            // inner part alone.
            for (size_t i = 100; i + 100 < out.size(); ++i)
                peak = std::max(peak, std::abs(int(out[i]) - 2048));
            EXPECT_NEAR(peak, 1500, 30) << "the level stays: " << input << " -> " << target;

            // Every output word must stay at 2048, including the first and last, so the conversion
            // adds no offset at the edges.
            const std::vector<uint16_t> silence(2000, 2048);
            ASSERT_TRUE(convertRate(silence.data(), 2000, input, target, out).ok);
            for (uint16_t w : out)
                ASSERT_EQ(w, 2048) << "silence stays silence, also at the ends";
        }
    }
}

TEST(RateConversion, LengthIsCappedOneWordBelowTheCapacity)
{
    // The input fills the whole capacity with silence, which makes upsampling overrun the output
    // limit.
    const std::vector<uint16_t> full(kConvertCapacityWords, 2048);
    std::vector<uint16_t> out;
    // Raising 15625 to 41667 asks for about 2.67 times the input, so the length stops at
    // kConvertedMaxWords.
    ASSERT_TRUE(convertRate(full.data(), kConvertCapacityWords, 15625, 41667, out).ok);
    EXPECT_EQ(out.size(), kConvertedMaxWords);
    // Lowering 96000 to 41667 gives about 0.434 of the input, which stays below the cap and
    // follows the plain ratio.
    ASSERT_TRUE(convertRate(full.data(), kConvertCapacityWords, 96000, 41667, out).ok);
    EXPECT_LT(out.size(), kConvertedMaxWords);
    EXPECT_NEAR(double(out.size()), kConvertCapacityWords * 41667.0 / 96000.0, 2.0);
    // Equal rates copy, with the same cap.
    ASSERT_TRUE(convertRate(full.data(), kConvertCapacityWords, 31250, 31250, out).ok);
    // Equal rates still stop at the same maximum as a conversion, even though the words are
    // copied.
    EXPECT_EQ(out.size(), kConvertedMaxWords);
}

TEST(RateConversion, ClampsToTwelveBitsAndRefusesBadRates)
{
    // A full-scale square overshoots after filtering; the words stay within 12 bits.
    std::vector<uint16_t> square(4000);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 50) % 2 ? 4095 : 0;
    std::vector<uint16_t> out;
    // The square switches between 0 and 4095 every 50 words. The output must touch both ends
    // exactly, so filter overshoot is clamped to the 12-bit range rather than wrapped.
    ASSERT_TRUE(convertRate(square.data(), 4000, 44100, 41667, out).ok);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 4095);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), 0);

    // Input rates 0 and 1 both fail. Each gives an error text and leaves out empty, although out
    // still held the square's conversion from just before.
    for (uint32_t input : { 0u, 1u }) {
        const ConversionResult r = convertRate(square.data(), 4000, input, 41667, out);
        EXPECT_FALSE(r.ok) << input;
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(out.empty());
    }
}

TEST(RateConversion, LoopPointsScaleAndTruncate)
{
    // Loop points scale by target over input and round down: 1000 × 31250 / 44100 = 708.6 gives
    // 708, and 2000 gives 1417.2, so 1417.
    EXPECT_EQ(scaleLoopPoint(1000, 5000, 44100, 31250), 708u);
    EXPECT_EQ(scaleLoopPoint(2000, 5000, 44100, 31250), 1417u);
    EXPECT_EQ(scaleLoopPoint(2000, 5000, 31250, 31250), 2000u);
    // Clamped to the source first: a header loop far past the end stays inside.
    EXPECT_EQ(scaleLoopPoint(0xFFFFFFFF, 5000, 15625, 41667), uint32_t(5000 * (41667.0 / 15625.0)));
}

} // namespace
