// The SoundFont reader on files built from bytes, on hostile files, on a file whose sample data
// is larger than the list buffer, and on a SoundFont installed by the test command.

#include "samples/SoundFont.h"
#include "SoundFontBytes.h"
#include "instrument/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Built with a sanitizer that brings its own allocator: GCC says so by macros, Clang by features.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
#define SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)             \
    || __has_feature(hwaddress_sanitizer)
#define SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

std::vector<std::string> names(const SoundFont& font)
{
    std::vector<std::string> out;
    for (const SoundFontSample& s : font.m_samples)
        out.push_back(s.m_name_str);
    return out;
}

SoundFont parsed(const Bytes& file, bool* result = nullptr)
{
    SoundFont font;
    const bool ok = font.loadBytes(file.data(), file.size());
    if (result)
        *result = ok;
    return font;
}

TEST(SoundFontWords, RoundTowardsZero)
{
    const std::pair<int16_t, uint16_t> cases[] = {
        { -1, 2048 },
        { -17, 2047 },
        { 32767, 4095 },
        { -32768, 0 },
        { 15, 2048 },
        { 16, 2049 },
        { -16, 2047 },
    };
    std::vector<int16_t> words;
    for (auto [v, w] : cases) {
        EXPECT_EQ(SoundFont::toWord(v), w) << v;
        words.push_back(v);
    }
    // The same through a file.
    const SoundFont font = parsed(soundFontFile(words, { { "all", 0, uint32_t(words.size()), 0, 0 } }));
    ASSERT_EQ(font.m_samples.size(), 1u);
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(font.m_samples[0].m_data_au16[i], cases[i].second) << i;
}

TEST(SoundFontHeaders, ListsUsableSamplesInHeaderOrder)
{
    std::vector<int16_t> words(100);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = int16_t(i * 16);
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    SampleHeader a { "kick", 10, 30, 12, 20, 22050, 60, 1 };
    SampleHeader rom { "rom", 0, 10, 0, 0, 44100, 60, 0x8001 };
    SampleHeader linked { twenty, 30, 40, 30, 40, 32000, 243, 8 };
    SampleHeader empty { "empty", 40, 40, 40, 40, 44100, 60, 1 };
    SampleHeader past { "past", 90, 101, 90, 100, 44100, 60, 1 };
    SampleHeader backwards { "backwards", 50, 45, 0, 0, 44100, 60, 1 };
    SampleHeader loopOutside { "loopout", 60, 100, 55, 70, 44100, 72, 4 };
    SampleHeader odd { "odd", 0, 100, 0, 100, 8000, 0, 0x1234 };
    const SoundFont font = parsed(soundFontFile(words, { a, rom, linked, empty, past, backwards, loopOutside, odd }));
    EXPECT_EQ(names(font), (std::vector<std::string> { "kick", twenty, "loopout", "odd" }));
    ASSERT_EQ(font.m_samples.size(), 4u);

    const SoundFontSample& kick = font.m_samples[0];
    EXPECT_EQ(kick.m_length_u32, 20u);
    EXPECT_EQ(kick.m_loop_start_u32, 2u);
    EXPECT_EQ(kick.m_loop_end_u32, 10u);
    EXPECT_EQ(kick.m_rate_u32, 22050u);
    EXPECT_EQ(kick.m_root_pitch_u8, 60);
    ASSERT_EQ(kick.m_data_au16.size(), 20u);
    EXPECT_EQ(kick.m_data_au16.front(), 2048 + 10);
    EXPECT_EQ(kick.m_data_au16.back(), 2048 + 29);

    EXPECT_EQ(font.m_samples[1].m_name_str.size(), 20u) << "a name of 20 characters has no zero and stays whole";
    EXPECT_EQ(font.m_samples[1].m_root_pitch_u8, 243);
    // A loop point outside the sample makes the whole sample the loop.
    EXPECT_EQ(font.m_samples[2].m_loop_start_u32, 0u);
    EXPECT_EQ(font.m_samples[2].m_loop_end_u32, 40u);
    EXPECT_EQ(font.m_samples[3].m_length_u32, 100u);
}

