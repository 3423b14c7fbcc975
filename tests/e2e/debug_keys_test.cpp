// The debug keys in a free drive of the real binary, switched on by VARNIX_DEBUG_KEYS=1: F11
// shows the cops' search window over the top-left corner of the view and hides it again, and
// F5 starts the trail recorder, which writes TRAIL.DAT along the drive when the game ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

constexpr int BEFORE_FRAME = 398, SHOWN_FRAME = 410, HIDDEN_FRAME = 430, LAST_FRAME = 440;

class DebugKeysTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunDataKit(), 0); }
    TestDirectory dir;
};

TEST_F(DebugKeysTest, F11ShowsTheCopsSearchWindowAndF5RecordsATrail) {
    WriteBytes("input.txt", std::string(GetFreeDriveInput()) +
                                "400 F11 down\n402 F11 up\n420 F11 down\n422 F11 up\n"
                                "400 F5 down\n402 F5 up\n400 APOSTROPHE down\n436 APOSTROPHE up\n");
    const std::string kitTrail = PathExists("TRAIL.DAT") ? ReadBytes("TRAIL.DAT") : std::string();
    const std::string shots = "VARNIX_SHOTS=" + std::to_string(BEFORE_FRAME) + "," + std::to_string(SHOWN_FRAME) + "," +
                              std::to_string(HIDDEN_FRAME);
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_DEBUG_KEYS=1",
                                "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=" + std::to_string(LAST_FRAME), shots});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const Picture before = ReadQuarterShot(BEFORE_FRAME), shown = ReadQuarterShot(SHOWN_FRAME),
                  hidden = ReadQuarterShot(HIDDEN_FRAME);
    ASSERT_EQ(shown.width, 160);
    ASSERT_EQ(hidden.width, 160);
    // The window is 55 cells of 4 pixels: quarter-size pixels 0..54, the centre cell at 27.
    const uint16_t centre = uint16_t((127 >> 3) << 11 | (127 >> 2) << 5 | (127 >> 3));
    const uint16_t road = uint16_t((127 >> 2) << 5);
    EXPECT_EQ(shown.At(27, 27), centre);
    EXPECT_EQ(shown.At(5, 5), road) << "no search was run: every cell reads as plain road";
    EXPECT_EQ(shown.At(54, 50), road);
    EXPECT_NE(before.At(27, 27), centre);
    EXPECT_NE(hidden.At(27, 27), centre) << "the second press hides it";
    EXPECT_NE(hidden.At(5, 5), road);

    // Cones every 25 ticks from the press on: 40 ticks of driving give two, then the end marker.
    const std::string trail = ReadBytes("TRAIL.DAT");
    ASSERT_NE(trail, kitTrail);
    ASSERT_EQ(trail.size(), 2u * 12u + 4u);
    const auto Word = [&](size_t at) {
        int32_t value;
        std::memcpy(&value, trail.data() + at, 4);
        return value;
    };
    EXPECT_EQ(Word(24), 0x7fffffff);
    EXPECT_EQ(Word(0), Word(12)) << "the car drives straight along z";
    EXPECT_GT(Word(20), Word(8)) << "and forward";
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("Last Cone: x = " + std::to_string(Word(12)) + ", z = " + std::to_string(Word(20))),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("End Car Position: x = "), std::string::npos);
}

}  // namespace
