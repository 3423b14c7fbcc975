// The motel between the missions of a career, played through the real binary: the hub's ring,
// the answering machine with a mission offer and a car offer, the mission and the way back to
// the room, the save screen and the quit question; and a saved career loaded and resumed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

// A career whose first room offers the mission (the tape the machine starts on) and a car offer,
// and whose second room offers it again; the mission passes as soon as it starts.
constexpr char LADDER[] =
    "SETCITY [MIAMI]\nROOM\nMISSION 90\nCARSELECT 2\nENDROOM\nROOM\nJOKE 1\nMISSION 90\nENDROOM\nEND\n";
constexpr char MISSION[] =
    "LOADMAP \"MIAMI_01.LEV\"\nPLAYERCARTYPE 0\nSETPLAYERPOSITION -10500 -7500\nSETPLAYERYROTATION 0\n"
    "USESTOREDCARTYPE\nMISSIONEND\n";

constexpr int HUB_FRAME = 330, MACHINE_FRAME = 530, CAR_PARK_FRAME = 690;

class MotelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunDataKit(), 0);
        WriteBytes("DATA/MLADDER.DML", LADDER);
        WriteBytes("Scripts/Missions/Mission90.dms", MISSION);
    }
    static RUN_RESULT Play(const std::vector<KEY_PRESS>& presses, int frames, const std::string& shots) {
        WriteBytes("input.txt", BuildKeyScript(presses));
        return RunProgram(VARNIX_BINARY, {},
                          {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                           "VARNIX_EXIT_AFTER=" + std::to_string(frames), "VARNIX_SHOTS=" + shots});
    }
    TestDirectory dir;
};

const std::vector<KEY_PRESS> NewCareerThroughTheMotel = {
    {200, "RETURN"}, {230, "RETURN"},                     // career, a new career: the motel
    {400, "RETURN"},                                      // the answering machine's close-up
    {480, "RIGHT"},  {500, "RETURN"},                     // forward: the car offer's tape
    {520, "RIGHT"},  {540, "RETURN"},                     // accept: the car park
    {700, "RETURN"},                                      // the first car offered
    {860, "LEFT"},   {880, "RETURN"},                     // forward again: the mission's tape
    {900, "RIGHT"},  {920, "RETURN"},                     // accept: the mission
    {1300, "DOWN"},  {1310, "DOWN"}, {1320, "DOWN"}, {1340, "RETURN"},  // passed: continue
};

TEST_F(MotelTest, ACareerWaitsInTheMotelTakesAnOfferPlaysItAndComesBack) {
    const std::string shots =
        std::to_string(HUB_FRAME) + "," + std::to_string(MACHINE_FRAME) + "," + std::to_string(CAR_PARK_FRAME);
    RUN_RESULT run = Play(NewCareerThroughTheMotel, 1500, shots);
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    const std::string log = ReadBytes("debug.log");
    const size_t first = log.find("RunMotel: the motel opens in city 0\n");
    ASSERT_NE(first, std::string::npos) << log;
    // Offer 2's first camera looks at its second car, model 9; the mission then drives it.
    EXPECT_NE(log.find("RunMotel: the motel closes with 0, car 9\n", first), std::string::npos) << log;
    const size_t mission = log.find("Attempting to load: Scripts\\Missions\\Mission90.dms\n", first);
    ASSERT_NE(mission, std::string::npos) << "the machine's offer was accepted: " << log;
    EXPECT_NE(log.find("RunMotel: the motel opens in city 0\n", mission), std::string::npos)
        << "the career came back to the motel: " << log;

    EXPECT_TRUE(MatchesPicture("motel_hub", ReadQuarterShot(HUB_FRAME))) << "the answering machine's spot";
    EXPECT_TRUE(MatchesPicture("motel_answering_machine", ReadQuarterShot(MACHINE_FRAME)));
    EXPECT_TRUE(MatchesPicture("motel_car_offer", ReadQuarterShot(CAR_PARK_FRAME)));
}

