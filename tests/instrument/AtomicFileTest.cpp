/*
 * Tests for writing files atomically and reading them within a size limit. The tests look at what
 * each call leaves in a temporary folder: the bytes, the list of entries, modes, owners, links and
 * error codes. FailureAfter makes writes fail after a set number of bytes, and the write hook
 * pauses or ends a save once its temporary exists. Forked child processes stand in for a save that
 * is killed and for another program's save that is still running, so the cleanup of leftover
 * temporaries can be tested.
 */
#include "instrument/AtomicFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Sets a file's times a minute back.
void ageByAMinute(const std::string& path)
{
    struct stat info { };
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Both the access and modification times go back 60 whole seconds, with nanoseconds set to
    // zero, so the entries look older than a save that was just made.
    const struct timespec times[2] = { { info.st_atime - 60, 0 }, { info.st_mtime - 60, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Resets the failure seam even when a test fails half-way.
struct FailureAfter {
    // Arms the seam so that the write fails after `bytes` bytes. The destructor passes -1, which
    // turns it off; the error-code table also uses -1 for "no failure".
    explicit FailureAfter(long bytes) { setAtomicWriteFailureForTest(bytes); }
    ~FailureAfter() { setAtomicWriteFailureForTest(-1); }
};

TEST(AtomicFile, WritesAndReplacesWithTheUsualPermissions)
{
    TempFolder folder;
    const std::string path = folder.path("a.bin");
    ASSERT_TRUE(writeFileAtomically(path, Bytes { 1, 2, 3 }));
    EXPECT_EQ(fileBytes(path), (Bytes { 1, 2, 3 }));
    // 100000 bytes followed by an empty write: replacing works whether the file grows, shrinks or
    // becomes empty.
    ASSERT_TRUE(writeFileAtomically(path, Bytes(100000, 7)));
    EXPECT_EQ(fileBytes(path), Bytes(100000, 7));
    ASSERT_TRUE(writeFileAtomically(path, Bytes {}));
    EXPECT_TRUE(fileBytes(path).empty());
    EXPECT_EQ(folder.entries(), std::vector<std::string> { "a.bin" }) << "no temporary file is left";

    // umask returns the old mask as it sets a new one, so the second call puts the mask back. This
    // reads the mask without changing it.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat info { };
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // A new file gets 0666 minus the mask. For example, umask 022 gives 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileIntact)
{
    TempFolder folder;
    const std::string path = folder.path("keep.bin");
    ASSERT_TRUE(writeFileAtomically(path, Bytes(5000, 1)));
    // Each failure point is below the 10000 bytes being written, so every save must fail. A value
    // of 0 fails before the first byte.
    for (long failAfter : { 0L, 1L, 4096L, 9999L }) {
        // The guard is scoped to one iteration, so the seam is reset before the next failure point
        // is armed.
        FailureAfter failure(failAfter);
        EXPECT_FALSE(writeFileAtomically(path, Bytes(10000, 2))) << failAfter;
        EXPECT_EQ(fileBytes(path), Bytes(5000, 1)) << failAfter;
        EXPECT_EQ(folder.entries(), std::vector<std::string> { "keep.bin" }) << failAfter;
    }
    // A write shorter than the failure point still succeeds.
    FailureAfter failure(100);
    // Exactly 100 bytes against a limit of 100: reaching the limit does not count as a failure.
    EXPECT_TRUE(writeFileAtomically(path, Bytes(100, 3)));
    EXPECT_EQ(fileBytes(path), Bytes(100, 3));
}

TEST(AtomicFile, AMissingFolderOrAFolderAsTargetFails)
{
    TempFolder folder;
    EXPECT_FALSE(writeFileAtomically(folder.path("none/x.bin"), Bytes { 1 }));
    // An empty path must fail, just like a path under a missing folder.
    EXPECT_FALSE(writeFileAtomically("", Bytes { 1 }));
    std::filesystem::create_directory(folder.path("dir"));
    EXPECT_FALSE(writeFileAtomically(folder.path("dir"), Bytes { 1 }));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path("dir")));
    // The only entry is "dir", so none of the failed saves left a temporary behind.
    EXPECT_EQ(folder.entries().size(), 1u);
}

TEST(AtomicFile, ReadWholeFileKeepsToItsLimit)
{
    TempFolder folder;
    const std::string path = folder.path("r.bin");
    writeBytes(path, Bytes(300, 9));
    Bytes out { 42 };
    // The file has 300 bytes and the limit is 299, so one byte too many rejects it. A limit of 300
    // in the next call accepts it.
    EXPECT_FALSE(readWholeFile(path, out, 299));
    EXPECT_EQ(out, Bytes { 42 }) << "untouched on failure";
    EXPECT_TRUE(readWholeFile(path, out, 300));
    EXPECT_EQ(out, Bytes(300, 9));
    EXPECT_FALSE(readWholeFile(folder.path("missing"), out, 1000));
    writeBytes(path, Bytes {});
    // An empty file passes even with a limit of 0.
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
    // folder.path("") names the folder itself.
    for (const std::string& path : { fifo, std::string("/dev/zero"), std::string("/dev/null"), folder.path("") }) {
        EXPECT_FALSE(readWholeFile(path, out, 1 << 30)) << path;
        EXPECT_EQ(openRegularFile(path), -1) << path;
    }
    EXPECT_EQ(out, Bytes { 42 });
    writeBytes(folder.path("plain"), Bytes { 1, 2 });
    const int fd = openRegularFile(folder.path("plain"));
    ASSERT_GE(fd, 0);
    uint8_t b[4];
    // Only 2 of the 4 requested bytes come back, because the file holds just 2.
    EXPECT_EQ(read(fd, b, sizeof b), 2) << "reads block as usual";
    close(fd);
}

// Runs `body` in a child process and returns its exit status (-1 when it did not exit).
template <typename Body> int inChild(Body body)
{
    const pid_t pid = fork();
    // _exit ends the child with body's result and skips exit handlers and the test framework's
    // teardown in the copied process.
    if (pid == 0)
        _exit(body());
    int status = 0;
    // Returns -1 when the fork fails, when the wait does not return this child, or when the child
    // ended by a signal.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, ASaveOverAFileKeepsItsModeOwnerAndLink)
{
    TempFolder folder;
    const std::string path = folder.path("bank.vrk");
    for (mode_t mode : { 0640, 0604, 0755 }) {
        writeBytes(path, Bytes { 1 });
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        // Only root can give the file an arbitrary owner and group, so those checks run only as
        // root.
        const bool root = geteuid() == 0;
        if (root) {
            ASSERT_EQ(chown(path.c_str(), 1234, 5678), 0);
        }
        ASSERT_TRUE(writeFileAtomically(path, Bytes { 2, 3 })) << mode;
        struct stat info { };
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // The mask 07777 also covers the setuid, setgid and sticky bits. The saved file must keep
        // the exact old mode, not 0666 minus umask.
        EXPECT_EQ(info.st_mode & 07777, mode);
        if (root) {
            EXPECT_EQ(info.st_uid, 1234u);
            EXPECT_EQ(info.st_gid, 5678u);
        }
        EXPECT_EQ(fileBytes(path), (Bytes { 2, 3 }));
    }
    // Saved through a symbolic link: the link stays, the file it names gets the bytes.
    ASSERT_EQ(symlink("bank.vrk", folder.path("link.vrk").c_str()), 0);
    ASSERT_TRUE(writeFileAtomically(folder.path("link.vrk"), Bytes { 9 }));
    struct stat link { };
    ASSERT_EQ(lstat(folder.path("link.vrk").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(fileBytes(path), Bytes { 9 });
    // Only the target and the link remain: no temporary was left beside the link.
    EXPECT_EQ(sorted(folder.entries()), (std::vector<std::string> { "bank.vrk", "link.vrk" }));
}

TEST(AtomicFile, WhatADirectWriteCouldNotReplaceStays)
{
    TempFolder folder;
    // A pipe (or device) is not replaced by a plain file.
    const std::string fifo = folder.path("pipe.vrk");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int error = 0;
    // The overload with an error argument reports the reason, here EINVAL for a FIFO.
    EXPECT_FALSE(writeFileAtomically(fifo, Bytes { 1 }, error));
    EXPECT_EQ(error, EINVAL);
    struct stat info { };
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A write-protected file stays as it is for a user who may not write it, though the folder
    // would let the rename through.
    const std::string path = folder.path("protected.vrk");
    writeBytes(path, Bytes { 7 });
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Any user may create and rename entries in the folder, so only the 0444 mode of the file can
    // stop the save.
    ASSERT_EQ(chmod(folder.path("").c_str(), 0777), 0);
    const int result = inChild([&] {
        // Root ignores file modes, so a root run drops to user 65534 first. Exit code 3 means that
        // switch failed.
        if (geteuid() == 0 && setuid(65534) != 0)
            return 3;
        int childError = 0;
        if (writeFileAtomically(path, Bytes { 8 }, childError))
            return 1;
        // Exit codes: 0 means the save was refused with EACCES, 1 means it wrongly succeeded, 2
        // means it failed for another reason.
        return childError == EACCES ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fileBytes(path), Bytes { 7 });
    EXPECT_EQ(sorted(folder.entries()), (std::vector<std::string> { "pipe.vrk", "protected.vrk" }));
}

TEST(AtomicFile, NamesUpToTheSystemsLimitAreSaved)
{
    // The temporary's name must fit the limit too, however long the target's name.
    TempFolder folder;
    // 127 characters of 2 bytes each make a 254-byte name, just under 255.
    const std::string twoByte = "\xc3\xa9"; // é in UTF-8
    std::string accented;
    for (int i = 0; i < 127; ++i)
        accented += twoByte;
    for (const std::string& name :
        { std::string(242, 'a'), std::string(243, 'b'), std::string(250, 'c'), std::string(255, 'd'), accented }) {
        const std::string path = folder.path(name);
        ASSERT_TRUE(writeFileAtomically(path, Bytes { 4, 5 })) << name.size();
        ASSERT_TRUE(writeFileAtomically(path, Bytes { 6 })) << name.size();
        EXPECT_EQ(fileBytes(path), Bytes { 6 }) << name.size();
        EXPECT_EQ(folder.entries(), std::vector<std::string> { name }) << name.size();
        std::filesystem::remove(path);
    }
    int error = 0;
    // 256 bytes is over the limit, so the save fails with ENAMETOOLONG and creates nothing.
    EXPECT_FALSE(writeFileAtomically(folder.path(std::string(256, 'e')), Bytes { 1 }, error));
    EXPECT_EQ(error, ENAMETOOLONG);
    EXPECT_TRUE(folder.entries().empty());
    // Shortened names of different targets stay apart.
    EXPECT_NE(atomicTemporaryPrefix(std::string(250, 'x') + "1", 255),
        atomicTemporaryPrefix(std::string(250, 'x') + "2", 255));
}

TEST(AtomicFile, ASaveRemovesWhatAKilledSaveOfTheSameTargetLeftBehind)
{
    // The 250-character name makes the temporary's prefix be shortened to fit.
    for (const std::string& name : { std::string("bank.vrk"), std::string(250, 'n') }) {
        TempFolder folder;
        const std::string path = folder.path(name);
        ASSERT_TRUE(writeFileAtomically(path, Bytes { 1 }));
        // The save is killed once its temporary exists.
        EXPECT_EQ(inChild([&] {
            // The hook ends the child with 0 once the temporary exists. Exit code 1 would mean the
            // hook never ran.
            setAtomicWriteHookForTest([] { _exit(0); });
            writeFileAtomically(path, Bytes(1000, 2));
            return 1;
        }),
            0);
        ASSERT_EQ(folder.entries().size(), 2u) << "the killed save left its temporary";
        for (const std::string& entry : folder.entries())
            ageByAMinute(folder.path(entry)); // as when the program is started again

        // Names that only look like ours, and a link, stay.
        const std::string prefix = atomicTemporaryPrefix(name, 255);
        // Each decoy differs from a real temporary in one trait: another target's prefix, seven
        // hex digits, upper case, an added suffix, or nine digits. All of them must survive the
        // cleanup.
        std::vector<std::string> others = { "other.vrk.tmp-0badf00d", prefix + "0badf00", prefix + "0BADF00D",
            prefix + "0badf00d.keep", prefix + "0badf00dd" };
        // With the long name, some decoys would go past 255 bytes and could not be created, so
        // they are dropped.
        others.erase(std::remove_if(others.begin(), others.end(), [](const std::string& n) { return n.size() > 255; }),
            others.end());
        for (const std::string& other : others)
            writeBytes(folder.path(other), Bytes { 3 });
        // A symbolic link with a name that fits the pattern must also be kept.
        ASSERT_EQ(symlink(name.c_str(), folder.path(prefix + "12345678").c_str()), 0);

        ASSERT_TRUE(writeFileAtomically(path, Bytes { 4 }));
        std::vector<std::string> expected = others;
        expected.push_back(name);
        expected.push_back(prefix + "12345678");
        // Everything except the killed save's temporary is still there.
        EXPECT_EQ(sorted(folder.entries()), sorted(expected)) << name.size();
        EXPECT_EQ(fileBytes(path), Bytes { 4 });
    }
}

TEST(AtomicFile, ASaveInProgressElsewhereKeepsItsTemporary)
{
    TempFolder folder;
    const std::string path = folder.path("bank.vrk");
    writeBytes(path, Bytes { 1 });
    // The child signals on `ready` when its temporary exists, then blocks on `gate` until the
    // parent closes it.
    int ready[2], gate[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(gate), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // Another program's save, held half way (its temporary written and locked) until the
        // gate closes.
        static int readyEnd, gateEnd;
        readyEnd = ready[1];
        gateEnd = gate[0];
        close(ready[0]);
        close(gate[1]);
        setAtomicWriteHookForTest([] {
            (void)!write(readyEnd, "r", 1);
            char c;
            (void)!read(gateEnd, &c, 1);
        });
        _exit(writeFileAtomically(path, Bytes { 5 }) ? 0 : 1);
    }
    close(ready[1]);
    close(gate[0]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // Two entries: the target and the child's locked temporary.
    ASSERT_EQ(folder.entries().size(), 2u);
    for (const std::string& entry : folder.entries())
        ageByAMinute(folder.path(entry)); // only its lock tells that it is in use
    // This save runs while the child's temporary is still live, so that temporary must not be
    // removed as stale.
    ASSERT_TRUE(writeFileAtomically(path, Bytes { 6 }));
    EXPECT_EQ(folder.entries().size(), 2u) << "the live temporary was taken for stale";
    close(gate[1]); // lets the other save finish
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child renames last, so its bytes (5) replace the parent's bytes (6).
    EXPECT_EQ(fileBytes(path), Bytes { 5 });
    // The child's temporary is gone after its rename.
    EXPECT_EQ(folder.entries(), std::vector<std::string> { "bank.vrk" });
    close(ready[0]);
}

TEST(AtomicFile, AFailureGivesTheSystemsReason)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path("dir"));
    struct Case {
        std::string path;
        long failAfter;
        int error;
    };
    const Case cases[] = {
        { folder.path("none/x.vrk"), -1, ENOENT },
        { folder.path("dir"), -1, EISDIR },
        { folder.path("full.vrk"), 10, ENOSPC },
    };
    for (const Case& c : cases) {
        FailureAfter failure(c.failAfter);
        int error = 0;
        // errno is cleared first, so the check shows that the failed call sets errno as well as
        // `error`.
        errno = 0;
        EXPECT_FALSE(writeFileAtomically(c.path, Bytes(100, 1), error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
    EXPECT_EQ(systemErrorText(ENOSPC), "No space left on device");
    // Only "dir" remains: no case left a temporary behind.
    EXPECT_EQ(folder.entries(), std::vector<std::string> { "dir" });
}

} // namespace
