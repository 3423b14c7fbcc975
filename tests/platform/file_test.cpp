/*
 * Checks the loading and saving of game files against real files in a test directory. Loads are
 * judged by the bytes they return and by the globals they change: the memory counters and the
 * load-progress fields. Saves go through a NAME.tmp beside the target, and the tests disturb that
 * path in several ways, from an abort to a file-size limit, to show that the old file stays until
 * a save succeeds. The last test covers the search for a file on the CD drive.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/file.h"
#include "platform/general.h"
#include "support/testdir.h"

namespace {

class FileTest : public testing::Test {
protected:
    void SetUp() override {
        // The tests compare MemoryInUse and MemoryAllocatedTotal with zero outright, so the
        // tracking starts over before each one.
        InitMemoryTracking();
        LoadProgressActive = 0;
    }
    TestDirectory dir;
};

TEST_F(FileTest, WholeFilesLoadWithTheirLength) {
    std::string bytes(200000, 'x');
    // The one odd byte sits at the last index, so a block of the right length but with a wrong end
    // still fails the comparison.
    bytes[199999] = 'y';
    WriteBytes("BIG.DAT", bytes);
    int32_t length = -1;
    // Written as BIG.DAT and asked for in lower case: the name must be matched without regard to
    // case even where the file system is strict about it.
    auto* block = static_cast<char*>(LoadFileWithLength("big.dat", &length));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 200000);
    EXPECT_EQ(std::string(block, size_t(length)), bytes);
    FreeMemory(block);
    EXPECT_EQ(MemoryInUse, 0);
}

TEST_F(FileTest, EmptyAndMissingFilesLoadAsNone) {
    WriteBytes("EMPTY.TXT", "");
    // No real length is -1, so the value tells "stored as 0" (an empty file) from "not stored at
    // all" (a missing one).
    int32_t length = -1;
    EXPECT_EQ(LoadFileWithLength("EMPTY.TXT", &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(LoadFile("EMPTY.TXT"), nullptr);
    length = -1;
    EXPECT_EQ(LoadFileWithLength("NOPE.TXT", &length), nullptr);
    EXPECT_EQ(length, -1) << "the length is stored only when the file opened";
    EXPECT_EQ(MemoryAllocatedTotal, 0);
}

TEST_F(FileTest, LoadIntoRefusesAFileLargerThanTheBuffer) {
    WriteBytes("FSIN.DAT", std::string(64, 'a'));
    // The buffer is longer than the 64-byte file, so that byte 64 can show whether the load wrote
    // past the size it was given.
    std::vector<char> buffer(80, 0);
    EXPECT_EQ(LoadFileInto("FSIN.DAT", buffer.data(), 64), 64);
    EXPECT_EQ(buffer[63], 'a');
    EXPECT_EQ(buffer[64], 0);
    buffer.assign(80, 0);
    EXPECT_EQ(LoadFileInto("FSIN.DAT", buffer.data(), 63), 0);
    EXPECT_EQ(buffer[0], 0) << "nothing is read into a buffer that is too small";
    EXPECT_EQ(LoadFileInto("MISSING.DAT", buffer.data(), 80), 0);
}

TEST_F(FileTest, ShortReadsAreReportedAsFailures) {
    WriteBytes("SHORT.BIN", std::string(70000, 's'));
    std::vector<char> buffer(100000);
    FILE* file = OpenGameFile("SHORT.BIN", "rb");
    ASSERT_NE(file, nullptr);
    // One element of 100000 bytes cannot be filled from a file of 70000, so no element is
    // complete.
    EXPECT_EQ(ReadWithProgress(buffer.data(), 100000, 1, file), 0);
    std::rewind(file);
    EXPECT_EQ(ReadWithProgress(buffer.data(), 70000, 1, file), 1);
    std::rewind(file);
    // 20000 elements of 4 bytes need 80000 bytes. The file holds 17500 whole ones, yet the answer
    // is 0 and not 17500: a partial count is not passed on.
    EXPECT_EQ(ReadWithProgress(buffer.data(), 4, 20000, file), 0);
    std::fclose(file);
}

TEST_F(FileTest, TheBarIsRedrawnOncePerStepAndNeverAtTheTotal) {
    WriteBytes("LEVEL.LEV", std::string(600000, 'l'));
    std::vector<char> buffer(600000);
    const struct {
        int32_t expected;
        size_t read;
        int draws;
    } cases[] = {
        {1000000, 131072, 0},      // exactly one step: not past it
        {1000000, 131073, 1},      // one byte past the step
        {131073, 131073, 0},       // past the step but at the total
        {1000000, 4 * 131072 + 1, 1},  // one large element: the bar is looked at after the read
    };
    for (const auto& c : cases) {
        FILE* file = OpenGameFile("LEVEL.LEV", "rb");
        BeginLoadProgress(c.expected, 65, 430, 510, 30);
        // Taken after BeginLoadProgress, so only the draws made by the read itself enter the
        // difference.
        int32_t before = LoadProgressDraws;
        ReadWithProgress(buffer.data(), c.read, 1, file);
        EXPECT_EQ(LoadProgressDraws - before, c.draws) << c.read << " of " << c.expected;
        // Equal to this case's bytes alone, so BeginLoadProgress has to start the count again each
        // time.
        EXPECT_EQ(LoadProgressBytes, int32_t(c.read));
        std::fclose(file);
    }
    EndLoadProgress();
}

TEST_F(FileTest, RedrawsFollowTheBytesReadAndStopAtTheTotal) {
    BeginLoadProgress(300000, 0, 0, 100, 10);
    LoadProgressBytes = 150000;
    DrawLoadProgress();
    // One step on from the bytes read: 150000 + 131072 = 281072, still below the expected 300000.
    EXPECT_EQ(LoadProgressNextRedraw, 150000 + LOAD_PROGRESS_STEP);
    EXPECT_FLOAT_EQ(GetLoadProgressFraction(), 0.5f);
    LoadProgressBytes = 250000;
    DrawLoadProgress();
    // Here a full step would give 381072, so the next redraw is held at the total.
    EXPECT_EQ(LoadProgressNextRedraw, 300000);
    EndLoadProgress();
    EXPECT_EQ(LoadProgressActive, 0);
}

// Every read is counted, so a long session reaches the largest count: it stays there rather
// than turning negative.
TEST_F(FileTest, TheReadCountStopsAtItsLargestValue) {
    WriteBytes("data.bin", std::string(100, 'd'));
    // The file has 100 bytes but only 10 fit below the limit, so a plain addition would overflow
    // by 90. No bar is active, which shows that the count runs without one.
    LoadProgressBytes = INT32_MAX - 10;
    void* block = LoadFile("data.bin");
    ASSERT_NE(block, nullptr);
    FreeMemory(block);
    EXPECT_EQ(LoadProgressBytes, INT32_MAX);
}

TEST_F(FileTest, SafeWritesReplaceTheFileOnlyWhenCommitted) {
    WriteBytes("config.dat", "old");
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, "config.dat");
    ASSERT_NE(file, nullptr);
    std::fputs("half written", file);
    AbortSafeWrite(&safe);
    EXPECT_EQ(ReadBytes("config.dat"), "old");
    EXPECT_FALSE(PathExists("config.dat.tmp"));

    // The same SAFE_FILE is used again: an abort has to leave it ready for the next begin.
    file = BeginSafeWrite(&safe, "config.dat");
    std::fputs("new", file);
    EXPECT_EQ(CommitSafeWrite(&safe), 1);
    EXPECT_EQ(ReadBytes("config.dat"), "new");
    EXPECT_FALSE(PathExists("config.dat.tmp"));
}

TEST_F(FileTest, SafeWritesCreateTheirDirectory) {
    EXPECT_EQ(SaveFile("SAVES\\GAME1.BIN", "abc", 3), 1);
    EXPECT_EQ(ReadBytes("SAVES/GAME1.BIN"), "abc");
    std::filesystem::create_directories("ReplayData/User");
    // Nothing named REPLAYDATA exists, so the path must be led to the ReplayData/User directory
    // made above and not to a second one in capitals.
    EXPECT_EQ(SaveFile("REPLAYDATA\\USER\\$TEMP$.PADS", "pads", 4), 1);
    EXPECT_EQ(ReadBytes("ReplayData/User/$TEMP$.PADS"), "pads") << "an existing directory of any case is used";
    // Saving no bytes counts as a failure and must not leave an empty file behind.
    EXPECT_EQ(SaveFile("SAVES\\EMPTY.BIN", "", 0), 0);
    EXPECT_FALSE(PathExists("SAVES/EMPTY.BIN"));
}

// A NAME.tmp left by a run that died mid-save may be read-only or a link to another file: the
// next save neither fails on it nor writes through it.
TEST_F(FileTest, AStaleTemporaryFileIsReplacedWithoutHarm) {
    WriteBytes("config.dat", "old");
    WriteBytes("config.dat.tmp", "left by a crash");
    // With only the read permission left, opening the old temporary for writing is refused to an
    // ordinary user, so it has to be removed first.
    std::filesystem::permissions("config.dat.tmp", std::filesystem::perms::owner_read);
    EXPECT_EQ(SaveFile("config.dat", "new", 3), 1);
    EXPECT_EQ(ReadBytes("config.dat"), "new");
    EXPECT_FALSE(PathExists("config.dat.tmp"));

    WriteBytes("elsewhere.txt", "not the game's");
    std::filesystem::create_symlink("elsewhere.txt", "config.dat.tmp");
    EXPECT_EQ(SaveFile("config.dat", "newer", 5), 1);
    EXPECT_EQ(ReadBytes("elsewhere.txt"), "not the game's");
    // Had the link itself been renamed into place, config.dat would now be a link to
    // elsewhere.txt.
    EXPECT_FALSE(std::filesystem::is_symlink("config.dat"));
    EXPECT_EQ(ReadBytes("config.dat"), "newer");
}

// The save's file cannot be written; the log and standard error name it and say why, and the
// file saved before stays.
TEST_F(FileTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
    LogFilePosition = 0;
    WriteBytes("SCORES.BIN", "old");
    // The directory is not empty, so neither opening it for writing nor removing it by name can
    // succeed.
    std::filesystem::create_directories("SCORES.BIN.tmp/held");  // no user may replace it
    testing::internal::CaptureStderr();
    EXPECT_EQ(SaveFile("SCORES.BIN", "new", 3), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadBytes("SCORES.BIN"), "old");
    EXPECT_NE(ReadBytes("debug.log").find("SaveFile: SCORES.BIN was not saved (Is a directory); the old file is kept\n"),
              std::string::npos)
        << ReadBytes("debug.log");
    EXPECT_EQ(errors, "varnix: SCORES.BIN was not saved: Is a directory\n");
}

// Past a file-size limit a write fails (the signal it raises is ignored, as the game ignores it):
// the save says so and the old file stays whole.
TEST_F(FileTest, ASaveBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
    WriteBytes("REPLAY.BIN", "old");
    // The limit and the ignored signal apply to a whole process, so a child takes them on and the
    // other tests keep theirs.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal ends the process; when it is ignored, the write returns an error
        // that SaveFile can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        LogFilePosition = 0;
        const std::string big(64 * 1024, 'r');
        const bool failed = SaveFile("REPLAY.BIN", big.data(), int32_t(big.size())) == 0;
        const bool logged = ReadBytes("debug.log").find("SaveFile: REPLAY.BIN was not saved (File too large)") !=
                            std::string::npos;
        // _exit leaves without returning to gtest or running exit handlers, so the child neither
        // cleans up the parent's test directory nor prints its pending output again.
        _exit(failed && logged ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadBytes("debug.log");
    EXPECT_EQ(ReadBytes("REPLAY.BIN"), "old");
    EXPECT_FALSE(PathExists("REPLAY.BIN.tmp"));
}

TEST_F(FileTest, CdDriveIsFoundOnlyWhenItHoldsTheFile) {
    // A recognisable text, so that a failed search can be seen to leave the caller's buffer alone.
    char root[16] = "unchanged";
    EXPECT_EQ(FindCDDrive("FMVDATA\\RENDER01.MPG", root), 0);
    // The directory alone is not enough; the drive counts as found once the file itself is there.
    std::filesystem::create_directories("cdrom/FMVDATA");
    EXPECT_EQ(FindCDDrive("FMVDATA\\RENDER01.MPG", root), 0);
    EXPECT_STREQ(root, "unchanged");
    WriteBytes("cdrom/FMVDATA/RENDER01.MPG", "mpeg");
    EXPECT_EQ(FindCDDrive("FMVDATA\\RENDER01.MPG", root), 1);
    EXPECT_STREQ(root, "D:\\");
}

}  // namespace
