#include "samples/SampleImporter.h"

#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "samples/RateConverter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <thread>

namespace {

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

constexpr uint32_t SampleImporter::kTargetRates[3];

SampleImporter::SampleImporter()
    : m_left_au16(kConvertCapacityWords, kSilence)
    , m_right_au16(kConvertCapacityWords, kSilence)
    , m_sound_font(std::make_shared<SoundFont>())
{
}

bool SampleImporter::isWavePath(const std::string& path)
{
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find(".wav") != std::string::npos;
}

void SampleImporter::clearConversion()
{
    m_raw_length_u32 = 0;
    m_length_u32 = 0;
    m_start_i32 = 0;
    m_end_i32 = 0;
    m_loop_start_u32 = 0;
    m_loop_end_u32 = 0;
    std::fill(m_left_au16.begin(), m_left_au16.begin() + m_left_written_u32, kSilence);
    std::fill(m_right_au16.begin(), m_right_au16.begin() + m_right_written_u32, kSilence);
    m_left_written_u32 = 0;
    m_right_written_u32 = 0;
}

bool SampleImporter::loadWaveFile(const std::string& path, ImportChannel channel, bool stereo)
{
    if (path.empty())
        return m_length_u32 != 0;
    // The SoundFont's words serve no more; its list stays, for a copy that may be put back.
    m_sound_font->releaseWords();
    m_name_str = fileNameOf(path);
    m_root_key_u8 = kNoRootKey;
    return readWave(path, channel, stereo);
}

bool SampleImporter::reloadChannel(ImportChannel channel, bool stereo)
{
    if (m_source != Source::Wave || m_path_str.empty())
        return m_length_u32 != 0;
    return readWave(m_path_str, channel, stereo);
}

bool SampleImporter::readWave(const std::string& path, ImportChannel channel, bool stereo)
{
    m_source = Source::Wave;
    m_path_str = path;
    m_channel = channel;
    m_stereo_b = stereo;
    Wave wave;
    if (!wave.load(path, stereo ? 1 : int(channel))) {
        m_load_error_str = wave.m_error_str;
        m_path_str.clear();
        clearConversion();
        return false;
    }
    m_raw_length_u32 = std::min(wave.m_count_u32, kMaxRawWords);
    m_input_rate_u32 = wave.m_rate_u32;
    m_loop_type_u32 = wave.m_loop_type_u32;
    m_raw_loop_start_u32 = wave.m_loop_start_u32;
    m_raw_loop_end_u32 = wave.m_loop_end_u32;
    if (m_raw_length_u32 == 0) {
        m_load_error_str = wave.m_error_str;
        clearConversion();
        return false;
    }
    m_raw_left_au16.assign(wave.m_samples_ai16.begin(), wave.m_samples_ai16.begin() + m_raw_length_u32);
    m_raw_right_au16.clear();
    if (stereo) {
        // The second channel; a one-channel file gives both channels the same words.
        Wave second;
        if (second.load(path, 2)) {
            const uint32_t n = std::min(second.m_count_u32, m_raw_length_u32);
            m_raw_right_au16.assign(second.m_samples_ai16.begin(), second.m_samples_ai16.begin() + n);
        }
        m_raw_right_au16.resize(m_raw_length_u32, kSilence);
    }
    return convert();
}

bool SampleImporter::loadSoundFontFile(const std::string& path, bool stereo)
{
    m_source = Source::SoundFont;
    m_path_str = path;
    m_stereo_b = stereo;
    m_loop_type_u32 = uint32_t(WaveLoopType::None);
    // The last file's words go before this one is read: a copy of the importer kept to be put back
    // (LoadSampleDlg keeps one while a load runs) then holds its list but not its words.
    m_sound_font->releaseWords();
    m_sound_font = std::make_shared<SoundFont>();
    m_sound_font->load(path);
    m_sound_font_index = 0;
    if (m_sound_font->m_samples.empty()) {
        m_load_error_str = m_sound_font->m_error_str;
        clearConversion();
        return false;
    }
    return selectSoundFontSample(0, stereo);
}

bool SampleImporter::selectSoundFontSample(size_t n, bool stereo)
{
    if (m_source != Source::SoundFont || n >= m_sound_font->m_samples.size())
        return false;
    if (!m_sound_font->hasWords()) {
        // The list was put back after a failed load, without its words: read them again.
        auto again = std::make_shared<SoundFont>();
        again->load(m_path_str);
        if (again->m_samples.size() != m_sound_font->m_samples.size()) {
            m_load_error_str = again->m_samples.empty() ? again->m_error_str : "it has changed since it was read";
            clearConversion();
            return false;
        }
        m_sound_font = std::move(again);
    }
    const SoundFontSample& sample = m_sound_font->m_samples[n];
    m_sound_font_index = n;
    m_stereo_b = stereo;
    m_raw_length_u32 = std::min(sample.m_length_u32, kMaxRawWords);
    m_input_rate_u32 = sample.m_rate_u32;
    m_raw_left_au16.assign(sample.m_data_au16.begin(), sample.m_data_au16.begin() + m_raw_length_u32);
    if (stereo)
        m_raw_right_au16 = m_raw_left_au16;
    else
        m_raw_right_au16.clear();
    m_raw_loop_start_u32 = sample.m_loop_start_u32;
    m_raw_loop_end_u32 = sample.m_loop_end_u32;
    // Keys above 127 do not exist: no root key then.
    m_root_key_u8 = sample.m_root_pitch_u8 > 127 ? kNoRootKey : uint8_t(sample.m_root_pitch_u8 + 12);
    m_name_str = sample.m_name_str;
    return convert();
}

bool SampleImporter::matchStereo(bool stereo)
{
    if (stereo == m_stereo_b)
        return m_length_u32 != 0;
    m_stereo_b = stereo;
    switch (m_source) {
    case Source::Wave:
        if (m_path_str.empty())
            return m_length_u32 != 0;
        return readWave(m_path_str, m_channel, stereo);
    case Source::SoundFont:
        if (!selectSoundFontSample(m_sound_font_index, stereo)) {
            clearConversion();
            return false;
        }
        return true;
    case Source::None:
        break;
    }
    return m_length_u32 != 0;
}

bool SampleImporter::convert()
{
    if (m_raw_length_u32 == 0)
        return m_length_u32 != 0;
    m_loop_start_u32 = scaleLoopPoint(m_raw_loop_start_u32, m_raw_length_u32, m_input_rate_u32, m_target_rate_u32);
    m_loop_end_u32 = scaleLoopPoint(m_raw_loop_end_u32, m_raw_length_u32, m_input_rate_u32, m_target_rate_u32);

    // The two channels of a stereo source are independent: convert the right one beside the left.
    // What the right one's thread could not do (memory) is thrown here once it has ended; without a
    // thread, this one converts both.
    std::vector<uint16_t> left, right;
    ConversionResult rightResult;
    std::exception_ptr rightFailed;
    const bool stereo = m_stereo_b && m_raw_right_au16.size() >= m_raw_length_u32;
    auto convertRight = [&] {
        try {
            rightResult
                = convertRate(m_raw_right_au16.data(), m_raw_length_u32, m_input_rate_u32, m_target_rate_u32, right);
        } catch (...) {
            rightFailed = std::current_exception();
        }
    };
    std::thread rightThread;
    if (stereo) {
        try {
            rightThread = std::thread(convertRight);
        } catch (const std::exception&) {
            // No thread to be had: the right channel is converted here, after the left.
        }
    }
    ConversionResult leftResult;
    std::exception_ptr leftFailed;
    try {
        leftResult = convertRate(m_raw_left_au16.data(), m_raw_length_u32, m_input_rate_u32, m_target_rate_u32, left);
    } catch (...) {
        leftFailed = std::current_exception();
    }
    if (rightThread.joinable())
        rightThread.join();
    else if (stereo && !leftFailed)
        convertRight();
    for (const std::exception_ptr& failure : { leftFailed, rightFailed })
        if (failure)
            std::rethrow_exception(failure);
    const ConversionResult& failed = !leftResult.ok ? leftResult : rightResult;
    if (!leftResult.ok || (stereo && !rightResult.ok)) {
        logMessage("Sample rate conversion of %s from %u Hz failed: %s", m_path_str.c_str(), m_input_rate_u32,
            failed.error.c_str());
        m_load_error_str = "its sample rate of " + std::to_string(m_input_rate_u32) + " Hz cannot be converted";
        clearConversion();
        return false;
    }
    m_length_u32 = uint32_t(left.size());
    // Past what was written before, the channels already hold silence: only the words between the
    // new length and the old one need it again, not the whole capacity at every conversion.
    std::copy(left.begin(), left.end(), m_left_au16.begin());
    if (m_left_written_u32 > m_length_u32)
        std::fill(m_left_au16.begin() + m_length_u32, m_left_au16.begin() + m_left_written_u32, kSilence);
    m_left_written_u32 = m_length_u32;
    if (stereo) {
        const uint32_t n = std::min<uint32_t>(uint32_t(right.size()), m_length_u32);
        std::copy(right.begin(), right.begin() + n, m_right_au16.begin());
        if (m_right_written_u32 > n)
            std::fill(m_right_au16.begin() + n, m_right_au16.begin() + m_right_written_u32, kSilence);
        m_right_written_u32 = n;
    }
    m_start_i32 = 0;
    m_end_i32 = int32_t(m_length_u32);
    normalize();
    m_load_error_str = m_length_u32 != 0 ? std::string() : "it holds no sample frames";
    return m_length_u32 != 0;
}

void SampleImporter::normalize()
{
    const uint32_t length = m_length_u32;
    const bool stereo = m_stereo_b;
    // The last four words do not count towards the peak.
    const uint32_t counted = length >= 4 ? length - 4 : 0;
    int32_t peak = 0;
    for (uint32_t i = 0; i < counted; ++i) {
        peak = std::max(peak, std::abs(int32_t(m_left_au16[i]) - 2048));
        if (stereo)
            peak = std::max(peak, std::abs(int32_t(m_right_au16[i]) - 2048));
    }
    if (peak == 0)
        return;
    const float f = 2047.5f / float(peak);
    auto scale = [f](uint16_t& w) {
        const float product = f * float(int32_t(w) - 2048);
        w = uint16_t(std::clamp(int32_t(std::trunc(product)) + 2048, 0, 4095));
    };
    for (uint32_t i = 0; i < length; ++i) {
        scale(m_left_au16[i]);
        if (stereo)
            scale(m_right_au16[i]);
    }
}

int32_t SampleImporter::snapStart(int32_t v)
{
    const int32_t length = int32_t(m_length_u32);
    v = std::clamp(v, 0, length);
    const int32_t p = m_last_start_i32;
    int32_t s = v;
    // Only a step of the arrows or a small edit searches; a larger jump is taken as typed.
    if (std::abs(int64_t(p) - v) <= 10) {
        if (v > p) {
            while (s < m_end_i32 - 1 && s < length && !nearSilence(m_left_au16[size_t(s)]))
                ++s;
        } else {
            while (s > 0 && (s >= length || !nearSilence(m_left_au16[size_t(s)])))
                --s;
        }
    }
    if (s >= m_end_i32)
        s = std::max(m_end_i32 - 1, 0);
    m_start_i32 = s;
    m_last_start_i32 = s;
    return s;
}

int32_t SampleImporter::snapEnd(int32_t v)
{
    const int32_t length = int32_t(m_length_u32);
    v = std::clamp(v, 0, length);
    const int32_t p = m_last_end_i32;
    int32_t e = v;
    if (std::abs(int64_t(p) - v) <= 10) {
        // The search starts on the word before the point, never below word 0.
        e = std::max(v - 1, 0);
        if (v > p) {
            while (e < length - 1 && !nearSilence(m_left_au16[size_t(e)]))
                ++e;
        } else {
            while (e > m_start_i32 + 1 && (e >= length || !nearSilence(m_left_au16[size_t(e)])))
                --e;
        }
    }
    if (e <= m_start_i32)
        e = std::min(m_start_i32 + 1, length);
    m_end_i32 = e;
    m_last_end_i32 = e;
    return e;
}

void SampleImporter::store(InstrumentMemory& memory, uint8_t k, bool stereo) const
{
    if (k >= kSoundCount)
        return;
    if (stereo) {
        const uint8_t bankA = k >= 8 ? uint8_t(k - 8) : k;
        storeChannel(memory, bankA, m_left_au16.data());
        storeChannel(memory, uint8_t(bankA + 8), m_right_au16.data());
    } else {
        storeChannel(memory, k, m_left_au16.data());
    }
}

void SampleImporter::storeChannel(InstrumentMemory& memory, uint8_t slot, const uint16_t* words) const
{
    if (m_end_i32 <= m_start_i32 || m_start_i32 < 0 || uint32_t(m_end_i32) > m_length_u32)
        return;
    const uint32_t n = uint32_t(m_end_i32 - m_start_i32);
    ImageLock lock(memory);
    SoundParams& sound = memory.m_sound_ast[slot];
    if (m_root_key_u8 != kNoRootKey) {
        sound.root_key = m_root_key_u8;
        memory.encodeParameters();
    }
    memory.setSoundName(m_name_str.c_str(), slot);
    memory.importSample(slot, words + m_start_i32, n, m_target_rate_u32);

    // The loop counts from the first converted word; the stored sample begins at the start point
    // and holds at most what the bank takes, so the loop is moved and kept inside it.
    const int64_t stored = std::min<int64_t>(n, memory.m_extended_memory_u8 == 1 ? 0x40000 : 0x20000);
    const int64_t loopStart = std::clamp<int64_t>(int64_t(m_loop_start_u32) - m_start_i32, 0, stored);
    const int64_t loopEnd = std::clamp<int64_t>(int64_t(m_loop_end_u32) - m_start_i32, 0, stored);
    // A loop that lies wholly outside the stored part leaves nothing to loop: the release loop
    // stays off and keeps the whole-sample addresses the import gave it, so that switching it on
    // later on the loop page loops the sample rather than an empty range.
    if (loopStart >= loopEnd)
        return;
    const uint32_t begin = get24(sound.begin_addr);
    set24(sound.release_loop_start, begin + uint32_t(loopStart));
    memory.encodeParameters();
    set24(sound.release_loop_end, begin + uint32_t(loopEnd));
    memory.encodeParameters();
    switch (WaveLoopType(m_loop_type_u32)) {
    case WaveLoopType::Forward:
        sound.sample_status = uint8_t((sound.sample_status | ReleaseLoopOn) & ~(Reverse | ReleaseLoopBackAndForth));
        break;
    case WaveLoopType::Backward:
        sound.sample_status = uint8_t(((sound.sample_status | ReleaseLoopOn | Reverse) & ~ReleaseLoopBackAndForth));
        break;
    case WaveLoopType::Alternating:
        sound.sample_status = uint8_t(((sound.sample_status | ReleaseLoopOn | ReleaseLoopBackAndForth) & ~Reverse));
        break;
    default:
        return;
    }
    memory.encodeParameters();
}
