/*
 * Tests the instrument memory image: the codec that turns each decoded parameter byte into two raw
 * bytes below 0x80, the defaults that construction and clearing leave, sound names, the
 * begin-relative address accessors, and sample import with the remap that lays samples out in
 * 1024-word blocks. Each test builds its own Fixture, so the InstrumentMemory's stopwatches run on
 * a FakeClock and its UI calls go to a Recorder. The codec tests write decoded records, call
 * encodeParameters and check the raw rows. They then zero the decoded side and call
 * decodeParameters to get the same bytes back. Import tests also check that the rows were
 * re-encoded and that a remapMemory() line reached the Recorder.
 */
#include "instrument/InstrumentMemory.h"
#include "instrument/MemoryImageOps.h"
#include "support/FakeClock.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The memory is declared last, so it is destroyed before the clock and recorder it was given
// pointers to. It is built with nullptr, FakeClock and Recorder, which construction later checks
// through m_ui_p and m_clock_p.
struct Fixture {
    FakeClock clock;
    Recorder recorder;
    std::unique_ptr<InstrumentMemory> memory = std::make_unique<InstrumentMemory>(nullptr, &recorder, &clock);
};

// ---- codec, one row per record kind ----

struct RecordKind {
    const char* name;
    size_t size; // decoded bytes
    size_t rowSize; // bytes in one raw row
    int count;
    // Accessors for record i's decoded bytes and for its raw row, so one parameterised test body
    // serves all three record kinds.
    uint8_t* (*decoded)(InstrumentMemory&, int);
    uint8_t* (*raw)(InstrumentMemory&, int);
};

// Each row is taken to be longer than twice the decoded size, since the codec test writes a marker
// at raw[2 * size] as well as at the row's last byte.
const RecordKind kKinds[] = {
    { "Sound", sizeof(SoundParams), 1176, kSoundCount,
        [](InstrumentMemory& m, int i) { return m.m_sound_ast[i].bytes(); },
        [](InstrumentMemory& m, int i) { return m.m_soundparam_au8[i]; } },
    { "Map", sizeof(MapParams), 1068, kMapCount, [](InstrumentMemory& m, int i) { return m.m_map_ast[i].bytes(); },
        [](InstrumentMemory& m, int i) { return m.m_mapparam_au8[i]; } },
    { "Preset", sizeof(PresetParams), 1118, kPresetCount,
        [](InstrumentMemory& m, int i) { return m.m_preset_ast[i].bytes(); },
        [](InstrumentMemory& m, int i) { return m.m_presetparam_au8[i]; } },
};

// Lets googletest print a parameter by its name in failure messages instead of dumping the
// struct's bytes.
void PrintTo(const RecordKind& kind, std::ostream* os) { *os << kind.name; }

class RecordCodec : public ::testing::TestWithParam<RecordKind> { };

