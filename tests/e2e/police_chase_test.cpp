// The real varnix binary in Miami's free drive: the player races up the start street, brakes hard
// into a right turn across the traffic and drives flat out east, where the patrol cop sees the
// driving. The felony rating makes the player wanted and the cop gives chase until it is close
// behind the car.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/program.h"
#include "support/testdir.h"

namespace {

constexpr int BEFORE_FRAME = 900;  // the turn is made, no offence seen yet
constexpr int LAST_FRAME = 1100;

// Strong blue, the felony bar's fill, inside the second bar of the HUD (top left).
int CountFelonyBarFill(const Picture& picture) {
    int count = 0;
    for (int y = 17; y < 24; y++)
        for (int x = 3; x < 46; x++) {
            const uint16_t p = picture.At(x, y);
            const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
            count += b >= 120 && r < 60 && g < 60;
        }
    return count;
}

TEST(PoliceChaseTest, ACopSeesTheRecklessDriveAndChasesThePlayer) {
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    const int first = GetFirstDriveFrame();
    // Apostrophe accelerates, slash brakes, X steers right.
    const struct {
        int after;
        const char* line;
    } keys[] = {{7, "APOSTROPHE down"}, {136, "APOSTROPHE up"}, {136, "SLASH down"}, {161, "SLASH up"},
                {161, "X down"},        {216, "X up"},          {216, "APOSTROPHE down"}};
    std::string script = GetFreeDriveInput();
    for (const auto& key : keys) script += std::to_string(first + key.after) + " " + key.line + "\n";
    WriteBytes("input.txt", script);
    const RUN_RESULT run = RunProgram(
        VARNIX_BINARY, {},
        {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
         "VARNIX_EXIT_AFTER=" + std::to_string(LAST_FRAME),
         "VARNIX_SHOTS=" + std::to_string(BEFORE_FRAME) + "," + std::to_string(LAST_FRAME - 1)});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const std::string log = ReadBytes("debug.log");
    std::smatch chase;
    ASSERT_TRUE(std::regex_search(log, chase, std::regex("Cop (\\d) gives chase, felony (\\d+)")))
        << "no cop gave chase in the free drive";
    EXPECT_GE(std::stoi(chase[2]), 682) << "a cop chases only a wanted player";
    const std::string rest = chase.suffix();
    EXPECT_NE(rest.find("Cop " + chase[1].str() + " closes on the player"), std::string::npos)
        << "the chasing cop catches up with the car";

    const Picture before = ReadQuarterShot(BEFORE_FRAME), after = ReadQuarterShot(LAST_FRAME - 1);
    ASSERT_EQ(before.width, 160);
    ASSERT_EQ(after.width, 160);
    EXPECT_EQ(CountFelonyBarFill(before), 0) << "the felony bar is empty before any offence is seen";
    EXPECT_GT(CountFelonyBarFill(after), 8) << "the felony bar shows the player wanted";
}

}  // namespace
