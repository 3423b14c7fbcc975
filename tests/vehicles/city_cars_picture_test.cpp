// The data kit's cars as the level loader reads them, drawn by the real car drawing through the
// Glide stand-in: the player's car, a police car and a civilian from the side and from ahead
// and behind, and the player's car dented by its built-in dent lists after a hard knock.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "car_harness.h"
#include "datakit/city_level.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/maths.h"
#include "support/picture.h"
#include "support/testdir.h"
#include "vehicles/cameras.h"
#include "vehicles/car_body.h"
#include "vehicles/car_draw.h"
#include "vehicles/car_models.h"
#include "world/level.h"
#include "world/lighting.h"
#include "world/map.h"
#include "world/models.h"
#include "world/regions.h"
#include "world/sidefiles.h"

namespace {

class CityCarsPicture : public testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ViewWindowScale = 1.0f;
        FogOn = Night = 0;
        SelectRenderDevice(0, 0, 0);
        int device = -1;
        for (int i = 0; i < RenderDeviceCount; i++)
            if (RenderDevices[i].type == RENDER_DEVICE_GLIDE) device = i;
        ASSERT_GE(device, 0);
        ASSERT_EQ(SelectRenderDevice(uint32_t(device), 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        ResetTextureCache();
        CurrentCity = 0;
        ASSERT_EQ(WriteCityLevel("."), 1);
        AllocRegionData();
        AllocRoadTiles();
        ASSERT_EQ(LoadLevel(), 1);
        InitCarModels();
        InitCarShadow();
        LightDirection = {0.3f, 0.6f, 0.75f, 0};
        AmbientLight = 0.55f;
        ClearDynamicLights();
        MirrorPass = 0;
        CameraMode = CAMERA_FREE;
        CameraZoomEnabled = 0;
        DrawDistance = 20000.0f;
        ShadowsEnabled = 0;
        CarShineEnabled = 1;
        Arrange(CAR_ROW_X);
    }
    // The three cars in a row across x (seen from ahead or behind) or along z (from the side).
    static constexpr int32_t CAR_ROW_X = 560, CAR_ROW_Z = 1250;
    static void Arrange(int32_t step) {
        for (int car = 0; car < 3; car++) {
            PlaceCar(car, step == CAR_ROW_X ? (car - 1) * step : 0, step == CAR_ROW_Z ? (car - 1) * step : 0, 0);
            std::memset(Cars[car].damageZones, 0, sizeof Cars[car].damageZones);
        }
        Cars[1].model = 1;  // police
        Cars[2].model = 5;  // civilian 3
        for (int slot = -1; slot < 2; slot++) SetCarModel(slot);
    }
    void TearDown() override {
        FreeDamageTexturePage();
        FreeMapRegions();
        FreeRegionData();
        FreeRoadTiles();
        FreeModelArena();
        CloseScreen();
        ShutdownRenderDevices();
    }
    static void LookAt(VECTOR position, ANGLES angles) {
        CameraPosition = position;
        CameraAngles = angles;
        UpdateCameraMatrix();
        SetupViewFrustum();
    }
    static Picture DrawCars() {
        RenderInterface.grBufferClear(0xa0b0c0, 0, 0xffff);
        DrawCar(0, -1);
        DrawCar(1, 0);
        DrawCar(2, 1);
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr), int(info.lfb.strideInBytes / 2), 0, 0, 320, 240);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }
    TestDirectory dir;
};

TEST_F(CityCarsPicture, TheCarsStandOnFourWheelsWithCabinGlassAndLamps) {
    const float y = -float(Cars[0].position[1]);
    LookAt({0.0f, y - 700.0f, 3000.0f, 0.0f}, {140, 2048, 0});  // ahead of them, a little above
    const Picture ahead = DrawCars();
    LookAt({0.0f, y - 700.0f, -3000.0f, 0.0f}, {140, 0, 0});  // behind them
    const Picture behind = DrawCars();
    Arrange(CAR_ROW_Z);
    LookAt({-4200.0f, y - 500.0f, 0.0f, 0.0f}, {70, 3072, 0});  // from their -x side
    const Picture side = DrawCars();
    EXPECT_TRUE(MatchesPicture("city_cars_ahead", ahead));
    EXPECT_TRUE(MatchesPicture("city_cars_behind", behind));
    EXPECT_TRUE(MatchesPicture("city_cars_side", side));
}

}  // namespace

namespace {

// The player's dent lists come built in, not from the level's denting file: a knock on the nose
// must still push the nose of the kit's player car toward its damaged model.
TEST_F(CityCarsPicture, AKnockOnTheNoseDentsThePlayersCar) {
    const float y = -float(Cars[0].position[1]);
    const float x = float(Cars[0].position[0]), z = float(Cars[0].position[2]);
    LookAt({x - 1300.0f, y - 900.0f, z + 1800.0f, 0.0f}, {300, 2048 + 407, 0});  // ahead and to its -x side
    auto drawPlayer = [] {
        RenderInterface.grBufferClear(0xa0b0c0, 0, 0xffff);
        DrawCar(0, -1);
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr), int(info.lfb.strideInBytes / 2), 0, 0, 320, 240);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    };
    const Picture clean = drawPlayer();
    Cars[0].damageZones[0] = 3000;
    Cars[0].damageZones[1] = 2600;
    QueueCarDent(-1);
    ProcessCarDents();
    const Picture dented = drawPlayer();
    EXPECT_TRUE(MatchesPicture("city_car_dented_nose", dented));
    EXPECT_NE(dented.pixels, clean.pixels);
    // The nose corners moved back, the tail stayed where it was.
    const MODEL* model = CleanModels[0];
    ASSERT_NE(model, nullptr);
    const int nose = BodySideVertex(0, 0, 1), tail = BodySideVertex(BODY_STATIONS - 1, 0, 1);
    EXPECT_GT(CarVertices[0][nose].z, model->vertices[nose].z + 30.0f) << "the model frame's front is -z";
    EXPECT_EQ(CarVertices[0][tail].z, model->vertices[tail].z);
    EXPECT_LT(CarHealth[0], CAR_HEALTH_WHOLE);
}

}  // namespace
