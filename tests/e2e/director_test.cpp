// The real varnix binary in the replay director, on a free drive recorded with two police cars
// about: the icon bar stops the replay and silences it; a chase camera and a fixed camera are
// added, moved, re-aimed and retimed; an in-car camera goes into a cop car; a camera is deleted;
// AUTO makes its camera at the route's point; the edited replay is saved in a slot, and after
// the program starts again it is watched with its cameras at the frames they were set.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/recording.h"
#include "support/testdir.h"

namespace {

const char PatrolledDrive[] =
    "// Free drive in Miami with two police cars about.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "PLAYERCARTYPE 0\n"
    "SETPLAYERPOSITION -10500 -7500\n"
    "SETPLAYERYROTATION 0\n"
    "EVENTSCRIPT \"MIAMI_01.DES\"\n"
    "SET MAX_COPS 2\n"
    "SPAWNCOPS 2 0 -10500 -1500 0 -10500 -12000\n";

constexpr int SESSION_FRAMES = 2720;
constexpr int WATCH_FRAMES = 900;

// The key script, built as a player would press: each key down for two frames, the next one
// a few frames later. The moments the test looks at are kept by name.
struct SESSION {
    std::string keys;
    int t = 0;
    int stillFrom = 0;  // the bar shown over the stopped replay, before anything is edited
    int chaseEditBefore = 0, chaseEditAfter = 0;

