// The real varnix binary playing a mission's intro movie headless: the sample free drive is
// given a QUICKRENDER line naming one of the kit's movies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datakit/movies.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {


// Runs the game twice through the menus into a free drive that asks for movie 2, once with the
// movie intact and once with its file overwritten. The fixture prepares the data and the script
// line, and Run feeds the keys and returns the process result. The tests then judge the
// screenshots and debug.log left by that run.
const char* const FreeDrive = "Scripts/Missions/Mission46.dms";

class MovieBootTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunDataKit(), 0);
        // Needs the kit's output on disk first, because the line is appended to the mission script
        // read back from there.
        WriteBytes(FreeDrive, ReadBytes(FreeDrive) + "QUICKRENDER 2\r\n");
    }
    // Through the menus to the free drive, whose start shows the movie's 25 pictures from frame
    // 351 and then its black screen; the game runs on until the close.
    RUN_RESULT Run(const char* shots) {
        WriteBytes("input.txt", GetFreeDriveInput());
        return RunProgram(VARNIX_BINARY, {},
                          {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=390",
                           std::string("VARNIX_SHOTS=") + shots});
    }
    // The added newline demands that the text ends its log line, so a longer line with the same
    // beginning does not match.
    static size_t Find(const std::string& log, const std::string& line) { return log.find(line + "\n"); }
    TestDirectory dir;
};

// A pixel of a 640 x 480 shot (24-bit, rows bottom up).
int ShotChannel(const std::string& bmp, int x, int y, int channel) {
    // Pixels are stored blue first, hence 2 - channel. Red at (600, 100) is 54 + 379 * 1920 + 1800
    // + 2 = byte 729536.
    const size_t at = 54 + size_t(479 - y) * 640 * 3 + size_t(x) * 3 + size_t(2 - channel);
    // A short or missing shot gives -1, which no real channel value can equal.
    return at < bmp.size() ? uint8_t(bmp[at]) : -1;
}

TEST_F(MovieBootTest, TheMissionsMovieFromTheCdPlaysFullScreenAndTheGameGoesOn) {
    // Pictures fill frames 351 to 375, so 360 falls inside the movie and 376 is the first frame
    // after it.
    RUN_RESULT run = Run("360,376");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("MEMORY FAULT"), std::string::npos) << run.errors;
    const std::string movieFrame = ReadBytes("frame_360.bmp");
    ASSERT_FALSE(movieFrame.empty());
    const MOVIE_COLOUR fill = GetTitleCardColour(2);
    EXPECT_NEAR(ShotChannel(movieFrame, 600, 100, 0), fill.r, 24);
    EXPECT_NEAR(ShotChannel(movieFrame, 600, 100, 1), fill.g, 24);
    EXPECT_NEAR(ShotChannel(movieFrame, 600, 100, 2), fill.b, 24);
    EXPECT_EQ(ShotChannel(movieFrame, 600, 40, 0), 0) << "the 160-line movie starts at line 80";
    const std::string after = ReadBytes("frame_376.bmp");
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.find_first_not_of('\0', 54), std::string::npos) << "the screen is black after the movie";

    const std::string log = ReadBytes("debug.log");
    const size_t mission = Find(log, "Attempting to load: Scripts\\Missions\\Mission46.dms");
    const size_t loaded = Find(log, ">> LoadMission Complete - Routine Terminated <<");
    const size_t ended = log.find("EndGame: ");
    // npos is the largest size_t, so a missing later line would pass the order checks below unless
    // ruled out here.
    ASSERT_NE(mission, std::string::npos) << log;
    ASSERT_NE(loaded, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(mission, loaded);
    EXPECT_LT(loaded, ended) << "the game start goes on after the movie with the screen back";
    EXPECT_EQ(log.find("Failed to initialise FMV"), std::string::npos) << log;
    EXPECT_EQ(log.find("Can't reallocate display hardware"), std::string::npos) << log;
}

TEST_F(MovieBootTest, ADamagedMovieIsLoggedAndSkipped) {
    // Written after SetUp so that the kit's good movie is replaced; repeated 0x13 bytes contain no
    // MPEG start code.
    WriteBytes("cdrom/FMVDATA/RENDER02.MPG", std::string(5000, '\x13'));
    RUN_RESULT run = Run("1");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(Find(log, "Failed to initialise FMV in 32bpp, trying 16bpp"), std::string::npos) << log;
    EXPECT_NE(Find(log, "Failed to initialise FMV in 16bpp, aborting..."), std::string::npos) << log;
    EXPECT_NE(log.find("EndGame: "), std::string::npos) << log;
}

}  // namespace