TEST(SoundFontWalk, ListOrderAndFormDecideWhatIsFound)
{
    const std::vector<int16_t> words(8, 0);
    const SampleHeader one { "one", 0, 8, 0, 8 };
    bool ok = false;
    // Headers before the sample data: tested against data not read yet, so none is listed.
    SoundFont font = parsed(
        riffFile("sfbk", { listChunk("pdta", { shdrChunk({ one }) }), listChunk("sdta", { smplChunk(words) }) }), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(font.m_samples.empty());

    // An unknown chunk and an unknown list between the lists are skipped.
    font = parsed(riffFile("sfbk",
        { chunk("junk", Bytes(5, 7)), listChunk("sdta", { smplChunk(words) }),
            listChunk("xtra", { chunk("abcd", Bytes(4)) }), listChunk("pdta", { shdrChunk({ one }) }) }));
    EXPECT_EQ(names(font), std::vector<std::string> { "one" });

    // RIFF of another form: true, nothing listed.
    font = parsed(
        riffFile("WAVE", { listChunk("sdta", { smplChunk(words) }), listChunk("pdta", { shdrChunk({ one }) }) }), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(font.m_samples.empty());
}

// Runs of empty chunks (eight zero bytes each) are stepped over as the walk would step over them
// one by one: inside a list and between lists up to the RIFF chunk's end, runs that cross the
// reader's 64 KiB window and end anywhere; past the RIFF chunk's end a zero header ends the walk.
TEST(SoundFontWalk, EmptyChunksAreSteppedOverUpToWhereTheWalkEnds)
{
    const std::vector<int16_t> words(8, 100);
    const SampleHeader one { "one", 0, 8, 0, 8 };
    const Bytes sdta = listChunk("sdta", { smplChunk(words) });
    const Bytes pdta = listChunk("pdta", { shdrChunk({ one }) });
    const Bytes empties = Bytes(9001 * 8, 0); // 72,008 bytes: past the window, no whole block at its end
    // 64 zero bytes in the RIFF chunk, 4,032 after it: one block of 4,096 that the RIFF's end cuts.
    Bytes pastRiffEnd = riffFile("sfbk", { sdta, Bytes(64, 0) });
    pastRiffEnd.insert(pastRiffEnd.end(), 4032, 0);
    pastRiffEnd.insert(pastRiffEnd.end(), pdta.begin(), pdta.end());
    const struct {
        const char* what;
        Bytes file;
        std::vector<std::string> listed;
    } cases[] = {
        { "in the sample data list", riffFile("sfbk", { listChunk("sdta", { empties, smplChunk(words) }), pdta }),
            { "one" } },
        { "between the lists", riffFile("sfbk", { sdta, empties, pdta }), { "one" } },
        { "a run 8 bytes short of a block", riffFile("sfbk", { sdta, Bytes(4088, 0), pdta }), { "one" } },
        { "a run that leaves four bytes of the list",
            riffFile("sfbk", { listChunk("sdta", { smplChunk(words), empties, Bytes(4, 0) }), pdta }), { "one" } },
        { "from before the RIFF chunk's end to past it", pastRiffEnd, {} },
    };
    for (const auto& c : cases) {
        bool ok = false;
        const SoundFont font = parsed(c.file, &ok);
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(names(font), c.listed) << c.what;
    }
}

TEST(SoundFontHostile, FailsOrListsFewerWithoutReadingOutOfBounds)
{
    std::vector<int16_t> words(64);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = int16_t(i * 100 - 3000);
    const SampleHeader a { "a", 0, 32, 4, 20 }, b { "b", 32, 64, 40, 60 };
    const Bytes good = soundFontFile(words, { a, b });
    const SoundFont whole = parsed(good);
    ASSERT_EQ(whole.m_samples.size(), 2u);

    // Cut at every byte: never more than the whole file lists, and what is listed is right.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const Bytes part(good.begin(), good.begin() + long(cut));
        bool ok = false;
        const SoundFont font = parsed(part, &ok);
        EXPECT_EQ(ok, cut >= 4) << cut;
        ASSERT_LE(font.m_samples.size(), 2u) << cut;
        for (size_t i = 0; i < font.m_samples.size(); ++i)
            EXPECT_EQ(font.m_samples[i].m_data_au16, whole.m_samples[i].m_data_au16) << cut;
    }

    // Lying sizes: a LIST longer than the file, a sub-chunk longer than its list, a "shdr" whose
    // size is not a whole number of records, a "smpl" of odd size, a LIST body of under 4 bytes, an
    // empty "smpl" in a list read into memory.
    const Bytes smpl = smplChunk(words);
    Bytes shdr = shdrChunk({ a, b });
    const struct {
        const char* what;
        Bytes file;
        size_t listed;
    } cases[] = {
        { "sdta longer than the file",
            riffFile("sfbk", { listChunk("sdta", { smpl }, 1 << 30), listChunk("pdta", { shdr }) }), 0 },
        { "pdta longer than the file",
            riffFile("sfbk", { listChunk("sdta", { smpl }), listChunk("pdta", { shdr }, 100000) }), 0 },
        { "smpl longer than its list", riffFile("sfbk", { listChunk("sdta", { chunk("smpl", Bytes(128), 4000) }) }),
            0 },
        { "shdr size cuts the last record",
            riffFile("sfbk",
                { listChunk("sdta", { smpl }),
                    listChunk("pdta", { chunk("shdr", Bytes(shdr.begin() + 8, shdr.begin() + 8 + 46 + 30)) }) }),
            1 },
        { "odd smpl size",
            riffFile("sfbk", { listChunk("sdta", { chunk("smpl", Bytes(129, 0)) }), listChunk("pdta", { shdr }) }), 2 },
        { "LIST of 2 bytes",
            riffFile("sfbk", { chunk("LIST", { 's', 'd' }), listChunk("sdta", { smpl }), listChunk("pdta", { shdr }) }),
            2 },
        { "empty file", Bytes(), 0 },
        { "smpl of 0 bytes outside sdta",
            { 'R', 'I', 'F', 'F', 0x1c, 0, 0, 0, 's', 'f', 'b', 'k', 'L', 'I', 'S', 'T', 0x10, 0, 0, 0, 'p', 'd', 't',
                'a', 's', 'm', 'p', 'l', 0, 0, 0, 0, 0, 0, 0, 0 },
            0 },
        { "smpl of 1 byte outside sdta",
            riffFile("sfbk", { listChunk("pdta", { chunk("smpl", { 7 }), shdrChunk({ { "e", 0, 1, 0, 1 } }) }) }), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed(c.file).m_samples.size(), c.listed) << c.what;
}

TEST(SoundFontFiles, OpensOnlyReadableRegularRiffFiles)
{
    TempFolder folder;
    const std::string good = folder.path("good.sf2");
    writeBytes(good, soundFontFile(std::vector<int16_t>(4, 0), { { "x", 0, 4, 0, 4 } }));
    SoundFont font;
    EXPECT_TRUE(font.load(good));
    EXPECT_EQ(font.m_samples.size(), 1u);

    const std::string zero = folder.path("zero.sf2");
    writeBytes(zero, {});
    const std::string text = folder.path("text.sf2");
    writeBytes(text, { 'h', 'e', 'l', 'l', 'o' });
    const std::string fifo = folder.path("fifo.sf2");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string noSamples = folder.path("none.sf2");
    writeBytes(noSamples, soundFontFile({}, {}));
    const std::string wave = folder.path("wave.sf2");
    writeBytes(wave, riff({ chunk("fmt ", fmtBody(1, 31250, 16)) }));
    // Each says why, in words a message box can show after the file's name.
    const std::pair<std::string, const char*> failing[]
        = { { zero, "the file is empty" }, { text, "it is no SoundFont 2 file" }, { wave, "it is no SoundFont 2 file" },
              { noSamples, "it holds no usable sample" }, { folder.path(""), "it cannot be opened" },
              { fifo, "it cannot be opened" }, { folder.path("missing.sf2"), "it cannot be opened" } };
    for (const auto& [path, reason] : failing) {
        ASSERT_TRUE(font.load(good));
        EXPECT_EQ(font.m_error_str, "");
        font.load(path);
        EXPECT_TRUE(font.m_samples.empty()) << path << ": a failed load leaves no sample of the last file";
        EXPECT_EQ(font.m_error_str, reason) << path;
    }
    EXPECT_FALSE(font.load(zero));
    EXPECT_FALSE(font.load(text));
    if (geteuid() != 0) {
        const std::string locked = folder.path("locked.sf2");
        writeBytes(locked, soundFontFile(std::vector<int16_t>(4, 0), { { "x", 0, 4, 0, 4 } }));
        chmod(locked.c_str(), 0);
        EXPECT_FALSE(font.load(locked));
    }
}

// A file whose sample data list is larger than the list buffer (60 MiB of words, written as a
// sparse file) still lists its samples.
TEST(SoundFontFiles, SampleDataLargerThanTheListBufferIsRead)
{
    TempFolder folder;
    const std::string path = folder.path("big.sf2");
    const uint32_t words = 30u << 20; // 60 MiB
    const uint32_t smplBytes = words * 2;
    static_assert((30u << 21) > SoundFont::kChunkBufferBytes, "the body must exceed the buffer");
    const SampleHeader first { "first", 0, 1000, 10, 900 },
        last { "last", words - 500, words, words - 400, words - 100 };
    const Bytes pdta = listChunk("pdta", { shdrChunk({ first, last }) });
    const Bytes head = soundFontHead(smplBytes, pdta.size());
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, head.data(), head.size()), ssize_t(head.size()));
    // The last sample's words are 0x4000 (word 2048 + 1024), the rest of the body a hole of zeros.
    const Bytes tail = [] {
        Bytes t;
        for (int i = 0; i < 500; ++i)
            put16(t, 0x4000);
        return t;
    }();
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), off_t(head.size() + smplBytes - tail.size())), ssize_t(tail.size()));
    ASSERT_EQ(pwrite(fd, pdta.data(), pdta.size(), off_t(head.size() + smplBytes)), ssize_t(pdta.size()));
    close(fd);

    SoundFont font;
    ASSERT_TRUE(font.load(path));
    ASSERT_EQ(names(font), (std::vector<std::string> { "first", "last" }));
    EXPECT_EQ(font.m_samples[1].m_length_u32, 500u);
    EXPECT_EQ(font.m_samples[1].m_loop_start_u32, 100u);
    EXPECT_EQ(font.m_samples[1].m_data_au16.front(), 2048 + 1024);
    EXPECT_EQ(font.m_samples[0].m_data_au16.front(), 2048);
}

