// The real varnix binary starting a game headless. The level file cannot be read yet, so the
// game start fails: the game must not be run, and play must come back to the menus cleanly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/testdir.h"

namespace {

struct RUN_RESULT {
    int exitCode;
    std::string errors;
};

RUN_RESULT RunProgram(const std::string& binary, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment) {
    const std::string errorsPath = "program.stderr";
    pid_t child = fork();
    if (child == 0) {
        int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadBytes(errorsPath)};
}

size_t FindLine(const std::string& log, const std::string& line) { return log.find(line + "\n"); }

TEST(GameStartTest, AGameWhoseLevelCannotLoadIsNotRunAndPlayReturnsToTheMenus) {
    TestDirectory dir;
    ASSERT_EQ(RunProgram(VARNIX_DATAKIT_BINARY, {"."}, {}).exitCode, 0);
    // Through the menus: past the boot pictures, round the ring to "take a ride", Miami, its
    // first drive.
    WriteBytes("input.txt",
               "1 SPACE down\n170 SPACE up\n"
               "200 LEFT down\n202 LEFT up\n210 LEFT down\n212 LEFT up\n220 LEFT down\n222 LEFT up\n"
               "240 RETURN down\n242 RETURN up\n300 RETURN down\n302 RETURN up\n340 RETURN down\n342 RETURN up\n");
    RUN_RESULT run =
        RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=450"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("MEMORY FAULT"), std::string::npos) << run.errors;

    const std::string log = ReadBytes("debug.log");
    const size_t mission = FindLine(log, "Attempting to load: Scripts\\Missions\\Mission46.dms");
    const size_t failed = FindLine(log, "StartGame: the level MIAMI_01.LEV failed to load; the game is not started");
    const size_t ended = log.find("EndGame: ", failed);
    ASSERT_NE(mission, std::string::npos) << log;
    ASSERT_NE(failed, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(mission, failed);
    EXPECT_LT(failed, ended) << "the half-started game is still released";
    const std::string endLine = log.substr(ended, log.find('\n', ended) - ended);
    EXPECT_TRUE(endLine.ends_with(", 0 frames")) << endLine << ": no frame of it was drawn";
    EXPECT_EQ(log.find("Interview "), std::string::npos) << "the start never finished";
    EXPECT_EQ(ReadBytes("STARTPOS.X").size(), 328u);
}

}  // namespace