TEST_P(RecordCodec, EveryByteValueSurvivesEncodeAndDecodeAndLeavesTheRowTailAlone)
{
    const RecordKind& kind = GetParam();
    Fixture f;
    InstrumentMemory& m = *f.memory;
    for (int r = 0; r < kind.count; ++r) {
        for (size_t i = 0; i < kind.size; ++i)
            kind.decoded(m, r)[i] = uint8_t(i * 37 + r * 101 + 0x80);
        // Markers past the raw form must survive encodeParameters: it writes exactly 2 * size
        // bytes per row.
        kind.raw(m, r)[2 * kind.size] = 0xA5; // first byte past the raw form
        kind.raw(m, r)[kind.rowSize - 1] = 0x5A;
    }
    m.encodeParameters();
    for (int r = 0; r < kind.count; ++r) {
        const uint8_t* raw = kind.raw(m, r);
        for (size_t i = 0; i < kind.size; ++i) {
            const uint8_t b = kind.decoded(m, r)[i];
            // Low nibble in the first raw byte, high nibble shifted right by one into bits 3 to 6
            // of the second; for 0xFF that gives 0x0F and 0x78.
            ASSERT_EQ(raw[2 * i], b & 0x0F) << kind.name << " " << r << " byte " << i;
            ASSERT_EQ(raw[2 * i + 1], (b >> 1) & 0x78) << kind.name << " " << r << " byte " << i;
            // Both raw bytes must have bit 7 clear, as data bytes inside a MIDI system exclusive
            // message must.
            ASSERT_LT(raw[2 * i] | raw[2 * i + 1], 0x80);
        }
        EXPECT_EQ(raw[2 * kind.size], 0xA5);
        EXPECT_EQ(raw[kind.rowSize - 1], 0x5A);
    }
    std::vector<uint8_t> before;
    for (int r = 0; r < kind.count; ++r) {
        before.insert(before.end(), kind.decoded(m, r), kind.decoded(m, r) + kind.size);
        // Zeroing the decoded side first means only decodeParameters can bring the values back.
        std::memset(kind.decoded(m, r), 0, kind.size);
    }
    m.decodeParameters();
    std::vector<uint8_t> after;
    for (int r = 0; r < kind.count; ++r)
        after.insert(after.end(), kind.decoded(m, r), kind.decoded(m, r) + kind.size);
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordCodec, ::testing::ValuesIn(kKinds),
    [](const ::testing::TestParamInfo<RecordKind>& info) { return std::string(info.param.name); });

TEST(RecordCodec, KnownRawForms)
{
    struct Case {
        uint8_t b, first, second;
    };
    for (const Case& c : { Case { 0xFF, 0x0F, 0x78 }, Case { 0x80, 0x00, 0x40 }, Case { 0x00, 0, 0 },
             Case { 0x3F, 0x0F, 0x18 }, Case { 0x58, 0x08, 0x28 } }) {
        uint8_t raw[2];
        // Traced for 0x3F: 0x3F & 0x0F is 0x0F, and (0x3F >> 1) & 0x78 is 0x1F & 0x78, which is
        // 0x18.
        encodeRecord(&c.b, 1, raw);
        EXPECT_EQ(raw[0], c.first) << int(c.b);
        EXPECT_EQ(raw[1], c.second) << int(c.b);
        uint8_t back = 0;
        decodeRecord(raw, 1, &back);
        EXPECT_EQ(back, c.b);
    }
    // A received raw byte with stray high bits decodes by the same rule, kept to 8 bits.
    const uint8_t stray[2] = { 0x7F, 0x7F };
    uint8_t b = 0;
    decodeRecord(stray, 1, &b);
    // Decoding ORs the first byte with the second shifted left by one: 0x7F | 0xFE is 0xFF after
    // the cast to 8 bits.
    EXPECT_EQ(b, uint8_t(0x7F | (0x7F << 1)));
}

// ---- construction and clearing ----

TEST(MemoryImage, ConstructionGivesAnEmptyInstrumentAndIdleTransferState)
{
    Fixture f;
    InstrumentMemory& m = *f.memory;
    // A new image starts with first-selection set, no transfer mode, step or pending reply, normal
    // memory and zero rate.
    EXPECT_EQ(m.m_select_first_u8, 1);
    EXPECT_EQ(m.m_mode_u32.load(), 0u);
    EXPECT_EQ(m.m_step_u16, 0);
    EXPECT_EQ(m.m_pending_u8, 0);
    EXPECT_EQ(m.m_extended_memory_u8, 0);
    EXPECT_EQ(m.m_rate_f32, 0.0f);
    EXPECT_EQ(m.m_ui_p, &f.recorder);
    EXPECT_EQ(m.m_clock_p, &f.clock);
    for (uint8_t o : m.m_options_au8)
        ASSERT_EQ(o, 0);
    for (const auto& name : m.m_sound_name_au8)
        EXPECT_EQ(name[0], 0);
    f.clock.advance(40);
    // m_reply_timer reads the FakeClock, so advancing it by 40 ms shows as 40 with no real
    // waiting.
    EXPECT_EQ(m.m_reply_timer.time(), 40); // the stopwatches run on the given clock
}

