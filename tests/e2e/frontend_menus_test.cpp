// The real varnix binary played headless through its menus with scripted keys: the boot
// pictures, the main menu, take a ride, a free drive in Miami, back to the menus and quit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

// Each test writes its key script, runs the program to its end and only then judges what the run
// left behind: the exit code, error output, log and shots. Keys and shots are numbered in the same
// frames, so a shot shows its screen only when it falls after the key that opens it and before the
// key that leaves it: 280 lies between the Returns at 240 and 300, and 440 between the Return at
// 424 and the Escape at 450. Moving a key therefore means checking the shots around it.
constexpr int MAIN_MENU_FRAME = 190;
constexpr int TAKE_A_RIDE_FRAME = 280;
constexpr int BACK_IN_MENU_FRAME = 440;
// An upper limit that a good run does not reach: the last scripted key is at 490, and the quit it
// confirms should end the program long before.
constexpr int LAST_FRAME = 2000;

const std::vector<KEY_PRESS> FreeDriveAndQuit = {
    {200, "LEFT"},   {210, "LEFT"},   {220, "LEFT"},    // the ring to "take a ride"
    {240, "RETURN"},                                   // take a ride: Miami has the focus
    {300, "RETURN"},                                   // Miami: the first of its two drives
    {340, "RETURN"},                                   // the drive
    {400, "ESCAPE"}, {412, "UP"},     {416, "RETURN"},  // the pause menu: round to "quit"
    {420, "LEFT"},   {424, "RETURN"},                   // and yes: the drive ends
    {450, "ESCAPE"}, {470, "RIGHT"},  {490, "RETURN"},  // the quit question: quit
};

class FrontEndMenusTest : public testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs the program
    // without the kit's data.
    void SetUp() override { ASSERT_EQ(RunDataKit(), 0); }
    TestDirectory dir;
};

TEST_F(FrontEndMenusTest, APlayerPicksAFreeDriveComesBackToTheMenusAndQuits) {
    WriteBytes("input.txt", BuildKeyScript(FreeDriveAndQuit));
    // The last shot is not meant to be taken; its file would show that the program was still
    // running at frame 1999.
    const std::string shots = "VARNIX_SHOTS=" + std::to_string(MAIN_MENU_FRAME) + "," +
                              std::to_string(TAKE_A_RIDE_FRAME) + "," + std::to_string(GetFirstDriveFrame()) + "," +
                              std::to_string(BACK_IN_MENU_FRAME) + "," + std::to_string(LAST_FRAME - 1);
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                "VARNIX_EXIT_AFTER=" + std::to_string(LAST_FRAME), shots});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("MEMORY FAULT"), std::string::npos) << run.errors;
    // The exit code cannot tell the two endings apart, since a run stopped by the frame limit also
    // returns 0.
    EXPECT_FALSE(PathExists("frame_" + std::to_string(LAST_FRAME - 1) + ".bmp"))
        << "the program ended through the quit question, not by the window closing";

    EXPECT_TRUE(MatchesPicture("frontend_main_menu", ReadQuarterShot(MAIN_MENU_FRAME)));
    EXPECT_TRUE(MatchesPicture("frontend_take_a_ride", ReadQuarterShot(TAKE_A_RIDE_FRAME)));
    EXPECT_TRUE(MatchesPicture("frontend_first_drive_frame", ReadQuarterShot(GetFirstDriveFrame())))
        << "the city down the street ahead, the car before the chase camera, the HUD";

    const std::string log = ReadBytes("debug.log");
    const size_t mission = log.find("Attempting to load: Scripts\\Missions\\Mission46.dms\n");
    ASSERT_NE(mission, std::string::npos) << log;
    // The drive runs until the pause's quit, and play comes back to the main menu.
    EXPECT_EQ(log.find("RunGame: the game did not start; back to the menus\n"), std::string::npos) << log;
    // Searching from the mission's line keeps an earlier EndGame line from being taken for this
    // drive's.
    const size_t ended = log.find("EndGame: ", mission);
    // This must stop the test when nothing is found, because substr throws when it starts at npos.
    ASSERT_NE(ended, std::string::npos) << log;
    const std::string endLine = log.substr(ended, log.find('\n', ended) - ended);
    // The leading space matters: a line ending in "10 frames" also ends in "0 frames", but not in
    // " 0 frames".
    EXPECT_FALSE(endLine.ends_with(" 0 frames")) << endLine << ": the drive was played";
    EXPECT_TRUE(MatchesPicture("frontend_main_menu_after_drive", ReadQuarterShot(BACK_IN_MENU_FRAME)));
}

