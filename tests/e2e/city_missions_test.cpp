// The missions of the two cities with rules of their own, played through the real binary with
// the kit's data. San Francisco's career job, from a career saved in the city's motel room: the
// police helicopter hovers over the avenue ahead, lifts off, and is seen doing it. The secret
// mission, from the secret options: a ride through Newcastle, whose traffic is only its two small
// car classes and whose pause menu skips the map.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/ladder.h"
#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

constexpr int FRISCO_JOB = 10;

// The step of the kit's ladder that opens the motel room offering the mission.
int32_t FindRoomOffering(int32_t mission) {
    if (CompileLadder() != 1) return -1;
    for (int32_t i = 0; i < LadderRecordCount; i++) {
        if (LadderRecords[i].type != 1) continue;
        for (const ROOM_OPTION& option : RoomOptions[LadderRecords[i].arg])
            if ((option.flags & 2) && option.number == mission) return i;
    }
    return -1;
}

RUN_RESULT Play(const std::string& input, int frames, const std::string& shots) {
    WriteBytes("input.txt", input);
    return RunProgram(VARNIX_BINARY, {},
                      {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                       "VARNIX_EXIT_AFTER=" + std::to_string(frames), "VARNIX_SHOTS=" + shots});
}

// A part of a whole-frame shot, at full size.
Picture CropShot(int frame, int x, int y, int width, int height) {
    const Picture shot = ReadShot(frame, 1);
    if (shot.width != 640 || shot.height != 480) return shot;
    return CopyPicture(shot.pixels.data(), shot.width, x, y, width, height);
}

size_t CountLines(const std::string& log, const std::string& line) {
    size_t count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) count++;
    return count;
}

// The classes the log line lists, in order.
std::vector<int> ReadSpawnedClasses(const std::string& log) {
    std::vector<int> classes;
    const size_t at = log.find("Traffic classes spawned:");
    if (at == std::string::npos) return classes;
    std::istringstream words(log.substr(at + 24, log.find('\n', at) - at - 24));
    for (int carClass; words >> carClass;) classes.push_back(carClass);
    return classes;
}

constexpr int HOVER_FRAME = 800, FLYING_FRAME = 1000;

TEST(CityMissionTest, SanFranciscosJobFliesThePoliceHelicopter) {
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    const int32_t room = FindRoomOffering(FRISCO_JOB);
    ASSERT_GE(room, 0) << "the ladder offers the job in a motel room";
    LadderRecordIndex = uint32_t(room);
    LadderCity = 1;
    CareerCar = 0;
    ASSERT_EQ(SaveGame(0, "sf"), 1);
    // The job is the first offer of its room, the tape the answering machine starts on: the
    // close-up, then right twice from "listen" to "accept".
    const std::string input = BuildKeyScript({{200, "RETURN"}, {230, "DOWN"}, {250, "RETURN"},  // career, load
                                              {300, "RETURN"},                                  // the saved career
                                              {500, "RETURN"}, {580, "RIGHT"}, {600, "RIGHT"}, {620, "RETURN"}});
    const RUN_RESULT run =
        Play(input, FLYING_FRAME + 10, std::to_string(HOVER_FRAME) + "," + std::to_string(FLYING_FRAME));
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    const std::string log = ReadBytes("debug.log");
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
    const size_t motel = log.find("RunMotel: the motel opens in city 1\n");
    ASSERT_NE(motel, std::string::npos) << log;
    EXPECT_NE(log.find("RunMotel: the motel closes with 0,", motel), std::string::npos) << "the offer was accepted\n" << log;
    const size_t job = log.find("Attempting to load: Scripts\\Missions\\Mission10.dms\n", motel);
    ASSERT_NE(job, std::string::npos) << log;
    EXPECT_NE(log.find("\"Scripts\\Events\\FRISCO_01.DES\".\nScript file compiled successfully.", job), std::string::npos)
        << log;
    // Over the far lanes of the avenue, the side of it toward the camera; then banking away in
    // its climb, a second after the mission's fourth second lifted it off.
    EXPECT_TRUE(MatchesPicture("frisco_helicopter_hovering", CropShot(HOVER_FRAME, 160, 40, 240, 120)));
    EXPECT_TRUE(MatchesPicture("frisco_helicopter_flying", CropShot(FLYING_FRAME, 160, 40, 240, 120)));
}

