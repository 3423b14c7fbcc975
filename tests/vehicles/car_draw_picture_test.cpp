// Cars drawn through the host's own "glide2x.dll": a box car on its four wheels with its shadow,
// the wheels turning and steering, the dents of a scripted impact, the player's damage textures
// on a page of their own, and a car driven by pads seen from the chase camera.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "car_harness.h"
#include "car_models_fixture.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/Director.h"
#include "platform/gamestart.h"
#include "platform/maths.h"
#include "support/picture.h"
#include "support/testdir.h"
#include "vehicles/car_draw.h"
#include "vehicles/car_models.h"
#include "vehicles/collisions.h"
#include "vehicles/controls.h"
#include "world/lighting.h"
#include "world/textures.h"

namespace {

constexpr int SHADOW_PAGE = 2;
// These numbers also index the fixture's pages array of eight, so a new page must stay below 8.
// Page 7 has to stay unloaded, because the last test uses it as the page that is not in RAM.
constexpr int CLEAN_TEXTURE_PAGE = 3, STAGE_TEXTURE_PAGE = 4, WHEEL_PAGE = 5;

// Gives each of the six faces a colour of its own, so a face that moves, turns or vanishes changes
// the picture. Only the first colour entry of a polygon is written.
PackedModelSpec ColouredBox() {
    PackedModelSpec m = BoxCar(140.0f, 60.0f, 480.0f);
    const uint8_t colours[6][3] = {{200, 40, 40}, {160, 30, 30}, {220, 200, 60}, {90, 20, 20}, {40, 40, 200}, {40, 160, 40}};
    for (int f = 0; f < 6; f++)
        for (int k = 0; k < 3; k++) m.polygons[size_t(f)].colours[0][size_t(k)] = colours[f][k];
    return m;
}

// Two rim squares (vertices 8..11 at x -15, 12..15 at x +15) whose y and z the drawing rewrites;
// vertices 0..7 only fill the places before them. Textured, as the wheels' alpha test needs;
// the texture's third of the page that u starts at gives the wheel's look. The wheels' alpha
// test keeps the texels whose alpha bit is clear.
PackedModelSpec Wheel(uint8_t third) {
    PackedModelSpec m;
    for (int i = 0; i < 8; i++) m.vertices.push_back({0.0f, 0.0f, 0.0f});
    for (float x : {-15.0f, 15.0f})
        for (int k = 0; k < 4; k++) m.vertices.push_back({x, 0.0f, 0.0f});
    // A plane holds its normal and the dot product of that normal with a point on it: 1 * -15 for
    // the square at x -15 and -1 * 15 for the one at x +15, so both distances are -15.
    m.planes = {{1.0f, 0.0f, 0.0f, -15.0f}, {-1.0f, 0.0f, 0.0f, -15.0f}};
    PackedPolygon outer, inner;
    outer.type = inner.type = 5;
    outer.page = inner.page = WHEEL_PAGE;
    outer.vertices = {8, 9, 10, 11};
    // Listed backwards, so that the square at x +15 winds the opposite way and faces away from the
    // first. Both squares share one set of texels, so vertex 15 takes the same texel corner as
    // vertex 8.
    inner.vertices = {15, 14, 13, 12};
    // The thirds span u 0 to 84, 85 to 169 and 170 to 254. Column 255 is left over, and the
    // largest value still fits a byte.
    const uint8_t u0 = uint8_t(third * 85), u1 = uint8_t(third * 85 + 84);
    outer.texels = inner.texels = {{{u0, 0}, {u1, 0}, {u1, 255}, {u0, 255}}};
    outer.colours[0] = inner.colours[0] = {255, 255, 255};
    m.polygons = {outer, inner};
    return m;
}

// The place and size are cut to bytes, so 255 is the largest that survives and 256 would become 0.
// A name that fills TEXTURE_NAME_LENGTH is copied without a terminator.
TEXTURE_DETAIL Texture(const char* name, int page, int u, int v, int w, int h) {
    TEXTURE_DETAIL t{};
    std::strncpy(t.name, name, TEXTURE_NAME_LENGTH);
    t.page = uint8_t(page), t.u = uint8_t(u), t.v = uint8_t(v), t.width = uint8_t(w), t.height = uint8_t(h);
    return t;
}

// Holds the memory the renderer's globals point into: the texels of the pages, the texture table
// and the packed models. It must therefore outlive each draw of a test, and a changed table must
// be announced again through UseTextures.
class CarPicture : public ::testing::Test {
protected:
    // Goes from world to device, screen, pages, texture table, models and car, as each step uses
    // what the earlier ones left. A failed ASSERT here makes the framework skip the test body but
    // still run TearDown.
    void SetUp() override {
        ResetCarWorld();
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ViewWindowScale = 1.0f;
        FogOn = 0;
        SelectRenderDevice(0, 0, 0);
        int device = -1;
        // Keeps the last Glide device of the list. With none, device stays -1 and the ASSERT stops
        // the set-up before the cast to unsigned turns it into a huge index.
        for (int i = 0; i < RenderDeviceCount; i++)
            if (RenderDevices[i].type == RENDER_DEVICE_GLIDE) device = i;
        ASSERT_GE(device, 0);
        ASSERT_EQ(SelectRenderDevice(uint32_t(device), 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        RenderInterface.grBufferClear(0xc0c0c0, 0, 0xffff);
        // Of unit length: 0.36 + 0.64 = 1.
        LightDirection = {0.0f, 0.6f, 0.8f, 0};
        AmbientLight = 0.6f;
        ClearDynamicLights();
        MirrorPass = 0;
        // The chase camera follows the director's state: a fresh program's, not another test's.
        DirectorState = DIRECTOR_STATE{};
        CameraMode = CAMERA_CHASE;
        CameraZoomEnabled = 0;
        DrawDistance = 20000.0f;
        ShadowsEnabled = 1;
        DetailedShadows = 0;
        PlayerCarSunk = 0;
        ResetTextureCache();
        // A disc of radius 28 around (32, 32) reaches from texel 5 to 59, so the 64 by 64 shadow
        // texture keeps an empty border on each side.
        LoadPage(SHADOW_PAGE, [](int u, int v) {
            const int du = u - 32, dv = v - 32;
            return du * du + dv * dv < 28 * 28 ? uint16_t(0x4210) : uint16_t(0x0000);
        });
        // Clean wheels dark with a light spoke, fast ones a grey blur, bare ones light with a dark hub.
        LoadPage(WHEEL_PAGE, [](int u, int v) {
            // A third is 85 texels wide but 256 high, about three times as much, so dividing the
            // squared height by 9 makes the hub round on a square wheel: 14 across gives 196 and
            // 42 down gives 1764 / 9 = 196, both just inside 200. The spoke lies on one side only,
            // which lets a turn show.
            const int third = u / 85, across = (u % 85) - 42, down = v - 128;
            if (third == 0) return uint16_t(std::abs(down) < 24 && across > 0 ? 0x7fff : 0x0842);
            if (third == 1) return uint16_t(0x39ce);
            return uint16_t(across * across + down * down / 9 < 200 ? 0x0842 : 0x739c);
        });
        textures = {Texture("CARSHAD", SHADOW_PAGE, 0, 0, 64, 64)};
        UseTextures();
        // The shelf is read by position: 0 and 1 are the bodies and 2 to 4 the wheels fetched
        // below. An entry put in ahead of the wheels would shift those numbers.
        shelf.Fill({{"PLAYER1CLEAN", ColouredBox()}, {"PLAYER1DAM", DentedNose()}, {"CLEANWHEEL", Wheel(0)},
                    {"FASTWHEEL", Wheel(1)}, {"DAMWHEEL", Wheel(2)}});
        CleanWheelModel = shelf.Get(2);
        FastWheelModel = shelf.Get(3);
        DamagedWheelModel = shelf.Get(4);
        InitCarShadow();
        LoadModels();
        PlaceCar(0, 0, 0, 0);
        DriveTicks(0, 3);  // settled, with the ground under its corners found
        // Settling may leave traces behind. The tests compare exact damage values and exact spins,
        // such as 512 after two draws, so both must start from zero.
        std::memset(Cars[0].damageZones, 0, sizeof Cars[0].damageZones);
        std::memset(FrontWheelSpin, 0, sizeof FrontWheelSpin);
        std::memset(RearWheelSpin, 0, sizeof RearWheelSpin);
        // A full turn is 4096, so -512 is an eighth of a turn: from x and z both -1500 the view
        // runs diagonally towards the car at the origin. Negative y is up, which puts the eye 1100
        // above the ground.
        LookAt({-1500.0f, -1100.0f, -1500.0f, 0.0f}, {270, -512, 0});
    }
    // Runs before the fixture's members are destroyed, so the globals that point into textures and
    // shelf are cleared while that memory still exists.
    void TearDown() override {
        FreeDamageTexturePage();
        CleanWheelModel = FastWheelModel = DamagedWheelModel = nullptr;
        TextureDetails = nullptr;
        TextureDetailCount = 0;
        CarShadowTexture = nullptr;
        CloseScreen();
        ShutdownRenderDevices();
    }
    // Call it after each assignment to textures: the assignment may move the vector's storage, and
    // the global table would keep the old address and count.
    void UseTextures() {
        TextureDetails = textures.data();
        TextureDetailCount = int32_t(textures.size());
    }
    // The captured text is dropped, so a message InitCarModels prints to stderr does not reach the
    // test's output. The test of missing textures reads debug.log instead.
    void LoadModels() {
        testing::internal::CaptureStderr();  // the boxes of the models the scene leaves out
        InitCarModels();
        testing::internal::GetCapturedStderr();
    }
    // The damaged shape: the front corners (z +) pushed back and down.
    static PackedModelSpec DentedNose() {
        // Starts from the clean box and keeps the count and order of its vertices, so vertex v is
        // the same corner in both shapes. A front corner at (100, 0, 240) becomes (70, 40, 80):
        // narrower, lower and further back.
        PackedModelSpec m = ColouredBox();
        for (auto& v : m.vertices)
            if (v[2] > 0) v = {v[0] * 0.7f, v[1] + 40.0f, v[2] - 160.0f};
        return m;
    }
    // Fills a page row by row from texel(u, v) and hands it to the texture cache. TexturePages
    // keeps a bare pointer into the vector, so the vector must not be resized afterwards. The
    // ASSERT leaves only this helper, and the caller carries on.
    template <typename F>
    void LoadPage(int page, F texel) {
        std::vector<uint16_t>& pixels = pages[page];
        pixels.resize(256 * 256);
        for (int v = 0; v < 256; v++)
            for (int u = 0; u < 256; u++) pixels[size_t(v * 256 + u)] = uint16_t(texel(u, v));
        TexturePages[page].pixels = pixels.data();
        TexturePages[page].flags = PAGE_PINNED;
        LoadTexturePage16(page, nullptr);
        ASSERT_NE(TexturePages[page].slot, NO_TEXTURE_SLOT);
    }
    // Matrix and frustum are derived from the camera's position and angles, so they are rebuilt
    // here in that order. Setting the two globals alone would leave the next draw with the old
    // view.
    static void LookAt(VECTOR position, ANGLES angles) {
        CameraPosition = position;
        CameraAngles = angles;
        UpdateCameraMatrix();
        SetupViewFrustum();
    }
    // Needed between two draws of one test, or the second picture would still hold the first car.
    static void Clear() { RenderInterface.grBufferClear(0xc0c0c0, 0, 0xffff); }
    // Reads the back buffer, so no swap is needed before it. The structure's size must be set
    // before the lock, and the pixels are copied out before the unlock ends the pointer's use. The
    // stride is in bytes, hence the halving for 16-bit pixels.
    static Picture Frame() {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr), int(info.lfb.strideInBytes / 2),
                                      0, 0, 320, 240);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }
    static int CountPixels(const Picture& p, uint16_t value) {
        int n = 0;
        for (uint16_t px : p.pixels) n += px == value;
        return n;
    }
    // Compares only the top five bits, the red of a 565 pixel. The car's own blue and green faces
    // count as darker too, so a count means something only against another picture of the same
    // car.
    static int CountDarker(const Picture& p, uint16_t background) {
        int n = 0;
        for (uint16_t px : p.pixels) n += (px >> 11) < (background >> 11);
        return n;
    }
    ModelShelf shelf;
    std::vector<TEXTURE_DETAIL> textures;
    std::vector<uint16_t> pages[8];
};

TEST_F(CarPicture, ACarStandsOnItsWheelsOverItsShadow) {
    DrawCar(0, -1);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("car_standing", frame));
    // The pixel at (2, 2) stands for the background. More than 2000 of the 76800 pixels must
    // differ from it.
    EXPECT_LT(CountPixels(frame, frame.At(2, 2)), 320 * 240 - 2000) << "the car covers part of the view";
    Clear();
    // Only the shadow setting changes between the two draws, so the car's own dark pixels weigh
    // the same in both counts.
    ShadowsEnabled = 0;
    DrawCar(0, -1);
    const Picture unshadowed = Frame();
    EXPECT_GT(CountDarker(frame, frame.At(2, 2)), CountDarker(unshadowed, unshadowed.At(2, 2)))
        << "the shadow darkens the road around the car";
}

