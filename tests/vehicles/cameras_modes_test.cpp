// The camera modes around a car placed by hand and moved tick by tick: where each camera
// stands and where it looks, the chase camera's lag, the switches between modes.
#include "vehicles/cameras_fixture.h"

#include "Engine/3dfx/lights.h"
#include "platform/gameloop.h"

namespace {

using ChaseCameraTest = CameraTest;

// The 12-bit angle sits in the upper half of a look value: 1024 is a quarter turn and 2048 a half.
constexpr int32_t LOOK_LEFT = 1024 << 16;
constexpr int32_t LOOK_BACK = 2048 << 16;

// 1280 behind along the car's heading (turned by the look), 256 up, aimed down at the car.
TEST_F(ChaseCameraTest, StandsBehindItsCarAndLooksAtIt) {
    const struct {
        int32_t heading, look;
    } cases[] = {{0, 0}, {1024, 0}, {2048, 0}, {3000, 0}, {500, LOOK_LEFT}, {500, -LOOK_LEFT}, {3000, LOOK_BACK}};
    DirectorState.words[DIRECTOR_RUNNING_WORD] = 0;  // frames standing still: no lag
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << " look " << (c.look >> 16));
        const CAR_STATE& car = PlaceCar(0, 5000, 179, -7000, c.heading);
        LookAngle = c.look;
        Tick();
        Frame();
        // 2048 puts the camera opposite the heading, and the look is taken off that: heading 500
        // with LOOK_LEFT gives 1524, while LOOK_BACK cancels the half turn and stands the camera
        // in front of the car.
        const double around = (c.heading + 2048 - (c.look >> 16)) * 2.0 * M_PI / 4096.0;
        EXPECT_NEAR(CameraPosition.x, 5000 + 1280 * std::sin(around), 0.5);
        EXPECT_NEAR(CameraPosition.y, -179 - 256, 0.01);
        EXPECT_NEAR(CameraPosition.z, -7000 + 1280 * std::cos(around), 0.5);
        EXPECT_NEAR(CameraAngles.x, Angle(256, 1280), 1.0) << "looks down over the roof";
        EXPECT_EQ(CameraAngles.z, 0);
        ExpectCentred(CarPoint(car));
        EXPECT_EQ(FocalLength, 384.0f);
    }
}

// The yaw heads for 800 + 2048 = 2848 and the pitch for 400, the car's own with its sign turned,
// so the first tick after the turn gives 2148 and 50.
TEST_F(ChaseCameraTest, EasesAnEighthOfTheWayRoundEachTick) {
    CAR_STATE& car = PlaceCar(0, 0, 179, 0, 0);
    Tick();
    ASSERT_EQ(CameraYaw, 2048);
    Turn(car, 800, -400);
    int32_t yaw = 2048, pitch = 0;
    for (int tick = 0; tick < 40; tick++) {
        const int32_t yawLeft = 2848 - yaw, pitchLeft = 400 - pitch;
        yaw += yawLeft / 8;
        pitch += pitchLeft / 8;
        Tick();
        ASSERT_EQ(CameraYaw, yaw) << "tick " << tick;
        ASSERT_EQ(CameraPitch, pitch) << "tick " << tick;
        Frame();
        Frame();
        ASSERT_EQ(CameraYaw, yaw) << "a drawn frame does not move the camera on";
    }
    // The division truncates, so a gap under 8 gives a step of 0: the 800 of yaw shrinks to 700,
    // 613, 537 and on to 7, where it stays.
    EXPECT_LT(2848 - CameraYaw, 8) << "it stops within an eighth's rounding";
    EXPECT_LT(400 - CameraPitch, 8);
    // Wrapping: the short way round through 0.
    Turn(car, 1900);
    Tick();
    EXPECT_EQ(CameraYaw, (yaw + (3948 - yaw) / 8) & ANGLE_MASK);
    // The goal is now 4148, or 52 after the mask. Adding 2048, masking and taking 2048 off folds
    // the gap into -2048 to 2047: from 2979 it is 1169 up through 0, not 2927 back down, and the
    // tick moves 146 to 3125.
    Turn(car, 2100);
    const int32_t from = CameraYaw;
    Tick();
    EXPECT_EQ(CameraYaw, (from + (((4148 - from + 2048) & ANGLE_MASK) - 2048) / 8) & ANGLE_MASK);
}

