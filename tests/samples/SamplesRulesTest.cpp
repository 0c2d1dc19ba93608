// The " Samples " page's rules: row texts, bank fill and the send rule, export names, previews
// and the row operations on the memory image.

#include "samples/SamplesRules.h"
#include "instrument/InstrumentMemory.h"

#include <gtest/gtest.h>

namespace {

// Marks one sound as holding a sample by setting its 24-bit begin and finish addresses and its
// status byte. The status defaults to the present-and-sampled flags, so passing 0 gives a slot
// that is marked empty.
void setSample(SoundParams& s, uint32_t begin, uint32_t finish, uint8_t status = SamplePresent | Sampled)
{
    set24(s.begin_addr, begin);
    set24(s.finish_addr, finish);
    s.sample_status = status;
}

// Each test takes a fresh memory image, so no slot state carries over from one case to the next.
std::unique_ptr<InstrumentMemory> memory() { return std::make_unique<InstrumentMemory>(nullptr, nullptr); }

TEST(SamplesRows, HoldsSampleAndRateText)
{
    SoundParams s {};
    // A slot holds a sample only when its range is not empty and its status is nonzero; otherwise
    // the rate text is empty. Code 7 reads 41.667kHz, like Rate41667.
    const struct {
        uint32_t begin, finish;
        uint8_t status, rate;
        bool holds;
        const char* text;
    } cases[] = {
        { 0, 0x3FF, 0x30, Rate15625, true, "15.625kHz" }, { 0, 0x3FF, 0x30, Rate31250, true, "31.250kHz" },
        { 0, 0x3FF, 0x30, Rate41667, true, "41.667kHz" }, { 0, 0x3FF, 0x30, 7, true, "41.667kHz" },
        { 0x400, 0x400, 0x30, Rate31250, false, "" }, // finish equals begin
        { 0, 0x3FF, 0, Rate31250, false, "" }, // status 0
    };
    for (const auto& c : cases) {
        setSample(s, c.begin, c.finish, c.status);
        s.sample_rate = c.rate;
        EXPECT_EQ(slotHoldsSample(s), c.holds) << c.text;
        EXPECT_EQ(rateText(s), c.text);
    }
    EXPECT_EQ(rateHzOfCode(Rate15625), 15625u);
    EXPECT_EQ(rateHzOfCode(Rate31250), 31250u);
    // A code outside the named ones, such as 9, gives 41667 Hz.
    EXPECT_EQ(rateHzOfCode(9), 41667u);
}

TEST(SamplesRows, NamesAreCutToTheBox)
{
    EXPECT_EQ(nameForBox("Kick"), "Kick");
    // The box keeps 15 bytes: "A name much lon" is the first 15 of the 31.
    EXPECT_EQ(nameForBox("A name much longer than fifteen"), "A name much lon");
    EXPECT_EQ(nameForBox(""), "");
    EXPECT_EQ(nameForBox("\xE9t\xE9 \xFF"), "\xE9t\xE9 \xFF") << "bytes above 0x7F pass unchanged";
    const char unterminated[3] = { 'a', 'b', 'c' };
    // With a length given, exactly that many bytes are read, so an array with no terminating zero
    // still gives "abc".
    EXPECT_EQ(nameForBox(unterminated, 3), "abc");
}

TEST(SamplesBanks, FillPercentOverflowAndTheSendRule)
{
    // Percent is the word sum times 100, divided by the room and truncated. For example, 132381 *
    // 100 / 0x1FFFF truncates to 100, but 132382 gives 101, which raises overflow. The gauge stops
    // at 100. Extended room halves the percent: 132382 words read 50.
    const struct {
        uint64_t words;
        bool extended;
        uint64_t percent;
        int gauge;
        bool overflow;
    } cases[] = {
        { 0, false, 0, 0, false },
        { 0x20000, false, 100, 100, false },
        { 132381, false, 100, 100, false },
        { 132382, false, 101, 100, true },
        { 132382, true, 50, 50, false },
        { 264764, true, 100, 100, false },
        { 264765, true, 101, 100, true },
        // Eight sounds of 0xFFFFFF words: the product exceeds 32 bits.
        { 8ull * 0xFFFFFF, false, 8ull * 0xFFFFFF * 100 / 0x1FFFF, 100, true },
    };
    // Bank b covers slots b*8 to b*8+7.
    for (int bank : { 0, 1 }) {
        for (const auto& c : cases) {
            auto mem = memory();
            uint64_t left = c.words;
            // The words are spread over the bank's slots, at most 0xFFFFFF per slot. The loop
            // stops once none are left, so 0 words sets no slot.
            for (int n = bank * 8; n < bank * 8 + 8 && left; ++n) {
                const uint32_t part = uint32_t(std::min<uint64_t>(left, 0xFFFFFF));
                setSample(mem->m_sound_ast[n], 0, part);
                left -= part;
            }
            const BankFill fill = bankFill(*mem, bank, c.extended);
            EXPECT_EQ(fill.sum, c.words) << c.words;
            EXPECT_EQ(fill.percent, c.percent) << c.words;
            EXPECT_EQ(fill.gauge, c.gauge) << c.words;
            EXPECT_EQ(fill.overflow, c.overflow) << c.words;
            EXPECT_EQ(bankFill(*mem, 1 - bank, c.extended).sum, 0u) << "the other bank";
        }
    }
    // Status 0 with different addresses, and a finish below the begin, add nothing.
    auto mem = memory();
    setSample(mem->m_sound_ast[0], 0, 0x5000, 0);
    setSample(mem->m_sound_ast[1], 0x9000, 0x1000);
    setSample(mem->m_sound_ast[2], 0x1000, 0x13FF);
    // Only slot 2 counts, and it adds 0x13FF - 0x1000 = 0x3FF: finish minus begin, with nothing
    // added for the last word.
    EXPECT_EQ(bankFill(*mem, 0, false).sum, 0x3FFu);

    EXPECT_FALSE(sendRule(true, true, false).apply) << "left alone during a transfer";
    EXPECT_TRUE(sendRule(false, false, false).apply);
    EXPECT_FALSE(sendRule(false, false, false).blocked);
    EXPECT_TRUE(sendRule(false, false, true).blocked) << "Bank B alone blocks";
    EXPECT_TRUE(sendRule(false, true, false).blocked);
}

TEST(SamplesFiles, ExportAndSaveAllNames)
{
    // ".wav" is appended unless the name already ends in lowercase ".wav" or ".wave". The check is
    // case-sensitive, so ".WAV" gets a second extension.
    const std::pair<const char*, const char*> exports[] = {
        { "/k/take1", "/k/take1.wav" },
        { "/k/take1.wav", "/k/take1.wav" },
        { "/k/x.wave", "/k/x.wave" },
        { "/k/kick.WAV", "/k/kick.WAV.wav" },
    };
    for (auto [chosen, path] : exports)
        EXPECT_EQ(exportPath(chosen), path);
    // Everything from the first ".wav" in the last path component onward is dropped. A ".wav"
    // inside a folder name stays.
    const std::pair<const char*, const char*> bases[] = {
        { "/kits/drum.wav", "/kits/drum" },
        { "/kits/set", "/kits/set" },
        { "/kits/set.wav.bak", "/kits/set" },
        { "/kits/x.wav.d/set", "/kits/x.wav.d/set" },
        { "/kits/x.wav.d/set.wav", "/kits/x.wav.d/set" },
        { "set.wav", "set" },
    };
    for (auto [chosen, base] : bases)
        EXPECT_EQ(saveAllBase(chosen), base);
    // Files are numbered from one in two digits: index 0 gives _01 and index 15 gives _16.
    EXPECT_EQ(saveAllFileName("/kits/drum", 0), "/kits/drum_01.wav");
    EXPECT_EQ(saveAllFileName("/kits/drum", 15), "/kits/drum_16.wav");
}

TEST(SamplesOperations, PreviewOfASlotOrAPair)
{
    auto mem = memory();
    setSample(mem->m_sound_ast[2], 0, 0x7FF);
    mem->m_sound_ast[2].sample_rate = Rate15625;
    setSample(mem->m_sound_ast[10], 0x20000, 0x203FF);
    mem->m_sound_ast[10].sample_rate = Rate41667;
    setSample(mem->m_sound_ast[5], 0, 0xFFFFFF); // damaged: longer than a slot

    // The count is finish minus begin, and the rate is the slot's code turned into Hz.
    EXPECT_EQ(slotPreview(*mem, 0).count, 0u) << "no sample: nothing to play";
    SlotPreview p = slotPreview(*mem, 2);
    EXPECT_FALSE(p.stereo);
    EXPECT_EQ(p.left, mem->m_sample_au16[2]);
    EXPECT_EQ(p.count, 0x7FFu);
    EXPECT_EQ(p.rateHz, 15625u);
    // Slot 5's range of 0xFFFFFF words is cut to kSlotWords.
    EXPECT_EQ(slotPreview(*mem, 5).count, kSlotWords) << "never past the slot";

    // With option byte 0 set to 1, slots 2 and 10 form a pair. Either one previews as stereo, slot
    // 2 on the left and slot 10 on the right. Count and rate still come from the slot asked for.
    mem->m_options_au8[0] = 1;
    const struct {
        uint8_t k;
        uint32_t count, rate;
    } rows[] = { { 2, 0x7FF, 15625 }, { 10, 0x3FF, 41667 } };
    for (const auto& r : rows) {
        p = slotPreview(*mem, r.k);
        EXPECT_TRUE(p.stereo);
        EXPECT_EQ(p.left, mem->m_sample_au16[2]);
        EXPECT_EQ(p.right, mem->m_sample_au16[10]);
        EXPECT_EQ(p.count, r.count);
        EXPECT_EQ(p.rateHz, r.rate);
    }
}

TEST(SamplesOperations, DeleteClearsTheSlotOrThePairAndNamesAreStored)
{
    for (bool stereo : { false, true }) {
        auto mem = memory();
        const uint16_t words[4] = { 1, 2, 3, 4 };
        for (uint8_t n : { uint8_t(3), uint8_t(11) }) {
            // Slots 3 and 11, eight apart, both get four words and a name, so that in stereo mode
            // they are a pair.
            mem->importSample(n, words, 4, 31250);
            mem->setSoundName("name", n);
        }
        mem->m_options_au8[0] = stereo ? 1 : 0;
        // In stereo mode, deleting either slot of a pair lists both slots, lower first.
        EXPECT_EQ(slotsToDelete(*mem, 11), stereo ? (std::vector<uint8_t> { 3, 11 }) : std::vector<uint8_t> { 11 });
        // Deleting slot 3 clears its status and name. It clears slot 11 as well only when the pair
        // is on.
        deleteSlotSamples(*mem, 3);
        EXPECT_EQ(mem->m_sound_ast[3].sample_status, 0);
        EXPECT_STREQ(mem->m_sound_name_au8[3], "");
        EXPECT_EQ(mem->m_sound_ast[11].sample_status != 0, !stereo);
        EXPECT_STREQ(mem->m_sound_name_au8[11], stereo ? "" : "name");
        EXPECT_EQ(mem->m_sample_au16[3][0], 1) << "the words are not overwritten";
    }
    auto mem = memory();
    // The name is cut to 254 bytes, so the byte 0xE9 after the 300 'x' is lost along with the
    // rest.
    storeSlotName(*mem, 4, std::string(300, 'x') + "\xE9");
    EXPECT_EQ(std::string(mem->m_sound_name_au8[4]), std::string(254, 'x'));
    storeSlotName(*mem, 4, "caf\xE9");
    // A short name keeps a byte above 0x7F unchanged.
    EXPECT_STREQ(mem->m_sound_name_au8[4], "caf\xE9");
}

} // namespace
