// The director's editing rules on cars placed by hand: the cop cars offered for a camera, the
// checks that bring a camera back to a car it can show, the clock and turn edits with their
// limits, the chase camera moved around its car, and the replay helpers nothing else calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "interface/Director.h"
#include "interface/DirectorAuto.h"
#include "interface/DirectorEdit.h"
#include "interface/DirectorIcons.h"
#include "interface/DirectorPlay.h"
#include "interface/DirectorStorage.h"
#include "interface/chases.h"
#include "interface/pause.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "platform/startup.h"
#include "support/testdir.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/traffic.h"

namespace {

// The functions under test work on the game's global state, so the fixture builds a known scene
// for each test: a replay of 1000 frames standing at frame 300, the icon bar settled, every car at
// the origin and every traffic slot empty. Tests then place cops and cameras in it by hand.
class DirectorEditTest : public testing::Test {
protected:
    void SetUp() override {
        InitMemoryTracking();
        LoadSineTable();  // no sine file here: the table is computed
        DirectorState = DIRECTOR_STATE{};
        // Tests and mode changes work with the shared icon table, so its contents are kept here
        // and put back in TearDown. The size comes from keptBar, whose 33 entries must therefore
        // not exceed the table.
        std::memcpy(keptBar, DirectorBarIcons, sizeof keptBar);
        for (CAR_STATE& car : Cars) car = CAR_STATE{};
        for (TRAFFIC_SLOT& slot : TrafficSlots) slot = TRAFFIC_SLOT{};
        std::memset(KeyState, 0, sizeof KeyState);
        std::memset(PrevKeyState, 0, sizeof PrevKeyState);
        // Length and frame are set before the mode, because SetDirectorMode looks at them: a
        // playing mode entered on the last frame hands over at once.
        SetReplayLength(1000);
        DirectorWord(DIRECTOR_FRAME_WORD) = 300;
        SetDirectorMode(MODE_MENU_SETTLED, 1, 0);
    }
    // Cameras and waypoints are freed before the memory check at the end, so a test that allocates
    // either through the game's allocator needs no cleanup of its own. Anything else still
    // allocated fails the test here.
    void TearDown() override {
        std::memcpy(DirectorBarIcons, keptBar, sizeof keptBar);
        FreeDirectorCameras();
        FreeWaypoints();
        SetDirectorMode(MODE_LIVE, 0, 0);
        DirectorState = DIRECTOR_STATE{};
        for (TRAFFIC_SLOT& slot : TrafficSlots) slot = TRAFFIC_SLOT{};
        EXPECT_EQ(MemoryInUse, 0);
    }
    // Makes a car pass as a cop: a cop record, the cop class and cop control together. Traffic
    // slots start at car 1, so car 3 uses slot 2, and car 0, the player, has none and must not be
    // passed. The height stays 0.
    static void PlaceCop(int32_t car, int32_t x, int32_t z, uint8_t control = CONTROL_COP) {
        TRAFFIC_SLOT& s = TrafficSlots[car - 1];
        s.copSlot = 1;
        s.carClass = CLASS_COP;
        s.control = control;
        Cars[car].position[0] = x;
        Cars[car].position[2] = z;
    }
    // Adds a camera on the player's car at the given frame, with both distances at 1280. Tests
    // rely on that number to tell whether a stored camera was changed. Callers copy the result
    // into EditCamera, the camera the editing functions work on.
    static DIRECTOR_CAMERA* AddAt(int32_t frame, int32_t type) {
        DIRECTOR_CAMERA camera{};
        camera.type = type;
        camera.distance = camera.maxDistance = 1280;
        return AddDirectorCamera(&camera, frame);
    }
    DIRECTOR_ICON keptBar[33];
    TestDirectory dir;
};

TEST_F(DirectorEditTest, OnlyCopCarsUnderCopControlNearThePlayerAreOffered) {
    PlaceCop(3, 1000, 1000);
    PlaceCop(7, 29000, 0);
    PlaceCop(9, 30001, 0);                  // too far
    PlaceCop(12, 0, 500, CONTROL_DRIVING);  // a police car the traffic drives
    // Index 14 belongs to car 15. It stands at the origin, right by the player, so only the
    // missing cop record can rule it out.
    TrafficSlots[14].carClass = CLASS_COP;  // no cop record
    TrafficSlots[14].control = CONTROL_COP;
    EXPECT_EQ(CountNearbyCars(), 2);
    // The argument is the car to search on from, so the calls walk the offered cars in order: 0
    // gives 3, 3 gives 7, and 7 gives 0 again.
    EXPECT_EQ(FindNearbyCar(0), 3);
    EXPECT_EQ(FindNearbyCar(3), 7);
    EXPECT_EQ(FindNearbyCar(7), 0) << "past the last: back to the player";
    EXPECT_EQ(CameraCellTest(0, 0), 1);
}

TEST_F(DirectorEditTest, ACameraOnACopTheTrafficTookBackTurnsToThePlayerAtThisFrame) {
    AddAt(2, CAMERA_CHASE);
    PlaceCop(5, 100, 100);
    EditCamera = *AddAt(100, CAMERA_IN_CAR);
    EditCamera.targetCar = 5;
    CheckCameraCar(&EditCamera);
    EXPECT_EQ(GetCameraCount(), 2) << "the cop is still a cop";
    // Slot 4 is car 5. Clearing its cop record is enough to make the camera's target invalid,
    // though class and control still say cop.
    TrafficSlots[4].copSlot = 0;
    CheckCameraCar(&EditCamera);
    ASSERT_EQ(GetCameraCount(), 3);
    // The replacement starts at the current frame, 300, rather than at the edited camera's own
    // frame, 100. It keeps the in-car type and changes just the target.
    const DIRECTOR_CAMERA* added = FindCameraAtFrame(300);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->targetCar, 0);
    EXPECT_EQ(added->type, CAMERA_IN_CAR);
    // A chase camera on it is rebuilt behind the player.
    EditCamera = *AddAt(200, CAMERA_CHASE);
    EditCamera.targetCar = 5;
    EditCamera.distance = EditCamera.maxDistance = 4000;
    // Moves the current frame away from 300, where the first replacement already stands, so the
    // camera found at 250 must be a new one.
    DirectorWord(DIRECTOR_FRAME_WORD) = 250;
    CheckCameraCar(&EditCamera);
    const DIRECTOR_CAMERA* rebuilt = FindCameraAtFrame(250);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->type, CAMERA_CHASE);
    EXPECT_EQ(rebuilt->targetCar, 0);
    // The distance of 4000 is not carried over: the rebuilt camera gets the default 1280. Its yaw
    // offset of 2048 is half of the 4096 steps in a full turn, which puts it behind the car.
    EXPECT_EQ(rebuilt->distance, 1280);
    EXPECT_EQ(rebuilt->yawOffset, 2048);
}