// A car turning at a steady rate is followed at a steady lag of about seven ticks of turn;
// when it straightens the camera catches up.
TEST_F(ChaseCameraTest, FollowsATurningCarAndCatchesUp) {
    CAR_STATE& car = PlaceCar(0, 0, 179, 0, 0);
    Tick();
    int32_t heading = 0;
    for (int tick = 0; tick < 200; tick++) {
        heading = (heading + 20) & ANGLE_MASK;
        Turn(car, heading);
        Tick();
    }
    // Each tick the car turns 20 and the camera an eighth of the lag then open: steady when
    // that eighth is 20, so the lag left after the tick is 140 to 147.
    const int32_t lag = ((heading + 2048 - CameraYaw) & ANGLE_MASK);
    EXPECT_GE(lag, 140);
    EXPECT_LE(lag, 147);
    ExpectCentred(CarPoint(car));
    // From a lag of 140 the gap runs 123, 108, 95 and reaches 7 after 26 ticks, inside both
    // bounds. The limit of 100 ends the loop if the camera does not arrive.
    int ticks = 0;
    while (((heading + 2048 - CameraYaw) & ANGLE_MASK) >= 8 && ticks < 100) Tick(), ticks++;
    EXPECT_LT(ticks, 40) << "caught up";
    EXPECT_GT(ticks, 10);
}

// Turning left and right from the same start gives the camera mirrored yaws and positions.
TEST_F(ChaseCameraTest, MirrorsLeftAndRightTurns) {
    struct Sample {
        int32_t yaw;
        int16_t viewYaw;
        VECTOR position;
    };
    Sample left[60], right[60];
    for (int side = 0; side < 2; side++) {
        // The yaw carries over from tick to tick, so the second side needs the same reset to start
        // level with the first.
        ClearWorld();
        InitCameras();
        CAR_STATE& car = PlaceCar(0, 0, 179, 0, 0);
        Tick();
        for (int tick = 0; tick < 60; tick++) {
            const int32_t turn = (side == 0 ? 1 : -1) * 17 * (tick + 1);
            car.position[0] = (side == 0 ? 1 : -1) * 9 * tick * tick;
            car.position[2] = 200 * tick;
            Turn(car, turn);
            Tick();
            Frame();
            Sample& s = (side == 0 ? left : right)[tick];
            s = {CameraYaw, CameraAngles.y, CameraPosition};
        }
    }
    for (int tick = 0; tick < 60; tick++) {
        SCOPED_TRACE(tick);
        // Mirrored yaws add up to a full turn. After the first turn of 17 the goals are 2065 and
        // 2031, and as the eighth truncates towards 0 both ways, the yaws are 2050 and 2046.
        EXPECT_EQ(right[tick].yaw, (4096 - left[tick].yaw) & ANGLE_MASK);
        const int32_t viewYaw = (left[tick].viewYaw + right[tick].viewYaw) & ANGLE_MASK;
        // The sum may miss a full turn by one unit either way; -1 reads as 4095 after the mask.
        EXPECT_TRUE(viewYaw <= 1 || viewYaw >= 4095) << left[tick].viewYaw << " " << right[tick].viewYaw;
        EXPECT_NEAR(right[tick].position.x, -left[tick].position.x, 0.05);
        EXPECT_NEAR(right[tick].position.z, left[tick].position.z, 0.05);
    }
}

// Frames standing still in the director: the camera sits square behind at once.
TEST_F(ChaseCameraTest, SitsSquareBehindWhileReplayFramesStandStill) {
    CAR_STATE& car = PlaceCar(0, 0, 179, 0, 0);
    Tick();
    Turn(car, 1000);
    // Easing would take an eighth of 1000 and stop at 2173; with the frames still, one tick
    // reaches 1000 + 2048.
    DirectorState.words[DIRECTOR_RUNNING_WORD] = 0;
    Tick();
    EXPECT_EQ(CameraYaw, 3048);
}

