#include "app/ConfigFile.h"
#include "support/Recorder.h"
#include "wavegen/WaveSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using Bytes = std::vector<uint8_t>;

// ---- line-end translation ----

struct TranslationCase {
    Bytes data;
    Bytes file;
};

class ConfigTranslation : public ::testing::TestWithParam<TranslationCase> { };

TEST_P(ConfigTranslation, EncodesAndDecodes)
{
    EXPECT_EQ(encodeConfigBytes(GetParam().data), GetParam().file);
    EXPECT_EQ(decodeConfigBytes(GetParam().file), GetParam().data);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigTranslation,
    ::testing::Values(TranslationCase { { 0x0A }, { 0x0D, 0x0A } }, //
        TranslationCase { { 0x0D }, { 0x0D } }, // a lone 0x0D is data
        TranslationCase { { 0x0D, 0x0A }, { 0x0D, 0x0D, 0x0A } }, // lookahead is one byte
        TranslationCase { { 0x1A, 0x05 }, { 0x1A, 0x05 } }, // 0x1A is not end of file
        TranslationCase { { 0x0A, 0x0A, 0x0D }, { 0x0D, 0x0A, 0x0D, 0x0A, 0x0D } }, TranslationCase { {}, {} }));

TEST(ConfigReader, LoneLineFeedIsDataAndCutFieldLatchesTheEnd)
{
    EXPECT_EQ(decodeConfigBytes({ 0x0A, 0x41 }), (Bytes { 0x0A, 0x41 }));

    ConfigReader reader({ 1, 2, 3 });
    uint8_t field[4] = { 9, 9, 9, 9 };
    EXPECT_FALSE(reader.read(field, 4));
    EXPECT_EQ(field[0], 9) << "a field cut short stores nothing";
    uint8_t one = 0;
    EXPECT_FALSE(reader.read(&one, 1)) << "every later read fails too";
    EXPECT_TRUE(reader.atEnd());
}

// ---- the shell's fields in file order ----

// The wave generator's block taken raw, item by item, as its reader takes it from the stream.
struct RawWaveBlock {
    WaveSettingsBlock bytes {};
    size_t fields_read = 0;
    void load()
    {
        if (g_configFile)
            fields_read = readWaveSettings(*g_configFile, bytes);
    }
    void save() const
    {
        if (g_configFile)
            writeWaveSettings(*g_configFile, bytes);
    }
};

// The values one start-up takes from the file; defaults as for a missing file.
struct ReadBack {
    uint8_t font = kDefaultFontSize;
    uint8_t link[6] = { 0, 0, 1, 1, 1, 16 };
    bool linkRead = false;
    int32_t audio = 0;
    uint8_t keyboard = 0;
    RawWaveBlock wave;
    OptionFlags options;
};

// Reads as the frame, the link, the panel and the wave generator do, in that order. With
// `recorded`, the wave generator's block goes through a recorder, whose data is kept there.
ReadBack readAll(const Bytes& data, Bytes* recorded = nullptr)
{
    ConfigReader reader(encodeConfigBytes(data));
    ScopedConfigFile scope(&reader);
    ReadBack r;
    readFontSize(r.font);
    uint8_t link[6];
    if (g_configFile->read(link, 6)) {
        std::copy(link, link + 6, r.link);
        r.linkRead = true;
    }
    readAudioDevice(r.audio);
    readFlagByte(r.keyboard);
    if (recorded) {
        RecordingConfigReader recorder(reader);
        g_configFile = &recorder;
        r.wave.load();
        g_configFile = &reader;
        *recorded = recorder.recorded();
    } else {
        r.wave.load();
    }
    r.options.load();
    return r;
}

Bytes fullFile()
{
    Bytes data(kConfigDataBytes, 0);
    data[0] = 10;
    const uint8_t link[6] = { 2, 3, 16, 0, 9, 10 }; // a divider of 10 is stored as 0D 0A
    std::copy(link, link + 6, data.begin() + 1);
    data[7] = 26; // 0x1A: an end-of-file byte in text mode elsewhere, data here
    data[11] = 1;
    for (size_t i = 0; i < kWaveGenBlockBytes; ++i)
        data[12 + i] = uint8_t(i * 7);
    data[3046] = 1;
    data[3047] = 1;
    data[3048] = 0;
    data[3049] = 1;
    return data;
}