// A SoundFont followed by a long tail of zero bytes lists its samples at once: the walk ends with
// the RIFF chunk, and where the RIFF size cannot be right it reads the tail in large pieces. The
// same holds for a sample data list whose body is a long run of zeros.
TEST(SoundFontFiles, AFileWithATailOfZerosIsDecidedFromItsChunks)
{
    const std::vector<int16_t> words { 100, -200, 300, -400 };
    const SampleHeader header { "tail", 0, 4, 0, 4 };
    const Bytes good = soundFontFile(words, { header });
    Bytes unsized = good;
    unsized[4] = unsized[5] = unsized[6] = unsized[7] = 0xFF;
    // An sdta list of 64 MiB: the sample data, then zeros up to the list's end; the headers after it.
    const uint32_t kList = 64u << 20;
    Bytes longList;
    putTag(longList, "RIFF");
    put32(longList, 0xFFFFFFFF);
    putTag(longList, "sfbk");
    const Bytes smpl = smplChunk(words);
    const Bytes pdta = listChunk("pdta", { shdrChunk({ header }) });
    const Bytes sdta = listChunk("sdta", { smpl }, kList);
    longList.insert(longList.end(), sdta.begin(), sdta.end());

    const uint64_t kHuge = uint64_t(3) << 30, kLarge = uint64_t(64) << 20;
    TempFolder folder;
    const struct {
        const char* what;
        Bytes file;
        uint64_t tail;
        std::vector<std::string> listed;
    } cases[] = {
        { "a SoundFont", good, kHuge, { "tail" } },
        { "a RIFF size past the end of the file", unsized, kLarge, { "tail" } },
        { "no sfbk body at all", riffFile("sfbk", {}), kHuge, {} },
    };
    for (const auto& c : cases) {
        const std::string path = folder.path("tail.sf2");
        ASSERT_TRUE(writeWithZeroTail(path, c.file, c.tail)) << c.what;
        SoundFont font;
        ASSERT_TRUE(font.load(path)) << c.what;
        EXPECT_EQ(names(font), c.listed) << c.what;
        if (!c.listed.empty()) {
            EXPECT_EQ(font.m_samples[0].m_data_au16, parsed(good).m_samples[0].m_data_au16) << c.what;
        }
    }
    // The sdta body, then the headers right after it.
    const std::string path = folder.path("list.sf2");
    ASSERT_TRUE(writeWithZeroTail(path, longList, kList - 4 - smpl.size()));
    {
        const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, pdta.data(), pdta.size()), ssize_t(pdta.size()));
        close(fd);
    }
    SoundFont font;
    ASSERT_TRUE(font.load(path));
    EXPECT_EQ(names(font), std::vector<std::string> { "tail" });
}