// The game's live director mode sets the frames running, so the live chase camera lags.
TEST_F(ChaseCameraTest, ALiveGameLetsTheChaseCameraLag) {
    // The fixture sets the running word itself, so it is wiped here and SetDirectorMode has to
    // bring it back. Without lag the yaw below would be 2848 and not 2148.
    DirectorState = DIRECTOR_STATE{};
    SetDirectorMode(0, 0, 0);
    CAR_STATE& car = PlaceCar(0, 0, 179, 0, 0);
    Tick();
    Turn(car, 800);
    Tick();
    EXPECT_EQ(CameraYaw, 2148);
}

// A fixed mode and zoom are set beforehand to show that training overrides both for the view,
// clearing the zoom flag but keeping the mode. The ghost at heading 1024 faces +x, so the camera
// stands at x 1720.
TEST_F(ChaseCameraTest, TrainingFollowsTheGhostCarWithoutZoom) {
    PlaceCar(0, 0, 179, 0, 0);
    const CAR_STATE& ghost = PlaceCar(LEAD_CAR, 3000, 179, 3000, 1024);
    TrainingGame = 1;
    CameraMode = CAMERA_FIXED;
    CameraZoomEnabled = 1;
    DirectorState.words[DIRECTOR_RUNNING_WORD] = 0;
    Tick();
    EXPECT_EQ(CameraZoomEnabled, 0);
    EXPECT_EQ(FocalLength, 384.0f);
    EXPECT_NEAR(CameraPosition.x, 3000 - 1280, 0.5);
    ExpectCentred(CarPoint(ghost));
    EXPECT_EQ(CameraMode, CAMERA_FIXED) << "the mode is left alone";
}

// ---- Mounted cameras -----------------------------------------------------------------------

using MountedCameraTest = CameraTest;

// The rows give the eye in the car's own axes: right, down and ahead. PlayerCarType chooses it for
// car 0, while car 7 gets the common eye.
TEST_F(MountedCameraTest, SitAtTheEyeOfTheCarLookingAhead) {
    const struct {
        const char* name;
        uint8_t mode;
        int car;
        int32_t type;
        float x, y, z;
    } cases[] = {
        {"player type 0", CAMERA_IN_CAR, 0, 0, 0, -100, 95},
        {"player type 3", CAMERA_IN_CAR, 0, 3, 0, -127.5f, 272},
        {"player type 16", CAMERA_IN_CAR, 0, 16, 0, -95, 47},
        {"player type 17", CAMERA_IN_CAR, 0, 17, 0, -90, 120},
        {"another car", CAMERA_IN_CAR, 7, 0, 5, -115, 150},
        {"the bumper", CAMERA_BUMPER, 7, 3, 0, 60, 350},
    };
    for (int32_t heading : {0, 1024, 2800}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " heading " << heading);
            PlaceCar(0, 1000, 179, 2000, heading);
            PlaceCar(7, 1000, 179, 2000, heading);
            PlayerCarType = c.type;
            CameraMode = c.mode;
            InCarCameraCar = c.car;
            Frame();
            const double h = heading * 2.0 * M_PI / 4096.0;
            // The eye offset is turned by the heading before it is added: at heading 1024 the
            // offset (0, -100, 95) puts the camera at x 1095 and z 2000.
            EXPECT_NEAR(CameraPosition.x, 1000 + c.x * std::cos(h) + c.z * std::sin(h), 0.05);
            EXPECT_NEAR(CameraPosition.y, -179 + c.y, 0.01);
            EXPECT_NEAR(CameraPosition.z, 2000 - c.x * std::sin(h) + c.z * std::cos(h), 0.05);
            // View yaw runs against the heading, so 1024 reads as 3072. Row 2 of the matrix is the
            // view direction in world axes.
            EXPECT_EQ(CameraAngles.y, (4096 - heading) & ANGLE_MASK);
            EXPECT_NEAR(CameraMatrix.m[2][0], std::sin(h), 1e-5) << "looking along the car";
            EXPECT_NEAR(CameraMatrix.m[2][2], std::cos(h), 1e-5);
            EXPECT_NEAR(CameraMatrixTransposed.m[0][2], CameraMatrix.m[2][0], 1e-7);
        }
    }
}