// Words of the image that are not silence.
size_t soundingWords(const MemoryImage& m)
{
    size_t count = 0;
    for (const auto& slot : m.m_sample_au16)
        for (uint16_t w : slot)
            count += w != kSilence;
    return count;
}

// A new image holds exactly what clearMemory leaves, silence in every word; and every word is its
// own: a word written lands in that slot of that image only, and clearMemory silences it again.
TEST(MemoryImage, ANewImageIsACleanOneAndItsWordsAreItsOwn)
{
    Fixture a, b;
    // Copies only the MemoryImage part of a new InstrumentMemory and clears that copy; a
    // byte-for-byte compare then shows construction already equals the cleared state.
    const std::unique_ptr<MemoryImage> cleared(new MemoryImage(*a.memory));
    clearImage(*cleared);
    EXPECT_EQ(0, std::memcmp(cleared.get(), static_cast<MemoryImage*>(a.memory.get()), sizeof(MemoryImage)));
    EXPECT_EQ(soundingWords(*a.memory), 0u);

    // The first and last words of the slots, and words in the middle of a slot.
    const std::pair<int, uint32_t> written[]
        = { { 0, 0 }, { 3, 0x40000 }, { 3, 0x40001 }, { 7, kSlotWords - 1 }, { 15, kSlotWords - 1 } };
    uint16_t value = 0x100;
    for (const auto& [slot, word] : written)
        a.memory->m_sample_au16[slot][word] = value++;
    value = 0x100;
    for (const auto& [slot, word] : written)
        EXPECT_EQ(a.memory->m_sample_au16[slot][word], value++) << slot << " " << word;
    EXPECT_EQ(soundingWords(*a.memory), std::size(written)) << "a word written shows nowhere else";
    EXPECT_EQ(soundingWords(*b.memory), 0u) << "nor in another image";

    a.memory->clearMemory();
    EXPECT_EQ(soundingWords(*a.memory), 0u);
    a.memory->m_sample_au16[5][1234] = 1;
    a.memory.reset();
    // A new image must not show the word written into the destroyed one, even if it is allocated
    // at the same address.
    Fixture c; // made where the first one was, perhaps
    EXPECT_EQ(soundingWords(*c.memory), 0u);
}

