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



uint32_t ReadWord(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; i++) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

// A 640 x 480 shot at a quarter of its size: every fourth pixel of every fourth row, back in the
// screen's 5-6-5 form.
Picture ReadShot(int frame) {
    const std::string bmp = ReadBytes("frame_" + std::to_string(frame) + ".bmp");
    Picture picture;
    if (bmp.size() < 54 + 640 * 480 * 3 || ReadWord(bmp, 18) != 640 || ReadWord(bmp, 22) != 480) return picture;
    const size_t pixels = ReadWord(bmp, 10);
    picture.width = 160;
    picture.height = 120;
    for (int y = 0; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4) {
            const auto* p = reinterpret_cast<const uint8_t*>(bmp.data() + pixels + (size_t(479 - y) * 640 + size_t(x)) * 3);
            picture.pixels.push_back(uint16_t((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | (p[0] >> 3)));
        }
    return picture;
}

// Keys go down on one frame and up two frames later; the boot pictures are held short by a key
// kept down through them.
struct KEY_PRESS {
    int frame;
    const char* key;
};

std::string BuildInput(const std::vector<KEY_PRESS>& presses) {
    std::string script = "1 SPACE down\n170 SPACE up\n";
    for (const KEY_PRESS& press : presses) {
        script += std::to_string(press.frame) + " " + press.key + " down\n";
        script += std::to_string(press.frame + 2) + " " + press.key + " up\n";
    }
    return script;
}

constexpr int MAIN_MENU_FRAME = 190;
constexpr int TAKE_A_RIDE_FRAME = 280;
constexpr int BACK_IN_MENU_FRAME = 440;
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
    void SetUp() override { ASSERT_EQ(RunDataKit(), 0); }
    TestDirectory dir;
};

TEST_F(FrontEndMenusTest, APlayerPicksAFreeDriveComesBackToTheMenusAndQuits) {
    WriteBytes("input.txt", BuildInput(FreeDriveAndQuit));
    const std::string shots = "VARNIX_SHOTS=" + std::to_string(MAIN_MENU_FRAME) + "," +
                              std::to_string(TAKE_A_RIDE_FRAME) + "," + std::to_string(GetFirstDriveFrame()) + "," +
                              std::to_string(BACK_IN_MENU_FRAME) + "," + std::to_string(LAST_FRAME - 1);
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                "VARNIX_EXIT_AFTER=" + std::to_string(LAST_FRAME), shots});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("MEMORY FAULT"), std::string::npos) << run.errors;
    EXPECT_FALSE(PathExists("frame_" + std::to_string(LAST_FRAME - 1) + ".bmp"))
        << "the program ended through the quit question, not by the window closing";

    EXPECT_TRUE(MatchesPicture("frontend_main_menu", ReadShot(MAIN_MENU_FRAME)));
    EXPECT_TRUE(MatchesPicture("frontend_take_a_ride", ReadShot(TAKE_A_RIDE_FRAME)));
    EXPECT_TRUE(MatchesPicture("frontend_first_drive_frame", ReadShot(GetFirstDriveFrame())))
        << "the city down the street ahead, the car before the chase camera, the HUD";

    const std::string log = ReadBytes("debug.log");
    const size_t mission = log.find("Attempting to load: Scripts\\Missions\\Mission46.dms\n");
    ASSERT_NE(mission, std::string::npos) << log;
    // The drive runs until the pause's quit, and play comes back to the main menu.
    EXPECT_EQ(log.find("RunGame: the game did not start; back to the menus\n"), std::string::npos) << log;
    const size_t ended = log.find("EndGame: ", mission);
    ASSERT_NE(ended, std::string::npos) << log;
    const std::string endLine = log.substr(ended, log.find('\n', ended) - ended);
    EXPECT_FALSE(endLine.ends_with(" 0 frames")) << endLine << ": the drive was played";
    EXPECT_TRUE(MatchesPicture("frontend_main_menu_after_drive", ReadShot(BACK_IN_MENU_FRAME)));
}

// The sample configuration has two cities unlocked: four levels of the eight.
TEST_F(FrontEndMenusTest, ADrivingGameOffersOnlyTheUnlockedCitiesAndPlaysTheChosenMission) {
    WriteBytes("input.txt", BuildInput({
                                {200, "LEFT"}, {210, "LEFT"}, {220, "LEFT"}, {230, "LEFT"},  // driving games
                                {250, "RETURN"},
                                {280, "DOWN"}, {290, "DOWN"}, {300, "DOWN"},  // the fourth game: type 1
                                {320, "RETURN"},
                                {360, "DOWN"}, {370, "DOWN"}, {380, "DOWN"}, {390, "DOWN"},  // round the ring
                                {400, "DOWN"},  // to Miami's second level
                                {420, "RETURN"},
                            }));
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=600",
                                "VARNIX_SHOTS=350"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(MatchesPicture("frontend_level_select", ReadShot(350)))
        << "Miami's and San Francisco's levels, the other cities' four greyed";
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("Attempting to load: Scripts\\Missions\\Mission91.dms\n"), std::string::npos) << log;
}

TEST_F(FrontEndMenusTest, TheReplayLoadScreenListsEightEmptySlotsAndAnEmptySlotDoesNothing) {
    WriteBytes("input.txt", BuildInput({{200, "RIGHT"}, {220, "RETURN"}, {250, "RETURN"}, {290, "RETURN"}}));
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=330",
                                "VARNIX_SHOTS=280,310"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(MatchesPicture("frontend_replay_slots", ReadShot(280)));
    EXPECT_EQ(ReadShot(310).pixels, ReadShot(280).pixels) << "Return on an empty slot leaves the screen as it was";
}

TEST_F(FrontEndMenusTest, EscapeOnTheQuitQuestionKeepsTheMenuAndTheWindowClosingEndsTheRun) {
    WriteBytes("input.txt", BuildInput({{200, "ESCAPE"}, {220, "ESCAPE"}}));
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=260",
                                "VARNIX_SHOTS=190,210,240"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_TRUE(PathExists("frame_240.bmp")) << "the second Escape only closed the question";
    EXPECT_NE(ReadShot(210).pixels, ReadShot(190).pixels) << "the question shows";
    EXPECT_EQ(ReadShot(240).pixels, ReadShot(190).pixels) << "and goes again, leaving the menu as it was";
}

TEST_F(FrontEndMenusTest, AMissingOrDamagedTextureSetEndsTheProgramThroughTheFatalPath) {
    const std::string good = ReadBytes("DATA/FRONTEND.TSD");
    for (const std::string& damaged : {std::string(), good.substr(0, good.size() / 2)}) {
        if (damaged.empty())
            std::filesystem::remove("DATA/FRONTEND.TSD");
        else
            WriteBytes("DATA/FRONTEND.TSD", damaged);
        WriteBytes("input.txt", BuildInput({}));
        RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=400"});
        EXPECT_EQ(run.exitCode, 1) << run.errors;
        EXPECT_NE(run.errors.find("DATA\\FRONTEND.TSD are missing or damaged"), std::string::npos) << run.errors;
        EXPECT_NE(ReadBytes("debug.log").find("LoadTextureSet: DATA\\FRONTEND.TSD refused: "), std::string::npos);
    }
}

}  // namespace
