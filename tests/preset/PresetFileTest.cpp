// Preset files: the short-file rule, files that are no files, atomic saves and the save path.

#include "preset/PresetFile.h"

#include "instrument/AtomicFile.h"
#include "instrument/TempFolder.h" // tests/instrument

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Byte i is i·37 + 5 mod 256, so a read from the wrong offset is easy to see.
Bytes pattern(size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 37 + 5);
    return bytes;
}

TEST(PresetFile, ReadsAtMostTheFirst94Bytes)
{
    TempFolder folder;
    // Sizes run from 0 up to one past a full row, plus one file of 100000 bytes; the output starts
    // as {9, 9} to show that it gets replaced rather than appended to.
    std::vector<size_t> sizes { 100000 };
    for (size_t size = 0; size <= kPresetRawBytes + 1; ++size)
        sizes.push_back(size);
    for (size_t size : sizes) {
        const std::string path = folder.path("p" + std::to_string(size) + ".vrp");
        writeBytes(path, pattern(size));
        Bytes read { 9, 9 };
        ASSERT_TRUE(readPresetFile(path, read)) << size;
        const Bytes all = pattern(size);
        // The output holds the first min(size, kPresetRawBytes) bytes: the 100000-byte file gives
        // a full row and a 10-byte file gives 10 bytes.
        EXPECT_EQ(read, Bytes(all.begin(), all.begin() + std::min<size_t>(size, kPresetRawBytes))) << size;
    }
}

TEST(PresetFile, RefusesWhatIsNoRegularFile)
{
    TempFolder folder;
    const std::string fifo = folder.path("fifo.vrp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder.path("dir.vrp"));
    // A missing path, a directory, a FIFO and the empty path all fail, and each one leaves the
    // output empty.
    for (const std::string& path : { folder.path("missing.vrp"), folder.path("dir.vrp"), fifo, std::string() }) {
        Bytes read { 1 };
        EXPECT_FALSE(readPresetFile(path, read)) << path;
        EXPECT_TRUE(read.empty()) << path;
    }
}

TEST(PresetFile, WritesTheRowAndKeepsTheOldFileOnFailure)
{
    TempFolder folder;
    const std::string path = folder.path("bank.vrp");
    uint8_t row[kPresetRawBytes];
    const Bytes bytes = pattern(kPresetRawBytes);
    std::copy(bytes.begin(), bytes.end(), row);
    ASSERT_TRUE(writePresetFile(path, row));
    EXPECT_EQ(fileBytes(path), bytes);
    Bytes back;
    ASSERT_TRUE(readPresetFile(path, back));
    EXPECT_EQ(back, bytes);

    row[0] = 0x7F;
    // An injected failure makes the atomic write fail, and it is switched off again before the
    // file is checked and before the next write.
    setAtomicWriteFailureForTest(10);
    EXPECT_FALSE(writePresetFile(path, row));
    setAtomicWriteFailureForTest(-1);
    EXPECT_EQ(fileBytes(path), bytes) << "the old file is untouched";
    // A save whose parent folder does not exist fails.
    EXPECT_FALSE(writePresetFile(folder.path("none/bank.vrp"), row));
}

TEST(PresetFile, SavePathAppendsTheExtensionUnlessThePathHoldsIt)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/tmp/bank", "/tmp/bank.vrp" }, { "/tmp/bank.vrp", "/tmp/bank.vrp" },
        { "/tmp/bank.VRP", "/tmp/bank.VRP.vrp" }, // the search is case-sensitive
        { "/tmp/my.vrp.files/bank", "/tmp/my.vrp.files/bank" }, // and covers the folders too
    };
    // The extension is added only when ".vrp" occurs nowhere in the path, and the match is
    // case-sensitive.
    for (auto [chosen, saved] : cases)
        EXPECT_EQ(presetSavePath(chosen), saved) << chosen;
}

} // namespace