TEST(MemoryImage, ClearMemoryWritesTheDefaults)
{
    Fixture f;
    InstrumentMemory& m = *f.memory;
    // Dirty everything that clearMemory resets, and the options that it keeps.
    std::memset(m.m_sound_ast, 0x55, sizeof m.m_sound_ast);
    std::memset(m.m_map_ast, 0x55, sizeof m.m_map_ast);
    std::memset(m.m_preset_ast, 0x55, sizeof m.m_preset_ast);
    std::memset(m.m_soundparam_au8, 0x55, sizeof m.m_soundparam_au8);
    std::memset(m.m_sound_name_au8, 'x', sizeof m.m_sound_name_au8);
    m.m_sample_au16[15][kSlotWords - 1] = 1;
    m.m_sample_length_words_au32[3] = 77;
    m.m_options_au8[0] = 1;
    m.m_mode_u32 = ModeGetSound;
    m.m_step_u16 = 9;
    m.m_item_u8 = 4;

    m.clearMemory();

    EXPECT_EQ(m.m_mode_u32.load(), 0u);
    EXPECT_EQ(m.m_step_u16, 0);
    EXPECT_EQ(m.m_item_u8, 0);
    EXPECT_EQ(m.m_options_au8[0], 1) << "the options block is not touched";
    // The first 20 bytes of every sound record after clearing; bytes 20 to 43 hold the address
    // fields and must all be zero.
    const uint8_t head[20] = { 1, 1, 63, 255, 0, 128, 1, 1, 63, 255, 0, 128, 0x00, 0x3F, 0x7F, 0xFF, 128, 0, 128, 128 };
    for (int s = 0; s < kSoundCount; ++s) {
        const SoundParams& p = m.m_sound_ast[s];
        EXPECT_EQ(0, std::memcmp(p.bytes(), head, 20)) << s;
        for (int i = 20; i < 44; ++i)
            EXPECT_EQ(p.bytes()[i], 0) << "address byte " << i;
        EXPECT_EQ(p.sample_status, 0);
        EXPECT_EQ(p.velocity_start_point, 128);
        EXPECT_EQ(p.root_key, 60);
        EXPECT_EQ(p.tune_table, 0);
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(p.transposeMap(k), NotInMap);
            EXPECT_EQ(p.hiKeyMap(k), 0);
            EXPECT_EQ(p.relativeMixMap(k), 255);
        }
        EXPECT_EQ(p.sample_rate, 0);
        EXPECT_EQ(p.reserved[0] | p.reserved[1] | p.reserved[2], 0);
        EXPECT_EQ(m.m_sample_length_words_au32[s], 0u);
        EXPECT_EQ(m.m_sound_name_au8[s][0], 0);
        EXPECT_EQ(m.m_sound_name_au8[s][kNameBytes - 1], 0);
        // The raw row was also rewritten: the byte at 2 * 76 is back to zero after the 0x55 fill.
        EXPECT_EQ(m.m_soundparam_au8[s][2 * 76], 0) << "row tail zeroed";
        for (uint32_t w = 0; w < kSlotWords; ++w)
            ASSERT_EQ(m.m_sample_au16[s][w], kSilence) << s << " " << w;
    }
    for (const MapParams& map : m.m_map_ast)
        for (size_t i = 0; i < sizeof map; ++i)
            EXPECT_EQ(map.bytes()[i], 128);
    for (const PresetParams& p : m.m_preset_ast) {
        EXPECT_EQ(p.left_map, 0);
        EXPECT_EQ(p.left_map_bank, 0); // map 1
        EXPECT_EQ(p.right_map, 0);
        EXPECT_EQ(p.right_map_bank, 1); // map 9
        EXPECT_EQ(p.velocity_amount, 128);
        EXPECT_EQ(p.map_split_point, 60);
        EXPECT_EQ(p.arp_octaves, 1);
        EXPECT_EQ(p.wheel_range, 2);
        EXPECT_EQ(p.midi_mode, 2); // "Mode 3A"
        EXPECT_EQ(p.midi_flags, 0x77);
        int others = 0;
        // The skipped offsets are the seven preset fields checked above with non-zero defaults;
        // every other preset byte must be zero.
        for (size_t i = 0; i < sizeof p; ++i)
            if (i != 3 && i != 6 && i != 11 && i != 19 && i != 26 && i != 27 && i != 28)
                others |= p.bytes()[i];
        EXPECT_EQ(others, 0);
    }
    // The raw rows hold the defaults' raw form.
    EXPECT_EQ(m.m_soundparam_au8[0][2 * 3], 0x0F); // 255
    EXPECT_EQ(m.m_soundparam_au8[0][2 * 3 + 1], 0x78);
    // 128 encodes to 0x00 and (0x80 >> 1) & 0x78, which is 0x40, so the second raw byte of map
    // byte 0 is 0x40.
    EXPECT_EQ(m.m_mapparam_au8[5][1], 0x40); // 128
    // 0x77 encodes to 0x07 and (0x77 >> 1) & 0x78, which is 0x38.
    EXPECT_EQ(m.m_presetparam_au8[11][2 * 28], 0x07); // 0x77
    EXPECT_EQ(m.m_presetparam_au8[11][2 * 28 + 1], 0x38);
}