    void Add(int frame, const char* key, const char* state) {
        keys += std::to_string(frame) + " " + key + " " + state + "\n";
    }
    void Press(const char* key, int count = 1) {
        for (int k = 0; k < count; k++, t += 8) {
            Add(t, key, "down");
            Add(t + 2, key, "up");
        }
    }
    void Hold(const char* key, int frames) {
        Add(t, key, "down");
        Add(t + frames, key, "up");
        t += frames + 6;
    }
    void Wait(int frames) { t += frames; }
    // PLAYPAU, the replay runs, then its PAUSE icon.
    void PlayFor(int frames) {
        Press("RETURN");
        Wait(frames);
        Press("RETURN");
        Wait(4);
    }
};

SESSION BuildSession() {
    SESSION s;
    s.keys = GetFreeDriveInput();
    s.Add(400, "APOSTROPHE", "down");
    s.Add(560, "APOSTROPHE", "up");
    s.Add(470, "Z", "down");
    s.Add(485, "Z", "up");
    s.Add(620, "X", "down");
    s.Add(630, "X", "up");
    // The pause menu: down to the director, yes.
    s.t = 900;
    s.Press("ESCAPE");
    s.Wait(12);
    s.Press("DOWN", 4);
    s.Wait(26);
    s.Press("RETURN");
    s.Wait(12);
    s.Press("LEFT");
    s.Wait(12);
    s.Press("RETURN");
    s.t = 1075;  // the director's bar is up
    s.Press("RETURN");
    s.Wait(60);
    s.Press("RETURN");
    s.Wait(30);
    s.stillFrom = s.t;
    // ADDCAM, CHASEC, past CHOOSECAR to MOVECAM: nearer, round, higher; then its OK.
    s.Press("RIGHT", 5);
    s.Press("RETURN");
    s.Press("DOWN");
    s.Press("RETURN");
    s.Press("RIGHT");
    s.chaseEditBefore = s.t;
    s.Press("RETURN");
    s.Hold("UP", 20);
    s.Hold("LEFT", 15);
    s.Hold("SUBTRACT", 10);
    s.chaseEditAfter = s.t;
    s.Press("RETURN");
    s.Press("LEFT", 2);
    s.Press("DOWN", 2);
    s.Press("RETURN");
    // On, then FIXEDCA: moved forward and up, aimed at the car (MOVECMP), turned; its OK.
    s.Press("LEFT", 5);
    s.PlayFor(30);
    s.Press("RIGHT", 5);
    s.Press("RETURN");
    s.Press("DOWN", 2);
    s.Press("RETURN");
    s.Press("RETURN");
    s.Hold("UP", 20);
    s.Hold("SUBTRACT", 5);
    s.Press("RETURN");
    s.Press("RIGHT", 2);
    s.Press("RETURN");
    s.Press("RETURN");
    s.Hold("LEFT", 15);
    s.Hold("UP", 10);
    s.Press("RETURN");
    s.Press("LEFT", 3);
    s.Press("DOWN");
    s.Press("RETURN");
    // EDITCAM, CLOCK: ten frames earlier; its OK.
    s.Press("RIGHT");
    s.Press("RETURN");
    s.Press("DOWN", 3);
    s.Press("RETURN");
    s.Hold("LEFT", 10);
    s.Press("RETURN");
    s.Press("DOWN", 2);
    s.Press("RETURN");
    // On, then INCAR into the first cop car (CHOOSECA); its OK.
    s.Press("LEFT", 6);
    s.PlayFor(30);
    s.Press("RIGHT", 5);
    s.Press("RETURN", 3);
    s.Press("LEFT");
    s.Press("DOWN", 3);
    s.Press("RETURN");
    // On, a chase camera kept there, then deleted through EDITCAM and DELCAM.
    s.Press("LEFT", 5);
    s.PlayFor(20);
    s.Press("RIGHT", 5);
    s.Press("RETURN");
    s.Press("DOWN");
    s.Press("RETURN");
    s.Press("LEFT");
    s.Press("DOWN", 2);
    s.Press("RETURN");
    s.Press("RIGHT");
    s.Press("RETURN");
    s.Press("DOWN", 4);
    s.Press("RETURN");
    // AUTO past the route's next point, its PAUSE; OK; the pause menu's save into slot 1.
    s.Press("LEFT", 5);
    s.PlayFor(190);
    s.Press("RIGHT", 6);
    s.Press("RETURN");
    s.Wait(40);
    s.Press("DOWN");
    s.Press("RETURN");
    s.Wait(20);
    s.Press("RETURN");
    s.Wait(4);
    for (const char* letter : {"C", "A", "M", "S"}) s.Press(letter);
    s.Press("RETURN");
    return s;
}

struct CAMERA_RECORD {
    int32_t type, id, distance, maxDistance, targetCar, startFrame, yawOffset, yaw, pitch;
    int32_t automatic, zoom;
    int32_t position[3], holdPosition[3], offset[3];
    int16_t angles[3];
};

int32_t Word(const std::string& b, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The cameras of a director file's camera chunk.
std::vector<CAMERA_RECORD> ReadCameras(const std::string& file) {
    std::vector<CAMERA_RECORD> cameras;
    for (size_t p = 12; p + 16 <= file.size();) {
        const uint32_t size = uint32_t(Word(file, p + 4));
        if (size < 12) break;
        if (file.compare(p, 4, "RCAM") == 0) {
            const int32_t n = Word(file, p + 12);
            for (int32_t i = 0; i < n && p + 16 + 140 * size_t(i + 1) <= file.size(); i++) {
                const size_t r = p + 16 + 140 * size_t(i);
                CAMERA_RECORD c{};
                std::memcpy(&c, file.data() + r, 36);
                c.automatic = Word(file, r + 68);
                c.zoom = Word(file, r + 72);
                for (int k = 0; k < 3; k++) {
                    c.position[k] = Word(file, r + 76 + 4 * k);
                    c.holdPosition[k] = Word(file, r + 92 + 4 * k);
                    c.offset[k] = Word(file, r + 108 + 4 * k);
                }
                std::memcpy(c.angles, file.data() + r + 124, 6);
                cameras.push_back(c);
            }
        }
        p += size;
    }
    return cameras;
}

std::vector<std::string> Lines(const std::string& log, const std::string& head) {
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(head)) found.push_back(line);
    return found;
}

// The replay frames of the director's mode changes, in order, with the mode.
struct MODE_CHANGE {
    int mode, frame;
};
std::vector<MODE_CHANGE> ModeChanges(const std::string& log) {
    std::vector<MODE_CHANGE> changes;
    const std::regex pattern("Director: mode (\\d+) at frame (\\d+)");
    for (const std::string& line : Lines(log, "Director: mode ")) {
        std::smatch m;
        if (std::regex_search(line, m, pattern)) changes.push_back({std::stoi(m[1]), std::stoi(m[2])});
    }
    return changes;
}

// Runs of windows (0.1 s) that are silent, counted from the first silence after the drive.
int CountLongSilences(const Recording& mix) {
    constexpr size_t WINDOW = RECORDING_RATE / 10;
    int silences = 0, run = 0;
    bool heardSince = false;
    for (size_t at = 0; at + WINDOW <= mix.left.size(); at += WINDOW) {
        const double rms = MeasureRms(mix.left, at, at + WINDOW);
        if (rms < 20.0) {
            if (++run == 20 && heardSince) silences++;  // two seconds
            if (run >= 20) heardSince = false;
        } else {
            if (rms > 1000.0) heardSince = true;
            run = 0;
        }
    }
    return silences;
}

Picture Region(const Picture& shot, int x0, int y0, int x1, int y1) {
    Picture part;
    part.width = x1 - x0;
    part.height = y1 - y0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) part.pixels.push_back(shot.At(x, y));
    return part;
}

