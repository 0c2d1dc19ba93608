/*
 * Tests the data file that holds an instrument memory image. buildDataFileBytes lays out a
 * five-byte magic, the raw sound, preset and map parameter rows, a 32-bit count plus that many
 * words for each of the 16 sample slots, 16 names of 255 bytes and the option bytes;
 * loadDataFileBytes and parseDataFileBytes read it back. Round trips are judged by comparing whole
 * MemoryImage objects byte for byte. A table of damaged files checks that a rejected load leaves
 * the image and transfer state untouched and logs one failure line, while an accepted one reads
 * names and options as far as the file allows. Further tests save and load through real files in a
 * TempFolder, cover failed atomic writes, and export a slot as a WAV file.
 */
#include "instrument/DataFile.h"
#include "TempFolder.h"
#include "instrument/AtomicFile.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MemoryImageOps.h"
#include "samples/Wave.h"
#include "support/FakeClock.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using Bytes = std::vector<uint8_t>;

// Start of the slot section: 5 magic bytes + 16 sound rows of 152 + 12 preset rows of 94 + 16 map
// rows of 44 = 5 + 2432 + 1128 + 704 = 4269.
constexpr size_t kSlotsOffset = 4269;

// Every memory here gets null for its first two constructor arguments and a FakeClock.
std::unique_ptr<InstrumentMemory> newMemory(Clock* clock)
{
    return std::make_unique<InstrumentMemory>(nullptr, nullptr, clock);
}

// Compares raw bytes, padding included, so any field a load forgets to set, or sets differently,
// makes the images differ.
bool sameImage(const MemoryImage& a, const MemoryImage& b) { return std::memcmp(&a, &b, sizeof(MemoryImage)) == 0; }

// Little-endian, the byte order of each slot's count in the file.
uint32_t read32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

// Counterpart of read32, used to forge counts in damaged files.
void write32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// Offset of slot k's count in a file.
size_t countOffset(const Bytes& file, int k)
{
    size_t at = kSlotsOffset;
    // Each slot is a 4-byte count followed by count 16-bit words, so a slot counting 3 words takes
    // 4 + 6 = 10 bytes before the next count.
    for (int i = 0; i < k; ++i)
        at += 4 + 2 * size_t(read32(file, at));
    return at;
}

// A small image: two samples, names, options and edited parameters.
void fillSmall(InstrumentMemory& m)
{
    // A 12-bit sequence stepping by 7, so neighbouring words differ.
    std::vector<uint16_t> words(1000);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t((i * 7) & 0xFFF);
    // Slot 0 at rate 31250 and slot 9 at 15625; the bank B test expects slot 9's rate code to come
    // back as 255.
    m.importSample(0, words.data(), 1000, 31250);
    m.importSample(9, words.data(), 100, 15625);
    m.setSoundName("First", 0);
    m.setSoundName("Tenth", 9);
    m.m_sound_ast[0].root_key = 48;
    m.m_map_ast[3].flags = 0x08;
    m.m_preset_ast[11].keyboard_mode = Layer;
    // The file copies the raw rows, as the first test shows, so the struct edits above must be
    // encoded before building.
    m.encodeParameters();
    // Options become 1, 2, 3 and so on, so the damage tests can tell a loaded option from the zero
    // a missing one gets.
    for (int i = 0; i < kOptionBytes; ++i)
        m.m_options_au8[i] = uint8_t(i + 1);
    // Lengths are set to each slot's extent, matching the counts the file will carry.
    for (int k = 0; k < kSoundCount; ++k)
        m.m_sample_length_words_au32[k] = m.sampleExtentWords(uint8_t(k));
}