TEST(MemoryImage, ClearSoundEmptiesOneSoundOnly)
{
    Fixture f;
    InstrumentMemory& m = *f.memory;
    std::vector<uint16_t> words(3000, 0x123);
    // Sound 1 takes blocks 0 to 0xBFF and sound 2 follows it, so clearing sound 1 lets sound 2
    // move to address 0.
    m.importSample(1, words.data(), 3000, 31250);
    m.importSample(2, words.data(), 3000, 31250);
    m.setSoundName("Bass", 1);
    m.m_sound_ast[1].root_key = 48;
    m.m_sound_ast[1].transposeMap(2) = 5;
    m.m_sample_length_words_au32[1] = 3000;
    m.encodeParameters();

    m.clearSound(1);

    const SoundParams& s = m.m_sound_ast[1];
    EXPECT_EQ(m.m_sound_name_au8[1][0], 0);
    EXPECT_EQ(s.transposeMap(2), NotInMap);
    EXPECT_EQ(s.root_key, 48) << "other bytes stay";
    EXPECT_EQ(s.sample_status, 0);
    EXPECT_EQ(get24(s.begin_addr), 0u);
    // clearSound writes small fixed loop addresses and a one-block finish instead of zeroing them,
    // while other bytes such as root_key stay.
    EXPECT_EQ(get24(s.sustain_loop_start), 1u);
    EXPECT_EQ(get24(s.sustain_loop_end), 2u);
    EXPECT_EQ(get24(s.release_loop_start), 1u);
    EXPECT_EQ(get24(s.release_loop_end), 3u);
    EXPECT_EQ(get24(s.finish_addr), 0x3FFu);
    EXPECT_EQ(m.m_sample_au16[1][0], 0x123) << "the slot's words stay";
    EXPECT_EQ(m.m_sample_length_words_au32[1], 3000u);
    // The sample length reads zero because sample_status is cleared, even though the slot's words
    // and the stored word count of 3000 stay.
    EXPECT_EQ(m.getSampleLength(1), 0);
    // Sound 3 moved down into the room that sound 2 left.
    EXPECT_EQ(get24(m.m_sound_ast[2].begin_addr), 0x0u);
    // Decoded offset 44 is sample_status; its raw byte shows clearSound re-encoded the row.
    EXPECT_EQ(m.m_soundparam_au8[1][2 * 44], 0) << "encoded";
}

// ---- names and relative addresses ----

TEST(MemoryImage, SetSoundNameKeepsAtMost254Characters)
{
    Fixture f;
    InstrumentMemory& m = *f.memory;
    const std::string longName(300, 'n');
    m.setSoundName(longName.c_str(), 4);
    // 300 characters are cut to 254, leaving byte 254 as the terminator.
    EXPECT_EQ(std::string(m.m_sound_name_au8[4]), std::string(254, 'n'));
    EXPECT_EQ(m.m_sound_name_au8[4][254], 0);

    m.setSoundName("", 4);
    for (int i = 0; i < kNameBytes; ++i)
        ASSERT_EQ(m.m_sound_name_au8[4][i], 0) << i;

    m.setSoundName("Piano", 4);
    EXPECT_STREQ(m.m_sound_name_au8[4], "Piano");
    EXPECT_EQ(m.m_sound_name_au8[4][6], 0);
    // A name taken from its own slot, or from another, survives.
    m.setSoundName(m.m_sound_name_au8[4], 4);
    EXPECT_STREQ(m.m_sound_name_au8[4], "Piano");
    m.setSoundName(m.m_sound_name_au8[4] + 2, 4);
    EXPECT_STREQ(m.m_sound_name_au8[4], "ano");
    // A null name empties the slot instead of being read.
    m.setSoundName(nullptr, 4);
    EXPECT_EQ(m.m_sound_name_au8[4][0], 0);
}