// A SoundFont whose RIFF size gives no end (0 or 0xFFFFFFFF, as an unfinished recording leaves it)
// and that is followed by zeros lists its samples, reading about what its chunks hold, not the tail.
TEST(SoundFontFiles, AnUnsizedFileIsReadUpToTheZerosAfterItsChunks)
{
    const std::vector<int16_t> words { 100, -200, 300, -400 };
    const Bytes file = soundFontFile(words, { { "tail", 0, 4, 0, 4 } });
    TempFolder folder;
    for (const uint32_t size : { 0u, 0xFFFFFFFFu }) {
        SCOPED_TRACE(size);
        const std::string path = folder.path("unsized.sf2");
        ASSERT_TRUE(writeWithZeroTail(path, withRiffSize(file, size), uint64_t(256) << 20));
        SoundFont font;
        const uint64_t before = bytesReadSoFar();
        ASSERT_TRUE(font.load(path));
        EXPECT_LT(bytesReadSoFar() - before, uint64_t(1) << 20) << "the zeros after the chunks are not read";
        EXPECT_EQ(names(font), std::vector<std::string> { "tail" });
        ASSERT_EQ(font.m_samples.size(), 1u);
        EXPECT_EQ(font.m_samples[0].m_data_au16, parsed(file).m_samples[0].m_data_au16);
    }
}