// The config the kit ships with the secret mission unlocked, as its code leaves it.
void UnlockTheSecretMission() {
    SetDefaultConfig();
    RenderDeviceIndex = 1;
    SecretUnlocks[8] = 1;
    CONFIG_DAT body;
    PackConfig(&body);
    const SAVE_HEADER header = {CONFIG_MAGIC, ByteSum(&body, sizeof body)};
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(&body), sizeof body);
    WriteBytes("config.dat", bytes);
}

constexpr int RIDE_FRAME = 540, PAUSE_FRAME = 700;

// Round the main menu's ring to the secret options and the mission's row; a few seconds' drive;
// the pause menu, down six times, which passes the map item and comes to "quit"; yes; and the
// secret options again, whose row starts the mission a second time.
std::string BuildRideInput() {
    std::vector<KEY_PRESS> keys = {{200, "LEFT"}, {210, "LEFT"}, {220, "LEFT"}, {230, "LEFT"}, {240, "LEFT"},
                                   {260, "RETURN"}, {320, "RETURN"}, {560, "ESCAPE"}};
    for (int i = 0; i < 6; i++) keys.push_back({600 + 12 * i, "DOWN"});
    for (const KEY_PRESS& press : std::vector<KEY_PRESS>{{720, "RETURN"}, {740, "LEFT"}, {760, "RETURN"}, {860, "RETURN"}})
        keys.push_back(press);
    return BuildKeyScript(keys) + "400 APOSTROPHE down\n520 APOSTROPHE up\n";
}

TEST(CityMissionTest, TheSecretMissionRidesThroughNewcastle) {
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    UnlockTheSecretMission();
    const RUN_RESULT run = Play(BuildRideInput(), 900, std::to_string(RIDE_FRAME) + "," + std::to_string(PAUSE_FRAME));
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    const std::string log = ReadBytes("debug.log");
    for (const char* bad : {"FAILED", "Unable to open", "is missing", "RunGame: the game did not start", "Could not find"})
        EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
    const size_t ride = log.find("Attempting to load: Scripts\\Missions\\Mission261.dms\n");
    ASSERT_NE(ride, std::string::npos) << log;
    EXPECT_NE(log.find("\"Scripts\\Events\\NEWCASTLE.DES\".\nScript file compiled successfully.", ride), std::string::npos)
        << log;
    // The quit reached through the skipped map item ended the ride, and the secret options
    // started it again.
    EXPECT_EQ(CountLines(log, "Attempting to load: Scripts\\Missions\\Mission261.dms\n"), 2u) << log;

    // Traffic and police, and among the traffic only Newcastle's classes 3 and 4 (Miami's drives
    // spawn classes 3 to 11).
    const std::vector<int> classes = ReadSpawnedClasses(log);
    ASSERT_FALSE(classes.empty()) << log;
    bool civilians = false;
    for (int carClass : classes) {
        EXPECT_TRUE(carClass == 1 || carClass == 3 || carClass == 4) << "class " << carClass;
        civilians |= carClass >= 3;
    }
    EXPECT_TRUE(civilians) << log;

    EXPECT_TRUE(MatchesPicture("newcastle_ride", ReadQuarterShot(RIDE_FRAME)));
    // "Quit" is the current item, and the map item above it grey.
    EXPECT_TRUE(MatchesPicture("newcastle_pause_menu", CropShot(PAUSE_FRAME, 220, 170, 200, 230)));
}

}  // namespace
