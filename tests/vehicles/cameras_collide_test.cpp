// The camera against the map: walls of large objects push it out and pull the chase camera in,
// the ground keeps it up, the director's line test; and the rule that a drawn frame changes
// nothing a later tick depends on.
#include "vehicles/cameras_fixture.h"

#include <vector>

#include "Engine/3dfx/model.h"
#include "world/models.h"

namespace {

constexpr int WALL_MODEL = 700;

struct BoxSpec {
    int16_t type, x, y, z, angle, width, height, depth;
};

// One model with its boxes in the level file's layout, standing in the map's only cell.
class CameraWallTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        model = MODEL{};
        model.radius = 5000.0f;
        ModelTable[WALL_MODEL] = &model;
        Objects.clear();
        CameraMapReads.GetCellObjects = [](float, float, CAMERA_OBJECT* out, int limit) {
            int n = 0;
            for (const CAMERA_OBJECT& o : Objects)
                if (n < limit) out[n++] = o;
            return n;
        };
    }
    void TearDown() override {
        ModelTable[WALL_MODEL] = nullptr;
        Objects.clear();
        CameraTest::TearDown();
    }
    void SetBoxes(std::initializer_list<BoxSpec> boxes) {
        boxBytes.assign(4 + boxes.size() * COLLISION_BOX_BYTES, 0);
        const int32_t n = int32_t(boxes.size());
        std::memcpy(boxBytes.data(), &n, 4);
        size_t at = 4;
        for (const BoxSpec& b : boxes) {
            const int16_t words[10] = {b.type, b.x, b.y, b.z, 0, b.angle, 0, b.width, b.height, b.depth};
            std::memcpy(&boxBytes[at], words, sizeof words);
            at += COLLISION_BOX_BYTES;
        }
        model.boxes = boxBytes.data();
    }
    static void AddObject(float x, float y, float z, int32_t rotation) {
        Objects.push_back({WALL_MODEL, x, y, z, rotation});
    }

    MODEL model{};
    std::vector<uint8_t> boxBytes;
    static std::vector<CAMERA_OBJECT> Objects;
};
std::vector<CAMERA_OBJECT> CameraWallTest::Objects;

// The margin of 50 makes a 500-wide box 300 across each way from its middle, just enough to
// stop the camera; 499 falls a unit short and is passed through.
TEST_F(CameraWallTest, BoxesFrom300HalfWidthOnPushTheCamera) {
    const struct {
        int16_t width, depth;
        bool pushes;
    } cases[] = {{500, 500, true}, {499, 499, false}, {499, 800, true}, {800, 499, true}, {200, 200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.depth);
        SetBoxes({{0, 0, 0, 0, 0, c.width, 1000, c.depth}});
        Objects.clear();
        AddObject(0, -500, 0, 0);
        CameraPosition = {0, -500, 0, 0};
        EXPECT_EQ(CollideCamera(0), c.pushes ? 1 : 0);
        EXPECT_EQ(CameraPosition.x != 0 || CameraPosition.z != 0, c.pushes);
    }
}