TEST(ConfigLayout, WriteThenReadReproducesEveryField)
{
    const Bytes data = fullFile();
    const ReadBack r = readAll(data);
    EXPECT_EQ(r.font, 10);
    EXPECT_TRUE(r.linkRead);
    EXPECT_EQ(r.link[5], 10);
    EXPECT_EQ(r.audio, 26);
    EXPECT_EQ(r.keyboard, 1);
    EXPECT_EQ(r.wave.fields_read, 18u);
    EXPECT_EQ(r.options.present_u8, 4);

    // Written back in the same order, the data bytes are the same.
    ConfigWriter writer;
    {
        ScopedConfigFile scope(&writer);
        writeFontSize(r.font);
        g_configFile->write(r.link, 6);
        writeAudioDevice(r.audio);
        writeFlagByte(r.keyboard);
        r.wave.save();
        r.options.save();
    }
    EXPECT_EQ(decodeConfigBytes(writer.fileBytes()), data);
    EXPECT_EQ(writer.fileBytes(), encodeConfigBytes(data));
}

struct ShortFileCase {
    size_t length; // data bytes present
    bool font, link, audio, keyboard;
    uint8_t waveFields;
    uint8_t options;
};

class ConfigShortFile : public ::testing::TestWithParam<ShortFileCase> { };

TEST_P(ConfigShortFile, FieldsAfterTheCutKeepDefaults)
{
    const ShortFileCase c = GetParam();
    Bytes data = fullFile();
    data.resize(c.length);
    const ReadBack r = readAll(data);
    EXPECT_EQ(r.font, c.font ? 10 : kDefaultFontSize);
    EXPECT_EQ(r.linkRead, c.link);
    EXPECT_EQ(r.audio, c.audio ? 26 : 0);
    EXPECT_EQ(r.keyboard, c.keyboard ? 1 : 0);
    EXPECT_EQ(r.wave.fields_read, size_t(c.waveFields));
    EXPECT_EQ(r.options.present_u8, c.options);
    EXPECT_EQ(r.options.online_u8, c.options >= 1 ? 1 : 0);
    EXPECT_EQ(r.options.extended_memory_u8, c.options >= 2 ? 1 : 0);
    EXPECT_EQ(r.options.intelligent_loop_points_u8, c.options >= 3 ? 0 : 1);
    EXPECT_EQ(r.options.rx_handshake_u8, c.options >= 4 ? 1 : 0);
    if (c.waveFields < 18) { // bytes of fields not read stay zero
        EXPECT_EQ(r.wave.bytes[kWaveGenBlockBytes - 1], 0);
    }
}

// The wave generator's block kept at start-up and read later, when its dialog is first built:
// the reader gets what the file gave it, cut where the file was cut, and the fields after the
// block are still read from the file at their place.
TEST_P(ConfigShortFile, ARecordedBlockReadsAgainAsFromTheFile)
{
    Bytes data = fullFile();
    data.resize(GetParam().length);
    const ReadBack direct = readAll(data);
    Bytes recorded;
    const ReadBack throughRecorder = readAll(data, &recorded);
    EXPECT_EQ(throughRecorder.wave.fields_read, direct.wave.fields_read);
    EXPECT_EQ(throughRecorder.options.present_u8, direct.options.present_u8);
    EXPECT_EQ(throughRecorder.options.intelligent_loop_points_u8, direct.options.intelligent_loop_points_u8);
    EXPECT_EQ(throughRecorder.options.rx_handshake_u8, direct.options.rx_handshake_u8);

    ConfigReader replay(encodeConfigBytes(recorded));
    ScopedConfigFile scope(&replay);
    RawWaveBlock again;
    again.load();
    EXPECT_EQ(again.fields_read, direct.wave.fields_read);
    EXPECT_EQ(again.bytes, direct.wave.bytes);
    uint8_t more = 0;
    EXPECT_FALSE(replay.read(&more, 1)) << "nothing beyond the block";
}

INSTANTIATE_TEST_SUITE_P(Cuts, ConfigShortFile,
    ::testing::Values(ShortFileCase { 0, false, false, false, false, 0, 0 },
        ShortFileCase { 1, true, false, false, false, 0, 0 },
        ShortFileCase { 6, true, false, false, false, 0, 0 }, // link block cut: none of it applies
        ShortFileCase { 9, true, true, false, false, 0, 0 }, // audio position cut after two bytes
        ShortFileCase { 12, true, true, true, true, 0, 0 },
        ShortFileCase { 12 + 304 + 10, true, true, true, true, 1, 0 },
        ShortFileCase { 3046, true, true, true, true, 18, 0 },
        ShortFileCase { 3047, true, true, true, true, 18, 1 }, // online from its byte, the rest default
        ShortFileCase { 3049, true, true, true, true, 18, 3 }));

