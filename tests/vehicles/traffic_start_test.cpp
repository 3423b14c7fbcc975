// A recorded chase's start records and the city's start file are raw car records: only a file
// that holds exactly one sound record is used, anything else is logged and refused.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "car_harness.h"
#include "frontend/gvars.h"
#include "interface/chases.h"
#include "missions/MScript.h"
#include "missions/modes.h"
#include "platform/maths.h"
#include "support/testdir.h"
#include "vehicles/traffic.h"

namespace {

// These tests write raw CAR_STATE bytes to the start files, run PlaceStartCars and check the cars,
// the camera and the log. With ChasePlayback set, the lead car and the player come from the
// chase's LEADER and PLAYER files; with it clear, the player comes from the city's StartPos file.
// Record builds a sound car, and Changed and RandomRecord spoil one for the refusal cases. The
// globals that choose the file names and models are shared by the whole program, so SetUp must
// assign them before a test writes or places anything.
class TrafficStartTest : public testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();
        InterviewActive = 0;
        ChasePlayback = 0;
        ChaseRecording = 0;
        CurrentCity = 1;
        // Differs from the 9 that Record stores, so a check on the player's model shows which of
        // the two was used.
        LeadCarModel = 5;
        std::strcpy(ChaseName, "CHASE1");
        std::filesystem::create_directories("ReplayData/Chase");
    }
    // A test may end with playback still on, and the flag is a global that would outlive the
    // fixture.
    void TearDown() override { ChasePlayback = 0; }

    // Fields not named here stay zero, and the loader must accept those zeros, because this record
    // is the sound baseline. Both copies of the position get the same x and z.
    static std::string Record(int32_t x, int32_t z, int32_t heading) {
        CAR_STATE car{};
        car.position[0] = car.physicsPosition[0] = x;
        car.position[2] = car.physicsPosition[2] = z;
        car.heading = heading;
        car.model = 9;
        // The explicit length keeps the zero bytes; building from a plain pointer would stop at
        // the first one.
        return std::string(reinterpret_cast<const char*>(&car), sizeof car);
    }
    // A sound record with one field changed.
    static std::string Changed(void (*change)(CAR_STATE&)) {
        CAR_STATE car{};
        const std::string whole = Record(4500, -9000, 2048);
        // Copied into a real CAR_STATE, since a string's buffer is only bytes and should not be
        // edited through a cast pointer.
        std::memcpy(&car, whole.data(), sizeof car);
        change(car);
        return std::string(reinterpret_cast<const char*>(&car), sizeof car);
    }
    static std::string RandomRecord() {
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        std::mt19937 random(25);
        // Exactly one record long, so the size check passes and the contents must cause the
        // refusal.
        std::string bytes(sizeof(CAR_STATE), '\0');
        for (char& byte : bytes) byte = char(random());
        return bytes;
    }
    // A missing log reads as empty, which lets a test compare with "" to show that nothing was
    // refused.
    static std::string Log() { return PathExists("debug.log") ? ReadBytes("debug.log") : std::string(); }
    // As a member it is constructed before SetUp makes the replay folders and destroyed after
    // TearDown.
    TestDirectory dir;
};

TEST_F(TrafficStartTest, AChasePlacesTheLeadCarAndThePlayerFromTheirRecords) {
    ChasePlayback = 1;
    WriteBytes("ReplayData/Chase/CHASE1.LEADER", Record(4500, -9000, 2048));
    WriteBytes("ReplayData/Chase/CHASE1.PLAYER", Record(1500, -3000, 1024));
    PlaceStartCars();
    EXPECT_EQ(Cars[LEAD_CAR].position[0], 4500);
    EXPECT_EQ(Cars[LEAD_CAR].position[2], -9000);
    EXPECT_EQ(Cars[LEAD_CAR].heading, 2048);
    // The record says 9, so the model is not taken from the file.
    EXPECT_EQ(Cars[LEAD_CAR].model, 0);
    EXPECT_EQ(Cars[PLAYER_CAR].position[0], 1500);
    EXPECT_EQ(Cars[PLAYER_CAR].model, 5) << "the player drives the lead car's model";
    EXPECT_FLOAT_EQ(CameraPosition.x, 4500.0f) << "the camera starts at the lead car";
    EXPECT_FLOAT_EQ(CameraPosition.z, -9000.0f);
}

// A car in motion at the chase's start keeps everything its record holds.
TEST_F(TrafficStartTest, AMovingCarsRecordIsTakenWhole) {
    ChasePlayback = 1;
    const std::string moving = Changed([](CAR_STATE& c) {
        c.speed = c.forwardSpeed = 4000;
        c.body.vel[0] = -30000;
        // One sixteenth of the body velocity above: -30000 / 16 = -1875.
        c.velocityWhole[0] = -1875;
        c.body.angVel[1] = 900;
        c.pendingForce[1] = -10922;
        // The diagonal of a 3x3 matrix with 4096 standing for one, so the car is unrotated; the
        // quaternion below says the same.
        c.rotation[0] = c.rotation[4] = c.rotation[8] = 4096;
        c.body.quat[3] = 4096;
        // The body position counts sixteenths of a unit, so 4500 becomes 72000.
        c.body.pos[0] = 4500 << 4;
        c.wheelsDown = 4;
        c.steering = -600;
    });
    WriteBytes("ReplayData/Chase/CHASE1.LEADER", moving);
    WriteBytes("ReplayData/Chase/CHASE1.PLAYER", moving);
    PlaceStartCars();
    EXPECT_EQ(Cars[LEAD_CAR].speed, 4000);
    EXPECT_EQ(Cars[LEAD_CAR].body.vel[0], -30000);
    EXPECT_EQ(Cars[PLAYER_CAR].steering, -600);
    EXPECT_EQ(Log(), "");
}