TEST_F(CarPicture, WheelsTurnWithTheSpeedAndSteerWithTheFrontAxle) {
    LookAt({-2000.0f, -150.0f, 0.0f, 0.0f}, {0, 3072, 0});  // from the side, the wheels' faces
    DrawCar(0, -1);
    const Picture still = Frame();
    Clear();
    // The spin is moved on by DrawCar itself, 256 a call at this speed. Two draws bring it to 512
    // of 4096, and the first is drawn only for that and cleared away.
    Cars[0].forwardSpeed = 256 * 256;  // a sixteenth of a turn per frame, slow enough for the clean wheels
    DrawCar(0, -1);
    Clear();
    DrawCar(0, -1);  // an eighth of a turn: the squares stand on a corner
    const Picture turned = Frame();
    EXPECT_EQ(FrontWheelSpin[0], 512);
    EXPECT_EQ(RearWheelSpin[0], 512);
    EXPECT_TRUE(MatchesPicture("car_wheels_turned", turned));
    EXPECT_NE(turned.pixels, still.pixels);
    Clear();
    Cars[0].forwardSpeed = 0;
    Cars[0].steering = 300;
    LookAt({-1600.0f, -700.0f, 1600.0f, 0.0f}, {180, 2560, 0});  // from ahead and to the side
    DrawCar(0, -1);
    EXPECT_TRUE(MatchesPicture("car_wheels_steered", Frame()));
}

