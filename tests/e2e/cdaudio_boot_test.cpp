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

}  // namespace