TEST_F(MountedCameraTest, TiltWithTheCarAndTurnWithTheLookKeys) {
    PlaceCar(0, 0, 179, 0, 0, -100);  // nose up
    CameraMode = CAMERA_IN_CAR;
    Frame();
    // The car's pitch keeps its sign here, unlike in the chase camera: -100 masks to 3996. As y
    // runs downwards, looking up gives a negative y, about -0.15.
    EXPECT_EQ(CameraAngles.x, 3996);
    EXPECT_LT(CameraMatrix.m[2][1], -0.1f) << "looking up the slope";
    EXPECT_LT(CameraPosition.y, -179 - 100) << "the eye ahead of the centre rises";
    LookAngle = LOOK_LEFT;
    // This has to be a tick, since a drawn frame does not copy LookAngle. The car is still
    // pitched, and the cosine of 100 units is 0.988, so the sideways view falls just short of -1.
    Tick();
    EXPECT_EQ(CameraAngles.y, 1024);
    EXPECT_NEAR(CameraMatrix.m[2][0], -0.99f, 0.02f) << "looking left, along -x";
    PlaceCar(0, 0, 179, 0, 0, 0, 200);
    LookAngle = 0;
    Tick();
    EXPECT_EQ(CameraAngles.z, 200) << "rolls with the car";
}

// Car 99 falls back to car 0 and type 40 to the common eye, 5 right and 150 ahead, which gives 105
// and 250. GetCameraCar accepts 65 but turns -3 and 66 into 0.
TEST_F(MountedCameraTest, AnUnknownCarOrCarTypeTakesThePlayerOrTheCommonEye) {
    PlaceCar(0, 100, 179, 100, 0);
    PlayerCarType = 40;
    SetInCarCamera(99);
    EXPECT_NEAR(CameraPosition.x, 105, 0.01);
    EXPECT_NEAR(CameraPosition.z, 250, 0.01);
    EXPECT_EQ(GetCameraCar(-3), 0);
    EXPECT_EQ(GetCameraCar(65), 65);
    EXPECT_EQ(GetCameraCar(66), 0);
}

// ---- From above ----------------------------------------------------------------------------

using OverheadCameraTest = CameraTest;

TEST_F(OverheadCameraTest, TheFreeCameraMovesWithTheArrowKeysOnTicksOnly) {
    PlaceCar(0, 1000, 179, 2000, 0);
    CameraMode = CAMERA_FREE;
    Tick();
    EXPECT_EQ(CameraPosition.x, 1000);
    EXPECT_EQ(CameraPosition.y, -179 - 42000);
    EXPECT_EQ(CameraPosition.z, 2000);
    EXPECT_EQ(CameraAngles.x, 1024);
    EXPECT_NEAR(CameraMatrix.m[2][1], 1.0f, 1e-6) << "straight down";
    // A held key moves the view 512 a tick. The rows come in opposite pairs and cancel out, which
    // leaves FreeCameraOffset[0] at 0 for the pause check after the loop.
    const struct {
        uint8_t key;
        float dx, dz;
    } cases[] = {{0xCB, -512, 0}, {0xCD, 512, 0}, {0xC8, 0, 512}, {0xD0, 0, -512}};
    for (const auto& c : cases) {
        const VECTOR before = CameraPosition;
        KeyState[c.key] = 0x80;
        Frame();
        EXPECT_EQ(CameraPosition.x, before.x) << "a frame does not read the keys";
        Tick();
        Tick();
        KeyState[c.key] = 0;
        EXPECT_EQ(CameraPosition.x, before.x + 2 * c.dx);
        EXPECT_EQ(CameraPosition.z, before.z + 2 * c.dz);
    }
    GamePaused = 1;
    KeyState[0xCB] = 0x80;
    Tick();
    EXPECT_EQ(FreeCameraOffset[0], 0) << "the pause menu has the arrow keys";
}

