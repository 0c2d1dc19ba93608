/*
 * A sound file holds the 152-byte raw parameter row, a 32-bit little-endian word count L, L 16-bit
 * words stored low byte first, and the 255-byte name slot, for 411 + 2L bytes in all.
 * buildSoundFileBytes writes such a file and parseSoundFileBytes reads it into a SoundFileImage.
 * commitSoundFile then lays the image into another sound, placing its sample after the previous
 * sound's. The tests also check that readSoundFileBytes reads regular files only, up to
 * kSoundFileMaxBytes. They cover the WAV export and when a save path gets its extension.
 */
#include "sound/SoundFile.h"

#include "SoundPageFixture.h"
#include "instrument/MemoryImageOps.h"
#include "sound/SoundPageEdits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// Reads four bytes at `at` as a little-endian 32-bit value, the byte order the file uses for its
// word count.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(SoundFileBytes, LayoutIsRawRowLengthWordsAndNameSlot)
{
    SoundPageFixture f;
    f.putSound(6, ramp(700, 0x123), { 5, 700, 10, 20, 30, 40, 1023 }, 0x30, Rate41667, 0x2400);
    f.m.setSoundName("BELL", 6);
    f.m.m_sound_name_au8[6][100] = 'x'; // bytes after the terminator go along as they stand

    const std::vector<uint8_t> file = buildSoundFileBytes(f.m, 6);
    ASSERT_EQ(file.size(), 411u + 2 * 1023);
    EXPECT_EQ(0, std::memcmp(file.data(), f.m.m_soundparam_au8[6], 152));
    EXPECT_EQ(u32At(file, 152), 1023u) << "finish - begin: one word less than the blocks hold";
    // Words are stored low byte first, so word 0, 0x0123, gives 0x23 and then 0x01.
    EXPECT_EQ(file[156], 0x23);
    EXPECT_EQ(file[157], 0x01);
    // The ramp starts at 0x123 and rises by one per word, so word 699 holds 0x123 + 699 and its
    // low byte sits at offset 156 + 2 * 699.
    EXPECT_EQ(file[156 + 2 * 699], uint8_t(0x123 + 699));
    EXPECT_EQ(0, std::memcmp(file.data() + 156 + 2 * 1023, f.m.m_sound_name_au8[6], 255));

    // Without a sample: L = 0 and 411 bytes.
    f.m.m_sound_ast[6].sample_status = 0;
    f.m.encodeParameters();
    const std::vector<uint8_t> empty = buildSoundFileBytes(f.m, 6);
    ASSERT_EQ(empty.size(), 411u);
    EXPECT_EQ(u32At(empty, 152), 0u);

    // A record whose length lies beyond the slot writes one slot at most.
    f.m.m_sound_ast[6].sample_status = 0x30;
    set24(f.m.m_sound_ast[6].finish_addr, 0xFFFFFF);
    f.m.encodeParameters();
    const std::vector<uint8_t> huge = buildSoundFileBytes(f.m, 6);
    // With finish at 0xFFFFFF the count is clamped to kSlotWords. kSoundFileMaxBytes is therefore
    // the size of a file holding one full slot: 411 + 2 * kSlotWords.
    EXPECT_EQ(u32At(huge, 152), kSlotWords);
    EXPECT_EQ(huge.size(), kSoundFileMaxBytes);
}