TEST_F(DirectorEditTest, FarAndSqueezedCamerasAreMendedAndAddedAtTheirFrames) {
    // Each row gives a camera's type, its x position and its distance, then what should be added.
    // The limits are tested on both sides: 29000 against 30001 for a watching camera, and 99
    // against 100 for a chase camera. A watching camera out of reach is replaced at the current
    // frame, 300, but a squeezed chase camera at its own start, 120.
    const struct {
        const char* name;
        int32_t type, x, maxDistance;
        int32_t addedAt;  // -1: nothing added
        int32_t type2, yawOffset, distance;
    } cases[] = {
        {"watch camera within reach", CAMERA_FIXED_LOOKING, 29000, 0, -1, 0, 0, 0},
        {"watch camera too far", CAMERA_FIXED_LOOKING, 30001, 0, 300, CAMERA_CHASE, 1280, 0},
        {"chase camera squeezed", CAMERA_CHASE, 0, 99, 120, CAMERA_CHASE, 2048, 1280},
        {"chase camera sound", CAMERA_CHASE, 0, 100, -1, 0, 0, 0},
        {"in-car camera far off", CAMERA_IN_CAR, 90000, 0, -1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts again from a single stored camera at frame 120, so the count afterwards
        // tells whether one was added.
        FreeDirectorCameras();
        AddAt(120, CAMERA_CHASE);
        // A copy, so the changes below affect the edited camera and leave the stored one as it
        // was.
        EditCamera = *GetCamera(0);
        EditCamera.type = c.type;
        EditCamera.position[0] = c.x;
        EditCamera.distance = EditCamera.maxDistance = c.maxDistance;
        FixCameraTarget(&EditCamera);
        if (c.addedAt < 0) {
            EXPECT_EQ(GetCameraCount(), 1);
            EXPECT_EQ(GetCamera(0)->maxDistance, 1280) << "the stored camera is untouched";
            continue;
        }
        const DIRECTOR_CAMERA* added = FindCameraAtFrame(c.addedAt);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->type, c.type2);
        EXPECT_EQ(added->yawOffset, c.yawOffset);
        EXPECT_EQ(added->targetCar, 0);
        // A zero in the table means the distance is not checked for that row.
        if (c.distance) {
            EXPECT_EQ(added->distance, c.distance);
        }
    }
}

