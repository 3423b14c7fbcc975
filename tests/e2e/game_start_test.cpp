// The real varnix binary starting a game headless on the data kit's level: the start runs to its
// end, the game runs, and play comes back to the menus cleanly; a level that cannot be read
// stops the start instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program.h"
#include "support/testdir.h"

namespace {

size_t FindLine(const std::string& log, const std::string& line) { return log.find(line + "\n"); }

// Through the menus: past the boot pictures, round the ring to "take a ride", Miami, its first
// drive; the run ends a hundred frames after the drive was picked.
RUN_RESULT RunToTheFreeDrive() {
    WriteBytes("input.txt", GetFreeDriveInput());
    return RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=450"});
}

// The EndGame line at or after from; empty when there is none.
std::string GetEndGameLine(const std::string& log, size_t from) {
    const size_t ended = log.find("EndGame: ", from);
    return ended == std::string::npos ? "" : log.substr(ended, log.find('\n', ended) - ended);
}

TEST(GameStartTest, AGameStartsOnTheKitsLevelAndPlayReturnsToTheMenus) {
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    RUN_RESULT run = RunToTheFreeDrive();
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("MEMORY FAULT"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("ERROR IN _LEVEL_ DATA"), std::string::npos) << run.errors;

    const std::string log = ReadBytes("debug.log");
    const size_t mission = FindLine(log, "Attempting to load: Scripts\\Missions\\Mission46.dms");
    const size_t cosmetics = FindLine(log, "*** Cosmetics data loaded ***");
    const size_t started = log.find("Interview 0, Training 0");
    const size_t ended = log.find("EndGame: ");
    ASSERT_NE(mission, std::string::npos) << log;
    ASSERT_NE(cosmetics, std::string::npos) << log;
    ASSERT_NE(started, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(mission, cosmetics);
    EXPECT_LT(cosmetics, started);
    EXPECT_LT(started, ended);
    EXPECT_EQ(log.find("failed to load; the game is not started"), std::string::npos) << log;
    const std::string endLine = GetEndGameLine(log, started);
    EXPECT_FALSE(endLine.ends_with(", 0 frames")) << endLine << ": the game ran";
    EXPECT_EQ(ReadBytes("STARTPOS.X").size(), 328u);
}

TEST(GameStartTest, AGameWhoseLevelCannotLoadIsNotRunAndPlayReturnsToTheMenus) {
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    WriteBytes("Levels/MIAMI_01.LEV", std::string("\x01\0\0\0\x03\0\0\0\0\0\0\0", 12));
    RUN_RESULT run = RunToTheFreeDrive();
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("MEMORY FAULT"), std::string::npos) << run.errors;

    const std::string log = ReadBytes("debug.log");
    const size_t mission = FindLine(log, "Attempting to load: Scripts\\Missions\\Mission46.dms");
    const size_t failed = FindLine(log, "StartGame: the level MIAMI_01.LEV failed to load; the game is not started");
    const size_t ended = log.find("EndGame: ", failed == std::string::npos ? 0 : failed);
    ASSERT_NE(mission, std::string::npos) << log;
    ASSERT_NE(failed, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(mission, failed);
    EXPECT_LT(failed, ended) << "the half-started game is still released";
    const std::string endLine = GetEndGameLine(log, failed);
    EXPECT_TRUE(endLine.ends_with(", 0 frames")) << endLine << ": no frame of it was drawn";
    EXPECT_EQ(log.find("Interview "), std::string::npos) << "the start never finished";
    EXPECT_EQ(ReadBytes("STARTPOS.X").size(), 328u);
}

}  // namespace
