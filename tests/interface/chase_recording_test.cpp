// The real varnix binary records a chase: a mission that names CHASEFILENAME lets the player
// drive the getaway car, and the game writes the chase's pads, traffic and start records. A
// chase mission then plays it, and the getaway car drives exactly the recorded way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/testdir.h"

namespace {

const char MissionPath[] = "Scripts/Missions/Mission46.dms";

const char RecordingScript[] =
    "// Recording a chase: the player drives the getaway car.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "PLAYERCARTYPE 0\n"
    "SETPLAYERPOSITION -10500 -7500\n"
    "SETPLAYERYROTATION 0\n"
    "SET CHASEFILENAME \"GETAWAY0\"\n";

const char ChaseScript[] =
    "// The chase against the recorded getaway car.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "PLAYERCARTYPE 0\n"
    "SETPLAYERPOSITION -10500 -7500\n"
    "SETPLAYERYROTATION 0\n"
    "RANDOMCHASE \"GETAWAY\"\n";

std::vector<std::string> LinesStartingWith(const std::string& log, const std::string& head) {
    std::vector<std::string> found;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
        if (line.starts_with(head)) found.push_back(line);
    return found;
}

int32_t ReadWord(const std::string& bytes, size_t at) {
    int32_t value = 0;
    if (bytes.size() >= at + 4) std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

RUN_RESULT RunFreeDriveSlot(const std::string& keys) {
    WriteBytes("input.txt", std::string(GetFreeDriveInput()) + keys);
    return RunProgram(VARNIX_BINARY, {},
                      {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=720"});
}

TEST(ChaseRecordingTest, AChaseRecordedThroughItsMissionPlaysBackExactlyInTheChaseMission) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the checked build draws too slowly for a recording and its chase";
#endif
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    // The free drive's slot plays the recording mission: accelerate, left, then right.
    WriteBytes(MissionPath, RecordingScript);
    WriteBytes("ReplayData/User/$TEMP$.PADS", "an earlier game's pads");
    RUN_RESULT run = RunFreeDriveSlot("400 APOSTROPHE down\n480 Z down\n500 Z up\n560 X down\n575 X up\n"
                                      "640 APOSTROPHE up\n700 ESCAPE down\n702 ESCAPE up\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string recordingLog = ReadBytes("debug.log");
    EXPECT_NE(recordingLog.find("Chase recording switched on"), std::string::npos) << recordingLog;
    const std::vector<std::string> recorded = LinesStartingWith(recordingLog, "Chase tick ");
    ASSERT_GE(recorded.size(), 6u) << recordingLog;
    EXPECT_NE(recorded.front().substr(recorded.front().find(" at ")), recorded.back().substr(recorded.back().find(" at ")))
        << "the getaway car was driven";

    // The chase's files: the pads with the chase's length first, the traffic it met, the starts.
    const std::string pads = ReadBytes("ReplayData/Chase/GETAWAY0.PADS");
    ASSERT_GE(pads.size(), 8u);
    EXPECT_GT(ReadWord(pads, 0), 250) << "ticks recorded";
    EXPECT_EQ(pads.size(), 8u + 5u * uint32_t(ReadWord(pads, 4) & 0x7fffffff));
    const std::string pings = ReadBytes("ReplayData/Chase/GETAWAY0.PINGS");
    ASSERT_GE(pings.size(), 4u);
    EXPECT_GT(ReadWord(pings, 0), 0) << "traffic appeared while the chase was recorded";
    EXPECT_EQ(pings.size(), 4u + 420u * uint32_t(ReadWord(pings, 0)));
    EXPECT_EQ(ReadBytes("ReplayData/Chase/GETAWAY0.LEADER").size(), 328u);
    EXPECT_EQ(ReadBytes("ReplayData/Chase/GETAWAY0.PLAYER").size(), 328u);
    EXPECT_FALSE(PathExists("ReplayData/User/$TEMP$.PADS")) << "no earlier game's pads stand in for this replay";

    // The chase mission, the player standing still: the getaway car takes its recorded road.
    WriteBytes(MissionPath, ChaseScript);
    run = RunFreeDriveSlot("700 ESCAPE down\n702 ESCAPE up\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string chaseLog = ReadBytes("debug.log");
    EXPECT_EQ(chaseLog.find("Chase recording switched on"), std::string::npos) << "a played chase is not recorded";
    const std::vector<std::string> played = LinesStartingWith(chaseLog, "Chase tick ");
    EXPECT_EQ(played, recorded) << chaseLog;
}

}  // namespace