// The sample configuration has two cities unlocked: four levels of the eight.
TEST_F(FrontEndMenusTest, ADrivingGameOffersOnlyTheUnlockedCitiesAndPlaysTheChosenMission) {
    // Five Downs tell a ring of four from a ring of eight: from the first level they wrap past the
    // fourth and stop on the second (5 mod 4 = 1), while a ring that included the greyed levels
    // would stop on the sixth. The mission number in the log shows which was chosen.
    WriteBytes("input.txt", BuildKeyScript({
                                {200, "LEFT"}, {210, "LEFT"}, {220, "LEFT"}, {230, "LEFT"},  // driving games
                                {250, "RETURN"},
                                {280, "DOWN"}, {290, "DOWN"}, {300, "DOWN"},  // the fourth game: type 1
                                {320, "RETURN"},
                                {360, "DOWN"}, {370, "DOWN"}, {380, "DOWN"}, {390, "DOWN"},  // round the ring
                                {400, "DOWN"},  // to Miami's second level
                                {420, "RETURN"},
                            }));
    // No key quits here, so the frame limit ends the run, 180 frames after the Return that picks
    // the level.
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=600",
                                "VARNIX_SHOTS=350"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(MatchesPicture("frontend_level_select", ReadQuarterShot(350)))
        << "Miami's and San Francisco's levels, the other cities' four greyed";
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("Attempting to load: Scripts\\Missions\\Mission91.dms\n"), std::string::npos) << log;
}

TEST_F(FrontEndMenusTest, TheReplayLoadScreenListsEightEmptySlotsAndAnEmptySlotDoesNothing) {
    WriteBytes("input.txt", BuildKeyScript({{200, "RIGHT"}, {220, "RETURN"}, {250, "RETURN"}, {290, "RETURN"}}));
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=330",
                                "VARNIX_SHOTS=280,310"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(MatchesPicture("frontend_replay_slots", ReadQuarterShot(280)));
    // Both shots come from one run, on either side of the Return at 290, so they can be compared
    // exactly.
    EXPECT_EQ(ReadQuarterShot(310).pixels, ReadQuarterShot(280).pixels) << "Return on an empty slot leaves the screen as it was";
}

TEST_F(FrontEndMenusTest, EscapeOnTheQuitQuestionKeepsTheMenuAndTheWindowClosingEndsTheRun) {
    WriteBytes("input.txt", BuildKeyScript({{200, "ESCAPE"}, {220, "ESCAPE"}}));
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=260",
                                "VARNIX_SHOTS=190,210,240"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // Had the second Escape quit the program, the run would have ended near frame 220 and left no
    // shot for 240.
    ASSERT_TRUE(PathExists("frame_240.bmp")) << "the second Escape only closed the question";
    // Without this check, Escapes that did nothing at all would also pass the comparison below.
    EXPECT_NE(ReadQuarterShot(210).pixels, ReadQuarterShot(190).pixels) << "the question shows";
    EXPECT_EQ(ReadQuarterShot(240).pixels, ReadQuarterShot(190).pixels) << "and goes again, leaving the menu as it was";
}

TEST_F(FrontEndMenusTest, AMissingOrDamagedTextureSetEndsTheProgramThroughTheFatalPath) {
    // Read before the loop, because the first pass deletes the file and the second writes half of
    // these bytes back.
    const std::string good = ReadBytes("DATA/FRONTEND.TSD");
    // The empty entry stands for the missing file and is never written; the other is a file cut
    // off halfway.
    for (const std::string& damaged : {std::string(), good.substr(0, good.size() / 2)}) {
        if (damaged.empty())
            std::filesystem::remove("DATA/FRONTEND.TSD");
        else
            WriteBytes("DATA/FRONTEND.TSD", damaged);
        WriteBytes("input.txt", BuildKeyScript({}));
        RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=400"});
        // Exit code 1 shows that the program stopped itself, as reaching the frame limit would
        // give 0.
        EXPECT_EQ(run.exitCode, 1) << run.errors;
        EXPECT_NE(run.errors.find("DATA\\FRONTEND.TSD are missing or damaged"), std::string::npos) << run.errors;
        EXPECT_NE(ReadBytes("debug.log").find("LoadTextureSet: DATA\\FRONTEND.TSD refused: "), std::string::npos);
    }
}

}  // namespace
