// The real varnix binary with and without the sample data's CD directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/testdir.h"

namespace {

int RunProgram(const std::string& binary, const std::vector<std::string>& args,
               const std::vector<std::string>& environment) {
    pid_t child = fork();
    if (child == 0) {
        int errors = open("program.stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors, 2);
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(CdAudioBootTest, WithoutTheCdTheLogSaysSoAndPlayGoesOn) {
    TestDirectory dir;
    ASSERT_EQ(RunProgram(VARNIX_DATAKIT_BINARY, {"."}, {}), 0);
    const std::vector<std::string> headless = {"VARNIX_HEADLESS=1", "VARNIX_EXIT_AFTER=5"};
    ASSERT_EQ(RunProgram(VARNIX_BINARY, {}, headless), 0) << ReadBytes("program.stderr");
    EXPECT_EQ(ReadBytes("debug.log").find("InitCDAudio"), std::string::npos) << "the sample disc opens";

    std::filesystem::remove_all("cdrom");
    const std::string config = ReadBytes("config.dat");
    ASSERT_EQ(RunProgram(VARNIX_BINARY, {}, headless), 0) << ReadBytes("program.stderr");
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("InitCDAudio: Open CD device failed\n"), std::string::npos) << log;
    EXPECT_NE(log.find("EndGame: "), std::string::npos) << "the game still starts: " << log;
    EXPECT_EQ(ReadBytes("config.dat"), config) << "the music option is kept";
}

}  // namespace
