// Pedestrians in the sample city as the kit writes it: the motion capture initialised from the
// kit's files and the level's figure models, a few figures put on the start street in different
// poses and drawn through the Glide stand-in.
#include <filesystem>

#include "datakit/city_level.h"
#include "datakit/city_pedestrians.h"
#include "datakit/city_plan.h"
#include "vehicles/ground.h"
#include "vehicles/mocap.h"
#include "vehicles/pedestrians.h"
#include "world/effects_ground.h"
#include "world/level.h"
#include "world/mapdraw_fixture.h"
#include "world/sidefiles.h"
#include "world/sky.h"

namespace mapdraw {
namespace {

// Builds the sample city on disk, loads it as a level and checks both the drawing of pedestrians
// and the start of motion capture. SetUp stops short of InitMotionCapture, so a test can first
// take away a model name or a motion file and watch the call fail. The picture test places five
// figures relative to the start street and draws the same view without and with them. Success and
// failure are read from the return value, PedestriansEnabled and the text of debug.log.
class PedestrianPicture : public MapScene {
protected:
    void SetUp() override {
        MapScene::SetUp();
        CurrentCity = 0;
        ASSERT_EQ(WriteCityLevel("."), 1);
        ASSERT_EQ(WritePedestrianMotion("."), 1);
        FreePagePalettes();
        LoadPagePalettes("LEVELS\\MIAMI.D3D");
        AllocRegionData();
        AllocRoadTiles();
        ASSERT_EQ(LoadLevel(), 1);
        MaxPedestrians = 32;
    }
    void TearDown() override {
        FreeMotionCapture();
        PedestriansEnabled = 0;
        FreePagePalettes();
        MapScene::TearDown();
    }
    // A log that does not exist reads as empty text, so a missing message fails the search instead
    // of the file read.
    static std::string Log() { return PathExists("debug.log") ? ReadBytes("debug.log") : std::string(); }

    // A figure `ahead` along the camera's heading and `side` across it, in a pose.
    static PEDESTRIAN* PlaceFigure(float ahead, float side, int32_t yaw, int32_t state, int32_t frame, int32_t set) {
        const CITY_START& start = CityPlan.start;
        const float s = GetSine(start.heading), c = GetCosine(start.heading);
        PEDESTRIAN* p = &Pedestrians[AllocPedestrian()];
        p->kind = state == PED_SITTING ? PED_SITTER : PED_WALKER;
        // Ahead is the heading's vector (s, c) and side is the vector (c, -s) at right angles to
        // it. At heading 0, ahead 900 and side -250 land at start.x - 250, start.z + 900.
        p->position[0] = float(start.x) + s * ahead + c * side;
        p->position[2] = float(start.z) + c * ahead - s * side;
        p->angles[0] = 2048;
        // The yaw is relative to the street's heading, and the mask brings sums such as 0 - 1024
        // back into the range of angles.
        p->angles[1] = int16_t((start.heading + yaw) & ANGLE_MASK);
        SetPedestrianState(p, state);
        p->frame = frame;
        p->textureSet = set;
        return p;
    }
};

TEST_F(PedestrianPicture, FiguresWalkSitAndDiveOnTheStartStreet) {
    ASSERT_EQ(InitMotionCapture(), 1) << Log();
    EXPECT_NE(Log().find("Motion capture has been initialised."), std::string::npos);
    ASSERT_EQ(PedestriansEnabled, 1);
    InitPedestrians();
    // Facing the camera mid-stride, walking away, crossing, sitting and diving.
    PlaceFigure(900, -250, 0, PED_WALKING, 8, 0);
    PlaceFigure(1300, 250, 2048, PED_WALKING, 20, 1);
    PlaceFigure(1700, -600, -1024, PED_WALKING, 0, 2);
    PlaceFigure(1500, 700, 1024, PED_SITTING, 0, 3);
    PlaceFigure(2300, 0, 1024, PED_DIVING, 18, 4);
    const CITY_START& start = CityPlan.start;
    // The viewpoint is 1500 behind the start, so a figure placed 900 ahead stands 2400 from the
    // camera.
    const int32_t x = start.x - int32_t(GetSine(start.heading) * 1500), z = start.z - int32_t(GetCosine(start.heading) * 1500);
    Cars[PLAYER_CAR].position[0] = x;
    Cars[PLAYER_CAR].position[2] = z;
    CameraPosition = {float(x), 0.0f, float(z), 0};
    InitMapRegions();
    for (int tick = 0; tick < 16; tick++) UpdateMapFocus(0);
    const int32_t at[3] = {x, 0, z};
    // The camera's y has the opposite sign to the ground height: ground at 100 puts the camera at
    // -400, which is 300 above it.
    CameraPosition.y = -(float(GetGroundHeightInt(at)) + 300.0f);
    CameraAngles = {0, int16_t(start.heading), 0};
    // The matrix and frustum come after the position and angles are final, since they are set up
    // from the view to be drawn.
    UpdateCameraMatrix();
    SetupViewFrustum();
    for (int tick = 0; tick < 16; tick++) DrawMap(0);
    SetupSky();
    auto draw = [](bool figures) {
        ClearScreen();
        DrawFrame();
        DrawDeferredModels();
        if (figures) DrawPedestrians();
        DrawSky();
        return Frame();
    };
    const Picture without = draw(false);
    // Reset between the two draws, so the count covers only the one that includes the figures.
    PedShadowCount = 0;
    const Picture frame = draw(true);
    EXPECT_TRUE(MatchesPicture("pedestrians_street", frame));
    EXPECT_EQ(PedShadowCount, 5) << "every figure drawn is queued for its shadow";
    int changed = 0;
    // Both frames share one view, so a pixel that differs is due to the figures.
    for (size_t i = 0; i < frame.pixels.size(); i++) changed += frame.pixels[i] != without.pixels[i];
    EXPECT_GT(changed, 1500) << "the figures cover part of the street";
}

TEST_F(PedestrianPicture, WithoutTheFigureModelsPedestriansAreDisabled) {
    // Load a level whose model names lack the figures.
    FreeModelNames();
    // The old log is removed so that a message found below must come from this call.
    std::filesystem::remove("debug.log");
    EXPECT_EQ(InitMotionCapture(), 0);
    EXPECT_EQ(PedestriansEnabled, 0);
    EXPECT_NE(Log().find("Could not find required models.  Pedestrians have been disabled."), std::string::npos);
    std::filesystem::remove("debug.log");
}

TEST_F(PedestrianPicture, AMissingMotionFileDisablesPedestrians) {
    std::filesystem::remove("DIVE.MCD");
    std::filesystem::remove("debug.log");
    EXPECT_EQ(InitMotionCapture(), 0);
    EXPECT_EQ(PedestriansEnabled, 0);
    const std::string log = Log();
    EXPECT_NE(log.find("Attempting to load file: DIVE.MCD"), std::string::npos);
    EXPECT_NE(log.find("Unable to Load file!  Pedestrians have been disabled."), std::string::npos);
    EXPECT_EQ(log.find("Motion capture has been initialised."), std::string::npos);
    // A failure must leave no buffer behind, including those for the motion files that are
    // present.
    for (uint8_t* buffer : MocapBuffers) EXPECT_EQ(buffer, nullptr);
}

}  // namespace
}  // namespace mapdraw
