// A car driven by pad words on the flat ground, tick by tick as the game drives it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "car_harness.h"
#include "world/roads_fixture.h"
#include "vehicles/controls.h"
#include "vehicles/skids.h"

namespace {

struct SAMPLE {
    int32_t x, z, heading, forwardSpeed;
};

using PAD_SCRIPT = uint32_t (*)(int tick);

std::vector<SAMPLE> Drive(int32_t heading, PAD_SCRIPT script, int ticks) {
    ResetCarWorld();
    CAR_STATE* car = PlaceCar(PLAYER_CAR, 0, 0, heading);
    std::vector<SAMPLE> samples;
    for (int t = 0; t < ticks; t++) {
        DriveTick(script(t));
        samples.push_back({car->position[0], car->position[2], car->heading, car->forwardSpeed});
    }
    return samples;
}

uint32_t Accelerate(int) { return PAD_ACCELERATE; }

TEST(CarDriveTest, AcceleratingGathersSpeedAlongTheHeading) {
    const std::vector<SAMPLE> run = Drive(0, Accelerate, 300);
    for (size_t t = 20; t < run.size(); t += 20) EXPECT_GT(run[t].forwardSpeed, run[t - 20].forwardSpeed) << t;
    EXPECT_GT(run.back().z, 20000);
    EXPECT_EQ(run.back().x, 0);
    EXPECT_EQ(run.back().heading, 0);
    EXPECT_EQ(Cars[0].steering, 0);
    EXPECT_EQ(Cars[0].wheelsDown, 4);
    EXPECT_NEAR(Cars[0].position[1], 179, 3);
}

// Right turns toward increasing heading, left toward decreasing.
TEST(CarDriveTest, SteeringTurnsTheCarTheWayThePadSays) {
    struct CASE {
        PAD_SCRIPT script;
        int sign;
    };
    const CASE cases[] = {
        {[](int t) { return t < 80 ? PAD_ACCELERATE : PAD_ACCELERATE | PAD_STEER_RIGHT; }, 1},
        {[](int t) { return t < 80 ? PAD_ACCELERATE : PAD_ACCELERATE | PAD_STEER_LEFT; }, -1},
    };
    for (const CASE& c : cases) {
        const std::vector<SAMPLE> run = Drive(0, c.script, 140);
        const int32_t turned = ((run.back().heading + 2048) & 0xfff) - 2048;
        EXPECT_GT(turned * c.sign, 100) << c.sign;
        EXPECT_GT(run.back().x * c.sign, 100) << c.sign;
    }
}

TEST(CarDriveTest, TheBrakeStopsACarAndThenReverses) {
    const std::vector<SAMPLE> run = Drive(0, [](int t) { return t < 150 ? PAD_ACCELERATE : PAD_BRAKE; }, 400);
    const int32_t top = run[149].forwardSpeed;
    ASSERT_GT(top, 300000);
    int stopped = -1;
    for (size_t t = 150; t < run.size(); t++)
        if (run[t].forwardSpeed <= 0) {
            stopped = int(t);
            break;
        }
    ASSERT_GE(stopped, 0);
    EXPECT_LT(stopped - 150, 120) << "braked to a stop";
    for (int t = 151; t < stopped; t++) EXPECT_LE(run[size_t(t)].forwardSpeed, run[size_t(t - 1)].forwardSpeed) << t;
    EXPECT_LT(run.back().forwardSpeed, -100000) << "and then reversed";
    EXPECT_LT(run.back().z, run[size_t(stopped)].z);
}

// The handbrake locks the rear wheels at speed: the tail slides out, the car turns much further
// than steering alone turns it, and the rear tyres lay skid marks.
TEST(CarDriveTest, TheHandbrakeThrowsTheCarIntoASlideThatLeavesSkidMarks) {
    auto turned = [](PAD_SCRIPT script) {
        const std::vector<SAMPLE> run = Drive(0, script, 230);
        return ((run.back().heading + 2048) & 0xfff) - 2048;
    };
    const int32_t steered = turned([](int t) { return t < 180 ? PAD_ACCELERATE : PAD_ACCELERATE | PAD_STEER_RIGHT; });
    int32_t peakRearSlip = 0;
    // Marks are laid only on a road: the slide happens on a town of flat road, the run-up on the
    // flat ground south of it, which drives the same.
    TestDirectory directory;
    ROAD_GRID_SPEC road{town::GRID, town::GRID, town::GRID, 1, 1,
                        std::vector<uint16_t>(size_t(town::GRID * town::GRID), ROAD_ID_NONE),
                        std::vector<uint32_t>(size_t(town::GRID * town::GRID), town::Info(town::ROAD_MODEL, 0))};
    town::LoadTown(road);
    ResetCarWorld();
    CAR_STATE* car = PlaceCar(PLAYER_CAR, 0, -12500, 0);
    for (int t = 0; t < 230; t++) {
        DriveTick(t < 180 ? PAD_ACCELERATE : PAD_HANDBRAKE | PAD_STEER_RIGHT);

        peakRearSlip = std::max(peakRearSlip, car->rearSlip);
        if (t >= 180) {
            EXPECT_EQ(car->wheelState[1][WHEEL_LOCKED], 1);
        }
    }
    const int32_t slid = ((car->heading + 2048) & 0xfff) - 2048;
    EXPECT_GT(peakRearSlip, 15000);
    EXPECT_GT(slid, 2 * steered);
    EXPECT_GT(PlayerSkidRings[0].count, 10);
    EXPECT_GT(PlayerSkidRings[2].count, 10);
    const SKID_RING& ring = PlayerSkidRings[0];
    const SKID_QUAD& newest = ring.quads[ring.last];
    EXPECT_EQ(newest.connected, 1);
    EXPECT_EQ(newest.runPosition, 2);
    // The mark lies on the ground, in the drawing's frame.
    EXPECT_FLOAT_EQ(newest.corners[3].y, -20.0f);
    town::UnloadTown();
}

uint32_t Mixed(int t) {
    static constexpr uint32_t steps[] = {PAD_ACCELERATE,
                                         PAD_ACCELERATE | PAD_STEER_RIGHT,
                                         PAD_ACCELERATE | PAD_STEER_LEFT | PAD_FULL_LOCK,
                                         PAD_HANDBRAKE | PAD_STEER_LEFT,
                                         PAD_BURNOUT,
                                         PAD_BRAKE,
                                         PAD_CRUISE | PAD_STEER_RIGHT,
                                         0};
    return steps[(t / 97 + t / 13) % 8];
}

// The same pads give the same bytes, whatever ran before.
TEST(CarDriveTest, TheSamePadsGiveTheSameCarsByteForByte) {
    auto run = [] {
        ResetCarWorld();
        PlaceCar(PLAYER_CAR, 1000, -2000, 300);
        DriveTicks(0, 1);
        for (int t = 0; t < 4000; t++) DriveTick(Mixed(t));
        std::vector<uint8_t> bytes(sizeof Cars + sizeof PlayerSkidRings);
        std::memcpy(bytes.data(), Cars, sizeof Cars);
        std::memcpy(bytes.data() + sizeof Cars, PlayerSkidRings, sizeof PlayerSkidRings);
        return bytes;
    };
    const std::vector<uint8_t> first = run();
    Drive(1024, Accelerate, 500);  // something else in between
    const std::vector<uint8_t> second = run();
    EXPECT_EQ(first, second);
    EXPECT_NE(Cars[0].position[2], -2000);
}

// Turned back by the start heading, runs from the four quarter turns agree. Straight runs agree
// closely; in a turn the floor-rounded quaternion step turns a little faster for some signs of
// the spin, so turns agree within a margin.
TEST(CarDriveTest, RunsFromTheFourQuarterTurnsAgreeOnceTurnedBack) {
    struct CASE {
        const char* name;
        PAD_SCRIPT script;
        int ticks;
        int32_t positionMargin, headingMargin;
    };
    const CASE cases[] = {
        {"straight", [](int t) { return t < 250 ? PAD_ACCELERATE : PAD_BRAKE; }, 350, 60, 0},
        {"turn", [](int t) { return t < 100 ? PAD_ACCELERATE : t < 130 ? PAD_ACCELERATE | PAD_STEER_RIGHT : PAD_ACCELERATE; },
         200, 800, 100},
    };
    for (const CASE& c : cases) {
        const SAMPLE base = Drive(0, c.script, c.ticks).back();
        for (int32_t heading : {1024, 2048, 3072}) {
            const SAMPLE s = Drive(heading, c.script, c.ticks).back();
            // Undo the quarter turns: (x, z) at heading 1024 is (z, -x) of heading 0.
            int32_t x = s.x, z = s.z;
            for (int turn = 0; turn < heading / 1024; turn++) {
                const int32_t t = x;
                x = -z;
                z = t;
            }
            EXPECT_NEAR(x, base.x, c.positionMargin) << c.name << " " << heading;
            EXPECT_NEAR(z, base.z, c.positionMargin) << c.name << " " << heading;
            EXPECT_NEAR((s.heading - heading) & 0xfff, base.heading, c.headingMargin) << c.name << " " << heading;
            EXPECT_NEAR(s.forwardSpeed, base.forwardSpeed, std::abs(base.forwardSpeed) / 20) << c.name << " " << heading;
        }
    }
}

TEST(CarDriveTest, LeftAndRightMirrorEachOther) {
    PAD_SCRIPT right = [](int t) { return t < 100 ? PAD_ACCELERATE : t < 130 ? PAD_ACCELERATE | PAD_STEER_RIGHT : PAD_ACCELERATE; };
    PAD_SCRIPT left = [](int t) { return t < 100 ? PAD_ACCELERATE : t < 130 ? PAD_ACCELERATE | PAD_STEER_LEFT : PAD_ACCELERATE; };
    const SAMPLE r = Drive(0, right, 200).back(), l = Drive(0, left, 200).back();
    EXPECT_GT(r.x, 500);
    EXPECT_NEAR(l.x, -r.x, 400);
    EXPECT_NEAR(l.z, r.z, 400);
    EXPECT_NEAR((4096 - l.heading) & 0xfff, r.heading, 80);
}

}  // namespace