TEST_F(CarPicture, FastAndDamagedWheelsTakeTheirOwnModels) {
    LookAt({-2000.0f, -150.0f, 0.0f, 0.0f}, {0, 3072, 0});
    // After the scale of 256 this is 501, against the 256 that kept the clean wheels in the test
    // above.
    Cars[0].forwardSpeed = 501 * 256;
    DrawCar(0, -1);
    const Picture fastWheels = Frame();
    Clear();
    // Standing still again, so the missing hubcap and not the speed picks the wheel's model.
    Cars[0].forwardSpeed = 0;
    HubcapFitted[2] = 0;  // rear +x wheel: wheel 1
    DrawCar(0, -1);
    const Picture lostHubcap = Frame();
    EXPECT_TRUE(MatchesPicture("car_wheels_fast", fastWheels));
    EXPECT_TRUE(MatchesPicture("car_wheel_hubcap_lost", lostHubcap));
    EXPECT_NE(fastWheels.pixels, lostHubcap.pixels);
}

// The training ghost (car 65) has see-through wheels: drawn over the grey, the dark tyres of a
// solid wheel hide it, the ghost's darken it only where the texture is light (the spoke).
TEST_F(CarPicture, TheTrainingGhostsWheelsAreSeeThrough) {
    LookAt({-2000.0f, -150.0f, 0.0f, 0.0f}, {0, 3072, 0});
    DrawCar(0, -1);  // builds the car's matrix
    // The copy stands where car 0 stands, so the matrix just built for car 0 fits it as well.
    Cars[LEAD_CAR] = Cars[0];
    Cars[LEAD_CAR].id = LEAD_CAR;
    auto countDark = [] {
        int dark = 0;
        // Red is widened from five bits to eight: the grey background gives 24 * 8 = 192 and is
        // not counted, while 12 * 8 = 96 is the brightest value that is.
        for (uint16_t p : Frame().pixels) dark += ((p >> 11) << 3) < 100;
        return dark;
    };
    const int keptTraining = TrainingGame;
    Clear();
    TrainingGame = 0;
    DrawCarWheels(LEAD_CAR, &CarMatrix[0].matrix, 1);
    const int solid = countDark();
    Clear();
    TrainingGame = 1;
    DrawCarWheels(LEAD_CAR, &CarMatrix[0].matrix, 1);
    const int ghost = countDark();
    TrainingGame = keptTraining;
    Cars[LEAD_CAR] = CAR_STATE{};
    EXPECT_GT(solid, 100) << "the lead car's wheels are solid outside training";
    EXPECT_LT(ghost, solid / 2) << "the ghost's tyres let the grey through";
}