TEST_F(DirectorEditTest, AStrayCameraIsBroughtBackToFifteenThousandFromThePlayer) {
    DIRECTOR_CAMERA c{};
    c.type = CAMERA_FIXED_LOOKING;
    c.holdPosition[0] = c.position[0] = 30000;
    c.holdPosition[2] = c.position[2] = 40000;
    Cars[PLAYER_CAR].position[0] = 0;
    // The point (30000, 40000) is 50000 from the player, so it is scaled by 15000 / 50000 = 0.3 to
    // (9000, 12000), keeping its direction. The tolerance of 30 allows for rounding.
    EXPECT_EQ(KeepCameraInRange(&c), 1);
    EXPECT_NEAR(c.holdPosition[0], 9000, 30);
    EXPECT_NEAR(c.holdPosition[2], 12000, 30);
    EXPECT_EQ(c.position[0], c.holdPosition[0]);
    // A zeroed camera has type 0, the chase camera. For this type the distances are checked too,
    // and 16000 is cut to the limit of 15000.
    DIRECTOR_CAMERA chase{};
    chase.position[0] = 16000;
    chase.distance = chase.maxDistance = 16000;
    KeepCameraInRange(&chase);
    EXPECT_EQ(chase.distance, 15000);
    EXPECT_EQ(chase.maxDistance, 15000);
}

TEST_F(DirectorEditTest, TheClockMovesTheStartNoLaterThanThisFrameAndSwallowsTheCameraBefore) {
    AddAt(2, CAMERA_CHASE);
    AddAt(298, CAMERA_FIXED);
    AddAt(299, CAMERA_IN_CAR);
    SetDirectorMode(MODE_CLOCK, 0, 0);
    // Stands for a select key that has been released since the mode was entered. With the latch
    // still set, the select at the end of this test would be ignored.
    DirectorWord(DIRECTOR_SELECT_LATCH_WORD) = 0;
    // The clock works on the camera showing at frame 300, here the in-car camera that starts at
    // 299. One step right brings it to 300, where it stops.
    EditCameraClock(CONTROL_RIGHT);
    EXPECT_EQ(CameraForFrame(300)->startFrame, 300);
    EditCameraClock(CONTROL_RIGHT);
    EXPECT_EQ(CameraForFrame(300)->startFrame, 300) << "not later than the current frame";
    // Two steps left take the start from 300 through 299 to 298. The static camera already begins
    // there, so it is removed and the in-car camera takes its place.
    EditCameraClock(CONTROL_LEFT);
    EditCameraClock(CONTROL_LEFT);
    EXPECT_EQ(CameraForFrame(300)->startFrame, 298);
    EXPECT_EQ(GetCameraCount(), 2) << "the static camera at 298 was swallowed";
    EXPECT_EQ(CameraForFrame(300)->type, CAMERA_IN_CAR);
    // With the static camera gone, the in-car camera is second in the list, and ids count from 0.
    EXPECT_EQ(CameraForFrame(300)->id, 1);
    EditCameraClock(CONTROL_SELECT);
    EXPECT_EQ(DirectorWord(DIRECTOR_MODE_WORD), uint32_t(MODE_MENU_SETTLED)) << "select goes back to the bar";
}

