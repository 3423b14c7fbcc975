// The kit's recorded games played through the real varnix binary: the attract demo that the main
// menu starts after 45 idle seconds, the credits that roll at the end of the career's ladder and
// the chase mission's getaway car, each driving exactly the way the kit's recording drove (the
// kit's own log of its recordings, "datakit.log", holds the recorded games' checkpoints).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/testdir.h"

namespace {

std::vector<std::string> LinesStartingWith(const std::string& log, const std::string& head) {
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(head)) found.push_back(line);
    return found;
}

// The lines of one recording in the kit's log, between its own heading and the next one.
std::vector<std::string> RecordedLines(const std::string& recording, const std::string& head) {
    const std::string log = ReadBytes("datakit.log");
    const std::string heading = "DATAKIT: recording " + recording + "\n";
    const size_t from = log.find(heading);
    if (from == std::string::npos) return {};
    const size_t to = log.find("DATAKIT: recording ", from + heading.size());
    return LinesStartingWith(log.substr(from, to == std::string::npos ? std::string::npos : to - from), head);
}

int32_t ReadWord(const std::string& bytes, size_t at) {
    int32_t value = 0;
    if (bytes.size() >= at + 4) std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

int CountFrames(const std::string& log) {
    int ticks = 0, frames = 0;
    const size_t at = log.rfind("EndGame: ");
    if (at == std::string::npos || std::sscanf(log.c_str() + at, "EndGame: %d ticks, %d frames", &ticks, &frames) != 2)
        return -1;
    return frames;
}

// Pixels of the rectangle whose colour passes the test.
template <typename TEST>
int CountPixels(const Picture& picture, int x0, int y0, int x1, int y1, TEST test) {
    int count = 0;
    for (int y = y0; y < y1 && y < picture.height; y++)
        for (int x = x0; x < x1 && x < picture.width; x++) {
            const uint16_t p = picture.At(x, y);
            count += test((p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3) ? 1 : 0;
        }
    return count;
}

bool IsAmber(int r, int g, int b) { return r > 200 && g > 120 && b < 80; }
bool IsCardBlue(int r, int g, int b) { return b > 120 && r < 90 && g < 140; }

RUN_RESULT RunGame(const std::string& keys, int frames, const std::string& shots, bool gameClockTimers) {
    WriteBytes("input.txt", keys);
    std::vector<std::string> environment = {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                            "VARNIX_EXIT_AFTER=" + std::to_string(frames), "VARNIX_SHOTS=" + shots};
    // With the mix recorded on game time the idle seconds count on the game's clock too.
    if (gameClockTimers) environment.push_back("VARNIX_AUDIO_OUT=mix.wav");
    return RunProgram(VARNIX_BINARY, {}, environment);
}

constexpr int IDLE_FRAMES = 45 * 50;  // the front end's 45 idle seconds at a tick a frame
constexpr int DEMO_FRAMES = 220;

TEST(RecordedReplaysTest, TheMainMenuLeftIdlePlaysTheFirstAttractDemoAsItWasRecorded) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the checked build draws too slowly for the idle minute and the demo";
#endif
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    // The boot pictures cut short, then nothing is touched.
    const int frames = 200 + IDLE_FRAMES + DEMO_FRAMES;
    RUN_RESULT run = RunGame("1 SPACE down\n170 SPACE up\n", frames, "300," + std::to_string(frames - 20), true);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("Director: mode 7 at frame 0"), std::string::npos) << "an attract demo: " << log;
    EXPECT_NE(log.find("Attempting to load: Scripts\\Missions\\Mission46.dms"), std::string::npos) << log;
    // The demo began once the menu had waited its 45 seconds, and not long after.
    const int demoFrames = CountFrames(log);
    ASSERT_GT(demoFrames, 0) << log;
    EXPECT_GE(frames - demoFrames, IDLE_FRAMES);
    EXPECT_LE(frames - demoFrames, IDLE_FRAMES + 250);
    // The car passes through the recording's states.
    const std::vector<std::string> recorded = RecordedLines("DEMO0", "Replay tick ");
    const std::vector<std::string> played = LinesStartingWith(log, "Replay tick ");
    ASSERT_GE(played.size(), 4u) << log;
    ASSERT_GE(recorded.size(), played.size());
    for (size_t k = 0; k < played.size(); k++) EXPECT_EQ(played[k], recorded[k]);
    EXPECT_NE(played.front().substr(played.front().find(" at ")), played.back().substr(played.back().find(" at ")))
        << "the demo drives";
    // The street in place of the menu.
    const Picture menu = ReadShot(300, 4), demo = ReadShot(frames - 20, 4);
    ASSERT_EQ(menu.pixels.size(), demo.pixels.size());
    ASSERT_FALSE(demo.pixels.empty());
    size_t differ = 0;
    for (size_t k = 0; k < demo.pixels.size(); k++) differ += demo.pixels[k] != menu.pixels[k];
    EXPECT_GT(differ, demo.pixels.size() * 3 / 4) << "the demo's street, not the menu";
}

constexpr int CREDITS_SHOT = 820;