TEST(ConfigFields, ReadersDoNothingWithoutAFile)
{
    ASSERT_EQ(g_configFile, nullptr);
    uint8_t font = 8;
    int32_t audio = 5;
    EXPECT_FALSE(readFontSize(font));
    EXPECT_FALSE(readAudioDevice(audio));
    EXPECT_FALSE(writeFontSize(4));
    RawWaveBlock block;
    block.load();
    OptionFlags options;
    options.load();
    EXPECT_EQ(block.fields_read, 0u);
    EXPECT_EQ(options.present_u8, 0);
    EXPECT_EQ(options.intelligent_loop_points_u8, 1);
    EXPECT_EQ(audio, 5);
}

TEST(ConfigFields, RangeChecksAndEncodings)
{
    // Font sizes: 4..12 kept (7 included), anything else the default 8.
    const std::pair<uint8_t, uint8_t> fonts[]
        = { { 4, 4 }, { 7, 7 }, { 12, 12 }, { 0, 8 }, { 3, 8 }, { 13, 8 }, { 255, 8 } };
    for (auto [stored, used] : fonts) {
        ConfigReader reader({ stored });
        ScopedConfigFile scope(&reader);
        uint8_t font = 0;
        EXPECT_TRUE(readFontSize(font));
        EXPECT_EQ(font, used) << int(stored);
    }
    // Flags read any non-zero byte as on and are written as 1; the audio position is signed little-endian.
    ConfigReader reader({ 0x80, 0xFE, 0xFF, 0xFF, 0xFF });
    {
        ScopedConfigFile scope(&reader);
        uint8_t flag = 0;
        int32_t audio = 0;
        EXPECT_TRUE(readFlagByte(flag));
        EXPECT_TRUE(readAudioDevice(audio));
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(audio, -2);
    }
    ConfigWriter writer;
    {
        ScopedConfigFile scope(&writer);
        writeFlagByte(0x40);
        writeAudioDevice(0x0A0B0C0D);
    }
    EXPECT_EQ(writer.fileBytes(), (Bytes { 1, 0x0D, 0x0C, 0x0B, 0x0D, 0x0A }));
}

TEST(ConfigPath, EnvironmentOverrideWins)
{
    setenv("VESTRIK_CONFIG_PATH", "/tmp/some/where.cfg", 1);
    EXPECT_EQ(configFilePath(), "/tmp/some/where.cfg");
    unsetenv("VESTRIK_CONFIG_PATH");
    const std::string path = configFilePath();
    EXPECT_NE(path.find("/Vestrik2012.cfg"), std::string::npos);
    EXPECT_EQ(path.front(), '/');
}

TEST(ConfigPath, MissingFileCannotBeOpened)
{
    EXPECT_EQ(openConfigForReading("/nonexistent/folder/Vestrik2012.cfg"), nullptr);
}

TEST(ConfigPath, APipeOrDeviceIsRefusedWithoutBlocking)
{
    char folder[] = "/tmp/vestrik-config-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/Vestrik2012.cfg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(openConfigForReading(fifo), nullptr);
    EXPECT_EQ(openConfigForReading("/dev/zero"), nullptr);
    std::remove(fifo.c_str());
    rmdir(folder);
}

TEST(ConfigSave, AFailedSaveLogsTheReason)
{
    char folder[] = "/tmp/vestrik-config-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/Vestrik2012.cfg";
    ConfigWriter writer;
    {
        ScopedConfigFile scope(&writer);
        writeFontSize(10);
    }
    ASSERT_TRUE(saveConfigFile(path, writer));
    // A file where the folder should be: the path cannot be written.
    const std::string blocked = path + "/Vestrik2012.cfg";
    Recorder recorder;
    EXPECT_FALSE(saveConfigFile(blocked, writer));
    EXPECT_EQ(recorder.lines(),
        (std::vector<std::string> {
            "Could not save config file", "could not write " + blocked + ": Not a directory" }));
    std::remove(path.c_str());
    rmdir(folder);
}
