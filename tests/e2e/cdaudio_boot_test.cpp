// The real varnix binary with and without the sample data's CD directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/testdir.h"

namespace {


TEST(CdAudioBootTest, WithoutTheCdTheLogSaysSoAndPlayGoesOn) {
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    WriteBytes("input.txt", GetFreeDriveInput());
    const std::vector<std::string> headless = {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=400"};
    ASSERT_EQ(RunProgram(VARNIX_BINARY, {}, headless).exitCode, 0);
    EXPECT_EQ(ReadBytes("debug.log").find("InitCDAudio"), std::string::npos) << "the sample disc opens";

    std::filesystem::remove_all("cdrom");
    const std::string config = ReadBytes("config.dat");
    ASSERT_EQ(RunProgram(VARNIX_BINARY, {}, headless).exitCode, 0);
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("InitCDAudio: Open CD device failed\n"), std::string::npos) << log;
    EXPECT_NE(log.find("EndGame: "), std::string::npos) << "the game still starts: " << log;
    EXPECT_EQ(ReadBytes("config.dat"), config) << "the music option is kept";
}

// The CD's short tracks end and are started again by the game when its poll finds them stopped;
// with the mix recorded and one tick a frame that poll runs on the game's clock, so two runs of
// the same keys record the same bytes, music and all.
TEST(CdAudioBootTest, TwoRecordedRunsWithTheCdAreTheSameToTheByte) {
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    ASSERT_TRUE(std::filesystem::exists("cdrom/track02.wav"));
    WriteBytes("input.txt", std::string(GetFreeDriveInput()) + "400 APOSTROPHE down\n");
    std::string mixes[2];
    for (int run = 0; run < 2; run++) {
        const std::string out = "mix" + std::to_string(run) + ".wav";
        ASSERT_EQ(RunProgram(VARNIX_BINARY, {},
                             {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                              "VARNIX_EXIT_AFTER=760", "VARNIX_AUDIO_OUT=" + out})
                      .exitCode,
                  0);
        mixes[run] = ReadBytes(out);
    }
    // Past the boot pictures 760 frames record some 11 s: beyond the first poll, ten seconds in.
    ASSERT_GT(mixes[0].size(), size_t(44 + 10.5 * 44100 * 4));
    EXPECT_TRUE(mixes[0] == mixes[1]) << "the two recordings differ";
}

}  // namespace