TEST(DataFile, AnEmptyImageIs8447BytesAndLoadsBackTheSame)
{
    FakeClock clock;
    auto m = newMemory(&clock);
    // An empty image is 4269 bytes of rows, 16 zero counts of 4 bytes, 16 names of 255 bytes and
    // 34 option bytes: 4269 + 64 + 4080 + 34 = 8447.
    const Bytes file = buildDataFileBytes(*m);
    ASSERT_EQ(file.size(), 8447u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 5), "VRK01");
    // Sound rows are copied raw: row 0 at byte 5 and row 15 at 5 + 15 * 152 = 2285.
    EXPECT_EQ(0, std::memcmp(&file[5], m->m_soundparam_au8[0], 152));
    EXPECT_EQ(0, std::memcmp(&file[5 + 15 * 152], m->m_soundparam_au8[15], 152));
    EXPECT_EQ(0, std::memcmp(&file[2437], m->m_presetparam_au8[0], 94)) << "presets come before maps";
    EXPECT_EQ(0, std::memcmp(&file[3565], m->m_mapparam_au8[0], 44));
    for (size_t i = kSlotsOffset; i < file.size(); ++i)
        ASSERT_EQ(file[i], 0) << "counts, names and options are zero: " << i;

    // The target starts with a changed option and root key, so the load must overwrite fields
    // rather than only fill zeros.
    auto other = newMemory(&clock);
    other->m_options_au8[5] = 9;
    other->m_sound_ast[2].root_key = 1;
    ASSERT_TRUE(loadDataFileBytes(*other, file.data(), file.size()));
    EXPECT_TRUE(sameImage(*other, *m));
}

TEST(DataFile, AFullImageRoundTrips)
{
    FakeClock clock;
    auto m = newMemory(&clock);
    // All 16 slots as full as a record can say, with all points apart.
    uint32_t seed = 1;
    for (int s = 0; s < kSoundCount; ++s) {
        SoundParams& p = m->m_sound_ast[s];
        p.sample_status = 0x33;
        p.sample_rate = uint8_t(s % 2);
        set24(p.begin_addr, 0);
        set24(p.start_point, 10);
        set24(p.sustain_loop_start, 20 + s);
        set24(p.sustain_loop_end, 3000);
        set24(p.release_loop_start, 40);
        set24(p.release_loop_end, 5000 + s);
        // With begin 0 and finish 0x807FF each slot carries 0x807FF words.
        set24(p.end_point, 0x80000);
        set24(p.finish_addr, 0x807FF);
        // Words past the sample are silence, so the comparison holds only if a load puts silence
        // after the stored words.
        for (uint32_t i = 0; i < kSlotWords; ++i) {
            // A linear congruential generator gives a fixed pseudo-random sequence, masked to 12
            // bits below.
            seed = seed * 1103515245u + 12345u;
            m->m_sample_au16[s][i] = i < 0x807FF ? uint16_t((seed >> 16) & 0xFFF) : kSilence;
        }
        m->setSoundName(("Sound " + std::to_string(s)).c_str(), uint8_t(s));
        m->m_sample_length_words_au32[s] = 0x807FF;
    }
    m->m_options_au8[0] = 1;
    m->m_options_au8[33] = 0xAB;
    m->encodeParameters();
    m->remapMemory(); // a loaded image is always laid out anew

    const Bytes file = buildDataFileBytes(*m);
    // Each of the 16 slots adds 0x807FF words of 2 bytes to the 8447-byte base.
    EXPECT_EQ(file.size(), 8447u + 2u * 16 * 0x807FF);
    auto other = newMemory(&clock);
    ASSERT_TRUE(loadDataFileBytes(*other, file.data(), file.size()));
    EXPECT_TRUE(sameImage(*other, *m));
}

TEST(DataFile, BankBFollowsTheMemorySizeOfTheLoadingProgram)
{
    FakeClock clock;
    auto saved = newMemory(&clock);
    // Saved with extended memory, slot 9 lies at 0x40000 in bank B.
    saved->m_extended_memory_u8 = 1;
    fillSmall(*saved);
    ASSERT_EQ(get24(saved->m_sound_ast[9].begin_addr), 0x40000u);
    const Bytes file = buildDataFileBytes(*saved);

    auto standard = newMemory(&clock);
    // Loaded without extended memory, slot 9 moves to 0x20000 with its length kept: finish 0x203FF
    // is 0x3FF words past the new begin, the end point stays 100 and all 1023 words come across.
    ASSERT_TRUE(loadDataFileBytes(*standard, file.data(), file.size()));
    EXPECT_EQ(get24(standard->m_sound_ast[9].begin_addr), 0x20000u);
    EXPECT_EQ(get24(standard->m_sound_ast[9].finish_addr), 0x203FFu);
    EXPECT_EQ(standard->getEndPoint(9), 100);
    EXPECT_EQ(standard->m_sound_ast[9].sample_rate, 255);
    EXPECT_EQ(0, std::memcmp(standard->m_sample_au16[9], saved->m_sample_au16[9], 2 * 1023));
    EXPECT_STREQ(standard->m_sound_name_au8[9], "Tenth");
    EXPECT_EQ(standard->m_sample_length_words_au32[9], 1023u);
    // A slot that was empty in the file loads with length zero.
    EXPECT_EQ(standard->m_sample_length_words_au32[1], 0u);
}