TEST(SoundFileBytes, RoundTripIntoAnotherSoundLaysTheSampleOutAnew)
{
    SoundPageFixture f;
    // Bank A: sound 1 (index 0) holds 3000 words. Bank B: sound 10 (index 9) is saved.
    f.putSound(0, std::vector<uint16_t>(3000, 0x700), { 0, 3000, 0, 1, 0, 1, 3071 });
    const std::vector<uint16_t> sample = ramp(4000, 0x200);
    f.putSound(9, sample, { 17, 3900, 100, 2000, 2100, 3800, 4095 }, 0x30 | SustainLoopOn, Rate15625, 0x20000);
    f.m.m_sound_ast[9].root_key = 48;
    f.m.setSoundName("STRINGS", 9);
    f.m.encodeParameters();
    f.m.remapMemory();
    const std::vector<uint8_t> file = buildSoundFileBytes(f.m, 9);

    // Sound 2 (index 1) and its stereo partner: only sound 2 changes.
    f.setStereo(true);
    f.m.setSoundName("PARTNER", 9);
    SoundFileImage image;
    std::string reason;
    ASSERT_TRUE(parseSoundFileBytes(file.data(), file.size(), image, reason)) << reason;
    const SoundParams partnerBefore = f.m.m_sound_ast[9];
    // The image is written into index 1 only. Its begin lands one word after sound 0's finish, and
    // its points, status, root key, name and words come from the file. The stereo partner at index
    // 9 keeps every parameter byte and its new name.
    commitSoundFile(f.m, 1, image);

    InstrumentMemory& m = f.m;
    EXPECT_STREQ(m.m_sound_name_au8[1], "STRINGS");
    EXPECT_EQ(get24(m.m_sound_ast[1].begin_addr), get24(m.m_sound_ast[0].finish_addr) + 1)
        << "right after the sample of sound 1";
    const int32_t points[][2] = { { m.getStartPoint(1), 17 }, { m.getEndPoint(1), 3900 },
        { m.getSustainLoopStart(1), 100 }, { m.getSustainLoopEnd(1), 2000 }, { m.getReleaseLoopStart(1), 2100 },
        { m.getReleaseLoopEnd(1), 3800 }, { m.getSampleLength(1), 4095 } };
    for (auto [got, want] : points)
        EXPECT_EQ(got, want);
    EXPECT_EQ(m.m_sound_ast[1].root_key, 48);
    EXPECT_EQ(m.m_sound_ast[1].sample_status, 0x30 | SustainLoopOn);
    EXPECT_EQ(std::vector<uint16_t>(m.m_sample_au16[1], m.m_sample_au16[1] + 4000), sample);
    EXPECT_EQ(0, std::memcmp(&partnerBefore, &m.m_sound_ast[9], sizeof(SoundParams)));
    EXPECT_STREQ(m.m_sound_name_au8[9], "PARTNER");
    // Saved again from its new place, the file differs only in the addresses of the raw row.
    const std::vector<uint8_t> again = buildSoundFileBytes(m, 1);
    ASSERT_EQ(again.size(), file.size());
    // Bytes from 152 onward (count, words and name) match, so only the raw row, which holds the
    // addresses, may differ.
    EXPECT_TRUE(std::equal(file.begin() + 152, file.end(), again.begin() + 152));
}

TEST(SoundFileBytes, RefusesShortLyingAndOversizedFiles)
{
    SoundPageFixture f;
    f.putSound(3, ramp(100), { 0, 100, 0, 1, 0, 1, 1023 });
    const std::vector<uint8_t> good = buildSoundFileBytes(f.m, 3);
    SoundFileImage image;
    std::string reason;
    // Cut at every byte.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(parseSoundFileBytes(good.data(), size, image, reason)) << size;
    // A null buffer of size 0 is refused, just like every cut-short file.
    EXPECT_FALSE(parseSoundFileBytes(nullptr, 0, image, reason));

    struct Lie {
        const char* what;
        uint32_t length;
    };
    // 1024 claims one word more than the 1023 present, and kSlotWords + 1 exceeds a slot.
    // 0x80000000 words doubled to bytes is 0x100000000, which wraps to 0 on 32 bits and must still
    // be refused.
    for (Lie lie : { Lie { "one word more than there is", 1024 }, Lie { "more than a slot", kSlotWords + 1 },
             Lie { "wraps the size on 32 bits", 0x80000000u } }) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[152 + i] = uint8_t(lie.length >> (8 * i));
        EXPECT_FALSE(parseSoundFileBytes(bytes.data(), bytes.size(), image, reason)) << lie.what;
    }

    // Trailing bytes are ignored; the name is always terminated.
    std::vector<uint8_t> longer = good;
    // The file's last byte is name byte 254. Setting it to 'Z' checks that parsing forces a
    // terminator there, and the 1000 extra bytes after it are ignored.
    longer[good.size() - 1] = 'Z';
    longer.insert(longer.end(), 1000, 0xEE);
    ASSERT_TRUE(parseSoundFileBytes(longer.data(), longer.size(), image, reason));
    EXPECT_EQ(image.words.size(), 1023u);
    EXPECT_EQ(image.name[254], 0);
}