// The heights fit the draw distance less 2000 with a ceiling of 28672: 42000 would give 40000 and
// is cut, while 15000 gives 13000. The chase mode is set again for each row so that the switch to
// the free camera shows.
TEST_F(OverheadCameraTest, TheCheatLooksDownFromBelowTheDrawDistance) {
    const struct {
        float drawDistance, height;
    } cases[] = {{42000, 28672}, {30000, 28000}, {15000, 13000}};
    PlaceCar(0, 300, 179, -300, 700);
    OptionToggles.CheatOverheadView = 1;
    for (const auto& c : cases) {
        DrawDistance = c.drawDistance;
        CameraMode = CAMERA_CHASE;
        Tick();
        EXPECT_EQ(CameraMode, CAMERA_FREE);
        EXPECT_EQ(CameraPosition.y, -179 - c.height);
        EXPECT_EQ(CameraPosition.x, 300);
        EXPECT_EQ(CameraAngles.x, 1024);
    }
    // The cheat is still on, so it is the director mode that keeps the chase camera here.
    DirectorState.words[DIRECTOR_MODE_WORD] = 11;
    CameraMode = CAMERA_CHASE;
    Tick();
    EXPECT_EQ(CameraMode, CAMERA_CHASE) << "the director's cameras win";
}

// ---- Watching cameras ----------------------------------------------------------------------

using WatchingCameraTest = CameraTest;

// Each step truncates to a whole distance and then to a whole tenth: the first tick goes from
// (3000, -100, -2000) to (2800, -141, -1600). The values stay whole, so the floats can be compared
// exactly. The offset's y of 0 gives way to -512.
TEST_F(WatchingCameraTest, TheTripodClosesATenthOfTheWayAndWatchesTheCar) {
    const CAR_STATE& car = PlaceCar(0, 0, 179, 0, 0);
    CameraMode = CAMERA_TRIPOD;
    CameraPosition = {3000, -100, -2000, 0};
    CameraOffset = {1000, 0, 2000, 0};
    VECTOR expected = CameraPosition;
    for (int tick = 0; tick < 30; tick++) {
        expected.x += float(int32_t(1000 - expected.x) / 10);
        expected.y += float(int32_t(-512 - expected.y) / 10);
        expected.z += float(int32_t(2000 - expected.z) / 10);
        Tick();
        Frame();
        ASSERT_EQ(CameraPosition.x, expected.x) << tick;
        ASSERT_EQ(CameraPosition.y, expected.y) << tick;
        ASSERT_EQ(CameraPosition.z, expected.z) << tick;
        ExpectCentred(CarPoint(car));
    }
    EXPECT_EQ(CameraOffset.y, -512.0f) << "512 above the ground";
    EXPECT_EQ(ChaseCameraDistance, 1280.0f);
}

TEST_F(WatchingCameraTest, TheFixedCameraKeepsItsAnglesOrWatchesAndZooms) {
    const CAR_STATE& car = PlaceCar(0, 0, 100, 0, 0);
    FixedCameraPosition = {0, -100, -1000, 0};
    FixedCameraAngles = {10, 20, 30};
    CameraMode = CAMERA_FIXED;
    for (uint8_t zoom : {0, 1}) {
        CameraZoomEnabled = zoom;
        Tick();
        EXPECT_EQ(CameraAngles.x, 10);
        EXPECT_EQ(CameraAngles.y, 20);
        EXPECT_EQ(CameraAngles.z, 30);
        EXPECT_EQ(FocalLength, zoom ? 1152.0f : 384.0f);
        EXPECT_EQ(CameraPosition.y, -100) << "the fixed camera may stand low";
    }
    // The zoomed focal length fits a fifth of the distance, held between 384 and 2112: 1000 would
    // give 200 and is raised, 5000 gives 1000, and 20000 would give 4000 and is cut.
    const struct {
        float distance, focal;
    } cases[] = {{1000, 384}, {5000, 1000}, {8000, 1600}, {20000, 2112}};
    CameraMode = CAMERA_FIXED_LOOKING;
    for (const auto& c : cases) {
        // 0.6 and 0.8 are the sides of a right triangle with hypotenuse 1, and the car is level
        // with the camera, so c.distance is the whole distance.
        FixedCameraPosition = {c.distance * 0.6f, -100, -c.distance * 0.8f, 0};
        for (uint8_t zoom : {0, 1}) {
            CameraZoomEnabled = zoom;
            Tick();
            EXPECT_NEAR(FocalLength, zoom ? c.focal : 384.0f, 0.1f) << c.distance;
            ExpectCentred(CarPoint(car));
        }
    }
    // Straight above, it looks straight down at the car.
    FixedCameraPosition = {0, -3000, 0, 0};
    Tick();
    EXPECT_EQ(CameraAngles.x, 1024);
}

