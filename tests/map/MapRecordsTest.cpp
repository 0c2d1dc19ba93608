// The map editor's changes to the image: scale edits and the reverse flag with the stereo
// partner, map copy, and the ".vrm" file.

#include "map/MapRecords.h"
#include "instrument/InstrumentMemory.h"
#include "map/MapScaling.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

class MapRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh memory built with null for both constructor arguments.
        // ShortAndLongFiles resets it and calls SetUp again, so every step here must be able to
        // run twice on the same folder.
        m_memory.reset(new InstrumentMemory(nullptr, nullptr));
        // The folder is named after the running test, so the files of one test never meet those of
        // another.
        m_folder
            = ::testing::TempDir() + "/maprecords_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The result is ignored on purpose: on the second SetUp in ShortAndLongFiles the folder
        // already exists and mkdir simply fails.
        mkdir(m_folder.c_str(), 0777);
        // Every map byte different, so that a copy or a load shows where each byte went.
        for (int m = 0; m < kMapCount; ++m)
            for (int i = 0; i < int(sizeof(MapParams)); ++i)
                mem().m_map_ast[m].bytes()[i] = uint8_t(m * 22 + i + 1);
        // Encoding after the fill makes every raw row match its record before a test starts, which
        // later expectEncoded calls and file comparisons rely on.
        mem().encodeParameters();
    }
    InstrumentMemory& mem() { return *m_memory; }
    // Returns a copy, so a record taken before an edit stays a fixed snapshot to compare against.
    Bytes mapRecord(int map) const
    {
        const uint8_t* b = m_memory->m_map_ast[map].bytes();
        return Bytes(b, b + sizeof(MapParams));
    }
    // Option byte 0 switches the stereo partner on; the tests below expect map m and map m ± 8 to
    // be partners only while it is nonzero.
    void setStereo(bool on) { mem().m_options_au8[0] = on ? 1 : 0; }
    // The raw row matches the record (the edit was encoded).
    void expectEncoded(int map)
    {
        for (int i = 0; i < int(sizeof(MapParams)); ++i) {
            const uint8_t b = mem().m_map_ast[map].bytes()[i];
            EXPECT_EQ(mem().m_mapparam_au8[map][2 * i], b & 0x0F) << map << ":" << i;
            EXPECT_EQ(mem().m_mapparam_au8[map][2 * i + 1], (b >> 1) & 0x78) << map << ":" << i;
        }
    }
    // Writes the bytes to a file in the test folder and returns its path; an empty vector leaves
    // an empty file, which the length-0 pass of ShortAndLongFiles needs.
    std::string file(const std::string& name, const Bytes& bytes)
    {
        const std::string path = m_folder + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a helper that
        // returns a value.
        EXPECT_NE(f, nullptr);
        if (f) {
            if (!bytes.empty())
                std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }

    std::unique_ptr<InstrumentMemory> m_memory;
    std::string m_folder;
};

} // namespace

// A slider value v is stored as v + 128 (64 gives 192, -127 gives 1, 0 gives 128). Indices are
// 0-based while the messages name maps 1-based, and the partner is the index 8 away.
TEST_F(MapRecords, ScaleEditMirrorsToThePartnerInStereoMode)
{
    const Bytes map11 = mapRecord(10);
    ASSERT_TRUE(applyScaleEdit(mem(), 2, 7, 64));
    EXPECT_EQ(mem().m_map_ast[2].scale[7], 192);
    // Map 10 is map 2's partner, so it must stay unchanged while stereo mode is off.
    EXPECT_EQ(mapRecord(10), map11) << "no partner without stereo mode";
    expectEncoded(2);

    setStereo(true);
    ASSERT_TRUE(applyScaleEdit(mem(), 2, 7, -127));
    EXPECT_EQ(mem().m_map_ast[2].scale[7], 1);
    EXPECT_EQ(mem().m_map_ast[10].scale[7], 1) << "map 3 writes map 11";
    ASSERT_TRUE(applyScaleEdit(mem(), 13, kMapVelocityStartByte, 0));
    EXPECT_EQ(mem().m_map_ast[5].velocity_start_scale, 128) << "map 14 writes map 6";
    expectEncoded(10);
    expectEncoded(5);

    const Bytes before = mapRecord(2);
    // Refused edits: the flags byte, byte 22 (one past the 22 record bytes) and map 16 (one past
    // the last map); each returns false and map 2 keeps every byte.
    EXPECT_FALSE(applyScaleEdit(mem(), 2, kMapFlagsByte, 5)) << "the flags have no slider";
    EXPECT_FALSE(applyScaleEdit(mem(), 2, 22, 5));
    EXPECT_FALSE(applyScaleEdit(mem(), 16, 0, 5));
    EXPECT_EQ(mapRecord(2), before);
}