// Sample headers that overlap share the words they cover, so that a file's memory follows its
// sample data: 20,000 headers over all 1,048,576 words of a 2 MiB "smpl" would otherwise take
// 40 GiB.
TEST(SoundFontHostile, OverlappingHeadersShareTheirWords)
{
    const uint32_t kWords = 1u << 20;
    std::vector<int16_t> words(kWords);
    for (uint32_t i = 0; i < kWords; ++i)
        words[i] = int16_t(i * 7);
    std::vector<SampleHeader> headers(20000, SampleHeader { "all", 0, kWords, 0, kWords });
    headers[1] = { "middle", 1000, 5000, 1000, 5000 };
    headers[2] = { "end", kWords - 3, kWords, 0, 0 };
    const SoundFont font = parsed(soundFontFile(words, headers));
    ASSERT_EQ(font.m_samples.size(), headers.size());
    const SampleWords& all = font.m_samples[0].m_data_au16;
    ASSERT_EQ(all.size(), kWords);
    for (uint32_t i : { 0u, 1u, 4096u, 777777u, kWords - 1 })
        EXPECT_EQ(all[i], SoundFont::toWord(int16_t(i * 7))) << i;
    for (const SoundFontSample& s : font.m_samples) {
        const SampleHeader* h = &headers[&s - font.m_samples.data()];
        EXPECT_EQ(s.m_data_au16.data(), all.data() + h->start) << h->name;
        EXPECT_EQ(s.m_length_u32, h->end - h->start) << h->name;
    }
    EXPECT_EQ(font.m_samples[2].m_data_au16.back(), SoundFont::toWord(int16_t((kWords - 1) * 7)));

    // Headers in two "shdr" chunks share the one copy too.
    const Bytes two = riffFile("sfbk",
        { listChunk("sdta", { smplChunk(words) }),
            listChunk("pdta", { shdrChunk({ headers[1] }), shdrChunk({ headers[0], headers[2] }) }) });
    const SoundFont twice = parsed(two);
    ASSERT_EQ(names(twice), (std::vector<std::string> { "middle", "all", "end" }));
    EXPECT_EQ(twice.m_samples[0].m_data_au16.data(), twice.m_samples[1].m_data_au16.data() + 1000);
    EXPECT_EQ(twice.m_samples[1].m_data_au16, all);
}

