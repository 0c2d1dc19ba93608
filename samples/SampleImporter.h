#pragma once
// The sample import dialog without its window: the source as read (a WAV file or one sample of a
// SoundFont), its conversion to an instrument rate, normalising, the trim points that snap to
// the next word near silence, and the store into one slot or a stereo pair. LoadSampleDlg only
// forwards its controls' events here and shows the fields.
//
// A load that yields nothing usable (a file that cannot be opened, no words, no usable SoundFont
// sample, a refused conversion) clears the conversion: Play then plays nothing and Import stores
// nothing, instead of the previous sound under the new name.
//
// A copy holds the same source, conversion and trim points; the import dialog keeps one while a load
// runs, to put the importer back as it was when the load fails for want of memory. Such a copy
// shares the SoundFont list, whose words a load of another file frees before it reads that file:
// the copy then keeps the list but not the words, which are read again from the file when a
// sample of the list is chosen.
//
// Threads: GUI thread, except that a conversion (convert and the loads that call it) may run on
// a helper thread while the GUI thread waits; it touches only this object. store takes the image
// lock itself; nothing else here touches the memory image.

#include "samples/SoundFont.h"
#include "samples/Wave.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class InstrumentMemory;

// The "Channel" choice for a two-channel WAV file, as Wave::load takes it.
enum class ImportChannel : int { Merge = 0, Left = 1, Right = 2 };

class SampleImporter {
public:
    static constexpr uint32_t kMaxRawWords = 0x80800;
    static constexpr uint8_t kNoRootKey = 255;
    static constexpr uint32_t kTargetRates[3] = { 15625, 31250, 41667 };

    SampleImporter();

    // The target rate, 15625, 31250 or 41667 Hz (the "Sample rate" choice).
    void setTargetRate(uint32_t hz) { m_target_rate_u32 = hz; }

    // WAV road: the name becomes the file name, the root key none, then the file is read
    // (stereo: both channels; else `channel`) and converted. An empty path does nothing.
    // True when a conversion is there afterwards.
    bool loadWaveFile(const std::string& path, ImportChannel channel, bool stereo);
    // The same file again with another channel choice (the "Channel" box).
    bool reloadChannel(ImportChannel channel, bool stereo);
    // SoundFont road: reads the file's sample list and selects the first sample. The loop type
    // becomes None: SoundFont headers carry no loop mode. True when a sample was selected.
    bool loadSoundFontFile(const std::string& path, bool stereo);
    // Makes sample n of the list the source (name, rate, loop, root key) and converts it. An index
    // outside the list changes nothing and returns false. A list kept without its words reads the
    // file again first; when that no longer lists as many samples, the conversion is cleared.
    bool selectSoundFontSample(size_t n, bool stereo);
    // Converts every channel of the source again at the target rate (the "Sample rate" choice).
    bool convert();
    // When the stereo setting differs from the one the source was read for, reads the source again
    // for the new one. True when a conversion is there afterwards.
    bool matchStereo(bool stereo);

    // Trim points. v is the spin's new value; the result is the snapped point, also kept.
    int32_t snapStart(int32_t v);
    int32_t snapEnd(int32_t v);
    // After a load the dialog takes the converted length as the last end point.
    void setLastEnd(int32_t v) { m_last_end_i32 = v; }

    // Stores the trimmed conversion into slot k (0..15): in stereo mode the left channel into the
    // pair's Bank A slot and the right into its Bank B slot, else the left into k. Nothing when
    // the trimmed part is empty. Takes the image lock.
    void store(InstrumentMemory& memory, uint8_t k, bool stereo) const;

    // The peak normalising of the converted channels (both when the source was read for stereo).
    void normalize();
    // Forgets the conversion: lengths 0, trim points 0.
    void clearConversion();

    // ---- what the dialog shows ----
    const std::vector<SoundFontSample>& soundFontSamples() const { return m_sound_font->m_samples; }
    const uint16_t* left() const { return m_left_au16.data(); }
    const uint16_t* right() const { return m_right_au16.data(); }
    uint32_t convertedLength() const { return m_length_u32; }
    uint32_t rawLength() const { return m_raw_length_u32; }
    uint32_t inputRate() const { return m_input_rate_u32; }
    uint32_t targetRate() const { return m_target_rate_u32; }
    int32_t startPoint() const { return m_start_i32; }
    int32_t endPoint() const { return m_end_i32; }
    uint8_t rootKey() const { return m_root_key_u8; }
    const std::string& name() const { return m_name_str; }
    const std::string& path() const { return m_path_str; }
    uint32_t loopType() const { return m_loop_type_u32; }
    uint32_t loopStart() const { return m_loop_start_u32; }
    uint32_t loopEnd() const { return m_loop_end_u32; }
    bool stereoSource() const { return m_stereo_b; }
    bool isSoundFontSource() const { return m_source == Source::SoundFont; }
    size_t soundFontIndex() const { return m_sound_font_index; }
    ImportChannel channel() const { return m_channel; }

    // Why the last load, channel choice or conversion left no conversion, in words a message can
    // show after the file's name ("it is no WAV file"); empty when a conversion is there.
    const std::string& loadError() const { return m_load_error_str; }

    // The dialog's choice of road: a path that holds ".wav" anywhere, in any case, is read as WAV;
    // every other path as SoundFont.
    static bool isWavePath(const std::string& path);

    // True when a word lies near silence (2039..2057), where trim points snap to.
    static bool nearSilence(uint16_t w) { return w >= 2039 && w <= 2057; }

private:
    enum class Source { None, Wave, SoundFont };
    bool readWave(const std::string& path, ImportChannel channel, bool stereo);
    void storeChannel(InstrumentMemory& memory, uint8_t slot, const uint16_t* words) const;

    // Converted channels, kConvertCapacityWords each, silence where nothing was converted.
    std::vector<uint16_t> m_left_au16, m_right_au16;
    // Words from the start of each channel that may hold something other than silence.
    uint32_t m_left_written_u32 = 0, m_right_written_u32 = 0;
    // The source as read, 12-bit words at the input rate.
    std::vector<uint16_t> m_raw_left_au16, m_raw_right_au16;
    uint32_t m_raw_length_u32 = 0;
    uint32_t m_length_u32 = 0;
    uint32_t m_target_rate_u32 = 15625;
    uint32_t m_input_rate_u32 = 0;
    uint32_t m_raw_loop_start_u32 = 0, m_raw_loop_end_u32 = 2;
    uint32_t m_loop_start_u32 = 0, m_loop_end_u32 = 0;
    uint32_t m_loop_type_u32 = uint32_t(WaveLoopType::None);
    std::string m_path_str;
    int32_t m_start_i32 = 0, m_end_i32 = 0;
    int32_t m_last_start_i32 = 0, m_last_end_i32 = 0;
    uint8_t m_root_key_u8 = kNoRootKey;
    // Replaced by each SoundFont load, so that a copy of the importer keeps the list it had; its
    // words are released by the next file's load.
    std::shared_ptr<SoundFont> m_sound_font;
    std::string m_name_str;
    std::string m_load_error_str;

    Source m_source = Source::None;
    bool m_stereo_b = false; // the stereo setting the source was read for
    ImportChannel m_channel = ImportChannel::Right;
    size_t m_sound_font_index = 0;
};
