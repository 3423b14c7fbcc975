// The real varnix binary in a free drive with the mix recorded: the engine note climbs while the
// accelerator is held, and the horn sounds on its key. Without the CD directory no music plays
// over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/recording.h"
#include "support/testdir.h"

namespace {

constexpr int LAST_FRAME = 700;
constexpr size_t WINDOW = RECORDING_RATE / 5;  // 200 ms

// The recording runs on game time and the run asks for one tick a frame, so the scripted
// moments fall on the same ticks in every build; they are still found by what is heard (the
// engine's first idle, the horn as the loudest stretch after it, and the engine's highest note
// in between), so the test says what the player hears rather than where it lies in the file.
struct HEARD {
    double rms, pitch;
};

class DriveSoundTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunDataKit(), 0);
        std::filesystem::remove_all("cdrom");
        WriteBytes("input.txt", std::string(GetFreeDriveInput()) +
                                    "450 APOSTROPHE down\n550 APOSTROPHE up\n600 H down\n650 H up\n");
        RUN_RESULT run = RunProgram(VARNIX_BINARY, {},
                                    {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                     "VARNIX_AUDIO_OUT=mix.wav",
                                     "VARNIX_EXIT_AFTER=" + std::to_string(LAST_FRAME)});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const Recording mix = ReadRecording("mix.wav");
        for (size_t at = 0; at + WINDOW <= mix.left.size(); at += WINDOW)
            windows.push_back({MeasureRms(mix.left, at, at + WINDOW), MeasureFrequency(mix.left, at, at + WINDOW)});
        ASSERT_GT(windows.size(), 40u);
    }
    // Seconds to windows.
    static int Windows(double seconds) { return int(seconds * 5.0); }
    TestDirectory dir;
    std::vector<HEARD> windows;
};

TEST_F(DriveSoundTest, TheEngineClimbsWithTheAcceleratorAndTheHornSoundsOnItsKey) {
    const int count = int(windows.size());
    // The drive begins where the engine is first heard idling: a low note, well heard.
    int drive = 0;
    while (drive < count && !(windows[size_t(drive)].rms > 500.0 && windows[size_t(drive)].pitch > 20.0 &&
                              windows[size_t(drive)].pitch < 100.0))
        drive++;
    ASSERT_LT(drive + Windows(5.0), count) << "the engine idles at the start of the drive";
    const double idle = windows[size_t(drive)].pitch;

    int horn = drive;
    for (int i = drive; i < count; i++)
        if (windows[size_t(i)].rms > windows[size_t(horn)].rms) horn = i;
    int onset = horn;
    while (onset > drive && windows[size_t(onset - 1)].rms > 0.75 * windows[size_t(horn)].rms) onset--;
    ASSERT_GT(onset - Windows(1.0), drive) << "the horn comes after the drive";
    const HEARD before = windows[size_t(onset - Windows(0.6))];
    EXPECT_GT(windows[size_t(horn)].rms, 1.4 * before.rms) << "the horn is heard over the engine";
    EXPECT_GT(windows[size_t(horn)].pitch, before.pitch) << "above the engine's note";

    // The highest note held for a second between the idle and the horn.
    double flatOut = 0.0;
    for (int i = drive; i + Windows(1.0) <= onset; i++) {
        double sum = 0.0;
        for (int j = i; j < i + Windows(1.0); j++) sum += windows[size_t(j)].pitch;
        flatOut = std::max(flatOut, sum / Windows(1.0));
    }
    EXPECT_GT(flatOut, 2.0 * idle) << "the engine note follows the car";
}

}  // namespace
