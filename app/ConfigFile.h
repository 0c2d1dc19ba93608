#pragma once
// The configuration file "Vestrik2012.cfg": where it lives, its line-end translation, the checks
// of the values it may hold, and the shell's own fields. The file is 3050 data bytes with no
// header; the order in which the objects read their fields is the format:
//   0 font size | 1..6 link settings | 7..10 audio device position (int32, little-endian)
//   11 "MIDI Keyboard" shown | 12..3045 wave generator block | 3046..3049 option flags.
// Each 0x0A is stored on disk as 0x0D 0x0A and read back as 0x0A; every other byte, 0x0D and
// 0x1A included, is data.
//
// Threads: GUI thread only (start-up and shutdown).

#include "app/ConfigStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr size_t kConfigDataBytes = 3050;
constexpr size_t kWaveGenBlockBytes = 3034;
// Longest translated file: every data byte a 0x0A. Bytes beyond it are never looked at.
constexpr size_t kConfigMaxFileBytes = 2 * kConfigDataBytes;

// Reads data bytes out of a translated file image. Keeps one byte of lookahead; once a read
// finds the end, every later read fails too.
class ConfigReader : public ConfigStream {
public:
    explicit ConfigReader(std::vector<uint8_t> fileBytes);
    bool read(void* data, size_t n) override;
    bool write(const void*, size_t) override { return false; }
    bool atEnd() const { return m_ended; }

private:
    // Next data byte, or false at the end of the file image.
    bool next(uint8_t& byte);
    std::vector<uint8_t> m_file;
    size_t m_pos = 0;
    bool m_ended = false;
};

// Collects data bytes as their translated file image.
class ConfigWriter : public ConfigStream {
public:
    bool read(void*, size_t) override { return false; }
    bool write(const void* data, size_t n) override;
    const std::vector<uint8_t>& fileBytes() const { return m_file; }

private:
    std::vector<uint8_t> m_file;
};

// Passes reads on to another stream and keeps the data of every read that succeeded, so that a
// block read at start-up can be read again later, with the same outcome, from
// ConfigReader(encodeConfigBytes(recorded())): the same fields come back, and the first read that
// failed fails again.
class RecordingConfigReader : public ConfigStream {
public:
    explicit RecordingConfigReader(ConfigStream& source)
        : m_source(source)
    {
    }
    bool read(void* data, size_t n) override;
    bool write(const void*, size_t) override { return false; }
    const std::vector<uint8_t>& recorded() const { return m_recorded; }

private:
    ConfigStream& m_source;
    std::vector<uint8_t> m_recorded;
};

// Translation of a whole buffer, both ways.
std::vector<uint8_t> encodeConfigBytes(const std::vector<uint8_t>& data);
std::vector<uint8_t> decodeConfigBytes(const std::vector<uint8_t>& file);

// The one path used for reading and writing: $VESTRIK_CONFIG_PATH when set (tests); otherwise
// "Vestrik2012.cfg" beside the executable when that folder is writable; otherwise
// $XDG_CONFIG_HOME (or ~/.config) + "/vestrik2012/Vestrik2012.cfg".
std::string configFilePath();

// Opens the file for reading into a ConfigReader (at most kConfigMaxFileBytes are read).
// Null when it cannot be opened or read.
std::unique_ptr<ConfigReader> openConfigForReading(const std::string& path);
// Writes the collected bytes through the atomic writer, creating the folder when needed; the old
// file stays intact on failure. Logs "Could not save config file" and a line with the path and
// the system's reason, and returns false then.
bool saveConfigFile(const std::string& path, const ConfigWriter& writer);

// Installs a stream as g_configFile for a scope, then sets it back to null.
class ScopedConfigFile {
public:
    explicit ScopedConfigFile(ConfigStream* stream) { g_configFile = stream; }
    ~ScopedConfigFile() { g_configFile = nullptr; }
    ScopedConfigFile(const ScopedConfigFile&) = delete;
    ScopedConfigFile& operator=(const ScopedConfigFile&) = delete;
};

// ---- the shell's fields; each reader does nothing when g_configFile is null and keeps the
// default when the file ends first ----

constexpr uint8_t kDefaultFontSize = 8;
// A font size outside 4..12 only a damaged file holds; it becomes the default. Sizes inside the
// range but not on the dialog's list (7) are kept.
uint8_t checkedFontSize(uint8_t size);
// True when the byte was read; size is then set (range-checked).
bool readFontSize(uint8_t& size);
bool writeFontSize(uint8_t size);

// Audio device position (any value; the player falls back to device 0) and the keyboard dialog flag.
bool readAudioDevice(int32_t& position);
bool writeAudioDevice(int32_t position);
bool readFlagByte(uint8_t& flag); // any non-zero byte reads as 1
bool writeFlagByte(uint8_t flag); // written as 1 or 0

// The four option flags at the end of the file. present_u8 counts the flags the file held (0..4);
// flags beyond it keep their defaults and are not applied.
struct OptionFlags {
    uint8_t online_u8 = 0;
    uint8_t extended_memory_u8 = 0;
    uint8_t intelligent_loop_points_u8 = 1;
    uint8_t rx_handshake_u8 = 0;
    uint8_t present_u8 = 0;
    void load();
    void save() const;
};
