#include "instrument/AtomicFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Resets the failure seam even when a test fails half-way.
struct FailureAfter {
    explicit FailureAfter(long bytes) { setAtomicWriteFailureForTest(bytes); }
    ~FailureAfter() { setAtomicWriteFailureForTest(-1); }
};

TEST(AtomicFile, WritesAndReplacesWithTheUsualPermissions)
{
    TempFolder folder;
    const std::string path = folder.path("a.bin");
    ASSERT_TRUE(writeFileAtomically(path, Bytes { 1, 2, 3 }));
    EXPECT_EQ(fileBytes(path), (Bytes { 1, 2, 3 }));
    ASSERT_TRUE(writeFileAtomically(path, Bytes(100000, 7)));
    EXPECT_EQ(fileBytes(path), Bytes(100000, 7));
    ASSERT_TRUE(writeFileAtomically(path, Bytes {}));
    EXPECT_TRUE(fileBytes(path).empty());
    EXPECT_EQ(folder.entries(), std::vector<std::string> { "a.bin" }) << "no temporary file is left";

    const mode_t mask = umask(0);
    umask(mask);
    struct stat info { };
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileIntact)
{
    TempFolder folder;
    const std::string path = folder.path("keep.bin");
    ASSERT_TRUE(writeFileAtomically(path, Bytes(5000, 1)));
    for (long failAfter : { 0L, 1L, 4096L, 9999L }) {
        FailureAfter failure(failAfter);
        EXPECT_FALSE(writeFileAtomically(path, Bytes(10000, 2))) << failAfter;
        EXPECT_EQ(fileBytes(path), Bytes(5000, 1)) << failAfter;
        EXPECT_EQ(folder.entries(), std::vector<std::string> { "keep.bin" }) << failAfter;
    }
    // A write shorter than the failure point still succeeds.
    FailureAfter failure(100);
    EXPECT_TRUE(writeFileAtomically(path, Bytes(100, 3)));
    EXPECT_EQ(fileBytes(path), Bytes(100, 3));
}

TEST(AtomicFile, AMissingFolderOrAFolderAsTargetFails)
{
    TempFolder folder;
    EXPECT_FALSE(writeFileAtomically(folder.path("none/x.bin"), Bytes { 1 }));
    EXPECT_FALSE(writeFileAtomically("", Bytes { 1 }));
    std::filesystem::create_directory(folder.path("dir"));
    EXPECT_FALSE(writeFileAtomically(folder.path("dir"), Bytes { 1 }));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path("dir")));
    EXPECT_EQ(folder.entries().size(), 1u);
}

TEST(AtomicFile, ReadWholeFileKeepsToItsLimit)
{
    TempFolder folder;
    const std::string path = folder.path("r.bin");
    writeBytes(path, Bytes(300, 9));
    Bytes out { 42 };
    EXPECT_FALSE(readWholeFile(path, out, 299));
    EXPECT_EQ(out, Bytes { 42 }) << "untouched on failure";
    EXPECT_TRUE(readWholeFile(path, out, 300));
    EXPECT_EQ(out, Bytes(300, 9));
    EXPECT_FALSE(readWholeFile(folder.path("missing"), out, 1000));
    writeBytes(path, Bytes {});
    EXPECT_TRUE(readWholeFile(path, out, 0));
    EXPECT_TRUE(out.empty());
    // A stream whose size is unknown is still held to the limit while reading.
    EXPECT_FALSE(readWholeFile("/dev/zero", out, 1 << 20));
}

TEST(AtomicFile, OnlyRegularFilesAreRead)
{
    // A FIFO would block the open for good, a device would stream forever: both are refused at
    // once, like a folder.
    TempFolder folder;
    const std::string fifo = folder.path("pipe.vrk");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Bytes out { 42 };
    for (const std::string& path : { fifo, std::string("/dev/zero"), std::string("/dev/null"), folder.path("") }) {
        EXPECT_FALSE(readWholeFile(path, out, 1 << 30)) << path;
        EXPECT_EQ(openRegularFile(path), -1) << path;
    }
    EXPECT_EQ(out, Bytes { 42 });
    writeBytes(folder.path("plain"), Bytes { 1, 2 });
    const int fd = openRegularFile(folder.path("plain"));
    ASSERT_GE(fd, 0);
    uint8_t b[4];
    EXPECT_EQ(read(fd, b, sizeof b), 2) << "reads block as usual";
    close(fd);
}

} // namespace