TEST(MemoryImage, RelativeAccessorsSubtractBeginAndReadZeroWithoutSample)
{
    Fixture f;
    InstrumentMemory& m = *f.memory;
    SoundParams& s = m.m_sound_ast[6];
    set24(s.begin_addr, 0x1000);
    set24(s.start_point, 0x1010);
    set24(s.end_point, 0x1200);
    set24(s.sustain_loop_start, 0x1020);
    set24(s.sustain_loop_end, 0x1030);
    // Each accessor subtracts begin_addr, so a point below the begin comes out negative: 0x0FF0
    // minus 0x1000 is -0x10.
    set24(s.release_loop_start, 0x0FF0); // before the begin: negative
    set24(s.release_loop_end, 0x1050);
    set24(s.finish_addr, 0x13FF);

    using Get = int32_t (InstrumentMemory::*)(uint8_t) const;
    struct Case {
        Get get;
        int32_t expected;
    };
    const Case cases[] = {
        { &InstrumentMemory::getSampleLength, 0x3FF },
        { &InstrumentMemory::getStartPoint, 0x10 },
        { &InstrumentMemory::getEndPoint, 0x200 },
        { &InstrumentMemory::getSustainLoopStart, 0x20 },
        { &InstrumentMemory::getSustainLoopEnd, 0x30 },
        { &InstrumentMemory::getReleaseLoopStart, -0x10 },
        { &InstrumentMemory::getReleaseLoopEnd, 0x50 },
    };
    // With sample_status 0 every accessor reads 0, whatever the address fields hold.
    s.sample_status = 0;
    for (const Case& c : cases)
        EXPECT_EQ((m.*c.get)(6), 0);
    s.sample_status = Sampled;
    for (const Case& c : cases)
        EXPECT_EQ((m.*c.get)(6), c.expected);
}

TEST(MemoryImage, SampleExtentIsTheLengthClampedToTheSlot)
{
    Fixture f;
    InstrumentMemory& m = *f.memory;
    SoundParams& s = m.m_sound_ast[0];
    struct Case {
        uint8_t status;
        uint32_t begin, finish, extent;
    };
    // The extent is finish minus begin, zero without a sample status, zero when finish is at or
    // below begin, and capped at kSlotWords.
    const Case cases[] = {
        { 0x30, 0, 0x3FF, 0x3FF },
        { 0, 0, 0x3FF, 0 },
        { 0x30, 0x2000, 0x1000, 0 }, // finish below begin
        { 0x30, 0, 0x807FF, 0x807FF },
        { 0x30, 0, 0xFFFFFF, kSlotWords }, // the slot holds no more
        { 0x30, 0x500, 0x500, 0 },
    };
    for (const Case& c : cases) {
        s.sample_status = c.status;
        set24(s.begin_addr, c.begin);
        set24(s.finish_addr, c.finish);
        EXPECT_EQ(m.sampleExtentWords(0), c.extent) << std::hex << c.begin << " " << c.finish;
    }
}

// ---- import and remap ----

TEST(MemoryImage, ImportStoresTheSampleAndItsAddresses)
{
    Fixture f;
    InstrumentMemory& m = *f.memory;
    // The slot is filled with non-silent words first, so silence after the imported words must
    // have been written by importSample.
    std::fill(std::begin(m.m_sample_au16[0]), std::end(m.m_sample_au16[0]), 0x0FFF);
    std::vector<uint16_t> words(1000);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(i);
    m.importSample(0, words.data(), 1000, 31250);

    const SoundParams& s = m.m_sound_ast[0];
    // end_point records the word count, while finish_addr and both loop ends are rounded up to the
    // end of the last 1024-word block: 1000 words give 0x3FF.
    EXPECT_EQ(get24(s.end_point), 1000u);
    EXPECT_EQ(get24(s.finish_addr), 0x3FFu);
    EXPECT_EQ(get24(s.sustain_loop_end), 0x3FFu);
    EXPECT_EQ(get24(s.release_loop_end), 0x3FFu);
    EXPECT_EQ(get24(s.start_point) | get24(s.sustain_loop_start) | get24(s.release_loop_start), 0u);
    EXPECT_EQ(s.sample_status, 0x30);
    EXPECT_EQ(s.sample_rate, 0);
    EXPECT_EQ(m.getSampleLength(0), 1023);
    EXPECT_EQ(m.m_sample_au16[0][999], 999);
    EXPECT_EQ(m.m_sample_au16[0][1000], kSilence) << "the rest of the slot is silence";
    EXPECT_EQ(m.m_sample_au16[0][kSlotWords - 1], kSilence);
    EXPECT_TRUE(f.recorder.hasLine("remapMemory()"));
    EXPECT_EQ(m.m_soundparam_au8[0][2 * 44 + 1], (0x30 >> 1) & 0x78) << "encoded";
}

