// The intro movie at start-up through the real varnix binary: after the boot pictures (cut
// short by the held Space of every key script) the kit's movie 0 plays full screen, Escape cuts
// it short, and with movies switched off in "config.dat" the front end follows the pictures at
// once. Each way the same main menu comes up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datakit/intro_movie.h"
#include "frontend/config.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

constexpr int FIRST_MOVIE_FRAME = 157;  // the first frame after the three boot pictures
constexpr int SKIP_FRAME = 180;
// The main menu is up (its fade in done) this long after the boot pictures, or the movie, end.
constexpr int MENU_DELAY = 10;

struct INTRO_RUN {
    const char* name;
    bool moviesEnabled;
    int escapeFrame;  // 0: no Escape
    int menuFrame;    // a frame of the main menu at rest
};

const INTRO_RUN Runs[] = {
    {"played through", true, 0, FIRST_MOVIE_FRAME + INTRO_MOVIE_FRAMES + MENU_DELAY},
    {"cut short by Escape", true, SKIP_FRAME, SKIP_FRAME + 1 + MENU_DELAY},
    {"switched off in the options", false, 0, FIRST_MOVIE_FRAME + MENU_DELAY},
};

void SwitchMoviesOff() {
    std::string bytes = ReadBytes("config.dat");
    ASSERT_EQ(bytes.size(), sizeof(SAVE_HEADER) + sizeof(CONFIG_DAT));
    CONFIG_DAT body;
    std::memcpy(&body, bytes.data() + sizeof(SAVE_HEADER), sizeof body);
    body.moviesEnabled = 0;
    const SAVE_HEADER header = {CONFIG_MAGIC, ByteSum(&body, sizeof body)};
    WriteBytes("config.dat", std::string(reinterpret_cast<const char*>(&header), sizeof header) +
                                 std::string(reinterpret_cast<const char*>(&body), sizeof body));
}

void RunBoot(const INTRO_RUN& run, const std::vector<int>& shots) {
    std::string input = "1 SPACE down\n170 SPACE up\n";
    if (run.escapeFrame)
        input += std::to_string(run.escapeFrame) + " ESCAPE down\n" + std::to_string(run.escapeFrame + 2) + " ESCAPE up\n";
    WriteBytes("input.txt", input);
    std::string list;
    for (int shot : shots) {
        list += (list.empty() ? "" : ",") + std::to_string(shot);
        std::remove(("frame_" + std::to_string(shot) + ".bmp").c_str());  // none left from an earlier run
    }
    const RUN_RESULT result = RunProgram(VARNIX_BINARY, {},
                                         {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                          "VARNIX_EXIT_AFTER=" + std::to_string(run.menuFrame + 1),
                                          "VARNIX_SHOTS=" + list});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::string log = ReadBytes("debug.log");
    EXPECT_EQ(log.find("Failed to initialise FMV"), std::string::npos) << log;
    EXPECT_EQ(log.find("Can't reallocate display hardware"), std::string::npos) << log;
}

// The mean difference per channel between a shot and a movie picture shown at full width and
// twice its height from line 80, the way the player sees it; -1 when the shot is missing.
double MeanMovieDifference(int frame, const std::vector<uint8_t>& picture) {
    const Picture shot = ReadShot(frame, 1);
    if (shot.width != 640 || shot.height != 480) return -1;
    const int top = (480 - 2 * INTRO_MOVIE_HEIGHT) / 2;
    int64_t sum = 0;
    for (int y = 0; y < 2 * INTRO_MOVIE_HEIGHT; y++)
        for (int x = 0; x < 640; x++) {
            const uint8_t* want = &picture[(size_t(y / 2) * INTRO_MOVIE_WIDTH + size_t(x / 2)) * 3];
            const uint16_t got = shot.At(x, top + y);
            sum += std::abs(int((got >> 11) << 3) - want[0]) + std::abs(int(((got >> 5) & 63) << 2) - want[1]) +
                   std::abs(int((got & 31) << 3) - want[2]);
        }
    return double(sum) / (640.0 * 2 * INTRO_MOVIE_HEIGHT * 3);
}

bool IsBlackAbove(int frame, int lines) {
    const Picture shot = ReadShot(frame, 1);
    if (shot.width != 640) return false;
    for (int y = 0; y < lines; y++)
        for (int x = 0; x < 640; x++)
            if (shot.At(x, y)) return false;
    return true;
}

TEST(IntroMovieTest, TheIntroFollowsTheBootPicturesUntilItEndsOrEscapeAndTheMenuComesUpAfterIt) {
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(true), 0);
    std::vector<Picture> menus;
    for (const INTRO_RUN& run : Runs) {
        SCOPED_TRACE(run.name);
        if (!run.moviesEnabled) SwitchMoviesOff();
        const int title = FIRST_MOVIE_FRAME + 60;  // the title is up by then
        RunBoot(run, {FIRST_MOVIE_FRAME, SKIP_FRAME, SKIP_FRAME + 1, title, run.menuFrame});
        if (run.moviesEnabled) {
            // The movie's pictures, doubled into the middle of the screen: MPEG keeps them close.
            EXPECT_LT(MeanMovieDifference(FIRST_MOVIE_FRAME, BuildIntroFrame(0)), 6.0);
            EXPECT_GE(MeanMovieDifference(SKIP_FRAME, BuildIntroFrame(0)), 0.0);
            EXPECT_LT(MeanMovieDifference(SKIP_FRAME, BuildIntroFrame(SKIP_FRAME - FIRST_MOVIE_FRAME)), 6.0);
            EXPECT_TRUE(IsBlackAbove(SKIP_FRAME, 80)) << "the 160-line movie starts at line 80";
        } else {
            EXPECT_GT(MeanMovieDifference(FIRST_MOVIE_FRAME, BuildIntroFrame(0)), 20.0) << "no movie";
        }
        if (run.escapeFrame) {
            EXPECT_GT(MeanMovieDifference(SKIP_FRAME + 1, BuildIntroFrame(SKIP_FRAME + 1 - FIRST_MOVIE_FRAME)), 20.0)
                << "the movie ends on the Escape";
        } else if (run.moviesEnabled) {
            EXPECT_LT(MeanMovieDifference(title, BuildIntroFrame(title - FIRST_MOVIE_FRAME)), 6.0);
        }
        menus.push_back(ReadShot(run.menuFrame, 1));
        ASSERT_EQ(menus.back().width, 640);
    }
    // The Escape that cut the movie short is not taken again by the main menu (which would ask
    // whether to quit): all three menus are the same picture.
    EXPECT_TRUE(menus[0].pixels == menus[1].pixels);
    EXPECT_TRUE(menus[0].pixels == menus[2].pixels);
}

}  // namespace
