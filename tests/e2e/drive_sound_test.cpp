// The real varnix binary in a free drive with the mix recorded: the engine note climbs while the
// accelerator is held, and the horn sounds on its key. Without the CD directory no music plays
// over them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/program.h"
#include "support/recording.h"
#include "support/testdir.h"

namespace {

constexpr int LAST_FRAME = 900;
// In a game every frame is one 20 ms tick of the recording, so a frame of the drive lies a fixed
// time before the recording's end.
constexpr double FRAME_SECONDS = 0.02;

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
        mix = ReadRecording("mix.wav");
        ASSERT_GT(mix.left.size(), size_t((LAST_FRAME - 400) * FRAME_SECONDS * RECORDING_RATE));
    }
    // The first sample of a frame of the drive.
    size_t At(int frame) const {
        return mix.left.size() - size_t((LAST_FRAME - frame) * FRAME_SECONDS * RECORDING_RATE);
    }
    double Pitch(int first, int last) const { return MeasureFrequency(mix.left, At(first), At(last)); }
    double Loudness(int first, int last) const { return MeasureRms(mix.left, At(first), At(last)); }
    TestDirectory dir;
    Recording mix;
};

TEST_F(DriveSoundTest, TheEngineClimbsWithTheAcceleratorAndTheHornSoundsOnItsKey) {
    const double idle = Pitch(400, 445);
    const double flatOut = Pitch(650, 745);
    EXPECT_GT(idle, 0.0) << "the engine idles";
    EXPECT_GT(flatOut, 1.8 * idle) << "the engine note follows the car";
    EXPECT_GT(Loudness(400, 445), 500.0);

    const double beforeHorn = Loudness(760, 795);
    EXPECT_GT(Loudness(805, 845), 1.4 * beforeHorn) << "the horn is heard";
    EXPECT_GT(Pitch(805, 845), 2.0 * Pitch(760, 795)) << "above the engine";
}

}  // namespace