// One tick slides the camera 100 over the ground towards a ring 3000 from the blast, outwards from
// 1000 and inwards from 5000. The timer of 100 keeps the shake out of the angles.
TEST_F(WatchingCameraTest, TheTargetPointSlidesToWatchTheBlastFrom3000) {
    PlaceCar(0, 0, 179, 0, 0);
    CameraMode = CAMERA_TARGET_POINT;
    TargetCameraAngles = {100, 200, 0};
    ExplosionCentre[0] = 500, ExplosionCentre[2] = 500;
    ExplosionTimer = 100;
    const struct {
        float from, after;
    } cases[] = {{1000, 1100}, {5000, 4900}, {3000, 3000}};
    for (const auto& c : cases) {
        CameraPosition = {500 + c.from * 0.6f, -1000, 500 + c.from * 0.8f, 0};
        Tick();
        Frame();
        const float dx = CameraPosition.x - 500, dz = CameraPosition.z - 500;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), c.after, 0.05) << c.from;
        EXPECT_NEAR(dz / dx, 0.8f / 0.6f, 1e-4) << "along the line from the blast";
        EXPECT_EQ(CameraAngles.x, 100);
        EXPECT_EQ(CameraAngles.y, 200);
    }
    // Here the horizontal distance is 0 and gives no direction to slide in, so the camera keeps
    // its place although it is nearer than 3000.
    CameraPosition = {500, -1000, 500, 0};
    Tick();
    EXPECT_EQ(CameraPosition.x, 500) << "straight above the blast the camera stays";
    EXPECT_EQ(CameraPosition.z, 500);
}

TEST_F(WatchingCameraTest, TheBlastShakesTheViewOnlyWhileYoung) {
    PlaceCar(0, 0, 179, 0, 0);
    CameraMode = CAMERA_TARGET_POINT;
    TargetCameraAngles = {100, 200, 0};
    CameraPosition = {3000, -1000, 0, 0};
    ExplosionTimer = 0;
    int shaken = 0;
    for (int frame = 0; frame < 200; frame++) {
        Frame();
        // Folding the difference into -2048 to 2047 makes a small swing below the target count as
        // small, not as nearly a full turn.
        const int dp = std::abs(((CameraAngles.x - 100 + 2048) & ANGLE_MASK) - 2048);
        const int dy = std::abs(((CameraAngles.y - 200 + 2048) & ANGLE_MASK) - 2048);
        EXPECT_LE(dp, 24);
        EXPECT_LE(dy, 24);
        if (dp || dy) shaken++;
    }
    EXPECT_GT(shaken, 20);
    ExplosionTimer = 48;
    for (int frame = 0; frame < 50; frame++) {
        Frame();
        ASSERT_EQ(CameraAngles.x, 100);
        ASSERT_EQ(CameraAngles.y, 200);
    }
}

// ---- Choosing the rule ---------------------------------------------------------------------

using CameraModeTest = CameraTest;