TEST(MemoryImage, ImportFromTheSlotItselfKeepsTheWords)
{
    Fixture f;
    InstrumentMemory& m = *f.memory;
    for (uint32_t i = 0; i < 3000; ++i)
        m.m_sample_au16[7][i] = uint16_t(i);
    // The source is the same slot shifted 1000 words on, so the copy overlaps its own destination
    // and must still keep the words in order.
    m.importSample(7, m.m_sample_au16[7] + 1000, 2000, 31250);
    EXPECT_EQ(m.m_sample_au16[7][0], 1000);
    EXPECT_EQ(m.m_sample_au16[7][1999], 2999);
    EXPECT_EQ(m.m_sample_au16[7][2000], kSilence);
}

TEST(MemoryImage, ImportRateCodesAndCountLimits)
{
    Fixture f;
    InstrumentMemory& m = *f.memory;
    std::vector<uint16_t> words(0x30000, 0x900);
    struct Case {
        uint32_t rate;
        uint32_t count;
        uint8_t extended;
        uint8_t code;
        uint32_t kept;
    };
    // Rate 15625 gives code 255, 31250 gives 0 and any other rate gives 1. Counts are cut to
    // 0x20000 words unless extended memory is set, where 0x30000 words are kept.
    const Case cases[] = {
        { 15625, 10, 0, 255, 10 }, { 31250, 10, 0, 0, 10 }, { 41667, 10, 0, 1, 10 },
        { 44100, 10, 0, 1, 10 }, // every other rate
        { 31250, 0x30000, 0, 0, 0x20000 }, { 31250, 0x30000, 1, 0, 0x30000 },
        { 31250, 1024, 0, 0, 1024 }, // a whole block takes one more block
    };
    for (const Case& c : cases) {
        m.m_extended_memory_u8 = c.extended;
        m.importSample(3, words.data(), c.count, c.rate);
        const SoundParams& s = m.m_sound_ast[3];
        EXPECT_EQ(s.sample_rate, c.code) << c.rate;
        EXPECT_EQ(m.getEndPoint(3), int32_t(c.kept)) << c.count;
        // Length is rounded up to a block end: 10 words give 10 + 1023 - 10, which is 1023, and
        // 1024 words give 1024 + 1023 - 0, which is 2047, so a full block takes a second one.
        EXPECT_EQ(m.getSampleLength(3), int32_t(c.kept + 0x3FF - (c.kept & 0x3FF))) << c.count;
        EXPECT_EQ(m.m_sample_au16[3][c.kept - 1], 0x900);
        EXPECT_EQ(m.m_sample_au16[3][c.kept], kSilence);
    }
}