TEST(DataFile, CountsAreTheSampleExtentClampedToTheSlot)
{
    FakeClock clock;
    auto m = newMemory(&clock);
    struct Case {
        uint8_t status;
        uint32_t begin, finish, count;
    };
    // Status 0x00 yields no count even with valid addresses, a begin past the finish yields 0, and
    // a finish far beyond the slot is clamped to kSlotWords.
    const Case cases[] = {
        { 0x30, 0, 0x3FF, 0x3FF },
        { 0x00, 0, 0x3FF, 0 },
        { 0x30, 0x1000, 0x0FFF, 0 },
        { 0x30, 0, 0xFFFFFF, kSlotWords },
    };
    for (const Case& c : cases) {
        SoundParams& s = m->m_sound_ast[4];
        s.sample_status = c.status;
        set24(s.begin_addr, c.begin);
        set24(s.finish_addr, c.finish);
        // Re-encoded after each edit so the built file sees the new slot 4 fields.
        m->encodeParameters();
        const Bytes file = buildDataFileBytes(*m);
        EXPECT_EQ(read32(file, countOffset(file, 4)), c.count);
        // Only slot 4 holds words, so each case grows the empty file by two bytes per counted
        // word.
        EXPECT_EQ(file.size(), 8447u + 2 * c.count);
    }
}

// ---- damaged files: rejected with the image untouched, or read as far as allowed ----

struct Damage {
    const char* name;
    std::function<void(Bytes&)> damage;
    // Whether loadDataFileBytes must succeed; false also demands the image be left as it was.
    bool accepted;
};

// Lets gtest print a case by its name.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedDataFile : public ::testing::TestWithParam<Damage> { };

// The names follow the sixteenth slot, so their offset is where a seventeenth count would start.
size_t namesOffset(const Bytes& file) { return countOffset(file, 16); }

// The cut point is computed on the file being damaged, since slot lengths move every later offset.
std::function<void(Bytes&)> cutAt(std::function<size_t(const Bytes&)> at)
{
    return [at](Bytes& b) { b.resize(at(b)); };
}
std::function<void(Bytes&)> cutAt(size_t at)
{
    return cutAt([at](const Bytes&) { return at; });
}
// Rewrites slot k's count without adding or removing words, so the rest of the file no longer
// lines up with it.
std::function<void(Bytes&)> setCount(int k, uint32_t count)
{
    return [k, count](Bytes& b) { write32(b, countOffset(b, k), count); };
}

