// Miami's driving games played through the real program: the driving-games screen, the type,
// Miami's first level, then a scripted drive that wins or loses. Each run ends on the type's
// result page, leaves it the way a player would (the ranked types through "quit to the high
// scores" and the name entry), and the log tells how the mission ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program.h"
#include "support/testdir.h"

namespace {

// A whole game of the sanitized program runs ten times slower and outlasts the test timeout;
// the normal build plays these, and the sanitized one meets the same code in the shorter runs.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool WHOLE_GAMES_FIT = false;
#else
constexpr bool WHOLE_GAMES_FIT = true;
#endif

struct GAME_RUN {
    const char* name;
    int downs;          // presses of Down on the driving-games screen: 0 type 4 ... 6 type 7
    const char* drive;  // the keys of the drive, as "FRAME KEY down|up" lines
    int pageFrame;      // a frame by which the result page is open
    bool passes;
    bool ranked;  // the page offers the high scores
    int lapDowns = -1;   // presses of Down on the lap-game screen (6, 11), -1 for the other types
    int pageDowns = 4;   // to "quit to the high scores" or "quit"
};

constexpr int MENU_STEP = 10;

// Past the boot pictures, round the ring to the driving games, down to the type, Miami 1.
std::string BuildGameInput(const GAME_RUN& run) {
    std::string input = BuildKeyScript({{200, "LEFT"}, {210, "LEFT"}, {220, "LEFT"}, {230, "LEFT"}, {250, "RETURN"}});
    int frame = 300;
    for (int i = 0; i < run.downs; i++, frame += MENU_STEP)
        input += std::to_string(frame) + " DOWN down\n" + std::to_string(frame + 2) + " DOWN up\n";
    input += std::to_string(frame + 10) + " RETURN down\n" + std::to_string(frame + 12) + " RETURN up\n";
    if (run.lapDowns >= 0) {
        frame += 70;
        for (int i = 0; i < run.lapDowns; i++, frame += MENU_STEP)
            input += std::to_string(frame) + " DOWN down\n" + std::to_string(frame + 2) + " DOWN up\n";
        input += std::to_string(frame + 10) + " RETURN down\n" + std::to_string(frame + 12) + " RETURN up\n";
    }
    input += std::to_string(frame + 70) + " RETURN down\n" + std::to_string(frame + 72) + " RETURN up\n";
    // The drive's frames count from the first frame of the game.
    const int first = frame + 114;
    std::string drive = run.drive;
    for (size_t at = 0; at < drive.size();) {
        const size_t end = drive.find('\n', at);
        const size_t space = drive.find(' ', at);
        input += std::to_string(first + std::stoi(drive.substr(at, space - at))) + drive.substr(space, end - space) + "\n";
        at = end + 1;
    }
    // Letters B, E and N sit on the same keys in every keyboard table the languages use.
    // The page: down to "quit to the high scores" (or "quit"), left to "yes", then the name.
    int key = run.pageFrame;
    std::vector<KEY_PRESS> page;
    for (int i = 0; i < run.pageDowns; i++) page.push_back({key += 8, "DOWN"});
    page.push_back({key += 10, "RETURN"});
    page.push_back({key += 10, "LEFT"});
    page.push_back({key += 10, "RETURN"});
    if (run.ranked)
        for (const char* letter : {"B", "E", "N", "RETURN"}) page.push_back({key += 60, letter});
    for (const KEY_PRESS& press : page)
        input += std::to_string(press.frame) + " " + press.key + " down\n" + std::to_string(press.frame + 2) + " " +
                 press.key + " up\n";
    return input;
}

int GetLastFrame(const GAME_RUN& run) { return run.pageFrame + (run.ranked ? 400 : 120); }

const char ACCELERATE[] = "10 APOSTROPHE down\n";
const char STAND[] = "";
const char REVERSE[] = "10 SLASH down\n";

// Two laps of the block at racing pace: flat out down the straights, and at each of the eight
// corners off the throttle onto the brake, then X (right) with the throttle back on. Most
// corners come out wide, the car running on along a wall at the street's edge, which sets it
// straight; a short tap of Z (left) straightens it out of the second lap's bend into the
// avenue. The ticks were found with the trail recorder (VARNIX_DEBUG_KEYS=1, F5), whose
// "TRAIL.DAT" gives the car's path every 25 ticks; a change to the car's handling, the traffic
// or what stands on the pavements can move the path and need them found again.
struct LAP_CORNER {
    int brake;       // the tick the braking starts
    int brakeTicks;  // then the turn
    int steerTicks;
};
constexpr LAP_CORNER LapCorners[] = {{215, 30, 45},   {590, 45, 60},   {975, 45, 60},   {1430, 45, 60},
                                     {1750, 45, 48},  {2135, 45, 60},  {2475, 45, 60},  {2840, 45, 60}};
constexpr int LAP_STRAIGHTEN_TICK = 2330, LAP_STRAIGHTEN_TICKS = 6;

const std::string& GetLapDrive() {
    static const std::string drive = [] {
        std::string keys = "10 APOSTROPHE down\n";
        for (const LAP_CORNER& corner : LapCorners) {
            const int turn = corner.brake + corner.brakeTicks;
            keys += std::to_string(corner.brake) + " APOSTROPHE up\n" + std::to_string(corner.brake) + " SLASH down\n";
            keys += std::to_string(turn) + " SLASH up\n" + std::to_string(turn) + " X down\n" + std::to_string(turn) +
                    " APOSTROPHE down\n" + std::to_string(turn + corner.steerTicks) + " X up\n";
            if (corner.brake == LapCorners[5].brake)
                keys += std::to_string(LAP_STRAIGHTEN_TICK) + " Z down\n" +
                        std::to_string(LAP_STRAIGHTEN_TICK + LAP_STRAIGHTEN_TICKS) + " Z up\n";
        }
        return keys;
    }();
    return drive;
}

const GAME_RUN Runs[] = {
    {"trail blazer passed", 3, ACCELERATE, 1100, true, true},
    {"trail blazer out of time", 3, STAND, 880, false, true},
    {"checkpoint run passed", 2, ACCELERATE, 1100, true, true},
    {"checkpoint run too slow", 2, STAND, 1400, false, false},
    {"survival lasted", 4, ACCELERATE, 1380, true, true},
    {"survival wrecked", 4, REVERSE, 1380, false, true},
    {"getaway reached the lock-up", 0, ACCELERATE, 1000, true, false},
    {"getaway out of time", 0, STAND, 1150, false, false},
    {"cross town delivered", 1, ACCELERATE, 1010, true, false},
    {"cross town late", 1, STAND, 860, false, false},
    {"no damage carnage", 6, ACCELERATE, 1250, true, true},
    {"no damage time up", 6, STAND, 1580, false, true},
    // A lost lap race has the short page of "restart" and "quit".
    {"lap race passed", 5, GetLapDrive().c_str(), 3700, true, false, 0, 1},
    {"lap race out of time", 5, STAND, 4500, false, false, 0, 1},
    {"best lap passed", 5, GetLapDrive().c_str(), 3710, true, true, 1},
    {"best lap out of time", 5, STAND, 4510, false, false, 1},
};

class MissionGameTest : public testing::TestWithParam<GAME_RUN> {};

TEST_P(MissionGameTest, TheDriveEndsOnTheResultPageAndThePlayerLeavesIt) {
    if (!WHOLE_GAMES_FIT) GTEST_SKIP() << "a whole game of the sanitized program outlasts the timeout";
    const GAME_RUN& run = GetParam();
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    WriteBytes("input.txt", BuildGameInput(run));
    const RUN_RESULT result = RunProgram(VARNIX_BINARY, {},
                                         {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                          "VARNIX_EXIT_AFTER=" + std::to_string(GetLastFrame(run))});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::string log = ReadBytes("debug.log");
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
    const size_t outcome = log.find(run.passes ? "Mission passed\n" : "Mission failed, reason ");
    ASSERT_NE(outcome, std::string::npos) << log;
    EXPECT_EQ(log.find(run.passes ? "Mission failed" : "Mission passed"), std::string::npos) << log;
    const size_t ended = log.find("EndGame: ", outcome);
    ASSERT_NE(ended, std::string::npos) << "the result page's quit ends the game\n" << log;
    const std::string scores = ReadBytes("SAVES/SCORES.HI");
    if (run.ranked) EXPECT_NE(scores.find("ben"), std::string::npos) << "the name entry ranks the result";
    else EXPECT_EQ(scores.find("ben"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Miami, MissionGameTest, testing::ValuesIn(Runs), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ' || c == '-') c = '_';
    return name;
});

}  // namespace

namespace {

// Miami's second levels under their skies, through the menus: the level select's second line.
struct WEATHER_RUN {
    const char* name;
    int downs;
};

// The summed brightness of the picture's upper half (the street and the sky above the car).
int64_t GetUpperBrightness(const Picture& picture) {
    int64_t sum = 0;
    for (int y = 0; y < picture.height / 2; y++)
        for (int x = 0; x < picture.width; x++) {
            const uint16_t p = picture.At(x, y);
            sum += (p >> 11) * 2 + ((p >> 5) & 63) + (p & 31) * 2;
        }
    return sum;
}

Picture ShootSecondLevel(int downs, int frame) {
    std::vector<KEY_PRESS> presses = {{200, "LEFT"}, {210, "LEFT"}, {220, "LEFT"}, {230, "LEFT"}, {250, "RETURN"}};
    int at = 300;
    for (int i = 0; i < downs; i++, at += MENU_STEP) presses.push_back({at, "DOWN"});
    presses.push_back({at + 10, "RETURN"});
    presses.push_back({at + 60, "DOWN"});
    presses.push_back({at + 70, "RETURN"});
    WriteBytes("input.txt", BuildKeyScript(presses));
    const RUN_RESULT result = RunProgram(VARNIX_BINARY, {},
                                         {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                          "VARNIX_EXIT_AFTER=" + std::to_string(frame + 1),
                                          "VARNIX_SHOTS=" + std::to_string(frame)});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return ReadQuarterShot(frame);
}

// The same avenue at dusk (whose sky is still bright), by night and in the storm: the night and
// the storm are far darker.
TEST(MissionWeatherTest, TheNightAndTheStormAreDarkerThanDusk) {
    if (!WHOLE_GAMES_FIT) GTEST_SKIP() << "four starts of the sanitized program outlast the timeout";
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    const Picture dusk = ShootSecondLevel(3, 560);   // trail blazer, Miami 2: DUSK
    const Picture night = ShootSecondLevel(2, 550);  // checkpoint run, Miami 2: NIGHT
    const Picture storm = ShootSecondLevel(0, 530);  // getaway, Miami 2: RAINING, LIGHTNING
    for (const Picture* picture : {&dusk, &night, &storm}) ASSERT_EQ(picture->width, 160);
    const int64_t day = GetUpperBrightness(dusk);
    EXPECT_LT(GetUpperBrightness(night) * 2, day);
    EXPECT_LT(GetUpperBrightness(storm) * 2, day);
    const std::string log = ReadBytes("debug.log");
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
}

}  // namespace