TEST_F(TrafficStartTest, RecordsThatAreShortLongOrDamagedAreRefusedWithALogLine) {
    struct CASE {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    const std::string whole = Record(4500, -9000, 2048);
    // The first three cases fail on length and the rest on content. Those made by Changed differ
    // from a sound record in one field, so the refusal can only come from that field.
    const CASE cases[] = {
        {"empty", std::string(), "is not one car record"},
        {"short", whole.substr(0, 327), "is not one car record"},
        {"long", whole + "x", "is not one car record"},
        {"position far outside any level", Record(0x7ffffff0, 0, 0), "holds a damaged car record"},
        {"negative position far outside", Record(0, -0x40000000, 0), "holds a damaged car record"},
        // Fields later code multiplies and sums in 32 bits.
        {"a speed no car reaches", Changed([](CAR_STATE& c) { c.speed = 0x7fffffff; }), "holds a damaged car record"},
        {"a forward speed", Changed([](CAR_STATE& c) { c.forwardSpeed = -0x10000; }), "holds a damaged car record"},
        {"a body velocity", Changed([](CAR_STATE& c) { c.body.vel[1] = 0x40000000; }), "holds a damaged car record"},
        {"a spin", Changed([](CAR_STATE& c) { c.body.angVel[2] = INT32_MIN; }), "holds a damaged car record"},
        {"a whole velocity", Changed([](CAR_STATE& c) { c.velocityWhole[0] = 1 << 20; }), "holds a damaged car record"},
        {"a pending force", Changed([](CAR_STATE& c) { c.pendingForce[0] = 1 << 24; }), "holds a damaged car record"},
        {"a pending torque", Changed([](CAR_STATE& c) { c.pendingTorque[2] = -(1 << 24); }), "holds a damaged car record"},
        {"a rotation past one", Changed([](CAR_STATE& c) { c.rotation[4] = 0x7fff; }), "holds a damaged car record"},
        {"a quaternion part", Changed([](CAR_STATE& c) { c.body.quat[3] = 1 << 30; }), "holds a damaged car record"},
        {"a body position", Changed([](CAR_STATE& c) { c.body.pos[0] = INT32_MAX; }), "holds a damaged car record"},
        {"a ground point", Changed([](CAR_STATE& c) { c.groundPoints[3][1] = 1 << 30; }), "holds a damaged car record"},
        {"five wheels down", Changed([](CAR_STATE& c) { c.wheelsDown = 5; }), "holds a damaged car record"},
        {"a steering", Changed([](CAR_STATE& c) { c.steering = 1 << 28; }), "holds a damaged car record"},
        {"a damage zone", Changed([](CAR_STATE& c) { c.damageZones[5] = -(1 << 30); }), "holds a damaged car record"},
        {"a yaw past a turn", Changed([](CAR_STATE& c) { c.yaw = 20000; }), "holds a damaged car record"},
        {"random bytes", RandomRecord(), "holds a damaged car record"},
    };
    for (const CASE& c : cases) {
        // Each case starts with no log, otherwise a line left by an earlier case could satisfy the
        // searches below.
        std::filesystem::remove("debug.log");
        ChasePlayback = 1;
        WriteBytes("ReplayData/Chase/CHASE1.LEADER", c.bytes);
        WriteBytes("ReplayData/Chase/CHASE1.PLAYER", c.bytes);
        // A marker that no record holds: finding 0 afterwards proves that PlaceStartCars reset the
        // car instead of leaving it alone.
        Cars[LEAD_CAR].position[0] = Cars[PLAYER_CAR].position[0] = 777;
        PlaceStartCars();
        EXPECT_EQ(Cars[LEAD_CAR].position[0], 0) << c.name;
        EXPECT_EQ(Cars[LEAD_CAR].position[2], 0) << c.name;
        EXPECT_EQ(Cars[PLAYER_CAR].position[0], 0) << c.name;
        // A refused player record still leaves a heading of 1024, not zero.
        EXPECT_EQ(Cars[PLAYER_CAR].heading, 1024) << c.name;
        const std::string log = Log();
        // The file name is part of the search, so each of the two files must have its own line
        // with the right reason.
        EXPECT_NE(log.find("CHASE1.LEADER " + std::string(c.logged)), std::string::npos) << c.name << "\n" << log;
        EXPECT_NE(log.find("CHASE1.PLAYER " + std::string(c.logged)), std::string::npos) << c.name << "\n" << log;
        // The same rule holds for the city's own start file.
        ChasePlayback = 0;
        WriteBytes("ReplayData/StartPos.1", c.bytes);
        // The chase pass has already left 0 here, so the marker is set again before the second
        // placement.
        Cars[PLAYER_CAR].position[0] = 777;
        PlaceStartCars();
        EXPECT_EQ(Cars[PLAYER_CAR].position[0], 0) << c.name;
        EXPECT_NE(Log().find("StartPos.1 " + std::string(c.logged)), std::string::npos) << c.name;
    }
}

}  // namespace