// Setting the reverse flag ORs kMapReverseBit into both maps: 0x01 becomes 0x09 and the partner's
// 0x70 becomes 0x78. Clearing it copies the edited map's whole flags byte into the partner
// instead.
TEST_F(MapRecords, ReverseTicksOnlyBitThreeButClearingCopiesTheWholeByte)
{
    setStereo(true);
    mem().m_map_ast[11].flags = 0x01;
    mem().m_map_ast[3].flags = 0x70;
    applyReverse(mem(), 11, true);
    EXPECT_EQ(mem().m_map_ast[11].flags, 0x09);
    EXPECT_EQ(mem().m_map_ast[3].flags, 0x78) << "the partner's other bits stay";
    applyReverse(mem(), 11, false);
    EXPECT_EQ(mem().m_map_ast[11].flags, 0x01);
    EXPECT_EQ(mem().m_map_ast[3].flags, 0x01) << "clearing on map 12 copies its whole byte 20 into map 4";
    expectEncoded(3);

    // Stereo mode is off here, so map 8, the partner of map 0, must not gain the bit.
    setStereo(false);
    applyReverse(mem(), 0, true);
    EXPECT_EQ(mem().m_map_ast[0].flags & kMapReverseBit, kMapReverseBit);
    EXPECT_EQ(mem().m_map_ast[8].flags & kMapReverseBit, 0);
}

// As the cases expect, two indices count as one half when both lie in 0-7 or both in 8-15. An
// index outside 0-15 is never in the same half, and a map is in its own half.
TEST(MapCopyRule, SameHalf)
{
    const std::tuple<int, int, bool> cases[] = { { 2, 4, true }, { 2, 2, true }, { 7, 0, true }, { 2, 10, false },
        { 8, 15, true }, { 15, 7, false }, { 3, -1, false }, { 3, 16, false }, { 9, -1, false } };
    for (auto [source, destination, same] : cases)
        EXPECT_EQ(sameHalf(source, destination), same) << source << " -> " << destination;
}

// Copying between maps of the same half with the mappings flag set moves the record and, for
// sounds 0-7, the hi-key and transpose of position 1 into position 4. The mix and the upper sounds
// stay as they were.
TEST_F(MapRecords, CopyWithMappingsCopiesHiKeyAndTransposeOnly)
{
    // The values differ by sound and position, so a wrong source position or sound would show up
    // in the comparisons below.
    for (int s = 0; s < kSoundCount; ++s)
        for (int k = 0; k < 8; ++k) {
            mem().m_sound_ast[s].hiKeyMap(k) = uint8_t(40 + s + k);
            mem().m_sound_ast[s].transposeMap(k) = uint8_t(s * 8 + k);
            mem().m_sound_ast[s].relativeMixMap(k) = uint8_t(200 + k);
        }
    mem().encodeParameters();
    SoundParams upper[8];
    // Snapshot of sounds 8-15, compared byte for byte after the copy to prove the upper half is
    // untouched.
    std::copy(mem().m_sound_ast + 8, mem().m_sound_ast + 16, upper);
    const Bytes source = mapRecord(1);

    ASSERT_TRUE(copyMap(mem(), 1, 4, true)); // "2" to "5"
    EXPECT_EQ(mapRecord(4), source);
    for (int s = 0; s < 8; ++s) {
        const SoundParams& sound = mem().m_sound_ast[s];
        EXPECT_EQ(sound.hiKeyMap(4), 40 + s + 1) << s;
        EXPECT_EQ(sound.transposeMap(4), s * 8 + 1) << s;
        EXPECT_EQ(sound.relativeMixMap(4), 204) << "the mix is not copied";
        EXPECT_EQ(sound.hiKeyMap(1), 40 + s + 1) << "the source position stays";
    }
    for (int s = 8; s < 16; ++s)
        EXPECT_EQ(std::memcmp(&mem().m_sound_ast[s], &upper[s - 8], sizeof(SoundParams)), 0) << s;
    // Sound 0's raw row at 2 × 60 is expected to hold the low nibble of 41, the copied hi-key.
    // This shows that copyMap re-encodes the sound rows as well as the map record.
    EXPECT_EQ(mem().m_soundparam_au8[0][2 * 60], (40 + 1) & 0x0F) << "the sound rows were encoded";
}

