// The real varnix binary, run headless in a fresh copy of the sample data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datakit/languages.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {


// Each test prepares files in its own directory, runs the program for a few frames and judges it
// from outside, by its exit code, its standard error and the files it leaves. The paths are
// relative, so the fixture's directory must be the current one throughout. Whatever a test
// compares must be read before the run that could change it, as config.dat is.
const std::vector<std::string> Headless = {"VARNIX_HEADLESS=1", "VARNIX_EXIT_AFTER=5"};

class BootTest : public testing::Test {
protected:
    void SetUp() override {
        // The directory member is built before SetUp runs, so the kit has a place to write. A
        // fatal failure here keeps the test body from running.
        ASSERT_EQ(RunDataKit(), 0);
    }
    TestDirectory dir;
};

TEST_F(BootTest, ANormalRunLogsItsBannerAndQuitsCleanly) {
    WriteBytes("debug.log", "a stale log of an earlier run\n");
    std::string config = ReadBytes("config.dat");
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, Headless);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::string log = ReadBytes("debug.log");
    // Searching backwards from position 0 can only match at the start, so this checks that the log
    // begins with the banner.
    EXPECT_EQ(log.rfind("Varnix - Log File -\n", 0), 0u) << log;
    EXPECT_EQ(log.find("stale"), std::string::npos);
    EXPECT_EQ(run.errors.find("MEMORY FAULT"), std::string::npos) << run.errors;
    EXPECT_EQ(ReadBytes("config.dat"), config) << "the front end writes the same settings back";

    RUN_RESULT again = RunProgram(VARNIX_BINARY, {}, Headless);
    EXPECT_EQ(again.exitCode, 0);
    // Equal logs also mean that no line may carry a time or another value that differs between
    // runs.
    EXPECT_EQ(ReadBytes("debug.log"), log) << "every run starts a new log";
}

// The BMP header's little-endian words at a byte offset.
uint32_t ReadWord(const std::string& bytes, size_t at, size_t width) {
    // The lowest byte comes first: 80 02 00 00 in hex gives 0x280, or 640. The caller must make
    // sure that all the bytes asked for exist, and a width above 4 would not fit the result.
    uint32_t value = 0;
    for (size_t i = 0; i < width; i++) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

// Every pixel outside the loading bar across the bottom of the 640 x 480 screen is black.
bool OnlyTheLoadingBarIsLit(const std::string& bmp) {
    const uint32_t at = ReadWord(bmp, 10, 4), width = ReadWord(bmp, 18, 4), height = ReadWord(bmp, 22, 4);
    // BMP rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes and is stored
    // in 16, while 640 takes 1920 and needs no padding.
    const uint32_t stride = (width * 3 + 3) & ~3u;
    for (uint32_t row = 0; row < height; row++)
        for (uint32_t x = 0; x < width; x++) {
            const size_t pixel = at + size_t(row) * stride + 3 * x;
            // A file cut short fails the check instead of being read past its end.
            if (pixel + 3 > bmp.size()) return false;
            const uint32_t y = height - 1 - row;  // rows are stored bottom up
            const bool inBar = x >= 65 && x < 575 && y >= 430 && y < 460;
            if (!inBar && (bmp[pixel] || bmp[pixel + 1] || bmp[pixel + 2])) return false;
        }
    return true;
}

TEST_F(BootTest, TheScreenOpensAtTheConfiguredModeAndShotsArePresentedFrames) {
    std::vector<std::string> environment = Headless;
    environment.push_back("VARNIX_SHOTS=2,4");
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(PathExists("frame_1.bmp"));
    EXPECT_FALSE(PathExists("frame_6.bmp")) << "the run ends after five frames";
    for (const char* shot : {"frame_2.bmp", "frame_4.bmp"}) {
        std::string bmp = ReadBytes(shot);
        // 54 bytes are the file header of 14 and the information header of 40. This stops the test
        // before the header reads below could run past the end.
        ASSERT_GT(bmp.size(), 54u) << shot;
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(ReadWord(bmp, 18, 4), 640u) << "the sample configuration's display mode";
        EXPECT_EQ(ReadWord(bmp, 22, 4), 480u);
        EXPECT_EQ(ReadWord(bmp, 28, 2), 24u);
        EXPECT_TRUE(OnlyTheLoadingBarIsLit(bmp)) << shot << ": the game's start shows its loading bar alone";
    }
}

TEST_F(BootTest, WithoutConfigTheCantStartTextIsShownAndTheRunFails) {
    std::filesystem::remove("config.dat");
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, Headless);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("ERROR: " + GetInterfaceLine("FRE", 306)), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("MEMORY FAULT"), std::string::npos) << run.errors;
    // The banner is expected even here, so the log must be opened before the missing configuration
    // ends the start.
    EXPECT_EQ(ReadBytes("debug.log").rfind("Varnix - Log File -\n", 0), 0u);
    EXPECT_FALSE(PathExists("config.dat")) << "a fatal start writes no configuration";
}

TEST_F(BootTest, ADamagedConfigIsRefusedAndKept) {
    std::string config = ReadBytes("config.dat");
    std::string damaged = config;
    // Flipping one bit leaves the length as it was, so the program has to notice the damage from
    // the contents.
    damaged[20] = char(damaged[20] ^ 0x40);
    WriteBytes("config.dat", damaged);
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, Headless);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("ERROR: "), std::string::npos);
    EXPECT_EQ(ReadBytes("config.dat"), damaged) << "the player's file is not overwritten";
}

TEST_F(BootTest, TemporaryReplayFilesOfAnEarlierRunAreRemoved) {
    std::filesystem::create_directories("Scripts");
    WriteBytes("Scripts/Waypoint.tmp", "route");
    WriteBytes("ReplayData/User/$TEMP$.CAMS", "cams");
    WriteBytes("ReplayData/User/$TEMP$.PADS", "pads");
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, Headless);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(PathExists("Scripts/Waypoint.tmp"));
    EXPECT_FALSE(PathExists("ReplayData/User/$TEMP$.CAMS"));
    // The surviving file shows that the clean-up goes by name and doesn't empty the directory.
    EXPECT_TRUE(PathExists("ReplayData/User/$TEMP$.PADS")) << "only the route and the cameras are temporary";
}

}  // namespace