// A room that is the career's first step, reached in a few frames.
constexpr char ROOM_FIRST[] = "SETCITY [MIAMI]\nROOM\nMISSION 90\nENDROOM\nEND\n";
// From the hub to the save spot, slot 1 named "AB" and saved, out, and the quit question.
const std::vector<KEY_PRESS> SaveAndQuit = {
    {200, "RETURN"}, {230, "RETURN"},                     // a new career: the motel
    {330, "RIGHT"},  {480, "RETURN"},                     // the save spot
    {580, "RETURN"}, {600, "A"}, {610, "B"}, {620, "RETURN"},  // slot 1 named
    {700, "ESCAPE"}, {800, "ESCAPE"}, {840, "DOWN"}, {860, "RETURN"},  // the quit question: quit
    {1000, "ESCAPE"}, {1030, "RIGHT"}, {1050, "RETURN"},  // the career menu, then quit the game
};
constexpr int SAVE_FRAME = 680;

TEST_F(MotelTest, TheSaveScreenWritesTheCareerAndTheQuitQuestionLeaves) {
    WriteBytes("DATA/MLADDER.DML", ROOM_FIRST);
    RUN_RESULT run = Play(SaveAndQuit, 1300, std::to_string(SAVE_FRAME));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(PathExists("frame_1299.bmp")) << "the game ended through the quit question";
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("RunMotelSave: the career is saved in slot 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("RunMotel: the motel closes with -1"), std::string::npos) << log;
    EXPECT_EQ(log.find("Mission90.dms"), std::string::npos) << log;
    EXPECT_TRUE(MatchesPicture("motel_save_screen", ReadQuarterShot(SAVE_FRAME)));

    // The name is typed in the language's layout (French: A types q), and the save points at
    // the room's step (the city, then the room).
    ASSERT_EQ(ReadSaveGameName(0, nullptr), 1);
    EXPECT_STREQ(SaveGameBuffer.name, "qb");
    EXPECT_EQ(SaveGameBuffer.ladderRecord, 1u);
}

TEST_F(MotelTest, ASavedCareerIsListedByTheLoadScreenAndResumesInTheMotel) {
    // The save the motel's save screen writes (the test above shows it written there), at the
    // first room of the career.
    LadderRecordIndex = 1;
    LadderCity = 0;
    CareerCar = 9;
    ASSERT_EQ(SaveGame(0, "qb"), 1);
    RUN_RESULT resumed = Play({{200, "RETURN"}, {230, "DOWN"}, {250, "RETURN"},  // career, load
                               {300, "RETURN"},                                  // the first slot
                               {500, "ESCAPE"}, {540, "DOWN"}, {560, "RETURN"},  // the motel's quit
                               {700, "ESCAPE"}, {730, "RIGHT"}, {750, "RETURN"}},
                              1000, "280");
    EXPECT_EQ(resumed.exitCode, 0) << resumed.errors;
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("RunMotel: the motel opens in city 0\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Mission90.dms"), std::string::npos) << "the career resumed in its room: " << log;
    EXPECT_TRUE(MatchesPicture("motel_load_screen", ReadQuarterShot(280))) << "slot 1 lists the save";
}

TEST_F(MotelTest, ASaveThatCannotBeWrittenIsToldToThePlayerAndTheRoomStays) {
    WriteBytes("DATA/MLADDER.DML", ROOM_FIRST);
    // SAVES is a file: no save can be created under it.
    std::filesystem::remove_all("SAVES");
    WriteBytes("SAVES", "not a directory");
    RUN_RESULT run = Play(SaveAndQuit, 1000, std::to_string(SAVE_FRAME));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("RunMotelSave: the career could not be saved in slot 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("RunMotel: the motel closes with -1,"), std::string::npos) << "the quit still works: " << log;
    EXPECT_EQ(ReadBytes("SAVES"), "not a directory");
    EXPECT_TRUE(MatchesPicture("motel_save_failed", ReadQuarterShot(SAVE_FRAME))) << "the failure's line under the slots";
}

TEST_F(MotelTest, AMotelWhoseRoomCannotBeLoadedSendsTheCareerBackToTheMenus) {
    WriteBytes("DATA/MLADDER.DML", ROOM_FIRST);
    std::filesystem::remove("Levels/flat.lev");
    RUN_RESULT run = Play({{200, "RETURN"}, {230, "RETURN"}, {400, "ESCAPE"}, {430, "RIGHT"}, {450, "RETURN"}}, 700, "380");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(PathExists("frame_699.bmp")) << "the main menu's quit ended the game";
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("StartMotel: Levels\\flat.lev could not be loaded; back to the front end\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Mission90.dms"), std::string::npos) << log;
}

}  // namespace