// Maps 2 and 10 lie in different halves, so even with the mappings flag set only the 22 record
// bytes are copied and both sounds stay byte for byte the same.
TEST_F(MapRecords, CopyAcrossHalvesNeverCopiesMappings)
{
    InstrumentMemory& m = mem();
    const SoundParams sound2 = m.m_sound_ast[2];
    const SoundParams sound10 = m.m_sound_ast[10];
    ASSERT_TRUE(copyMap(m, 2, 10, true)); // "3" to "B"
    EXPECT_EQ(mapRecord(10), mapRecord(2));
    EXPECT_EQ(std::memcmp(&m.m_sound_ast[2], &sound2, sizeof sound2), 0);
    EXPECT_EQ(std::memcmp(&m.m_sound_ast[10], &sound10, sizeof sound10), 0);
}

// A copy onto itself reports success and changes nothing. A destination of -1 or 16 reports
// failure and writes nowhere, which is checked through map 15, the last one.
TEST_F(MapRecords, CopyOntoItselfOrNowhere)
{
    const Bytes before = mapRecord(6);
    EXPECT_TRUE(copyMap(mem(), 6, 6, true));
    EXPECT_EQ(mapRecord(6), before);
    const Bytes last = mapRecord(15);
    EXPECT_FALSE(copyMap(mem(), 6, -1, false)) << "no entry selected";
    EXPECT_FALSE(copyMap(mem(), 6, 16, false));
    EXPECT_EQ(mapRecord(15), last);
}

// The file holds the raw encoding, 44 bytes for 22 record bytes: even bytes are low nibbles (at
// most 0x0F), and odd bytes are multiples of 8 up to 0x78. Reading it back and applying it to map
// 7 must reproduce map 3.
TEST_F(MapRecords, FileRoundTripIntoAnotherMap)
{
    const Bytes bytes = mapFileBytes(mem(), 3);
    ASSERT_EQ(bytes.size(), kMapFileBytes);
    for (size_t i = 0; i < bytes.size(); i += 2) {
        EXPECT_LE(bytes[i], 0x0F) << i;
        EXPECT_EQ(bytes[i + 1] % 8, 0) << i + 1;
        EXPECT_LE(bytes[i + 1], 0x78) << i + 1;
    }
    const std::string path = file("three.vrm", bytes);
    Bytes read;
    ASSERT_TRUE(readMapFile(path, read));
    applyMapFileBytes(mem(), 7, read.data(), read.size());
    EXPECT_EQ(mapRecord(7), mapRecord(3));
}

