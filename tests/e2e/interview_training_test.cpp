// The real varnix binary reaching the kit's interview and training levels the way a player
// does: a career whose ladder holds an interview step, and the training screen's first game,
// the demonstration on the training level. Both levels load with their side files and scripts
// and start without an error line; the pictures show the car park with the stopwatch and the
// checklist, and the ghost car driving the training ground.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

struct LEVEL_PATH {
    const char* name;
    std::vector<KEY_PRESS> keys;
    const char* ladder;  // replaces the kit's career ladder, or nullptr
    const char* events;  // the event script the game compiles
    const char* startLine;
    const char* picture;
};

const LEVEL_PATH Paths[] = {
    {"CareerInterview", {{200, "RETURN"}, {230, "RETURN"}}, "INTERVIEW\nEND\n", "LEVEL4.DES", "Training 0", "interview_level"},
    {"TrainingGarage", {{200, "RIGHT"}, {210, "RIGHT"}, {240, "RETURN"}, {300, "RETURN"}}, nullptr, "LEVEL5.DES", "Training 1",
     "training_level"},
};

class LevelPathTest : public testing::TestWithParam<LEVEL_PATH> {
protected:
    TestDirectory dir;
};

TEST_P(LevelPathTest, TheLevelLoadsAndStartsWithoutAnErrorLine) {
    const LEVEL_PATH& path = GetParam();
    ASSERT_EQ(RunDataKit(), 0);
    if (path.ladder) WriteBytes("DATA/MLADDER.DML", path.ladder);
    WriteBytes("input.txt", BuildKeyScript(path.keys));
    constexpr int SHOT = 450, LAST = 452;
    const RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                      "VARNIX_EXIT_AFTER=" + std::to_string(LAST), "VARNIX_SHOTS=" + std::to_string(SHOT)});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::string log = ReadBytes("debug.log");
    // A replay takes its route from the waypoint file of a game just played, else from its
    // director file: the demo has the director file, so the first look is logged and passed.
    const std::string waypoints = "LoadWaypoints: Unable to open waypoint file.\n";
    if (const size_t at = log.find(waypoints); at != std::string::npos) log.erase(at, waypoints.size());
    EXPECT_NE(log.find(std::string("Scripts\\Events\\") + path.events), std::string::npos) << log;
    EXPECT_NE(log.find("Script file compiled successfully."), std::string::npos) << log;
    EXPECT_NE(log.find(path.startLine), std::string::npos) << log;
    for (const char* bad : {"FAILED", "failed", "Unable to", "XXX", "did not start", "Could not find", "not started"})
        EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
    EXPECT_TRUE(MatchesPicture(path.picture, ReadQuarterShot(SHOT)));
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPathTest, testing::ValuesIn(Paths),
                         [](const testing::TestParamInfo<LEVEL_PATH>& info) { return std::string(info.param.name); });

}  // namespace
