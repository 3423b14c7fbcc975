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

constexpr int LAST_FRAME = 900;
constexpr size_t WINDOW = RECORDING_RATE / 5;  // 200 ms

// The recording runs on game time, and a busy machine may run more than one tick in a frame, so
// the scripted frames are found by what is heard: the horn is the loudest stretch near the end,
// the accelerator was released at least a second before it and held for six seconds or more.
struct HEARD {
    double rms, pitch;
};

class DriveSoundTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunDataKit(), 0);
        std::filesystem::remove_all("cdrom");
        WriteBytes("input.txt", std::string(GetFreeDriveInput()) +
                                    "450 APOSTROPHE down\n750 APOSTROPHE up\n800 H down\n850 H up\n");
        RUN_RESULT run = RunProgram(VARNIX_BINARY, {},
                                    {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt", "VARNIX_AUDIO_OUT=mix.wav",
                                     "VARNIX_EXIT_AFTER=" + std::to_string(LAST_FRAME)});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const Recording mix = ReadRecording("mix.wav");
        for (size_t at = 0; at + WINDOW <= mix.left.size(); at += WINDOW)
            windows.push_back({MeasureRms(mix.left, at, at + WINDOW), MeasureFrequency(mix.left, at, at + WINDOW)});
        ASSERT_GT(windows.size(), 60u);
    }
    // Seconds to windows.
    static int Windows(double seconds) { return int(seconds * 5.0); }
    TestDirectory dir;
    std::vector<HEARD> windows;
};

TEST_F(DriveSoundTest, TheEngineClimbsWithTheAcceleratorAndTheHornSoundsOnItsKey) {
    const int count = int(windows.size());
    int horn = count - Windows(3.0);
    for (int i = horn; i < count; i++)
        if (windows[size_t(i)].rms > windows[size_t(horn)].rms) horn = i;
    ASSERT_GT(horn, Windows(8.0)) << "eight seconds of the drive lie before the horn";
    int onset = horn;
    while (onset > 0 && windows[size_t(onset - 1)].rms > 0.75 * windows[size_t(horn)].rms) onset--;
    const HEARD before = windows[size_t(onset - Windows(0.6))];
    EXPECT_GT(windows[size_t(horn)].rms, 1.4 * before.rms) << "the horn is heard over the engine";
    EXPECT_GT(windows[size_t(horn)].pitch, before.pitch) << "above the engine's note";

    // The lowest note the engine gives anywhere before: it idled when the drive began.
    double idle = 1e9;
    for (int i = std::max(0, horn - Windows(20.0)); i < horn - Windows(2.2); i++) {
        const HEARD& heard = windows[size_t(i)];
        if (heard.rms > 500.0 && heard.pitch > 20.0 && heard.pitch < idle) idle = heard.pitch;
    }
    ASSERT_LT(idle, 1e9) << "the engine is heard";
    double flatOut = 0.0;
    for (int i = horn - Windows(3.4); i < horn - Windows(2.4); i++) flatOut += windows[size_t(i)].pitch / 5.0;
    EXPECT_GT(flatOut, 1.8 * idle) << "the engine note follows the car";
}

}  // namespace