TEST(MemoryImage, RemapLaysEachBankOutAndKeepsDistances)
{
    // The same layout is checked for normal and for extended memory, which differ only in where
    // the second bank starts.
    for (uint8_t extended : { 0, 1 }) {
        Fixture f;
        InstrumentMemory& m = *f.memory;
        m.m_extended_memory_u8 = extended;
        std::vector<uint16_t> words(5000, 0x800);
        m.importSample(0, words.data(), 1000, 31250);
        m.importSample(2, words.data(), 5000, 31250);
        m.importSample(8, words.data(), 100, 31250);
        // Give sound 3 odd absolute points; only their distance to begin matters.
        SoundParams& s3 = m.m_sound_ast[2];
        set24(s3.begin_addr, 0x9000);
        set24(s3.start_point, 0x9005);
        set24(s3.sustain_loop_start, 0x9100);
        set24(s3.sustain_loop_end, 0x9200);
        set24(s3.release_loop_start, 0x9300);
        set24(s3.release_loop_end, 0x9400);
        set24(s3.end_point, 0x9000 + 5000);
        set24(s3.finish_addr, 0x9000 + 0x13FF);
        // Sound 5 has no sample: it keeps its (odd) addresses and takes no room.
        set24(m.m_sound_ast[4].begin_addr, 0x777);
        m.encodeParameters();
        // Sound 0 keeps blocks 0 to 0x3FF. Sound index 2 has 5000 words, which fill five blocks,
        // so it moves to 0x400 and finishes at 0x400 + 0x13FF, which is 0x17FF. Each of its points
        // keeps its distance from begin, for example 0x9005 becomes 0x405.
        m.remapMemory();

        EXPECT_EQ(get24(m.m_sound_ast[0].begin_addr), 0u);
        EXPECT_EQ(get24(m.m_sound_ast[0].finish_addr), 0x3FFu);
        EXPECT_EQ(get24(s3.begin_addr), 0x400u);
        EXPECT_EQ(get24(s3.finish_addr), 0x17FFu);
        EXPECT_EQ(get24(s3.start_point), 0x405u);
        EXPECT_EQ(get24(s3.sustain_loop_start), 0x500u);
        EXPECT_EQ(get24(s3.sustain_loop_end), 0x600u);
        EXPECT_EQ(get24(s3.release_loop_start), 0x700u);
        EXPECT_EQ(get24(s3.release_loop_end), 0x800u);
        EXPECT_EQ(get24(s3.end_point), 0x400u + 5000);
        EXPECT_EQ(get24(m.m_sound_ast[4].begin_addr), 0x777u);
        const uint32_t bankB = extended ? 0x40000 : 0x20000;
        // Sound index 8 starts at the second bank, 0x20000 in normal memory and 0x40000 in
        // extended memory.
        EXPECT_EQ(get24(m.m_sound_ast[8].begin_addr), bankB);
        EXPECT_EQ(get24(m.m_sound_ast[8].finish_addr), bankB + 0x3FF);
        // The raw rows were rebuilt from the new addresses.
        m.m_sound_ast[2].bytes()[20] = 0xEE;
        m.decodeParameters();
        EXPECT_EQ(get24(s3.begin_addr), 0x400u);
    }
}

TEST(MemoryImage, RemapRoundsAnUnalignedFinishUpToABlockEnd)
{
    Fixture f;
    InstrumentMemory& m = *f.memory;
    SoundParams& s = m.m_sound_ast[1];
    s.sample_status = Sampled;
    set24(s.begin_addr, 0x10);
    set24(s.start_point, 0x8); // before begin: stays before it by the same distance, in 24 bits
    set24(s.finish_addr, 0x10 + 0x400);
    m.encodeParameters();
    m.remapMemory();
    EXPECT_EQ(get24(s.begin_addr), 0u);
    // The span from 0x10 to 0x410 is 0x400 words, one more than a block holds, so after moving to
    // 0 the finish rounds up to 0x7FF.
    EXPECT_EQ(get24(s.finish_addr), 0x7FFu);
    // start_point was 8 below begin; moved with begin to 0, it wraps to 0xFFFFF8 in the 24-bit
    // field.
    EXPECT_EQ(get24(s.start_point), 0xFFFFF8u);
    EXPECT_EQ(m.getStartPoint(1), 0xFFFFF8) << "24-bit fields subtract as plain values";
}

} // namespace
