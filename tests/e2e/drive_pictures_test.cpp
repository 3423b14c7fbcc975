// The real varnix binary driving the player's car through the sample city with scripted keys,
// one tick a frame: the car seen from the chase camera as it drives and as it steers, from the
// in-car and bumper cameras and from the fixed camera the player drops, and turned into the
// buildings on the right until it stands against one. Every shot is compared with a checked-in
// picture; the counts of the car's red beside them say what each picture must show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

// The default keys: apostrophe accelerates, Z and X steer, 1 cycles chase, in-car and bumper,
// 2 drops the fixed camera where the camera is and watches the car from there.
struct KEY_LINE {
    int frame;
    const char* key;
    const char* state;
};

const int FIRST = GetFirstDriveFrame();

const std::vector<KEY_LINE> Drive = {
    {FIRST + 7, "APOSTROPHE", "down"},  // and held to the end
    {FIRST + 42, "Z", "down"},          {FIRST + 50, "Z", "up"},
    {FIRST + 57, "1", "down"},          {FIRST + 59, "1", "up"},  // in-car
    {FIRST + 67, "1", "down"},          {FIRST + 69, "1", "up"},  // bumper
    {FIRST + 77, "1", "down"},          {FIRST + 79, "1", "up"},  // chase
    {FIRST + 87, "2", "down"},          {FIRST + 89, "2", "up"},  // fixed
    {FIRST + 112, "1", "down"},         {FIRST + 114, "1", "up"},  // chase again
    {FIRST + 117, "X", "down"},         // held: the car turns into the buildings on the right
};

struct SHOT {
    const char* picture;
    int frame;
};

const SHOT Shots[] = {
    {nullptr, FIRST - 1},  // the loading picture, compared with nothing
    {nullptr, FIRST},
    {"drive_chase", FIRST + 37},
    {"drive_chase_steering", FIRST + 49},
    {"drive_in_car", FIRST + 63},
    {"drive_bumper", FIRST + 73},
    {"drive_fixed_near", FIRST + 97},
    {"drive_fixed_far", FIRST + 109},
    {"drive_at_building", FIRST + 236},
};
constexpr int SHOT_COUNT = int(sizeof Shots / sizeof Shots[0]);
const int LAST_FRAME = FIRST + 237;

// The car's body, its red lightened by the car shine, is the only large red of the city; the
// traffic lights' red lamps and the cars' tail lamps are small and stand above the view's
// lower half.
int CountCarRed(const Picture& picture, int fromRow = 0) {
    int count = 0;
    for (int y = fromRow; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++) {
            const uint16_t p = picture.At(x, y);
            const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
            count += r >= 64 && g < r / 2 && b < r / 2;
        }
    return count;
}

class DrivePicturesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunDataKit(), 0);
        std::string script = GetFreeDriveInput();
        for (const KEY_LINE& line : Drive)
            script += std::to_string(line.frame) + " " + line.key + " " + line.state + "\n";
        WriteBytes("input.txt", script);
        std::string shots = "VARNIX_SHOTS=";
        for (const SHOT& shot : Shots) shots += std::to_string(shot.frame) + ",";
        run = RunProgram(VARNIX_BINARY, {},
                         {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                          "VARNIX_EXIT_AFTER=" + std::to_string(LAST_FRAME), shots});
        for (const SHOT& shot : Shots) frames.push_back(ReadQuarterShot(shot.frame));
    }
    const Picture& Frame(const char* name) const {
        for (int i = 0; i < SHOT_COUNT; i++)
            if (Shots[i].picture && std::string(Shots[i].picture) == name) return frames[size_t(i)];
        return frames[0];
    }
    TestDirectory dir;
    RUN_RESULT run{};
    std::vector<Picture> frames;
};

TEST_F(DrivePicturesTest, TheCarDrivesThroughTheCityUnderEachCamera) {
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("MEMORY FAULT"), std::string::npos) << run.errors;
    for (int i = 0; i < SHOT_COUNT; i++) {
        ASSERT_EQ(frames[size_t(i)].width, 160) << "frame " << Shots[i].frame << " was shot";
        if (Shots[i].picture) {
            EXPECT_TRUE(MatchesPicture(Shots[i].picture, frames[size_t(i)]));
        }
    }
    // Every moment is counted from the drive's first frame.
    EXPECT_EQ(CountCarRed(frames[0]), 0) << "GetFirstDriveFrame: the frame before it shows the loading picture";
    EXPECT_GT(CountCarRed(frames[1]), 600) << "GetFirstDriveFrame: the car stands before the chase camera";
    // What the pictures must show, in counts of the car's red on a 160 x 120 shot.
    EXPECT_GT(CountCarRed(Frame("drive_chase")), 600) << "the car drives before the chase camera";
    EXPECT_GT(CountCarRed(Frame("drive_in_car"), 70), 1000) << "the bonnet fills the bottom of the in-car view";
    EXPECT_EQ(CountCarRed(Frame("drive_bumper"), 60), 0) << "the bumper camera does not draw the player's car";
    const int near = CountCarRed(Frame("drive_fixed_near")), far = CountCarRed(Frame("drive_fixed_far"));
    EXPECT_GT(far, 20) << "the fixed camera still sees the car";
    EXPECT_LT(far, near) << "and the car drives away from it";
    EXPECT_GT(CountCarRed(Frame("drive_at_building")), 600) << "the chase camera is back behind the car";
}

}  // namespace