// Out through the nearest wall, in the object's and the box's own turn: a box 1000 long on
// its x and 400 on its z, in an object turned a quarter, lies 500 + 50 along world z and
// 200 + 50 along world x.
TEST_F(CameraWallTest, PushesOutThroughTheNearestWallInWorldAxes) {
    const struct {
        const char* name;
        int32_t rotation;
        int16_t boxAngle;
        VECTOR from;
        float x, z;
    } cases[] = {
        {"unturned, near +x", 0, 0, {420, -500, 100, 0}, 550, 100},
        {"unturned, near -z", 0, 0, {-100, -500, -200, 0}, -100, -250},
        {"object turned", 1024, 0, {100, -500, 30, 0}, 250, 30},
        {"object turned, near -x", 1024, 0, {-200, -500, -400, 0}, -250, -400},
        {"box turned", 0, 1024, {100, -500, 30, 0}, 250, 30},
        {"both turned a half", 1024, 1024, {420, -500, 100, 0}, 550, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetBoxes({{0, 0, 0, 0, c.boxAngle, 1000, 1000, 400}});
        Objects.clear();
        AddObject(2000, -500, 3000, c.rotation);
        CameraPosition = {2000 + c.from.x, c.from.y, 3000 + c.from.z, 0};
        EXPECT_EQ(CollideCamera(0), 1);
        EXPECT_NEAR(CameraPosition.x, 2000 + c.x, 0.05);
        EXPECT_NEAR(CameraPosition.z, 3000 + c.z, 0.05);
        EXPECT_EQ(CameraPosition.y, c.from.y);
    }
}

TEST_F(CameraWallTest, OnlySolidBoxesOfLargeNearbyModelsPush) {
    const struct {
        const char* name;
        float radius;
        uint32_t worldFlags;
        int16_t type, boxY;
        float cameraY;
        int16_t objectX;
        bool pushes;
    } cases[] = {
        {"a wall", 5000, 0, 0, 0, -500, 0, true},
        {"a small model", 199, 0, 0, 0, -500, 0, false},
        {"a smashable one", 5000, 0x400, 0, 0, -500, 0, false},
        {"a round box", 5000, 0, 1, 0, -500, 0, false},
        {"above the wall", 5000, 0, 0, 0, -1051, 0, false},
        {"just inside its top", 5000, 0, 0, 0, -1049, 0, true},
        {"a box raised over the camera", 5000, 0, 0, -1200, -500, 0, false},
        {"beyond the model's reach", 300, 0, 0, 0, -500, 320, false},
        {"within the model's reach", 320, 0, 0, 0, -500, 300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.radius = c.radius;
        model.worldFlags = c.worldFlags;
        // The box stands round the camera whatever the object's place.
        SetBoxes({{c.type, int16_t(-c.objectX), c.boxY, 0, 0, 600, 1000, 600}});
        Objects.clear();
        AddObject(c.objectX, -500, 0, 0);
        CameraPosition = {10, c.cameraY, 0, 0};
        EXPECT_EQ(CollideCamera(0), c.pushes ? 1 : 0);
        EXPECT_EQ(CameraPosition.x, c.pushes ? 350.0f : 10.0f);
    }
}

// A wall behind the car: the camera stops at its face, the chase distance closes to match,
// and once the wall is gone it grows back 10 a tick.
TEST_F(CameraWallTest, AWallBehindTheCarPullsTheChaseCameraIn) {
    const CAR_STATE& car = PlaceCar(0, 0, 179, 0, 0);
    SetBoxes({{0, 0, 0, 0, 0, 4000, 3000, 1000}});
    AddObject(0, -500, -1500, 0);  // its near face, margin included, at z = -950
    DirectorState.words[DIRECTOR_RUNNING_WORD] = 0;
    Tick();
    EXPECT_NEAR(CameraPosition.z, -950, 0.5);
    EXPECT_NEAR(ChaseCameraDistance, 950, 0.5);
    ExpectCentred(CarPoint(car));
    for (int i = 0; i < 5; i++) Frame();
    EXPECT_NEAR(ChaseCameraDistance, 950, 0.5) << "drawn frames leave the distance alone";
    // Standing on the face the camera is outside and the distance creeps out 10, to be pushed
    // back the next tick: the view stays at the face.
    for (int tick = 0; tick < 4; tick++) {
        Tick();
        EXPECT_NEAR(CameraPosition.z, -950, 0.5);
        EXPECT_GE(ChaseCameraDistance, 949.5f);
        EXPECT_LE(ChaseCameraDistance, 960.5f);
    }
    Objects.clear();
    const float pulled = ChaseCameraDistance;
    for (int tick = 1; tick <= 10; tick++) {
        Tick();
        EXPECT_NEAR(ChaseCameraDistance, std::fmin(pulled + 10 * tick, 1280), 0.01);
    }
    for (int tick = 0; tick < 40; tick++) Tick();
    EXPECT_EQ(ChaseCameraDistance, 1280.0f) << "never beyond the maximum";
    ChaseCameraDistance = 0;
    AddObject(0, -500, -1500, 0);
    CameraPosition = {0, -500, -1200, 0};
    EXPECT_EQ(CollideCamera(0), 0) << "no distance left: the walls are not searched";
    EXPECT_EQ(ChaseCameraDistance, 10.0f) << "and it grows back";
}

TEST_F(CameraWallTest, APausedViewStaysOutOfTheWallWithoutMovingTheDistance) {
    PlaceCar(0, 0, 179, 0, 0);
    SetBoxes({{0, 0, 0, 0, 0, 4000, 3000, 1000}});
    AddObject(0, -500, -1500, 0);
    DirectorState.words[DIRECTOR_RUNNING_WORD] = 0;
    ChaseCameraDistance = 1280;
    GamePaused = 1;
    Tick();
    EXPECT_NEAR(CameraPosition.z, -950, 0.5);
    EXPECT_EQ(ChaseCameraDistance, 1280.0f);
}

// ---- The ground ----------------------------------------------------------------------------

using CameraGroundTest = CameraTest;

TEST_F(CameraGroundTest, TheChaseCameraKeepsAbove250FromTheGround) {
    const struct {
        float height;
        int16_t carPitch;
        int32_t carY;
    } cases[] = {{-256, 0, 179}, {0, 0, 179}, {300, 0, 179}, {-256, -700, 179}, {-256, 0, -2000}};
    DirectorState.words[DIRECTOR_RUNNING_WORD] = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.carPitch << " " << c.carY);
        PlaceCar(0, 0, c.carY, 0, 300, c.carPitch);
        CameraOffset.y = c.height;
        for (int tick = 0; tick < 60; tick++) {
            Tick();
            Frame();
            ASSERT_LE(CameraPosition.y, -250.0f);
        }
        // Level, it stands where its offset puts it unless the ground is in the way.
        if (c.carPitch == 0) {
            EXPECT_NEAR(CameraPosition.y, std::fmin(-250.0f, -float(c.carY) + c.height), 0.01);
        }
    }
}