TEST_F(DirectorEditTest, TheSelectHeldFromTheBarIsNotTakenAsSelectInTheEditMode) {
    AddAt(2, CAMERA_CHASE);
    SetDirectorMode(MODE_CLOCK, 0, 0);
    // Entering the mode sets the latch, so this select still belongs to the key press that chose
    // the icon. A call without select releases the latch, and the next select then leaves the
    // mode.
    EditCameraClock(CONTROL_SELECT);
    EXPECT_EQ(DirectorWord(DIRECTOR_MODE_WORD), uint32_t(MODE_CLOCK));
    EditCameraClock(0);
    EditCameraClock(CONTROL_SELECT);
    EXPECT_EQ(DirectorWord(DIRECTOR_MODE_WORD), uint32_t(MODE_MENU_SETTLED));
}

TEST_F(DirectorEditTest, TurningSkipsPastStraightUpAndDownAndRaisesTheHeldPoint) {
    SetDirectorMode(MODE_TURN_CAMERA, 0, 0);
    DirectorWord(DIRECTOR_SELECT_LATCH_WORD) = 0;
    EditCamera = DIRECTOR_CAMERA{};
    EditCamera.type = CAMERA_FIXED;
    EditCamera.holdPosition[1] = EditCamera.position[1] = -600;
    EditCamera.angles[0] = 1010;
    // Three keys act in one call. Pitch goes from 1010 to exactly 1024, a quarter of the 4096-step
    // turn, and yaw turns by 20, with the camera's other angle fields kept equal. The height
    // changes from -600 to -640, which is a rise because y is smaller higher up.
    EditCameraAngles(CONTROL_UP | CONTROL_LEFT | CONTROL_MINUS);
    EXPECT_EQ(EditCamera.angles[0], 1024);
    EXPECT_EQ(EditCamera.pitch, 1024);
    EXPECT_EQ(EditCamera.angles[1], 20);
    EXPECT_EQ(EditCamera.yaw, 20);
    EXPECT_EQ(EditCamera.yawOffset, 20);
    EXPECT_EQ(EditCamera.holdPosition[1], -640);
    // The other limit: 3072 is a quarter turn below level, and turning down from 3080 ends there.
    // The turn right takes back the 20 steps of yaw.
    EditCamera.angles[0] = 3080;
    EditCameraAngles(CONTROL_DOWN | CONTROL_RIGHT);
    EXPECT_EQ(EditCamera.angles[0], 3072);
    EXPECT_EQ(EditCamera.angles[1], 0);
    EditCameraAngles(CONTROL_END);
    EXPECT_EQ(EditCamera.angles[0], 0);
}