// Cuts fall just short of sections: 2436 is one byte before the presets at 2437, 4268 one byte
// before the slots, 4271 halfway into the first count, and namesOffset + 4079 one byte short of
// the 4080 name bytes. CountPastTheFile adds 0x8000 words, 65536 bytes, to slot 0, far more than
// the file holds.
const Damage kDamages[] = {
    { "Empty", cutAt(0), false },
    { "CutInMagic", cutAt(3), false },
    { "CutAfterMagic", cutAt(5), false },
    { "CutInSounds", cutAt(2436), false },
    { "CutInMaps", cutAt(4268), false },
    { "CutInFirstCount", cutAt(4271), false },
    { "CutInFirstSample", cutAt(5000), false },
    { "CutInLastCount", cutAt([](const Bytes& b) { return countOffset(b, 15) + 2; }), false },
    { "CutBeforeNames", cutAt([](const Bytes& b) { return namesOffset(b); }), false },
    { "CutOneShortOfNames", cutAt([](const Bytes& b) { return namesOffset(b) + 4079; }), false },
    { "BadMagic", [](Bytes& b) { b[0] = 'X'; }, false },
    { "CountAboveSlot", setCount(2, kSlotWords + 1), false },
    { "CountHuge", setCount(0, 0xFFFFFFFF), false },
    { "CountAtSlotButNoWords", setCount(15, kSlotWords), false },
    { "CountPastTheFile", [](Bytes& b) { write32(b, kSlotsOffset, read32(b, kSlotsOffset) + 0x8000); }, false },
    // Accepted: only "VRK" is checked, options may be cut short, trailing bytes are ignored.
    { "OtherVersion", [](Bytes& b) { b[3] = '9'; }, true },
    { "CutAfterNames", cutAt([](const Bytes& b) { return b.size() - 34; }), true },
    { "CutInOptions", cutAt([](const Bytes& b) { return b.size() - 20; }), true },
    { "TrailingBytes", [](Bytes& b) { b.insert(b.end(), 1000, 0xEE); }, true },
    { "UnterminatedNames", [](Bytes& b) { std::memset(&b[namesOffset(b)], 'A', 4080); }, true },
};

TEST_P(DamagedDataFile, IsRejectedWholeOrReadAsFarAsAllowed)
{
    const Damage& d = GetParam();
    FakeClock clock;
    auto source = newMemory(&clock);
    fillSmall(*source);
    Bytes file = buildDataFileBytes(*source);
    // Needed later to work out how many option bytes survive a cut or an append.
    const size_t originalSize = file.size();
    d.damage(file);
    const Bytes exact(file); // exactly as long as the damaged file, so overruns are caught

    Recorder recorder;
    auto m = newMemory(&clock);
    // A name, an option and transfer state set beforehand reveal whether the load touched the
    // image.
    m->setSoundName("Before", 3);
    m->m_options_au8[2] = 77;
    m->m_mode_u32 = ModeGetSound; // transfer state is never touched by a load
    m->m_step_u16 = 5;
    // Held on the heap: the image holds 16 slots of over 0x807FF words each, more than 16 MB.
    std::unique_ptr<MemoryImage> before(new MemoryImage(*m));

    const bool ok = loadDataFileBytes(*m, exact.data(), exact.size());
    EXPECT_EQ(ok, d.accepted);
    EXPECT_EQ(m->m_mode_u32.load(), uint32_t(ModeGetSound));
    EXPECT_EQ(m->m_step_u16, 5);
    // Rejection is all or nothing: no partly read data may reach the image.
    if (!ok) {
        EXPECT_TRUE(sameImage(*m, *before)) << "a rejected file leaves the image as it was";
        ASSERT_EQ(recorder.lines().size(), 1u);
        EXPECT_EQ(recorder.lines()[0].rfind("load failed: ", 0), 0u) << recorder.lines()[0];
        return;
    }
    // Every accepted load lays memory out anew.
    EXPECT_TRUE(recorder.hasLine("remapMemory()"));
    EXPECT_EQ(0, std::memcmp(m->m_sample_au16[0], source->m_sample_au16[0], 2 * kSlotWords));
    EXPECT_EQ(m->m_sound_ast[0].root_key, 48);
    EXPECT_EQ(m->m_preset_ast[11].keyboard_mode, Layer);
    // Slot 3's name is replaced from the file rather than keeping "Before".
    EXPECT_EQ(m->m_sound_name_au8[3][0], char(exact[namesOffset(exact) + 3 * 255])) << "the name comes from the file";
    // The last byte of each name is zero even when the file's 255 bytes had no terminator, as in
    // UnterminatedNames.
    for (const auto& name : m->m_sound_name_au8)
        EXPECT_EQ(name[254], 0);
    // Options start 34 bytes before the end of the undamaged file. CutInOptions leaves
    // originalSize - 20 bytes, so 14 options are read and options 14 to 33 become zero;
    // TrailingBytes gives min(34, 1034) = 34.
    const size_t optionsPresent = std::min<size_t>(34, exact.size() - (originalSize - 34));
    for (size_t i = 0; i < 34; ++i)
        EXPECT_EQ(m->m_options_au8[i], i < optionsPresent ? i + 1 : 0) << "option " << i;
}