TEST_F(CarPicture, AScriptedImpactDentsTheNose) {
    // Each byte becomes the end marker, which empties the lists of all zones, so only the vertices
    // written next can be dented.
    std::memset(DentVertexTable[0], DENT_LIST_END, sizeof DentVertexTable[0]);
    const uint8_t nose[4] = {4, 5, 6, 7};
    std::memcpy(DentVertexTable[0][0], nose, 4);
    DrawCar(0, -1);
    const Picture clean = Frame();
    Clear();
    Cars[0].damageZones[0] = 4096;
    // Queueing only notes the dent, and ProcessCarDents carries it out. The -1 leads to car 0
    // here, as the checks on its vertices and health show.
    QueueCarDent(-1);
    ProcessCarDents();
    DrawCar(0, -1);
    const Picture dented = Frame();
    EXPECT_TRUE(MatchesPicture("car_dented", dented));
    EXPECT_NE(dented.pixels, clean.pixels);
    EXPECT_EQ(CarHealth[0], 0);
}

// An object struck at the front right, through the damage entry point the object collisions
// call and the dent they queue: the struck corner dents most, its partner at the front left
// half as much, the rear not at all.
TEST_F(CarPicture, AnObjectStruckAtTheFrontRightDentsThatCornerMost) {
    std::memset(DentVertexTable[0], DENT_LIST_END, sizeof DentVertexTable[0]);
    const MODEL* clean = CleanModels[CarModelOf(0)];
    ASSERT_NE(clean, nullptr);
    std::vector<int> frontLeft, frontRight, rear;
    for (int v = 0; v < clean->vertexCount; v++) {
        const VECTOR& at = clean->vertices[v];
        (at.z <= 0 ? rear : at.x > 0 ? frontRight : frontLeft).push_back(v);
    }
    // The loops below read two entries of each list, so a shorter one must stop the test here.
    ASSERT_EQ(frontLeft.size(), 2u);
    ASSERT_EQ(frontRight.size(), 2u);
    for (size_t k = 0; k < 2; k++) {
        DentVertexTable[0][ZONE_FRONT_LEFT][k] = uint8_t(frontLeft[k]);
        DentVertexTable[0][ZONE_FRONT_RIGHT][k] = uint8_t(frontRight[k]);
    }
    DrawCar(0, -1);
    const Picture whole = Frame();
    Clear();

    const CAR_STATE& car = Cars[0];
    GROUND_RECT rect{};
    rect.centre[0] = car.position[0];
    rect.centre[1] = car.position[2];
    rect.angle = car.heading;
    // With the heading at 0 the car faces +z and its right is +x, so this point lies ahead and to
    // the right of the centre.
    const int32_t contact[3] = {car.position[0] + 60, car.position[1], car.position[2] + 400};
    DamageCarFromObject(&Cars[0], &rect, contact, 600000);  // 2000 of 4095, combined with none: 2001
    QueueCarDent(-1);
    ProcessCarDents();
    EXPECT_EQ(Cars[0].damageZones[ZONE_FRONT_RIGHT], 2001);
    EXPECT_EQ(Cars[0].damageZones[ZONE_FRONT_LEFT], 1000);
    for (int zone : {ZONE_MIDDLE_RIGHT, ZONE_REAR_RIGHT, ZONE_REAR_LEFT, ZONE_MIDDLE_LEFT})
        EXPECT_EQ(Cars[0].damageZones[zone], 0) << zone;

    // The sum of the shifts along the three axes, between the car's own dented vertices and the
    // clean model. It is exactly 0 only for a vertex left where it was.
    auto moved = [&](int v) {
        const VECTOR& a = CarVertices[0][v];
        const VECTOR& b = clean->vertices[v];
        return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z);
    };
    for (int v : rear) EXPECT_EQ(moved(v), 0.0f) << "rear vertex " << v;
    for (size_t k = 0; k < 2; k++) {
        EXPECT_GT(moved(frontLeft[k]), 0.0f) << frontLeft[k];
        EXPECT_GT(moved(frontRight[k]), moved(frontLeft[k])) << frontRight[k];
    }
    DrawCar(0, -1);
    const Picture struck = Frame();
    EXPECT_TRUE(MatchesPicture("car_struck_front_right", struck));
    EXPECT_NE(struck.pixels, whole.pixels);
}