TEST_F(DirectorEditTest, AChaseCameraMovesAroundItsCarWithinItsDistances) {
    EditCamera = DIRECTOR_CAMERA{};
    EditCamera.type = CAMERA_CHASE;
    EditCamera.distance = EditCamera.maxDistance = 60;
    EditCamera.yawOffset = 2048;
    EditCamera.offset[1] = -256;
    Cars[PLAYER_CAR].heading = 1024;
    // One step moves the camera 40 closer, from 60 to 20, the smallest distance that
    // CheckCameraValid accepts in these tests, and turns it by 5. The yaw is the car's heading
    // plus the offset, 1024 + 2053 = 3077, masked to stay within one turn.
    EditChaseCamera(CONTROL_UP | CONTROL_LEFT);
    EXPECT_EQ(EditCamera.distance, 20);
    EXPECT_EQ(EditCamera.maxDistance, 20);
    EXPECT_EQ(EditCamera.yawOffset, 2053);
    EXPECT_EQ(EditCamera.yaw, (1024 + 2053) & 0xfff);
    // The fast key doubles the step to 80, for the distance (20 to 100) as well as the height
    // (-256 to -336).
    EditChaseCamera(CONTROL_DOWN | CONTROL_FAST | CONTROL_MINUS);
    EXPECT_EQ(EditCamera.distance, 100);
    EXPECT_EQ(EditCamera.offset[1], -336);
    EXPECT_EQ(EditCamera.position[1], -336) << "above the car at y 0";
    // A step of 40 would give 15030, so the upper limit of 15000 applies.
    EditCamera.distance = 14990;
    EditChaseCamera(CONTROL_DOWN);
    EXPECT_EQ(EditCamera.distance, 15000);
}

TEST_F(DirectorEditTest, TheReplayCycleAdvancesEvery450CallsAndTheFreeCameraMovesAndRises) {
    ReplayCycleIndex = -1;
    // The index must not move during the first 449 calls. The 450th advances it from -1 to 0, and
    // another full 450 are needed for the next step.
    for (int k = 0; k < 449; k++) StepReplayCycle();
    EXPECT_EQ(ReplayCycleIndex, -1);
    StepReplayCycle();
    EXPECT_EQ(ReplayCycleIndex, 0);
    for (int k = 0; k < 450; k++) StepReplayCycle();
    EXPECT_EQ(ReplayCycleIndex, 1);
    CameraAngles = {0, 0, 0};
    // The matrix has to be rebuilt from the level angles first, because the free camera's movement
    // is measured against it below.
    UpdateCameraMatrix();
    FixedCameraPosition = {100, -200, 300, 0};
    MoveFreeCamera(50);
    // The camera moves along the matrix's third column, 50 times its length here. Adding the three
    // coordinates covers all axes in one comparison.
    EXPECT_FLOAT_EQ(FixedCameraPosition.x + FixedCameraPosition.y + FixedCameraPosition.z,
                    100 - 200 + 300 + 50 * (CameraMatrix.m[0][2] + CameraMatrix.m[1][2] + CameraMatrix.m[2][2]));
    EXPECT_NE(FixedCameraPosition.z, 300.0f) << "a level camera looks along z";
    const float y = FixedCameraPosition.y;
    RaiseFreeCamera(40);
    EXPECT_FLOAT_EQ(FixedCameraPosition.y, y - 40);
}

TEST_F(DirectorEditTest, ACameraIsValidWithAKnownTypeACarAndAChaseDistanceItKeeps) {
    // The cases lie on both sides of each limit: a chase distance of 20 or more, with 19 refused,
    // and a car from -1 to 65, with -2 and 66 refused. Distance does not matter for the other
    // types, which pass with 0. The bumper type is refused even with a good car.
    const struct {
        int32_t type, car, distance;
        int valid;
    } cases[] = {{CAMERA_CHASE, 0, 1280, 1}, {CAMERA_CHASE, 0, 19, 0},       {CAMERA_CHASE, -1, 15000, 1},
                 {CAMERA_IN_CAR, 64, 0, 1},  {CAMERA_FIXED_LOOKING, 66, 0, 0}, {CAMERA_FIXED, -2, 0, 0},
                 {CAMERA_BUMPER, 0, 0, 0},   {CAMERA_TRIPOD, 65, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " car " << c.car << " distance " << c.distance);
        DIRECTOR_CAMERA camera{};
        camera.type = c.type;
        camera.targetCar = c.car;
        camera.distance = c.distance;
        EXPECT_EQ(CheckCameraValid(&camera), c.valid);
    }
    EXPECT_EQ(CheckCameraValid(nullptr), 0);
}