// Each case is named after its Damage entry.
INSTANTIATE_TEST_SUITE_P(Table, DamagedDataFile, ::testing::ValuesIn(kDamages),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(DataFile, EveryTruncationOfASmallFileIsRejectedUntilTheNamesAreComplete)
{
    FakeClock clock;
    auto source = newMemory(&clock);
    fillSmall(*source);
    const Bytes file = buildDataFileBytes(*source);
    // The names end where the 34 option bytes begin.
    const size_t namesEnd = file.size() - 34;
    // One scratch image serves every prefix; only the result and the reason are checked.
    std::unique_ptr<MemoryImage> image(new MemoryImage);
    for (size_t cut = 0; cut <= file.size(); ++cut) {
        const Bytes part(file.begin(), file.begin() + cut);
        std::string reason;
        // Every prefix short of the end of the names fails with a reason; from there on parsing
        // succeeds with the reason empty, even with all options missing.
        ASSERT_EQ(parseDataFileBytes(part.data(), part.size(), *image, reason), cut >= namesEnd) << cut;
        ASSERT_EQ(reason.empty(), cut >= namesEnd) << cut;
    }
}

// ---- through the disk ----

TEST(DataFile, SaveAndLoadThroughFiles)
{
    TempFolder folder;
    FakeClock clock;
    Recorder recorder;
    auto m = newMemory(&clock);
    fillSmall(*m);
    const std::string path = folder.path("set.vrk");
    ASSERT_TRUE(m->writeDataFile(path));
    EXPECT_EQ(fileBytes(path), buildDataFileBytes(*m));
    EXPECT_EQ(recorder.lines().back(), "save " + path);

    recorder.clear();
    auto other = newMemory(&clock);
    ASSERT_TRUE(other->readDataFile(path));
    EXPECT_TRUE(sameImage(*other, *m));
    // A load logs its path, then the remap, and nothing else.
    EXPECT_EQ(recorder.lines(), (std::vector<std::string> { "load " + path, "remapMemory()" }));

    recorder.clear();
    std::unique_ptr<MemoryImage> before(new MemoryImage(*other));
    // A missing file fails without touching the image and logs exactly two lines.
    EXPECT_FALSE(other->readDataFile(folder.path("missing.vrk")));
    EXPECT_TRUE(sameImage(*other, *before));
    EXPECT_EQ(recorder.lines().size(), 2u);
    // A named pipe or a device is refused without blocking or streaming.
    const std::string fifo = folder.path("pipe.vrk");
    // The pipe has no writer, so opening it for a blocking read would wait forever, and /dev/zero
    // never ends; the loop below hangs unless both are refused.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : { fifo, std::string("/dev/zero") }) {
        EXPECT_FALSE(other->readDataFile(path)) << path;
        EXPECT_TRUE(sameImage(*other, *before)) << path;
    }
    recorder.clear();
    // The logged error carries the system message for the missing directory.
    EXPECT_FALSE(other->writeDataFile(folder.path("no/such/folder.vrk")));
    EXPECT_EQ(recorder.lines().back(),
        "save failed: could not write " + folder.path("no/such/folder.vrk") + ": No such file or directory");
}

TEST(DataFile, AFailedSaveKeepsTheOldFile)
{
    TempFolder folder;
    FakeClock clock;
    auto m = newMemory(&clock);
    const std::string path = folder.path("old.vrk");
    // Saved while empty, so the old file is the 8447-byte empty layout.
    ASSERT_TRUE(m->writeDataFile(path));
    const Bytes old = fileBytes(path);
    fillSmall(*m);
    // The failure hook is armed only around this save and reset to -1 afterwards, so later writes
    // are unaffected.
    setAtomicWriteFailureForTest(6000);
    const bool saved = m->writeDataFile(path);
    setAtomicWriteFailureForTest(-1);
    EXPECT_FALSE(saved);
    EXPECT_EQ(fileBytes(path), old);
    // No temporary file may be left beside the old one.
    EXPECT_EQ(folder.entries(), std::vector<std::string> { "old.vrk" });
}