TEST_F(CarPicture, ACarDrivenByPadsIsSeenFromTheChaseCamera) {
    InitCameras();
    CameraMode = CAMERA_CHASE;
    for (int t = 0; t < 60; t++) {
        // Straight ahead for ticks 0 to 30, then 29 ticks of left steering, with the camera
        // updated after each one so that it trails the car.
        DriveTick(PAD_ACCELERATE | (t > 30 ? PAD_STEER_LEFT : 0));
        UpdateCamera(0);
    }
    UpdateCamera(1);
    SetupViewFrustum();
    DrawCar(0, -1);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("car_chase_camera", frame));
    EXPECT_LT(CountPixels(frame, frame.At(2, 2)), 320 * 240 - 1000) << "the car is in view";
    EXPECT_NE(FrontWheelSpin[0], 0) << "the wheels turned as it drove";
}

// The tripod stands beside the road ahead, 512 above the ground, and turns to watch the car
// drive past with its front wheels steered.
TEST_F(CarPicture, ACarDrivenByPadsIsWatchedFromTheTripod) {
    InitCameras();
    CameraMode = CAMERA_TRIPOD;
    CameraPosition = {-1200.0f, -512.0f, 1500.0f, 0.0f};
    // The same x and z as in CameraPosition, so both globals agree on where the tripod stands.
    CameraOffset.x = -1200.0f;
    CameraOffset.z = 1500.0f;
    for (int t = 0; t < 50; t++) {
        // Steering is held from tick 36 to the last one, so the wheels are still turned when the
        // picture is taken.
        DriveTick(PAD_ACCELERATE | (t > 35 ? PAD_STEER_LEFT : 0));
        UpdateCamera(0);
    }
    UpdateCamera(1);
    SetupViewFrustum();
    DrawCar(0, -1);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("car_tripod_camera", frame));
    EXPECT_LT(CountPixels(frame, frame.At(2, 2)), 320 * 240 - 1000) << "the car is in view";
    EXPECT_NE(Cars[0].steering, 0) << "the front wheels are turned in the picture";
    EXPECT_EQ(CameraPosition.x, -1200.0f) << "the tripod does not follow the car";
    EXPECT_EQ(CameraPosition.z, 1500.0f);
    EXPECT_EQ(CameraPosition.y, -512.0f) << "it stands 512 above the flat ground";
}

