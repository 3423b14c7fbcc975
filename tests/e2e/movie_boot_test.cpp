// The real varnix binary playing a mission's intro movie headless: the sample free drive is
// given a QUICKRENDER line naming one of the kit's movies.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "datakit/movies.h"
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

const char* const FreeDrive = "Scripts/Missions/Mission46.dms";

class MovieBootTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunProgram(VARNIX_DATAKIT_BINARY, {"."}, {}).exitCode, 0);
        WriteBytes(FreeDrive, ReadBytes(FreeDrive) + "QUICKRENDER 2\r\n");
    }
    // The movie's 25 pictures and its black screen, then the front end's frames until the close.
    RUN_RESULT Run(const char* shots) {
        return RunProgram(VARNIX_BINARY, {},
                          {"VARNIX_HEADLESS=1", "VARNIX_EXIT_AFTER=40", std::string("VARNIX_SHOTS=") + shots});
    }
    static size_t Find(const std::string& log, const std::string& line) { return log.find(line + "\n"); }
    TestDirectory dir;
};

// A pixel of a 640 x 480 shot (24-bit, rows bottom up).
int ShotChannel(const std::string& bmp, int x, int y, int channel) {
    const size_t at = 54 + size_t(479 - y) * 640 * 3 + size_t(x) * 3 + size_t(2 - channel);
    return at < bmp.size() ? uint8_t(bmp[at]) : -1;
}

TEST_F(MovieBootTest, TheMissionsMovieFromTheCdPlaysFullScreenAndTheGameGoesOn) {
    RUN_RESULT run = Run("10,26");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("MEMORY FAULT"), std::string::npos) << run.errors;
    const std::string movieFrame = ReadBytes("frame_10.bmp");
    ASSERT_FALSE(movieFrame.empty());
    const MOVIE_COLOUR fill = GetTitleCardColour(2);
    EXPECT_NEAR(ShotChannel(movieFrame, 600, 100, 0), fill.r, 24);
    EXPECT_NEAR(ShotChannel(movieFrame, 600, 100, 1), fill.g, 24);
    EXPECT_NEAR(ShotChannel(movieFrame, 600, 100, 2), fill.b, 24);
    EXPECT_EQ(ShotChannel(movieFrame, 600, 40, 0), 0) << "the 160-line movie starts at line 80";
    const std::string after = ReadBytes("frame_26.bmp");
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.find_first_not_of('\0', 54), std::string::npos) << "the screen is black after the movie";

    const std::string log = ReadBytes("debug.log");
    const size_t mission = Find(log, "Attempting to load: Scripts\\Missions\\Mission46.dms");
    const size_t loaded = Find(log, ">> LoadMission Complete - Routine Terminated <<");
    const size_t ended = log.find("EndGame: ");
    ASSERT_NE(mission, std::string::npos) << log;
    ASSERT_NE(loaded, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(mission, loaded);
    EXPECT_LT(loaded, ended) << "the game start goes on after the movie with the screen back";
    EXPECT_EQ(log.find("Failed to initialise FMV"), std::string::npos) << log;
    EXPECT_EQ(log.find("Can't reallocate display hardware"), std::string::npos) << log;
}

TEST_F(MovieBootTest, ADamagedMovieIsLoggedAndSkipped) {
    WriteBytes("cdrom/FMVDATA/RENDER02.MPG", std::string(5000, '\x13'));
    RUN_RESULT run = Run("1");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(Find(log, "Failed to initialise FMV in 32bpp, trying 16bpp"), std::string::npos) << log;
    EXPECT_NE(Find(log, "Failed to initialise FMV in 16bpp, aborting..."), std::string::npos) << log;
    EXPECT_NE(log.find("EndGame: "), std::string::npos) << log;
}

}  // namespace
