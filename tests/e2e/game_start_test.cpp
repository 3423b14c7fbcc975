// The real varnix binary starting a game headless on the data kit's level: the start runs to its
// end, the game runs, and play comes back to the menus cleanly; a level that cannot be read
// stops the start instead.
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

TEST(GameStartTest, AGameStartsOnTheKitsLevelAndPlayReturnsToTheMenus) {
    TestDirectory dir;
    ASSERT_EQ(RunProgram(VARNIX_DATAKIT_BINARY, {"."}, {}).exitCode, 0);
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_EXIT_AFTER=5"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("MEMORY FAULT"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("ERROR IN _LEVEL_ DATA"), std::string::npos) << run.errors;

    const std::string log = ReadBytes("debug.log");
    const size_t mission = FindLine(log, "Attempting to load: Scripts\\Missions\\Mission46.dms");
    const size_t cosmetics = FindLine(log, "*** Cosmetics data loaded ***");
    const size_t started = log.find("Interview 0, Training 0");
    const size_t ended = log.find("EndGame: ");
    ASSERT_NE(mission, std::string::npos) << log;
    ASSERT_NE(cosmetics, std::string::npos) << log;
    ASSERT_NE(started, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(mission, cosmetics);
    EXPECT_LT(cosmetics, started);
    EXPECT_LT(started, ended);
    EXPECT_EQ(log.find("failed to load; the game is not started"), std::string::npos) << log;
    EXPECT_EQ(log.find("EndGame: 0 ticks"), std::string::npos) << "the game ran";
    EXPECT_EQ(ReadBytes("STARTPOS.X").size(), 328u);
}

TEST(GameStartTest, AGameWhoseLevelCannotLoadIsNotRunAndPlayReturnsToTheMenus) {
    TestDirectory dir;
    ASSERT_EQ(RunProgram(VARNIX_DATAKIT_BINARY, {"."}, {}).exitCode, 0);
    WriteBytes("Levels/MIAMI_01.LEV", std::string("\x01\0\0\0\x03\0\0\0\0\0\0\0", 12));
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_EXIT_AFTER=5"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("MEMORY FAULT"), std::string::npos) << run.errors;

    const std::string log = ReadBytes("debug.log");
    const size_t mission = FindLine(log, "Attempting to load: Scripts\\Missions\\Mission46.dms");
    const size_t failed = FindLine(log, "StartGame: the level MIAMI_01.LEV failed to load; the game is not started");
    const size_t ended = FindLine(log, "EndGame: 0 ticks, 0 frames");
    ASSERT_NE(mission, std::string::npos) << log;
    ASSERT_NE(failed, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(mission, failed);
    EXPECT_LT(failed, ended) << "the half-started game is still released";
    EXPECT_EQ(log.find("Interview "), std::string::npos) << "the start never finished";
    EXPECT_EQ(ReadBytes("STARTPOS.X").size(), 328u);
}

}  // namespace
