// The rear-view mirror: where its window lies, when it is not drawn, the order of its drawing
// with everything it changes put back, and a frame of a street with the mirror looking back
// from the player's car, drawn through the Glide stand-in.
#include <string>
#include <vector>

#include "mapdraw_fixture.h"
#include "missions/cutscene.h"
#include "missions/interview.h"
#include "missions/modes.h"
#include "platform/gameloop.h"
#include "platform/gamesteps.h"
#include "vehicles/roadusers.h"
#include "world/mirror.h"

namespace mapdraw {
namespace {

// Sizes are rounded to the nearest pixel while the corner comes from the unrounded size and is cut
// down. For 320 x 240, w = 116.35 gives 116, and x = 160 - 58.2 = 101.8 gives 101. At scale 0.5 on
// 640 x 480, y = (32 + 9 - 240) x 0.5 + 240 - 32 = 108.5, which gives 108.
TEST(MirrorWindowTest, TheMirrorIsAStripAtTheTopOfTheScreen) {
    struct CASE {
        int32_t width, height;
        float scale;
        MIRROR_WINDOW window;
    };
    // w = 0.3636 W, h = 0.1333 H; x = W/2 - w/2; y = (h/2 + 9 - H/2) x scale + H/2 - h/2.
    const CASE cases[] = {
        {640, 480, 1.0f, {233, 64, 203, 9}},
        {320, 240, 1.0f, {116, 32, 101, 9}},
        {640, 480, 0.5f, {233, 64, 203, 108}},
        {1024, 768, 0.75f, {372, 102, 325, 89}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.scale);
        const MIRROR_WINDOW w = GetMirrorWindow(c.width, c.height, c.scale);
        EXPECT_EQ(w.width, c.window.width);
        EXPECT_EQ(w.height, c.window.height);
        EXPECT_EQ(w.x, c.window.x);
        EXPECT_EQ(w.y, c.window.y);
    }
}

// The watcher is a plain function without state of its own, so the steps gather in this shared
// list; SetUp empties it before each test.
std::vector<std::string> Steps;
void RecordStep(const char* step) { Steps.push_back(step); }

MODEL_SPEC Coloured(std::array<uint8_t, 3> colour, float half) {
    MODEL_SPEC spec = Box(0x30, 0, half);
    for (PackedPolygon& p : spec.model.polygons) p.colours[0] = colour;
    return spec;
}

// The blue building stands two cells ahead of the camera and the red one two cells behind, so a
// pixel's colour tells which way a view looks.
class MirrorTest : public MapScene {
protected:
    // A failed assertion here ends the setup and the test body is not run, but TearDown still is.
    void SetUp() override {
        MapScene::SetUp();
        ASSERT_EQ(InitMirror(15), 1);
        MirrorDistance = 20000.0f;
        DrawDistance = 30000.0f;
        MirrorEnabled = 1;
        FlyByActive = 0;
        BombTriggered = 0;
        MocapScene.MocapSceneActive = 0;
        Steps.clear();
        SCENE scene;
        const float g = 1500;
        // Box supplies a complete spec; its vertices, planes and polygons are then replaced by one
        // flat quad.
        MODEL_SPEC ground = Box(0, 0, 10);
        ground.model.vertices = {{-g, 0, -g}, {g, 0, -g}, {g, 0, g}, {-g, 0, g}};
        ground.model.planes = {{0, 1, 0, 0}};
        PackedPolygon quad;
        quad.type = 1;
        quad.colours[0] = {70, 90, 70};
        ground.model.polygons = {quad};
        scene.models = {ground, Coloured({40, 60, 230}, 500), Coloured({230, 40, 30}, 500)};
        for (int32_t dz = -3; dz <= 3; dz++)
            for (int32_t dx = -2; dx <= 2; dx++) scene.objects.push_back({CENTRE + dx, CENTRE + dz, 0});
        // Heights grow downwards, so a box of half size 500 centred at -500 stands with its base
        // on the ground at 0.
        scene.objects.push_back({CENTRE, CENTRE + 2, 1, -500.0f});
        scene.objects.push_back({CENTRE, CENTRE - 2, 2, -500.0f});
        Load(scene);
        PlaceCamera(CENTRE, CENTRE, 0);
        InitMapRegions();
        Cars[PLAYER_CAR].position[1] = 0;
        // A pitch other than zero lets the pass test tell a restored value from one merely
        // cleared.
        Cars[PLAYER_CAR].pitch = 12;
        Cars[PLAYER_CAR].yaw = 0;
    }
    // The watcher goes first, since a test may end with it still set. The flags are globals that
    // would otherwise carry over into later tests.
    void TearDown() override {
        GameStepWatcher = nullptr;
        FreeMirror();
        MirrorEnabled = 0;
        FlyByActive = 0;
        BombTriggered = 0;
        MocapScene.MocapSceneActive = 0;
        MapScene::TearDown();
    }
};

TEST_F(MirrorTest, NothingIsDrawnWhileTheMirrorIsHidden) {
    struct CASE {
        const char* what;
        int32_t* flag;
    };
    const CASE cases[] = {{"the fly-by", &FlyByActive}, {"the explosion", &BombTriggered},
                          {"a cut-scene", &MocapScene.MocapSceneActive}};
    GameStepWatcher = RecordStep;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        *c.flag = 1;
        DrawMirror();
        // An empty list means that the pass left before its first recorded step. Each flag is
        // cleared after its turn, so every case tests one flag alone.
        EXPECT_TRUE(Steps.empty());
        EXPECT_EQ(MirrorPass, 0);
        *c.flag = 0;
    }
    // The interview hides it once it is passed or failed, not while it runs.
    const struct {
        int32_t state;
        bool drawn;
    } interview[] = {{INTERVIEW_RUNNING, true}, {INTERVIEW_PASSED, false}, {INTERVIEW_FAILED, false}};
    InterviewActive = 1;
    for (const auto& c : interview) {
        InterviewState = c.state;
        // The running case fills the list, and without this the passed and failed cases would seem
        // to draw.
        Steps.clear();
        DrawMirror();
        EXPECT_EQ(!Steps.empty(), c.drawn) << "interview state " << c.state;
    }
    InterviewActive = 0;
    InterviewState = INTERVIEW_INTRO;
}

TEST_F(MirrorTest, ThePassDrawsInOrderAndPutsEverythingBack) {
    ClearDynamicLights();
    const float lamp[3] = {CellCentreX(CENTRE), -300.0f, CellCentreZ(CENTRE) + 2000.0f};
    ASSERT_NE(AddDynamicLight(lamp, 1000, 255, 255, 255), nullptr);
    // Read before the pass, because the light's depth is the one value below expected to stay
    // changed afterwards: it keeps its opposite sign.
    const float lampDepth = DynamicLights[0].z;
    const VECTOR camera = CameraPosition;
    const int32_t width = ScreenWidth, height = ScreenHeight;
    ActiveSpanTable = MainSpanTable;
    // Set only now, so that loading the scene and adding the lamp leave no steps in the list.
    GameStepWatcher = RecordStep;
    DrawMirror();
    GameStepWatcher = nullptr;
    // The entries are compared as text, arguments and spacing included, so rewording a recorded
    // call changes the result as much as reordering it. The border comes after the window is back
    // at the screen's corner. Its top and bottom strips are 2 * b wider and cover the corners, so
    // the side strips need only the mirror's height.
    const std::vector<std::string> expected = {
        "ResetEffectLists()", "SetFarDistance(int32_t(MirrorDistance))", "MirrorDynamicLights()",
        "SetViewWindow(window.x, window.y, 0)", "SetInCarCamera(0)", "SetupViewFrustum()", "DrawMap(1)",
        "DrawFlyingObjects(0)", "DrawPlayerSkids()", "ResetAdditiveTriangles()", "DrawTrafficCars()",
        "FlushAdditiveTriangles()", "DrawEventModels()", "DrawPedestrians()", "DrawPedestrianShadows()",
        "DrawTargetBeacons()", "DrawDeferredModels()", "DrawSky()", "DrawEffects()", "DrawHeadlightPools()",
        "DrawLateModels()", "DrawFlyingObjects(1)", "UpdateCamera(1)", "SetViewWindow(0, 0, 0)",
        "DrawSolidRect(left - b, top - b, width + 2 * b, b, BORDER_COLOUR)",
        "DrawSolidRect(left - b, top + height, width + 2 * b, b, BORDER_COLOUR)",
        "DrawSolidRect(left - b, top, b, height, BORDER_COLOUR)",
        "DrawSolidRect(left + width, top, b, height, BORDER_COLOUR)", "SetFarDistance(int32_t(saved.drawDistance))",
    };
    EXPECT_EQ(Steps, expected);
    EXPECT_EQ(DynamicLights[0].z, -lampDepth) << "the mirrored view sees the light's depth the other way";
    EXPECT_EQ(ScreenWidth, width);
    EXPECT_EQ(ScreenHeight, height);
    EXPECT_EQ(ActiveSpanTable, MainSpanTable);
    EXPECT_EQ(MirrorPass, 0);
    EXPECT_EQ(Cars[PLAYER_CAR].pitch, 12);
    EXPECT_EQ(Cars[PLAYER_CAR].yaw, 0);
    EXPECT_EQ(CameraPosition.x, camera.x);
    EXPECT_EQ(CameraPosition.y, camera.y);
    EXPECT_EQ(CameraPosition.z, camera.z);
    EXPECT_EQ(ViewWindow.left, 0.0f);
    EXPECT_EQ(ViewWindow.right, float(width));
}

TEST_F(MirrorTest, TheMirrorShowsWhatIsBehindTheCarInsideItsBorder) {
    ClearScreen();
    // The main view must come first, as the mirror is drawn over the top of it.
    DrawFrame();
    DrawMirror();
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("world_mirror", frame));
    // The mirror: 116 x 32 pixels from (102, 9) on this 320 x 240 screen.
    const uint16_t border = uint16_t((0x11 >> 3) << 11 | (0x11 >> 2) << 5 | (0x11 >> 3));
    // The border colour packs to 2 << 11 | 4 << 5 | 2 = 0x1082. The probes lie just outside the
    // mirror: rows 7 and 8 above its first row 9, row 41 = 9 + 32 below, and column 218 = 102 +
    // 116 to the right.
    EXPECT_EQ(frame.At(160, 7), border);
    EXPECT_EQ(frame.At(160, 8), border);
    EXPECT_EQ(frame.At(100, 20), border);
    EXPECT_EQ(frame.At(218, 20), border);
    EXPECT_EQ(frame.At(160, 41), border);
    const auto red = [](uint16_t p) { return (p >> 11) << 3; };
    const auto blue = [](uint16_t p) { return (p & 31) << 3; };
    int behind = 0, ahead = 0;
    // Row 30 and columns 104 to 215 lie wholly inside the mirror, so neither the border nor the
    // main view can add to this count.
    for (int x = 104; x < 216; x++) behind += red(frame.At(x, 30)) > 150 && blue(frame.At(x, 30)) < 100;
    // Row 150 is well below the mirror and shows the main view alone.
    for (int x = 0; x < 320; x++) ahead += blue(frame.At(x, 150)) > 150 && red(frame.At(x, 150)) < 100;
    EXPECT_GT(behind, 20) << "the red building behind the car fills the mirror";
    EXPECT_GT(ahead, 20) << "the blue building ahead in the main view";
    // The other half of the proof: the building behind the car must not show anywhere along this
    // row of the main view.
    for (int x = 0; x < 320; x++) EXPECT_FALSE(red(frame.At(x, 150)) > 150 && blue(frame.At(x, 150)) < 100) << x;
}

}  // namespace
}  // namespace mapdraw