// File bytes 2i and 2i+1 rebuild record byte i. A half that is missing keeps the old raw half, so
// length 11 gives byte 5 the new low nibble over its old high bits.
TEST_F(MapRecords, ShortAndLongFiles)
{
    const Bytes before = mapRecord(5);
    const Bytes source = mapFileBytes(mem(), 12);
    // A file cut after every byte replaces exactly the parameters it holds whole or in part.
    for (size_t length = 0; length <= kMapFileBytes; ++length) {
        SCOPED_TRACE(length);
        // A fresh memory and SetUp on each pass make every length start from the same filled maps;
        // "cut.vrm" is overwritten each time.
        m_memory.reset(new InstrumentMemory(nullptr, nullptr));
        SetUp();
        Bytes read;
        ASSERT_TRUE(readMapFile(file("cut.vrm", Bytes(source.begin(), source.begin() + long(length))), read));
        ASSERT_EQ(read.size(), length);
        applyMapFileBytes(mem(), 5, read.data(), read.size());
        const Bytes after = mapRecord(5);
        const Bytes wanted = mapRecord(12);
        for (size_t i = 0; i < sizeof(MapParams); ++i) {
            const uint8_t raw0 = 2 * i < length ? source[2 * i] : (before[i] & 0x0F);
            const uint8_t raw1 = 2 * i + 1 < length ? source[2 * i + 1] : ((before[i] >> 1) & 0x78);
            EXPECT_EQ(after[i], uint8_t(raw0 | (raw1 << 1))) << i;
        }
        // At length 10 the file holds exactly five whole pairs, so bytes 0-4 come from map 12 and
        // bytes 5-21 stay as before.
        if (length == 10) {
            EXPECT_EQ(Bytes(after.begin(), after.begin() + 5), Bytes(wanted.begin(), wanted.begin() + 5));
            EXPECT_EQ(Bytes(after.begin() + 5, after.end()), Bytes(before.begin() + 5, before.end()));
        }
    }
    // A 50-byte file padded with 0x55 must read back as the 44 real bytes only.
    Bytes longFile = source;
    longFile.resize(50, 0x55);
    Bytes read;
    ASSERT_TRUE(readMapFile(file("long.vrm", longFile), read));
    EXPECT_EQ(read, source) << "bytes after the 44th are ignored";
}

// Every file byte 0xFF decodes to 0x0F | (0xFF << 1) = 0x1FF, which is cut to 0xFF. Re-encoding
// then yields 0x0F and 0x78, both below 0x80.
TEST_F(MapRecords, HostileBytesNeverReachTheRow)
{
    const Bytes hostile(kMapFileBytes, 0xFF);
    applyMapFileBytes(mem(), 9, hostile.data(), hostile.size());
    for (int i = 0; i < int(sizeof(MapParams)); ++i)
        EXPECT_EQ(mem().m_map_ast[9].bytes()[i], 0xFF) << "taken as they come, cut to 8 bits";
    for (size_t i = 0; i < kMapFileBytes; ++i)
        EXPECT_LT(mem().m_mapparam_au8[9][i], 0x80) << "the row is re-encoded before any send";
}

// The vector is pre-filled to show that a failed read empties it. A folder, a missing file and a
// FIFO with no writer must each return false.
TEST_F(MapRecords, UnreadableFilesReadNothing)
{
    Bytes read { 1, 2, 3 };
    EXPECT_FALSE(readMapFile(m_folder, read)) << "a folder";
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(readMapFile(m_folder + "/missing.vrm", read));
    const std::string fifo = m_folder + "/pipe.vrm";
    // Removes any pipe left from an earlier run so mkfifo can succeed.
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    EXPECT_FALSE(readMapFile(fifo, read)) << "refused without blocking";
}

// As the cases expect, ".vrm" is appended unless the file name after the last '/' already contains
// lowercase ".vrm" anywhere. Upper case and ".vrm" in a folder name do not count.
TEST(MapSavePath, ExtensionRuleOnTheFileName)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        { "/home/u/lead", "/home/u/lead.vrm", true },
        { "/home/u/lead.vrm", "/home/u/lead.vrm", false },
        { "/home/u/lead.VRM", "/home/u/lead.VRM.vrm", true },
        { "/home/u/a.vrm.old", "/home/u/a.vrm.old", false },
        { "/home/u/old.vrm.d/lead", "/home/u/old.vrm.d/lead.vrm", true },
        { "lead", "lead.vrm", true },
    };
    for (auto [chosen, path, appended] : cases) {
        const MapSavePath target = mapSavePath(chosen);
        EXPECT_EQ(target.path, path) << chosen;
        EXPECT_EQ(target.appended, appended) << chosen;
    }
}