// How a load in a child process ends with its address space limited to what the process has
// and `extra` bytes more.
enum class Ending { Loaded, OutOfMemory, Signal, Other };

Ending loadInChild(const std::string& path, uint64_t extra)
{
    const pid_t pid = fork();
    if (pid == 0) {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limit {};
        limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(extra);
        setrlimit(RLIMIT_AS, &limit);
        try {
            SoundFont font;
            font.load(path);
            _exit(font.m_samples.size() == 1 && font.m_samples[0].m_data_au16[12345] == 2048 ? 0 : 3);
        } catch (const std::bad_alloc&) {
            SoundFont font; // the reader is fit for the next load
            _exit(2);
        }
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return Ending::Other;
    if (WIFSIGNALED(status))
        return Ending::Signal;
    const int code = WEXITSTATUS(status);
    return code == 0 ? Ending::Loaded : code == 2 ? Ending::OutOfMemory : Ending::Other;
}

// A SoundFont too large for the memory there is, whose words are converted by several threads:
// over a sweep of address-space limits from too little for its words to enough, each load either
// lists the sample or throws std::bad_alloc to its caller; none ends the process, whichever thread
// found no memory.
TEST(SoundFontHostile, ShortOfMemoryTheLoadThrowsAndEveryThreadEnds)
{
#ifdef SANITIZER_ALLOCATOR
    // The sanitizers' allocators reserve their own address space and end the process rather than
    // throw when they find none: an address-space limit says nothing about the reader there.
    GTEST_SKIP() << "address-space limits do not apply under a sanitizer's allocator";
#endif
    TempFolder folder;
    const std::string path = folder.path("large.sf2");
    const uint32_t kWords = 48u << 20; // 96 MiB of words, enough for four threads
    ASSERT_TRUE(writeSparseSoundFont(path, kWords, { { "all", 0, kWords, 0, kWords } }));
    int loaded = 0, outOfMemory = 0;
    for (uint64_t extra = uint64_t(80) << 20; extra <= uint64_t(160) << 20; extra += uint64_t(2) << 20) {
        const Ending ending = loadInChild(path, extra);
        EXPECT_NE(ending, Ending::Signal) << "the load ended the process with " << (extra >> 20) << " MiB to spare";
        EXPECT_NE(ending, Ending::Other) << (extra >> 20) << " MiB to spare";
        loaded += ending == Ending::Loaded;
        outOfMemory += ending == Ending::OutOfMemory;
    }
    // The sweep reaches from too little to enough.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(outOfMemory, 0);
}

// An independent walk of a real SoundFont: the sample headers and the sample data located by
// their own RIFF walk, every listed sample compared with its header.
struct RealHeader {
    std::string name;
    uint32_t start, end, loopStart, loopEnd, rate;
    uint8_t pitch;
    uint16_t type;
};

uint32_t le32(const Bytes& b, size_t p)
{
    return b[p] | (b[p + 1] << 8) | (b[p + 2] << 16) | (uint32_t(b[p + 3]) << 24);
}

TEST(SoundFontFiles, InstalledSoundFontListsEveryHeaderWithItsData)
{
    const std::string path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (access(path.c_str(), R_OK) != 0)
        GTEST_SKIP() << path << " is not installed (scripts/deps.sh installs it)";
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(file.size(), 12u);
    size_t smplAt = 0, smplSize = 0;
    std::vector<RealHeader> headers;
    for (size_t p = 12; p + 12 <= file.size();) {
        const uint32_t size = le32(file, p + 4);
        if (std::memcmp(&file[p], "LIST", 4) == 0) {
            for (size_t q = p + 12; q + 8 <= p + 8 + size;) {
                const uint32_t s = le32(file, q + 4);
                if (std::memcmp(&file[q], "smpl", 4) == 0) {
                    smplAt = q + 8;
                    smplSize = s;
                } else if (std::memcmp(&file[q], "shdr", 4) == 0) {
                    for (size_t r = q + 8; r + 46 <= q + 8 + s; r += 46) {
                        const char* name = reinterpret_cast<const char*>(&file[r]);
                        headers.push_back({ std::string(name, strnlen(name, 20)), le32(file, r + 20),
                            le32(file, r + 24), le32(file, r + 28), le32(file, r + 32), le32(file, r + 36),
                            file[r + 40], uint16_t(file[r + 44] | (file[r + 45] << 8)) });
                    }
                }
                q += 8 + s;
            }
        }
        p += 8 + size;
    }
    ASSERT_GT(smplSize, 0u);
    ASSERT_GT(headers.size(), 10u);

    SoundFont font;
    ASSERT_TRUE(font.load(path));
    size_t listed = 0;
    for (const RealHeader& h : headers) {
        if (h.end <= h.start || h.end > smplSize / 2 || h.type == 0x8001 || h.type == 0x8002 || h.type == 0x8004
            || h.type == 0x8008)
            continue;
        ASSERT_LT(listed, font.m_samples.size());
        const SoundFontSample& s = font.m_samples[listed++];
        EXPECT_EQ(s.m_name_str, h.name);
        EXPECT_EQ(s.m_length_u32, h.end - h.start) << h.name;
        EXPECT_EQ(s.m_rate_u32, h.rate) << h.name;
        EXPECT_EQ(s.m_root_pitch_u8, h.pitch) << h.name;
        const bool inside
            = h.loopStart >= h.start && h.loopEnd <= h.end && h.loopStart <= h.end && h.loopEnd >= h.start;
        EXPECT_EQ(s.m_loop_start_u32, inside ? h.loopStart - h.start : 0) << h.name;
        EXPECT_EQ(s.m_loop_end_u32, inside ? h.loopEnd - h.start : h.end - h.start) << h.name;
        ASSERT_EQ(s.m_data_au16.size(), h.end - h.start) << h.name;
        for (uint32_t i = 0; i < s.m_length_u32; i += 97) {
            const size_t at = smplAt + 2 * size_t(h.start + i);
            const int16_t v = int16_t(file[at] | (file[at + 1] << 8));
            ASSERT_EQ(s.m_data_au16[i], uint16_t(v / 16 + 2048)) << h.name << " word " << i;
        }
    }
    EXPECT_EQ(listed, font.m_samples.size());
    EXPECT_GT(listed, 10u);
}

} // namespace