TEST(RecordedReplaysTest, TheLadderEndsWithTheCreditsRollingOverTheirRecordedDrive) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the checked build draws too slowly for the roll";
#endif
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    WriteBytes("DATA/MLADDER.DML", "SETCITY [MIAMI]\nEND\n");
    // Career, a new career: the ladder's one step is its end.
    const std::string keys = BuildKeyScript({{200, "RETURN"}, {230, "RETURN"}});
    RUN_RESULT run = RunGame(keys, CREDITS_SHOT + 20, std::to_string(CREDITS_SHOT), false);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadBytes("debug.log");
    EXPECT_EQ(log.find("the credits are skipped"), std::string::npos) << log;
    EXPECT_NE(log.find("Director: mode 14 at frame 0"), std::string::npos) << "the credits' replay: " << log;
    const std::vector<std::string> recorded = RecordedLines("CREDITS", "Replay tick ");
    const std::vector<std::string> played = LinesStartingWith(log, "Replay tick ");
    ASSERT_GE(played.size(), 8u) << log;
    ASSERT_GE(recorded.size(), played.size());
    for (size_t k = 0; k < played.size(); k++) EXPECT_EQ(played[k], recorded[k]);
    // The roll on the right: the product's lettering in the top band, a role's card below it;
    // the replay on the left.
    const Picture shot = ReadShot(CREDITS_SHOT, 1);
    ASSERT_EQ(shot.width, 640);
    EXPECT_GT(CountPixels(shot, 380, 10, 580, 70, IsAmber), 1000) << "VLOGO";
    EXPECT_GT(CountPixels(shot, 400, 96, 560, 456, IsCardBlue), 5000) << "a card of the roll";
    EXPECT_EQ(CountPixels(shot, 321, 96, 328, 456, [](int r, int g, int b) { return r + g + b > 60; }), 0)
        << "the roll's black margin";
    EXPECT_GT(CountPixels(shot, 0, 0, 320, 480, [](int r, int g, int b) { return r + g + b > 60; }), 5000)
        << "the drive beside it";
}

// The shipped replays are games of the missions the front end names, each with its pads and its
// director file; the chase has its pads, its traffic and its two start records.
void ExpectKitReplayFiles() {
    const struct {
        const char* name;
        int32_t mission;
    } replays[] = {{"DEMO0", 46}, {"DEMO1", 47}, {"DEMO2", 48}, {"DEMO3", 49}, {"CREDITS", 146}};
    for (const auto& replay : replays) {
        const std::string base = std::string("ReplayData/Demo/") + replay.name;
        const std::string cfg = ReadBytes(base + ".CFG"), pads = ReadBytes(base + ".PADS");
        ASSERT_EQ(cfg.size(), 136u) << replay.name;
        EXPECT_EQ(ReadWord(cfg, 0), 1) << replay.name << " is a mission's game";
        EXPECT_EQ(ReadWord(cfg, 4), replay.mission) << replay.name;
        EXPECT_GE(ReadWord(cfg, 36), 1000) << replay.name << "'s length";
        ASSERT_GE(pads.size(), 8u) << replay.name;
        EXPECT_EQ(pads.size(), 8u + 5u * uint32_t(ReadWord(pads, 4) & 0x7fffffff)) << replay.name;
        EXPECT_TRUE(ReadBytes(base + ".CAMS").starts_with("DRLP")) << replay.name;
    }
    const std::string chase = "ReplayData/Chase/CHASE0";
    const std::string pads = ReadBytes(chase + ".PADS");
    ASSERT_GE(pads.size(), 8u);
    EXPECT_GE(ReadWord(pads, 0), 3000) << "the chase's ticks";
    EXPECT_EQ(pads.size(), 8u + 5u * uint32_t(ReadWord(pads, 4) & 0x7fffffff));
    EXPECT_EQ(ReadBytes(chase + ".LEADER").size(), 328u);
    EXPECT_EQ(ReadBytes(chase + ".PLAYER").size(), 328u);
    const std::string pings = ReadBytes(chase + ".PINGS");
    ASSERT_GE(pings.size(), 4u);
    EXPECT_GT(ReadWord(pings, 0), 0) << "the chase met traffic";
    EXPECT_EQ(pings.size(), 4u + 420u * uint32_t(ReadWord(pings, 0)));
}

// The chase mission, put in the free drive's slot; the player stays put while the getaway car
// takes its recorded road out of the start.
TEST(RecordedReplaysTest, TheChaseMissionsGetawayCarDrivesItsRecordedChase) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the checked build draws too slowly for the chase";
#endif
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    ExpectKitReplayFiles();
    WriteBytes("Scripts/Missions/Mission46.dms", ReadBytes("Scripts/Missions/Mission3.dms"));
    RUN_RESULT run = RunGame(std::string(GetFreeDriveInput()) + "640 ESCAPE down\n642 ESCAPE up\n", 660, "450", false);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadBytes("debug.log");
    EXPECT_EQ(log.find("Chase recording switched on"), std::string::npos) << log;
    const std::vector<std::string> played = LinesStartingWith(log, "Chase tick ");
    ASSERT_GE(played.size(), 4u) << log;
    const std::vector<std::string> recorded = RecordedLines("CHASE0", "Chase tick ");
    ASSERT_GE(recorded.size(), played.size());
    for (size_t k = 0; k < played.size(); k++) EXPECT_EQ(played[k], recorded[k]);
    EXPECT_NE(played.front().substr(played.front().find(" at ")), played.back().substr(played.back().find(" at ")))
        << "the getaway car drives";
}

}  // namespace