// The limit includes 45000 itself: 27000 and 36000 give exactly that, and one unit more on z is
// too far. Height does not count, or the camera's y of -500 would put the kept rows over.
TEST_F(CameraModeTest, ACameraBeyond45000ReturnsToTheChaseCamera) {
    const struct {
        float x, z;
        bool kept;
    } cases[] = {{45000, 0, true}, {0, -45000, true}, {27000, 36000, true}, {45001, 0, false}, {27000, 36001, false}};
    PlaceCar(0, 0, 179, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        CameraMode = CAMERA_FIXED;
        // These three differ from the defaults so that a reset shows. A kept mode still grows the
        // distance, 300 + 10 = 310.
        CameraOffset.y = -900;
        ChaseCameraDistance = 300;
        ChaseCameraYawOffset = 100;
        FixedCameraPosition = {c.x, -500, c.z, 0};
        Frame();
        EXPECT_EQ(CameraMode, CAMERA_FIXED) << "a drawn frame leaves the mode to the tick";
        Tick();
        EXPECT_EQ(CameraMode, c.kept ? CAMERA_FIXED : CAMERA_CHASE);
        EXPECT_EQ(CameraOffset.y, c.kept ? -900.0f : -256.0f);
        EXPECT_EQ(ChaseCameraDistance, c.kept ? 310.0f : 1280.0f) << "grown on the tick, or reset";
        EXPECT_EQ(ChaseCameraYawOffset, c.kept ? 100 : 2048);
    }
}

// Two things hold the copy back: a drawn frame, and a pause with no director mode set.
TEST_F(CameraModeTest, TheLookKeysReachTheCameraOnlyOnControlTicks) {
    const struct {
        const char* name;
        int32_t paused;
        uint32_t director;
        int flag;
        bool copied;
    } cases[] = {{"playing", 0, 0, 0, true},
                 {"paused", 1, 0, 0, false},
                 {"paused in the director", 1, 12, 0, true},
                 {"a drawn frame", 0, 0, 1, false}};
    PlaceCar(0, 0, 179, 0, 0);
    for (const auto& c : cases) {
        CameraLookAngle = 0;
        LookAngle = LOOK_LEFT;
        GamePaused = c.paused;
        DirectorState.words[DIRECTOR_MODE_WORD] = c.director;
        UpdateCamera(c.flag);
        EXPECT_EQ(CameraLookAngle, c.copied ? LOOK_LEFT : 0) << c.name;
    }
}

TEST_F(CameraModeTest, ACutSceneTakesTheCameraAndUnknownModesLeaveIt) {
    PlaceCar(0, 0, 179, 0, 0);
    for (uint8_t mode : {uint8_t(3), uint8_t(12), uint8_t(40)}) {
        CameraMode = mode;
        CameraPosition = {1, 2, 3, 0};
        Tick();
        EXPECT_EQ(CameraPosition.x, 1) << int(mode);
        EXPECT_EQ(CameraMode, mode);
    }
    MocapScene.MocapSceneActive = 1;
    MocapScene.DropOff = 1;
    CameraMode = CAMERA_CHASE;
    // The position's x is still 1 from the last pass of the loop, so the gap of 800 gives a step
    // of 100.
    CameraOffset.x = 801;
    Tick();
    EXPECT_EQ(CameraMode, CAMERA_CUT_SCENE);
    EXPECT_EQ(CameraPosition.x, 101) << "the scene camera moves an eighth of the way to its offset";
    // The fixture clears just MocapSceneActive, so the whole scene is reset here to keep DropOff
    // from reaching later tests.
    MocapScene = MOCAP_SCENE{};
}

TEST_F(CameraModeTest, InitCamerasSetsTheLevelStartDefaults) {
    // SetUp has already run InitCameras, so these three are spoiled first; otherwise their
    // defaults would pass without the call below.
    CameraMode = CAMERA_FIXED;
    CameraZoomEnabled = 1;
    ChaseCameraDistance = 5;
    InitCameras();
    EXPECT_EQ(CameraMode, CAMERA_CHASE);
    EXPECT_EQ(CameraYaw, 2048);
    EXPECT_EQ(CameraPitch, 0);
    EXPECT_EQ(CameraOffset.x, -45.0f);
    EXPECT_EQ(CameraOffset.y, -256.0f);
    EXPECT_EQ(CameraOffset.z, -160.0f);
    EXPECT_EQ(ChaseCameraDistance, 1280.0f);
    EXPECT_EQ(ChaseCameraMaxDistance, 1280.0f);
    EXPECT_EQ(ChaseCameraGrowth, 10.0f);
    EXPECT_EQ(ChaseCameraYawOffset, 2048);
    EXPECT_EQ(CameraZoomEnabled, 0);
    EXPECT_EQ(FreeCameraOffset[1], 42000);
    EXPECT_EQ(MocapScene.SceneStartHeight, -1024);
    EXPECT_EQ(MocapScene.SceneCameraHeight, 824);
}

