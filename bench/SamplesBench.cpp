// SoundFont loading and sample import conversion.
//
//   bench_samples [soundfont.sf2]
//
// SoundFont: SoundFont::load and the listing of every sample name of the largest SoundFont found
// (the argument, else /usr/share/sounds/sf2/FluidR3_GM.sf2 when installed, else TimGM6mb.sf2),
// against `cat file > /dev/null` of the same file with a warm cache. Medians of 7 runs.
//
// Conversion: a 60-s stereo 44.1 kHz WAV (written by the program itself) through the import road
// at each target rate (read, both channels converted side by side, normalised), and one channel
// through convertRate with the time inside libsamplerate split off. The import road takes at
// most 0x80800 words of a source, as the dialog does. Medians of 5 runs.

#include "samples/RateConverter.h"
#include "samples/SampleImporter.h"
#include "samples/SoundFont.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v);
    put16(out, v >> 16);
}

std::string writeLongWav()
{
    const uint32_t rate = 44100, frames = 60 * rate;
    std::vector<uint8_t> file;
    file.insert(file.end(), { 'R', 'I', 'F', 'F' });
    put32(file, 36 + frames * 4);
    file.insert(file.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put32(file, 16);
    put16(file, 1);
    put16(file, 2);
    put32(file, rate);
    put32(file, rate * 4);
    put16(file, 4);
    put16(file, 16);
    file.insert(file.end(), { 'd', 'a', 't', 'a' });
    put32(file, frames * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        put16(file, uint16_t(int16_t(std::lround(20000 * std::sin(2 * M_PI * 440.0 * i / rate)))));
        put16(file, uint16_t(int16_t(std::lround(15000 * std::sin(2 * M_PI * 660.0 * i / rate)))));
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vestrik-bench-60s.wav";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return path;
}

void benchSoundFont(const std::string& path)
{
    const std::string cat = "cat '" + path + "' > /dev/null";
    for (int i = 0; i < 2; ++i)
        if (std::system(cat.c_str()) != 0)
            return;
    std::vector<double> catTimes, loadTimes;
    size_t listed = 0, words = 0;
    for (int run = 0; run < 7; ++run) {
        double t = now();
        if (std::system(cat.c_str()) != 0)
            return;
        catTimes.push_back(now() - t);
        t = now();
        SoundFont font;
        font.load(path);
        std::vector<std::string> names;
        for (const SoundFontSample& s : font.m_samples)
            names.push_back(s.m_name_str);
        loadTimes.push_back(now() - t);
        listed = names.size();
        words = font.sampleDataWords();
    }
    const double c = median(catTimes), l = median(loadTimes);
    std::printf("SoundFont %s: %zu samples, %zu words\n", path.c_str(), listed, words);
    std::printf("  load and list %8.1f ms   cat > /dev/null %8.1f ms   ratio %.2f\n", l * 1e3, c * 1e3, l / c);
}

void benchConversion()
{
    const std::string path = writeLongWav();
    Wave wave;
    wave.load(path, 1);
    const std::vector<uint16_t> channel(wave.m_samples_ai16.begin(),
        wave.m_samples_ai16.begin() + std::min<uint32_t>(wave.m_count_u32, SampleImporter::kMaxRawWords));
    std::printf("60-s stereo 44.1 kHz WAV; the import road takes %zu words per channel\n", channel.size());
    for (uint32_t target : SampleImporter::kTargetRates) {
        std::vector<double> road, total, inside;
        for (int run = 0; run < 5; ++run) {
            SampleImporter importer;
            importer.setTargetRate(target);
            double t = now();
            importer.loadWaveFile(path, ImportChannel::Right, true);
            road.push_back(now() - t);

            std::vector<uint16_t> out;
            t = now();
            const ConversionResult r = convertRate(channel.data(), uint32_t(channel.size()), 44100, target, out);
            total.push_back(now() - t);
            inside.push_back(r.converterSeconds);
        }
        const double tt = median(total), in = median(inside);
        std::printf("  -> %5u Hz: import road (read + 2 channels + normalise) %7.1f ms; one channel %7.1f ms, "
                    "outside libsamplerate %5.2f ms (%.2f %%)\n",
            target, median(road) * 1e3, tt * 1e3, (tt - in) * 1e3, 100.0 * (tt - in) / tt);
    }
    unlink(path.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::string font = argc > 1 ? argv[1] : "";
    for (const char* candidate : { "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2" })
        if (font.empty() && access(candidate, R_OK) == 0)
            font = candidate;
    if (font.empty())
        std::printf("No SoundFont installed: the SoundFont benchmark is skipped\n");
    else
        benchSoundFont(font);
    benchConversion();
    return 0;
}