TEST(SoundFileBytes, ReadsOnlyRegularFilesAndAtMostOneSoundFile)
{
    const std::string folder = ::testing::TempDir() + "/soundfile_read";
    // mkdir's result is not checked; a folder that already exists serves just as well.
    mkdir(folder.c_str(), 0777);
    std::vector<uint8_t> out;
    EXPECT_FALSE(readSoundFileBytes(folder, out)) << "a folder";
    EXPECT_FALSE(readSoundFileBytes(folder + "/missing.vrs", out));

    const std::string path = folder + "/big.vrs";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Three 1 MiB chunks are more than kSoundFileMaxBytes, yet the read still succeeds and stops
    // at that size.
    const std::vector<uint8_t> chunk(1 << 20, 0x41);
    for (int i = 0; i < 3; ++i)
        std::fwrite(chunk.data(), 1, chunk.size(), file);
    std::fclose(file);
    ASSERT_TRUE(readSoundFileBytes(path, out));
    EXPECT_EQ(out.size(), kSoundFileMaxBytes);
    std::remove(path.c_str());
}

TEST(SoundFileBytes, WavImageOfTheSampleHeldInsideTheSlot)
{
    SoundPageFixture f;
    f.putSound(2, ramp(1500), { 0, 1500, 0, 1, 200, 300, 1535 }, 0x30 | ReleaseLoopOn, Rate31250);
    const std::vector<uint8_t> wav = buildSampleWavBytes(f.m, 2);
    ASSERT_GE(wav.size(), 44u + 2 * 1535);
    EXPECT_EQ(0, std::memcmp(wav.data(), "RIFF", 4));
    // In the RIFF header the 32-bit size at byte 4 counts everything after its own 8 bytes. Byte
    // 24 holds the sample rate, 31250 for Rate31250.
    EXPECT_EQ(u32At(wav, 4), wav.size() - 8);
    EXPECT_EQ(u32At(wav, 24), 31250u);
    EXPECT_NE(std::string(wav.begin(), wav.end()).find("smpl"), std::string::npos) << "the release loop goes along";

    // Even with finish at 0xFFFFFF, the WAV stays within one slot's words plus 200 bytes for
    // headers and chunks.
    set24(f.m.m_sound_ast[2].finish_addr, 0xFFFFFF);
    EXPECT_LE(buildSampleWavBytes(f.m, 2).size(), 2 * size_t(kSlotWords) + 200);
}

TEST(SoundFileBytes, SavePathGetsItsExtensionOnlyWhenItHasNone)
{
    // ".vrs" is appended only to a path that lacks it. The check is case-sensitive, so "DRUM.VRS"
    // still gets ".vrs". A ".vrs" with more text after it, as in "drum.vrs.old" or the folder
    // "/x.vrs.d", leaves the path unchanged.
    const std::pair<const char*, const char*> cases[]
        = { { "/a/drum", "/a/drum.vrs" }, { "/a/drum.vrs", "/a/drum.vrs" }, { "/a/drum.vrs.old", "/a/drum.vrs.old" },
              { "/x.vrs.d/drum", "/x.vrs.d/drum" }, { "/a/DRUM.VRS", "/a/DRUM.VRS.vrs" } };
    for (auto [chosen, written] : cases)
        EXPECT_EQ(pathWithExtension(chosen, ".vrs"), written);
    EXPECT_EQ(pathWithExtension("/a/take.wav.bak", ".wav"), "/a/take.wav.bak");
}

} // namespace