// The camera key cycles chase, in-car and bumper; back in the chase the camera stands behind
// again; the fixed-camera key leaves the camera standing where it was, watching the car.
TEST_F(CameraModeTest, TheCameraKeysSwitchWhatTheCameraShows) {
    for (int slot = 0; slot < KEY_BINDING_SLOTS; slot++) KEY_BINDINGS[slot] = uint8_t(100 + slot);
    CAR_STATE& car = PlaceCar(0, 0, 179, 0, 0);
    DirectorState.words[DIRECTOR_RUNNING_WORD] = 0;
    auto press = [](int slot) {
        // Up before and down now makes a new press. The key is released before the tick, so one
        // call makes one switch.
        PrevKeyState[100 + slot] = 0;
        KeyState[100 + slot] = 0x80;
        HandleCameraKeys();
        KeyState[100 + slot] = 0;
        PrevKeyState[100 + slot] = 0;
        Tick();
        Frame();
    };
    Tick();
    EXPECT_NEAR(CameraPosition.z, -1280, 0.5);
    press(16);
    EXPECT_EQ(CameraMode, CAMERA_IN_CAR);
    EXPECT_NEAR(CameraPosition.z, 95, 0.01);
    press(16);
    EXPECT_EQ(CameraMode, CAMERA_BUMPER);
    EXPECT_NEAR(CameraPosition.z, 350, 0.01);
    // The return to the chase has to restore 1280 itself; growth alone would reach just 410 in one
    // tick.
    ChaseCameraDistance = 400;
    press(16);
    EXPECT_EQ(CameraMode, CAMERA_CHASE);
    EXPECT_NEAR(CameraPosition.z, -1280, 0.5) << "back behind at the full distance";
    press(17);
    EXPECT_EQ(CameraMode, CAMERA_FIXED_LOOKING);
    // The car is now about 4724 away over the ground, far enough for the zoom switched on below to
    // exceed 384.
    car.position[0] = 2000;
    car.position[2] = 3000;
    Tick();
    EXPECT_NEAR(CameraPosition.z, -1280, 0.5) << "the camera stays";
    ExpectCentred(CarPoint(car));
    press(17);
    EXPECT_EQ(CameraZoomEnabled, 1);
    EXPECT_GT(FocalLength, 384.0f);
    for (uint8_t& key : KeyState) key = 0;
    for (uint8_t& key : PrevKeyState) key = 0;
}

// The camera hands the engine a view in which the watched car is seen and what lies behind
// the camera is not.
TEST_F(CameraModeTest, TheViewHandedToTheEngineSeesTheCar) {
    const CAR_STATE& car = PlaceCar(0, -4000, 179, 9000, 1500);
    for (uint8_t mode : {CAMERA_CHASE, CAMERA_TRIPOD, CAMERA_FIXED_LOOKING}) {
        CameraMode = mode;
        FixedCameraPosition = {-1000, -600, 7000, 0};
        CameraOffset = {-2000, -300, 11000, 0};
        for (int tick = 0; tick < 20; tick++) Tick();
        Frame();
        // The frustum is set up after the last camera update, so that the visibility tests judge
        // the view the camera ended with.
        SetupViewFrustum();
        const VECTOR p = CarPoint(car);
        const float centre[3] = {p.x, p.y, p.z};
        EXPECT_NE(SphereVisible(centre, 300), 0) << int(mode);
        const VECTOR ahead = InView(p);
        // The car's point mirrored through the camera over the ground: with the fixed camera at x
        // -1000, z 7000 and the car at x -4000, z 9000, it lies at x 2000, z 5000.
        const float behind[3] = {CameraPosition.x - (p.x - CameraPosition.x), CameraPosition.y,
                                 CameraPosition.z - (p.z - CameraPosition.z)};
        EXPECT_GT(ahead.z, 0.0f);
        EXPECT_EQ(SphereVisible(behind, 100), 0) << int(mode);
    }
}

}  // namespace
