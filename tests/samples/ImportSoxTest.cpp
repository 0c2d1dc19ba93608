// WAV files written by sox at the usual rates, depths and channel counts, imported at each of the
// instrument's rates.

#include "instrument/TempFolder.h"
#include "samples/SampleImporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Estimates the frequency from the upward crossings of the 2048 centre. Each crossing is placed
// between two words by linear interpolation. The crossing count minus one is the number of whole
// periods, and those periods divided by their span in words, times the rate, gives Hz. With fewer
// than two crossings there is no span, so the result is 0.
double measuredHz(const uint16_t* w, uint32_t n, uint32_t rate)
{
    std::vector<double> crossings;
    // Only the middle half is scanned. For n = 8820 that runs i from 2205 to 6613, because i + 1
    // must stay below 6615.
    for (uint32_t i = n / 4; i + 1 < n * 3 / 4; ++i) {
        const double a = double(w[i]) - 2048, b = double(w[i + 1]) - 2048;
        // a / (a - b) is where the straight line between the two words meets zero. For example, a
        // = -100 and b = 300 give a crossing a quarter of the way to the next word.
        if (a < 0 && b >= 0)
            crossings.push_back(double(i) + a / (a - b));
    }
    return crossings.size() < 2 ? 0 : (crossings.size() - 1) * double(rate) / (crossings.back() - crossings.front());
}

TEST(ImportSox, EveryRateDepthAndChannelCountAtEveryTargetRate)
{
    // Every WAV here is made by the sox command, so the test is skipped rather than failed when
    // sox cannot run.
    if (std::system("sox --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox is not installed (scripts/deps.sh installs it)";
    TempFolder folder;
    for (int rate : { 22050, 44100, 48000, 96000 }) {
        for (int bits : { 8, 16, 24 }) {
            for (int channels : { 1, 2 }) {
                const std::string path = folder.path(
                    std::to_string(rate) + "_" + std::to_string(bits) + "_" + std::to_string(channels) + ".wav");
                // Asks for 0.2 s of a 500 Hz sine at the given rate, depth and channel count, 6 dB
                // below full scale. -D turns off sox's dither.
                const std::string command = "sox -D -n -r " + std::to_string(rate) + " -b " + std::to_string(bits)
                    + " -c " + std::to_string(channels) + " " + path
                    + " synth 0.2 sine 500 sine 500 gain -6 2>/dev/null";
                ASSERT_EQ(std::system(command.c_str()), 0) << command;
                for (uint32_t target : SampleImporter::kTargetRates) {
                    for (bool stereo : { false, true }) {
                        SampleImporter importer;
                        importer.setTargetRate(target);
                        ASSERT_TRUE(importer.loadWaveFile(path, ImportChannel::Right, stereo)) << path;
                        const std::string what = path + " -> " + std::to_string(target) + (stereo ? " stereo" : "");
                        EXPECT_EQ(importer.inputRate(), uint32_t(rate)) << what;
                        // The length must match 0.2 s at the target rate within two words. A 44100
                        // target, for instance, would give 8820.
                        EXPECT_NEAR(double(importer.convertedLength()), 0.2 * target, 2.0) << what;
                        EXPECT_NEAR(measuredHz(importer.left(), importer.convertedLength(), target), 500, 1.0) << what;
                        int peak = 0;
                        // The last four words are not counted. Even though sox wrote the sine at
                        // -6 dB, the peak must reach 2046 of the 2047 possible, because the import
                        // normalises.
                        for (uint32_t i = 0; i + 4 < importer.convertedLength(); ++i)
                            peak = std::max(peak, std::abs(int(importer.left()[i]) - 2048));
                        EXPECT_GE(peak, 2046) << "normalised: " << what;
                        if (stereo) {
                            EXPECT_NEAR(measuredHz(importer.right(), importer.convertedLength(), target), 500, 1.0)
                                << what;
                        }
                    }
                }
            }
        }
    }
}

} // namespace