TEST_F(CarPicture, ThePlayersDamageTexturesArePaintedOnAPageOfTheirOwn) {
    // One plain colour a page, so a texel read back tells which page it came from.
    LoadPage(CLEAN_TEXTURE_PAGE, [](int, int) { return uint16_t(0x7c00); });
    LoadPage(STAGE_TEXTURE_PAGE, [](int, int) { return uint16_t(0x03e0); });
    textures = {Texture("CARSHAD", SHADOW_PAGE, 0, 0, 64, 64), Texture("0BD1", CLEAN_TEXTURE_PAGE, 16, 16, 32, 32),
                Texture("1BD1", STAGE_TEXTURE_PAGE, 64, 64, 32, 32)};
    UseTextures();
    PackedModelSpec body = ColouredBox();
    for (auto& p : body.polygons) p.type = 5, p.page = CLEAN_TEXTURE_PAGE;
    shelf.Fill({{"PLAYER1CLEAN", body}, {"PLAYER1DAM", body}});
    LoadModels();
    ASSERT_GE(DamageOwnPage, 0);
    EXPECT_NE(DamageOwnPage, CLEAN_TEXTURE_PAGE);
    // The third value of a polygon's packed data is its page.
    EXPECT_EQ(CarPolygons[0][2], DamageOwnPage) << "the player's copy draws the page of its own";
    EXPECT_EQ(CleanModels[0]->polygons[2], CLEAN_TEXTURE_PAGE) << "the level's model keeps the level's page";

    Cars[0].damageZones[0] = 700;  // stage 1
    DentCar(-1);
    EXPECT_EQ(DamageStage[0], 1);
    const auto* painted = reinterpret_cast<const uint16_t*>(DamagePage);
    // The clean texture covers texels 16 to 47 both ways, so (20, 20) lies inside it and (8, 8)
    // outside.
    EXPECT_EQ(painted[20 * 256 + 20], 0x03e0) << "the stage texels lie over the clean texture's place";
    EXPECT_EQ(painted[8 * 256 + 8], 0x7c00) << "outside it the page is the clean page";
    EXPECT_EQ(pages[CLEAN_TEXTURE_PAGE][20 * 256 + 20], 0x7c00) << "the level's page is untouched";
    EXPECT_EQ(TexturePages[CLEAN_TEXTURE_PAGE].pixels, pages[CLEAN_TEXTURE_PAGE].data());

    // The values agree with damage * 6 / 4096 rounded down: 700 gives 4200 / 4096 = 1, 3413 gives
    // 20478, two short of the 20480 where stage 5 begins, and 3414 gives 20484.
    for (const auto& [damage, stage] : {std::pair{3413, 4}, std::pair{3414, 5}, std::pair{4095, 5}}) {
        Cars[0].damageZones[0] = damage;
        DentCar(-1);
        EXPECT_EQ(DamageStage[0], stage) << damage;
    }
    const int own = DamageOwnPage;
    // TearDown calls this once more, so freeing must also work when the page is already gone.
    FreeDamageTexturePage();
    EXPECT_EQ(TexturePages[own].pixels, nullptr) << "nothing is left to download from the freed page";
    EXPECT_EQ(TexturePages[own].slot, NO_TEXTURE_SLOT);
}

