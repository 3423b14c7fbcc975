// The real varnix binary played headless into the graphics detail screen, changing one setting
// there, and back out through the options menu, which writes "config.dat"; the records screen of
// the kit's empty high-score tables; and a new career over the kit's ladder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/detailscreen.h"
#include "frontend/highscores.h"
#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

constexpr int DETAIL_FRAME = 300, SMOKE_CHANGED_FRAME = 360, RECORDS_FRAME = 520;

class OptionScreensRunTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunDataKit(), 0); }
    TestDirectory dir;
};

TEST_F(OptionScreensRunTest, ASettingChangedOnTheDetailScreenIsWrittenWhenTheOptionsMenuIsLeft) {
    ASSERT_EQ(ReadConfig(), 1);
    const uint32_t smoke = SmokeEnabled;
    WriteBytes("input.txt", BuildKeyScript({
                                {200, "LEFT"}, {210, "LEFT"},  // the options icon
                                {230, "RETURN"},               // the options menu
                                {260, "RETURN"},               // its first line: graphics detail
                                {310, "DOWN"}, {320, "DOWN"},  // the smoke row
                                {330, "RETURN"},               // toggled
                                {380, "ESCAPE"},               // back to the options menu
                                {410, "ESCAPE"},               // and to the main menu: config.dat is written
                                {440, "RIGHT"},                // the records icon
                                {460, "RETURN"},               // records: the timed game first
                                {480, "RETURN"},               // its table
                                {540, "ESCAPE"}, {570, "ESCAPE"},
                                {600, "ESCAPE"}, {620, "RIGHT"}, {640, "RETURN"},  // quit
                            }));
    const std::string shots = "VARNIX_SHOTS=" + std::to_string(DETAIL_FRAME) + "," +
                              std::to_string(SMOKE_CHANGED_FRAME) + "," + std::to_string(RECORDS_FRAME);
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {},
                                {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=900", shots});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(PathExists("frame_899.bmp")) << "the program ended through the quit question";

    EXPECT_TRUE(MatchesPicture("frontend_detail_screen", ReadQuarterShot(DETAIL_FRAME)));
    EXPECT_NE(ReadQuarterShot(SMOKE_CHANGED_FRAME).pixels, ReadQuarterShot(DETAIL_FRAME).pixels)
        << "the smoke value and the preset's caption changed";
    EXPECT_TRUE(MatchesPicture("frontend_high_score_table", ReadQuarterShot(RECORDS_FRAME)));

    ASSERT_EQ(ReadConfig(), 1);
    EXPECT_EQ(SmokeEnabled, smoke ? 0u : 1u);
    EXPECT_EQ(DetailPreset, CUSTOM_DETAIL_PRESET);
    EXPECT_EQ(ReadBytes("SAVES/SCORES.HI").size(), HIGH_SCORE_FILE_SIZE) << "the tables are saved on the way out";
}

}  // namespace

namespace {

// A new career from the main menu: the kit's ladder compiles and the interview comes first on its
// own level; quitting it from the pause menu (or a level that cannot load) ends the career back
// in the menus.
TEST_F(OptionScreensRunTest, ANewCareerPlaysTheLaddersFirstMissionAndQuittingItEndsTheCareer) {
    WriteBytes("input.txt", BuildKeyScript({
                                {200, "RETURN"},                                    // the career icon
                                {230, "RETURN"},                                    // a new career
                                {330, "ESCAPE"}, {342, "UP"}, {346, "RETURN"},      // the pause menu's quit
                                {350, "LEFT"},   {354, "RETURN"},                   // and yes
                                {480, "ESCAPE"}, {500, "ESCAPE"},                   // the career menu, the main menu
                                {530, "ESCAPE"}, {550, "RIGHT"}, {570, "RETURN"},  // quit
                            }));
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=1500"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(PathExists("frame_1499.bmp"));
    const std::string log = ReadBytes("debug.log");
    const size_t compiled = log.find("MLADDER: Compilation successful");
    ASSERT_NE(compiled, std::string::npos) << log;
    const size_t refused = log.find("StartGame: the level IVIEW.LEV failed to load", compiled);
    const size_t interview = refused != std::string::npos ? refused : log.find("Interview 1, ", compiled);
    ASSERT_NE(interview, std::string::npos) << "the career opens with the interview\n" << log;
    EXPECT_NE(log.find("EndGame: ", interview), std::string::npos) << log;
    EXPECT_EQ(log.find("Mission2.dms"), std::string::npos) << "the quit ended the career: " << log;
}

}  // namespace