TEST_F(CameraGroundTest, TheTargetPointKeepsUpAndTheFixedCameraMayStandLow) {
    PlaceCar(0, 0, 179, 0, 0);
    CameraMode = CAMERA_TARGET_POINT;
    ExplosionTimer = 100;
    CameraPosition = {2000, 300, 0, 0};
    Tick();
    EXPECT_EQ(CameraPosition.y, -250.0f);
    CameraMode = CAMERA_FIXED;
    FixedCameraPosition = {2000, 300, 0, 0};
    Tick();
    EXPECT_EQ(CameraPosition.y, 300.0f);
}

// The ground query also tells the car's wheels what they stand on; asking it for the camera
// leaves that answer as it was.
TEST_F(CameraGroundTest, AskingTheGroundLeavesTheWheelsAnswerAlone) {
    PlaceCar(0, 0, 179, 0, 0);
    RoughSurface = 1;
    WaterContactCount = 3;
    Tick();
    Frame();
    EXPECT_EQ(RoughSurface, 1);
    EXPECT_EQ(WaterContactCount, 3);
}

// ---- The line test -------------------------------------------------------------------------

TEST_F(CameraWallTest, TheLineToTheCameraIsBlockedByWallsInBetween) {
    SetBoxes({{0, 0, 0, 0, 0, 2000, 1000, 400}});
    AddObject(0, -500, 0, 0);
    CameraPosition = {0, -500, -3000, 0};
    const struct {
        const char* name;
        VECTOR point;
        bool clear;
    } cases[] = {
        {"behind the wall", {0, -500, 3000, 0}, false},
        {"inside the wall", {100, -500, 100, 0}, false},
        {"beside the wall", {3000, -500, 3000, 0}, true},
        {"over the wall", {0, -1100, 3000, 0}, true},
        {"before the wall", {0, -500, -1000, 0}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsCameraLineClear(c.point.x, c.point.y, c.point.z), c.clear ? 1 : 0) << c.name;
    SetBoxes({{0, 0, 0, 0, 0, 595, 1000, 595}});
    EXPECT_EQ(IsCameraLineClear(0, -500, 3000), 1) << "a post does not block";
    SetBoxes({{1, 0, 0, 0, 0, 2000, 1000, 400}});
    EXPECT_EQ(IsCameraLineClear(0, -500, 3000), 1) << "nor does a round box";
    ModelTable[WALL_MODEL] = nullptr;
    EXPECT_EQ(IsCameraLineClear(0, -500, 3000), 1) << "an object without a model is skipped";
}

// A reader that claims more objects than it may write gives only what fits.
TEST_F(CameraWallTest, AnOverlongCellListIsCutToTheBuffer) {
    CameraMapReads.GetCellObjects = [](float, float, CAMERA_OBJECT* out, int limit) {
        for (int i = 0; i < limit; i++) out[i] = {-1, 0, 0, 0, 0};
        return limit * 4;
    };
    CameraPosition = {0, -500, 0, 0};
    EXPECT_EQ(CollideCamera(0), 0);
    EXPECT_EQ(IsCameraLineClear(0, 0, 100), 1);
}

// ---- Frames and ticks ----------------------------------------------------------------------

// The camera a tick leaves is the same however many frames were drawn in between: with walls,
// keys held, a turning car, in every mode that keeps state.
TEST_F(CameraWallTest, DrawnFramesNeverChangeWhatTheNextTickSees) {
    struct Step {
        VECTOR position;
        ANGLES angles;
        int32_t yaw, pitch, free;
        float distance, offsetY;
        uint8_t mode;
    };
    const uint8_t modes[] = {CAMERA_CHASE, CAMERA_TRIPOD, CAMERA_FREE, CAMERA_FIXED_LOOKING, CAMERA_TARGET_POINT};
    for (uint8_t mode : modes) {
        std::vector<Step> runs[3];
        const int framesBetween[3] = {0, 1, 4};
        for (int run = 0; run < 3; run++) {
            ClearWorld();
            InitCameras();
            CameraMapReads.GetCellObjects = [](float, float, CAMERA_OBJECT* out, int limit) {
                int n = 0;
                for (const CAMERA_OBJECT& o : Objects)
                    if (n < limit) out[n++] = o;
                return n;
            };
            SetBoxes({{0, 0, 0, 0, 0, 3000, 3000, 1000}});
            Objects.clear();
            AddObject(200, -500, -1600, 300);
            CameraMode = mode;
            CameraPosition = {-2500, -700, -1000, 0};
            CameraOffset = {2500, -300, -2500, 0};
            FixedCameraPosition = {1500, -400, -900, 0};
            ExplosionCentre[0] = 300, ExplosionCentre[2] = -200;
            ExplosionTimer = 100;
            CAR_STATE& car = PlaceCar(0, 0, 179, 0, 0);
            for (int tick = 0; tick < 80; tick++) {
                Turn(car, 13 * tick, int16_t(tick % 20 - 10));
                car.position[0] = 15 * tick;
                car.position[2] = 40 * tick;
                KeyState[0xCD] = tick % 3 == 0 ? 0x80 : 0;
                LookAngle = tick > 60 ? 1024 << 16 : 0;
                Tick();
                runs[run].push_back({CameraPosition, CameraAngles, CameraYaw, CameraPitch, FreeCameraOffset[0],
                                     ChaseCameraDistance, CameraOffset.y, CameraMode});
                for (int f = 0; f < framesBetween[run]; f++) Frame();
            }
        }
        for (int run = 1; run < 3; run++) {
            for (size_t t = 0; t < runs[0].size(); t++) {
                const Step& a = runs[0][t];
                const Step& b = runs[run][t];
                SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " run " << run << " tick " << t);
                ASSERT_EQ(std::memcmp(&a.position, &b.position, 12), 0);
                ASSERT_EQ(std::memcmp(&a.angles, &b.angles, sizeof a.angles), 0);
                ASSERT_EQ(a.yaw, b.yaw);
                ASSERT_EQ(a.pitch, b.pitch);
                ASSERT_EQ(a.free, b.free);
                ASSERT_EQ(a.distance, b.distance);
                ASSERT_EQ(a.offsetY, b.offsetY);
                ASSERT_EQ(a.mode, b.mode);
            }
        }
    }
}

}  // namespace