TEST(DirectorTest, CamerasEditedOnAPatrolledDriveAreSavedAndPlayedAfterARestart) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the checked build draws too slowly for a drive and its director session";
#endif
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    WriteBytes("Scripts/Missions/Mission46.dms", PatrolledDrive);
    const SESSION s = BuildSession();
    WriteBytes("input.txt", s.keys);
    const std::string shots = "VARNIX_SHOTS=" + std::to_string(s.stillFrom) + "," + std::to_string(s.chaseEditBefore) +
                              "," + std::to_string(s.chaseEditAfter) + "," + std::to_string(s.stillFrom + 30);
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {},
                                {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                 "VARNIX_AUDIO_OUT=mix.wav", "VARNIX_EXIT_AFTER=" + std::to_string(SESSION_FRAMES), shots});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadBytes("debug.log");

    // The bar stops the replay: every change made over it falls on the frame where PAUSE was
    // chosen, until PLAYPAU runs it on.
    const std::vector<MODE_CHANGE> modes = ModeChanges(log);
    size_t firstPause = 0;
    while (firstPause < modes.size() && !(modes[firstPause].mode == 1 && modes[firstPause].frame > 2)) firstPause++;
    ASSERT_LT(firstPause + 4, modes.size()) << log;
    const int stopped = modes[firstPause + 1].frame;
    int changesWhileStopped = 0;
    for (size_t k = firstPause + 1; k < modes.size() && modes[k].mode != 4; k++, changesWhileStopped++)
        EXPECT_EQ(modes[k].frame, stopped) << "mode " << modes[k].mode;
    EXPECT_GE(changesWhileStopped, 3) << "the bar, the move mode and the bar again";
    // The picture stands still too, below the bar and beside the dropped columns, while the
    // selection moves along the bar.
    const Picture from = ReadQuarterShot(s.stillFrom), later = ReadQuarterShot(s.stillFrom + 30);
    ASSERT_FALSE(from.pixels.empty());
    ASSERT_FALSE(later.pixels.empty());
    EXPECT_EQ(Region(from, 0, 25, 70, 100).pixels, Region(later, 0, 25, 70, 100).pixels);
    const Picture before = ReadQuarterShot(s.chaseEditBefore), after = ReadQuarterShot(s.chaseEditAfter);
    EXPECT_NE(Region(before, 0, 25, 70, 100).pixels, Region(after, 0, 25, 70, 100).pixels)
        << "the chase camera moved while the replay stood still";
    // ... and it falls silent each time it stops for editing.
    const Recording mix = ReadRecording("mix.wav");
    ASSERT_FALSE(mix.left.empty());
    EXPECT_GE(CountLongSilences(mix), 3) << "a silence for the stops with the bar";

    // The cameras as the OK icon saved them.
    const std::vector<CAMERA_RECORD> cameras = ReadCameras(ReadBytes("ReplayData/User/$TEMP$.CAMS"));
    ASSERT_EQ(cameras.size(), 5u) << "the default, chase, fixed, in-car and automatic cameras; the deleted one is gone";
    std::vector<int> pauses;  // the frames each PAUSE stopped at
    for (size_t k = 1; k < modes.size(); k++)
        if (modes[k].mode == 12 && modes[k - 1].mode == 1 && modes[k].frame > 2) pauses.push_back(modes[k].frame);
    ASSERT_GE(pauses.size(), 5u) << log;
    const CAMERA_RECORD &chase = cameras[1], &fixed = cameras[2], &inCar = cameras[3], &automatic = cameras[4];
    for (size_t i = 0; i < cameras.size(); i++) EXPECT_EQ(cameras[i].id, int32_t(i));
    EXPECT_EQ(cameras[0].startFrame, 2);
    EXPECT_EQ(chase.type, 0);
    EXPECT_EQ(chase.startFrame, pauses[0]);
    EXPECT_EQ(chase.distance, 1280 - 20 * 40) << "twenty ticks nearer";
    EXPECT_EQ(chase.yawOffset, 2048 + 15 * 5) << "turned round its car";
    EXPECT_EQ(chase.offset[1], -256 - 10 * 40) << "raised";
    EXPECT_EQ(fixed.type, 16) << "aimed (MOVECMP) it became a static camera";
    EXPECT_EQ(fixed.startFrame, pauses[1] - 10) << "ten frames earlier on the clock";
    EXPECT_EQ(fixed.angles[0], 10 * 20) << "turned down";
    EXPECT_EQ(fixed.holdPosition[1], fixed.position[1]);
    EXPECT_EQ(inCar.type, 2);
    EXPECT_EQ(inCar.startFrame, pauses[2]);
    EXPECT_GE(inCar.targetCar, 1) << "in a cop car";
    EXPECT_LE(inCar.targetCar, 64);
    EXPECT_EQ(automatic.automatic, 1);
    EXPECT_EQ(automatic.startFrame, 302) << "the route's point past 300";
    EXPECT_GT(pauses[3], pauses[2]);
    for (const CAMERA_RECORD& c : cameras) EXPECT_NE(c.startFrame, pauses[3]) << "the deleted camera's frame";
    ASSERT_TRUE(PathExists("SAVES/REPLAY1.BIN")) << "stored in the first slot";
    EXPECT_NE(Lines(log, "Director: frame 302 shows camera 4 type ").size(), 0u) << "AUTO showed its camera";

    // A new start: the replay menu, the first slot, watched with its stored cameras.
    std::remove("debug.log");
    WriteBytes("input.txt", BuildKeyScript({{200, "RIGHT"}, {220, "RETURN"}, {250, "RETURN"}, {290, "RETURN"}}));
    run = RunProgram(VARNIX_BINARY, {},
                     {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                      "VARNIX_EXIT_AFTER=" + std::to_string(WATCH_FRAMES)});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string watched = ReadBytes("debug.log");
    EXPECT_NE(watched.find("Director: mode 13 at frame 0"), std::string::npos) << watched;
    const std::vector<std::string> shown = Lines(watched, "Director: frame ");
    ASSERT_EQ(shown.size(), cameras.size()) << watched;
    for (size_t i = 0; i < cameras.size(); i++) {
        const CAMERA_RECORD& c = cameras[i];
        const std::string expected = "Director: frame " + std::to_string(c.startFrame) + " shows camera " +
                                     std::to_string(i) + " type " + std::to_string(c.type) + " car " +
                                     std::to_string(c.targetCar) + " at " + std::to_string(c.position[0]) + " " +
                                     std::to_string(c.position[1]) + " " + std::to_string(c.position[2]) + " hold " +
                                     std::to_string(c.holdPosition[0]) + " " + std::to_string(c.holdPosition[1]) + " " +
                                     std::to_string(c.holdPosition[2]) + " angles " + std::to_string(c.angles[0]) + " " +
                                     std::to_string(c.angles[1]);
        EXPECT_TRUE(shown[i].starts_with(expected)) << shown[i] << "\nexpected " << expected;
    }
}

}  // namespace