// The automatic cameras draw from the director's own numbers: mode changes neither reseed nor
// draw from the generator the simulation's effects use, and the same frame gives the same draws.
TEST_F(DirectorEditTest, ModeChangesLeaveTheLibraryGeneratorAloneAndTheDirectorsDrawsRepeat) {
    std::srand(77);
    const int expected[3] = {std::rand(), std::rand(), std::rand()};
    // Reseeding with the same number repeats the sequence just stored. The mode changes fall
    // between the first and second draw: a reseed there would start the sequence over, and an
    // extra draw would shift it by one.
    std::srand(77);
    const int first = std::rand();
    SetDirectorMode(MODE_PLAY, 0, 0);
    SetDirectorMode(MODE_MENU, 1, 0);
    const int rest[2] = {std::rand(), std::rand()};
    EXPECT_EQ(first, expected[0]);
    EXPECT_EQ(rest[0], expected[1]);
    EXPECT_EQ(rest[1], expected[2]);
    SetDirectorMode(MODE_AUTO, 0, 0);
    // The two variables are initialised from left to right, so a is always the first draw and b
    // the second.
    const int32_t a = DirectorRandom(), b = DirectorRandom();
    SetDirectorMode(MODE_AUTO, 0, 0);
    EXPECT_EQ(DirectorRandom(), a);
    EXPECT_EQ(DirectorRandom(), b);
    // The director's numbers are seeded from the frame when the mode is entered, so frame 301 must
    // start with a different draw than 300.
    DirectorWord(DIRECTOR_FRAME_WORD) = 301;
    SetDirectorMode(MODE_AUTO, 0, 0);
    EXPECT_NE(DirectorRandom(), a) << "another frame, other cameras";
}