// ---- WAV export of a slot ----

TEST(SampleWav, ExportsTheSlotWithItsReleaseLoop)
{
    TempFolder folder;
    FakeClock clock;
    auto m = newMemory(&clock);
    // Word i equals i, so exported samples can be checked by index.
    std::vector<uint16_t> words(1500);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(i);
    m->importSample(2, words.data(), 1500, 31250);
    m->importSample(1, words.data(), 10, 31250); // sound 3 moves to 0x400
    SoundParams& s = m->m_sound_ast[2];
    // The loop points are absolute addresses; the WAV gets them relative to the slot begin, 100
    // and 1400.
    set24(s.release_loop_start, get24(s.begin_addr) + 100);
    set24(s.release_loop_end, get24(s.begin_addr) + 1400);

    struct Case {
        uint8_t status;
        uint8_t rateCode;
        uint32_t rate;
        WaveLoopType loop;
    };
    // As the table shows, status 0x04 gives an alternating loop with or without 0x08, 0x08 alone
    // gives backward, 0x02 alone forward; rate codes 0 and 255 give 31250 and 15625 Hz, codes 1
    // and 7 both give 41667.
    const Case cases[] = {
        { 0x30 | 0x02 | 0x04, 0, 31250, WaveLoopType::Alternating },
        { 0x30 | 0x02 | 0x04 | 0x08, 255, 15625, WaveLoopType::Alternating },
        { 0x30 | 0x02 | 0x08, 1, 41667, WaveLoopType::Backward }, { 0x30 | 0x02, 7, 41667, WaveLoopType::Forward },
        { 0x30 | 0x01, 0, 31250, WaveLoopType::None }, // the sustain loop is not exported
    };
    for (const Case& c : cases) {
        s.sample_status = c.status;
        s.sample_rate = c.rateCode;
        const std::string path = folder.path("s.wav");
        ASSERT_TRUE(m->saveSampleWav(2, path));
        const Bytes image = fileBytes(path);
        Wave wave;
        ASSERT_TRUE(wave.loadBytes(image.data(), image.size(), 0, path));
        EXPECT_EQ(wave.m_rate_u32, c.rate);
        ASSERT_EQ(wave.m_count_u32, 2047u) << "the sample runs to the end of its last block";
        EXPECT_EQ(wave.m_samples_ai16[1499], 1499);
        // Past the 1500 imported words the slot holds 2048, the 0x800 word that also pads packets
        // in the simulator tests.
        EXPECT_EQ(wave.m_samples_ai16[1500], 2048);
        EXPECT_EQ(wave.m_loop_type_u32, uint32_t(c.loop));
        if (c.loop != WaveLoopType::None) {
            EXPECT_EQ(wave.m_loop_start_u32, 100u);
            EXPECT_EQ(wave.m_loop_end_u32, 1400u);
        }
    }
}

TEST(SampleWav, AnEmptySlotWritesNothingAndAFailureKeepsTheOldFile)
{
    TempFolder folder;
    FakeClock clock;
    auto m = newMemory(&clock);
    // An empty slot counts as success yet creates no file.
    EXPECT_TRUE(m->saveSampleWav(5, folder.path("none.wav")));
    EXPECT_TRUE(folder.entries().empty());

    std::vector<uint16_t> words(100, 0x900);
    m->importSample(5, words.data(), 100, 31250);
    const std::string path = folder.path("x.wav");
    // A three-byte file is put in place to prove that a failed export leaves it intact.
    writeBytes(path, Bytes { 'o', 'l', 'd' });
    Recorder recorder;
    // The armed hook makes the write fail, reported as no space left on the device.
    setAtomicWriteFailureForTest(50);
    const bool saved = m->saveSampleWav(5, path);
    setAtomicWriteFailureForTest(-1);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(recorder.hasLine("export failed: could not write " + path + ": No space left on device"));
    EXPECT_EQ(fileBytes(path), (Bytes { 'o', 'l', 'd' }));
    // A folder that does not exist also makes the export fail.
    EXPECT_FALSE(m->saveSampleWav(5, folder.path("no/folder.wav")));
}

} // namespace