TEST_F(CarPicture, MissingDamageTexturesOrPagesTurnTheDamageTexturesOff) {
    PackedModelSpec body = ColouredBox();
    shelf.Fill({{"PLAYER1CLEAN", body}, {"PLAYER1DAM", body}});
    const struct {
        const char* what;
        std::vector<TEXTURE_DETAIL> table;
        const char* line;
    } cases[] = {
        {"no texture", {}, "InitDamageTextures: no damage texture, damage textures are off"},
        {"page not in RAM", {Texture("0BD1", 7, 0, 0, 8, 8)},
         "InitDamageTextures: the damage textures' page is not in RAM, damage textures are off"},
    };
    for (const auto& c : cases) {
        textures = c.table;
        UseTextures();
        // Made before LoadModels, so each case looks for its line in a debug.log of its own
        // directory.
        TestDirectory dir;
        LoadModels();
        EXPECT_EQ(DamageOwnPage, -1) << c.what;
        EXPECT_NE(ReadBytes("debug.log").find(c.line), std::string::npos) << c.what;
        // Heavy damage, so the 0 from DentCar comes from the textures being off and not from an
        // undamaged car.
        Cars[0].damageZones[3] = 4000;
        EXPECT_EQ(DentCar(-1), 0) << c.what;
    }
}

}  // namespace