// What each mode sets: the pause, the menu input, whether frames run, the icons, the mode text
// and where it stands; and where a mode hands over once the replay is over.
TEST_F(DirectorEditTest, EachModeSetsThePauseInputIconsAndTextAndHandsOverAtTheReplaysEnd) {
    WAYPOINT route[3] = {{0, 0, 0}, {1500, 0, 150}, {3000, 0, 300}};
    // The route is allocated by the game's own allocator because TearDown hands it to
    // FreeWaypoints and then expects no memory in use.
    Waypoints = static_cast<WAYPOINT*>(AllocateMemory(int32_t(sizeof route), "test", __LINE__));
    std::memcpy(Waypoints, route, sizeof route);
    DirectorWord(4) = 3;  // the route's count: AUTO has its points
    // Pause and running are separate: frame advance has neither, since it is not paused yet lets
    // no frames run by themselves.
    const struct {
        int mode;
        int32_t pause, menuInput, running;
        DIRECTOR_ICON* icons;
        uint32_t quit, place;
    } cases[] = {
        {MODE_MENU, 1, 1, 0, DirectorBarIcons, 0, 4},      {MODE_STILL, 1, 1, 0, nullptr, 0, 4},
        {MODE_AUTO, 0, 0, 1, DirectorPauseIcons, 0, 4},    {MODE_PLAY, 0, 0, 1, DirectorPauseIcons, 0, 4},
        {MODE_FRAME_ADVANCE, 0, 0, 0, DirectorPauseIcons, 0, 4},
        {MODE_MOVE_CAMERA, 1, 1, 0, DirectorBarIcons, 0, 4}, {MODE_WATCH_REPLAY, 0, 0, 1, nullptr, 0, 4},
        {MODE_ATTRACT, 0, 0, 1, nullptr, 1, 0},            {MODE_CREDITS, 0, 0, 1, nullptr, 0, 4},
        {MODE_DEMO_MISSION, 0, 0, 1, nullptr, 1, 2},
    };
    DirectorWord(DIRECTOR_INDICATOR_PLACE_WORD) = 4;
    // The rows run one after another without a reset, so each mode starts from what the last one
    // left. Credits follows attract, which set quit to 1 and the place to 0, and so must itself
    // bring back 0 and 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SetDirectorMode(c.mode, 1, 0);
        EXPECT_EQ(DirectorWord(DIRECTOR_MODE_WORD), uint32_t(c.mode));
        EXPECT_EQ(PauseRequest, c.pause);
        EXPECT_EQ(MenuInputMode, c.menuInput);
        EXPECT_EQ(DirectorWord(DIRECTOR_RUNNING_WORD), uint32_t(c.running));
        EXPECT_EQ(CurrentIconTable, c.icons);
        EXPECT_EQ(DirectorWord(DIRECTOR_QUIT_WORD), c.quit);
        EXPECT_EQ(DirectorWord(DIRECTOR_INDICATOR_PLACE_WORD), c.place);
    }
    SetDirectorMode(MODE_WATCH_REPLAY, 0, 0);
    EXPECT_EQ(GetSelectedIcon(), 0) << "a watched replay selects no icon";
    SetDirectorMode(MODE_MOVE_CAMERA, 0, 0);
    // Entering an edit mode sets the latch that the editing tests clear by hand, so a select still
    // held from the bar does not end the mode at once.
    EXPECT_EQ(DirectorWord(DIRECTOR_SELECT_LATCH_WORD), 1u);
    EXPECT_EQ(DirectorWord(DIRECTOR_MENU_KEYS_WORD), 0u);
    EXPECT_EQ(SetDirectorMode(99, 0, 0), MODE_MOVE_CAMERA) << "an unknown mode changes nothing";
    EXPECT_EQ(DirectorWord(DIRECTOR_MODE_WORD), uint32_t(MODE_MOVE_CAMERA));
    EXPECT_NE(ReadBytes("debug.log").find("SetDirectorMode: Illegal mode identifier provided"), std::string::npos);

    // The replay's last frame: the playing modes go back to the bar at their own icon, a watched
    // replay to the pause menu.
    DirectorWord(DIRECTOR_FRAME_WORD) = 999;
    // Frames count from 0, so 999 is the last of 1000. Each row names a mode entered there, the
    // mode that should be in force afterwards and the icon selected, where -1 means the icon is
    // not checked.
    const struct {
        int mode;
        uint32_t then;
        int32_t selected, pause;
    } ends[] = {{MODE_AUTO, MODE_MENU, 2, 1},
                {MODE_PLAY, MODE_MENU, 1, 1},
                {MODE_FRAME_ADVANCE, MODE_MENU, 4, 1},
                {MODE_SAVED_REPLAY, MODE_LIVE, -1, 1}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.mode);
        // Goes back to the bar before each row. The 7 is none of the expected icons, so a
        // selection left unchanged would not pass.
        SetDirectorMode(MODE_MENU_SETTLED, 7, 0);
        SetDirectorMode(e.mode, 0, 0);
        EXPECT_EQ(DirectorWord(DIRECTOR_MODE_WORD), e.then);
        if (e.selected >= 0) {
            EXPECT_EQ(GetSelectedIcon(), e.selected);
        }
        // The pause comes from the handover: automatic and normal play leave it at 0 when they
        // stay in their own mode, as the first table shows.
        EXPECT_EQ(PauseRequest, e.pause);
    }
    SetDirectorMode(MODE_MENU_SETTLED, 7, 0);
    // The exception among the playing modes: on the last frame it stays in force instead of
    // handing over, and keeps the icons of the mode before it.
    SetDirectorMode(MODE_PLAY_TO_CAMERA, 0, 0);
    EXPECT_EQ(DirectorWord(DIRECTOR_MODE_WORD), uint32_t(MODE_PLAY_TO_CAMERA)) << "nothing more to play fast";
    EXPECT_EQ(CurrentIconTable, DirectorBarIcons) << "the bar stays";
}

}  // namespace
