// The mirror pass. Everything the pass changes for its view (the span table, the far distance,
// the screen size, the car's angles, the camera) is put back before it returns.
#include "world/mirror.h"

#include <cmath>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/polygon/shine.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/hud.h"
#include "missions/cutscene.h"
#include "missions/eventscript.h"
#include "missions/interview.h"
#include "missions/modes.h"
#include "platform/draw2d.h"
#include "platform/gameloop.h"
#include "platform/gamesteps.h"
#include "vehicles/cameras.h"
#include "vehicles/car_draw.h"
#include "vehicles/cars.h"
#include "vehicles/roadusers.h"
#include "vehicles/skids.h"
#include "world/effects.h"
#include "world/lighting.h"
#include "world/map.h"
#include "world/smashables.h"
#include "world/spans.h"

namespace {

constexpr float MIRROR_WIDTH_SHARE = 0.36363637f;
constexpr float MIRROR_HEIGHT_SHARE = 0.13333334f;
constexpr float MIRROR_DROP = 9.0f;  // pixels between the screen's top and the mirror at full scale
constexpr uint32_t BORDER_COLOUR = 0x111111;
constexpr FxU16 FARTHEST_DEPTH = 0xffff;

struct SAVED_VIEW {
    float drawDistance;
    int32_t screenWidth, screenHeight;
    VECTOR camera;
};

// The test is negated so that zero, negative and not-a-number edges all give 0; converting a
// negative one to an unsigned value would be undefined. Edges past the screen are held to its
// size.
FxU32 ClampEdge(float edge, int32_t limit) {
    if (!(edge > 0.0f)) return 0;
    return edge >= float(limit) ? FxU32(limit) : FxU32(edge);
}

// The view window sits inside the full screen, not the mirror's smaller one, so its clip is set
// against the full screen before the mirror's part of it is cleared.
void ClipToMirror(int32_t fullWidth, int32_t fullHeight) {
    if (!RenderInterfaceReady) return;
    RenderInterface.grClipWindow(ClampEdge(ViewWindow.left, fullWidth), ClampEdge(ViewWindow.top, fullHeight),
                                 ClampEdge(ViewWindow.right, fullWidth), ClampEdge(ViewWindow.bottom, fullHeight));
    RenderInterface.grBufferClear(0, 0, FARTHEST_DEPTH);
}

void LookBackFromThePlayersCar() {
    CAR_STATE& car = Cars[PLAYER_CAR];
    const int16_t pitch = car.pitch, yaw = car.yaw;
    // The camera is set from the car, so the car is turned for a moment: yaw by half a turn, 3000
    // becoming 952, and pitch reversed. Its own angles return before the scene is drawn.
    car.pitch = int16_t(-pitch & ANGLE_MASK);
    car.yaw = int16_t((yaw + 2048) & ANGLE_MASK);
    GAME_STEP(SetInCarCamera(0));
    car.pitch = pitch;
    car.yaw = yaw;
}

void DrawSkidsWithoutFog() {
    const bool fog = FogOn == 1 && RenderInterfaceReady;
    if (fog) RenderInterface.grFogMode(GR_FOG_DISABLE);
    GAME_STEP(DrawPlayerSkids());
    if (ChasePlayback == 1) GAME_STEP(DrawLeadCarSkids());
    if (fog) RenderInterface.grFogMode(GR_FOG_WITH_TABLE);
}

void DrawMirrorScene() {
    GAME_STEP(SetupViewFrustum());
    GAME_STEP(DrawMap(1));
    GAME_STEP(DrawFlyingObjects(0));
    DrawSkidsWithoutFog();
    // The additive triangles gather while the traffic is drawn and are flushed right after it, so
    // the list must start empty.
    GAME_STEP(ResetAdditiveTriangles());
    GAME_STEP(DrawTrafficCars());
    GAME_STEP(FlushAdditiveTriangles());
    GAME_STEP(DrawEventModels());
    GAME_STEP(DrawPedestrians());
    GAME_STEP(DrawPedestrianShadows());
    GAME_STEP(DrawTargetBeacons());
    // In fog the deferred models are drawn with translucency off; the setting returns right after,
    // for the sky and effects.
    const uint32_t translucency = TranslucencyEnabled;
    if (FogOn == 1) TranslucencyEnabled = 0;
    GAME_STEP(DrawDeferredModels());
    TranslucencyEnabled = translucency;
    GAME_STEP(DrawSky());
    if (HelicopterOn == 1) GAME_STEP(HandleHelicopter(1));
    GAME_STEP(DrawEffects());
    GAME_STEP(DrawHeadlightPools());
    GAME_STEP(DrawLateModels());
    GAME_STEP(DrawFlyingObjects(1));
}

void DrawMirrorBorder(float left, float top, float width, float height) {
    const float b = ViewWindowScale >= 0.5f ? 2.0f : 1.0f;
    // The bars lie outside the mirror. The top and bottom ones are wider by a bar at each end and
    // cover the corners, so the side ones need only the mirror's height.
    GAME_STEP(DrawSolidRect(left - b, top - b, width + 2 * b, b, BORDER_COLOUR));
    GAME_STEP(DrawSolidRect(left - b, top + height, width + 2 * b, b, BORDER_COLOUR));
    GAME_STEP(DrawSolidRect(left - b, top, b, height, BORDER_COLOUR));
    GAME_STEP(DrawSolidRect(left + width, top, b, height, BORDER_COLOUR));
}

}  // namespace

// Sizes are shares of the screen, and the scale moves y from the centred place towards the top.
// For 640 by 480 at scale 1 the mirror is 233 by 64 at x 203, y 9; at scale 0.5, y is 108.
MIRROR_WINDOW GetMirrorWindow(int32_t screenWidth, int32_t screenHeight, float viewScale) {
    const float w = MIRROR_WIDTH_SHARE * float(screenWidth), h = MIRROR_HEIGHT_SHARE * float(screenHeight);
    const float halfW = float(screenWidth / 2), halfH = float(screenHeight / 2);
    MIRROR_WINDOW window;
    window.width = int32_t(std::lround(w));
    window.height = int32_t(std::lround(h));
    window.x = int32_t(halfW - w / 2);
    window.y = int32_t((h / 2 + MIRROR_DROP - halfH) * viewScale + (halfH - h / 2));
    return window;
}

void MirrorDynamicLights() {
    for (int32_t i = 0; i < DynamicLightCount && i < DYNAMIC_LIGHT_LIMIT; i++) DynamicLights[i].z = -DynamicLights[i].z;
}

// The interview's verdict is shown on the open road, without the mirror.
static bool IsInterviewOver() {
    return InterviewActive && (InterviewState == INTERVIEW_PASSED || InterviewState == INTERVIEW_FAILED);
}

int IsMirrorHidden() {
    return IsInterviewOver() || MocapScene.MocapSceneActive || GetDirectorMode() != 0 || FlyByActive || BombTriggered;
}

void DrawMirror() {
    if (IsMirrorHidden()) return;
    const SAVED_VIEW saved = {DrawDistance, ScreenWidth, ScreenHeight, CameraPosition};
    GAME_STEP(ResetEffectLists());
    ActiveSpanTable = MirrorSpanTable;
    GAME_STEP(SetFarDistance(int32_t(MirrorDistance)));
    GAME_STEP(MirrorDynamicLights());
    // Stays set until the border is drawn; ToView in litter.cpp flips x while it is set.
    MirrorPass = 1;
    // Taken from the saved sizes, because the screen size is replaced by the mirror's next.
    const MIRROR_WINDOW window = GetMirrorWindow(saved.screenWidth, saved.screenHeight, ViewWindowScale);
    ScreenWidth = window.width;
    ScreenHeight = window.height;
    GAME_STEP(SetViewWindow(window.x, window.y, 0));
    ClipToMirror(saved.screenWidth, saved.screenHeight);
    TransformStamp++;
    // Objects are stamped with this number when drawn; without a new one, DrawCellObjects would
    // skip those that another pass had stamped.
    RenderFrameCount++;
    LookBackFromThePlayersCar();
    DrawMirrorScene();
    GAME_STEP(UpdateCamera(1));
    // Copied before SetViewWindow replaces it, since the border is placed by the mirror's edges
    // but drawn once the full screen size is back.
    const VIEW_WINDOW drawn = ViewWindow;
    ScreenWidth = saved.screenWidth;
    ScreenHeight = saved.screenHeight;
    GAME_STEP(SetViewWindow(0, 0, 0));
    DrawMirrorBorder(drawn.left, drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top);
    MirrorPass = 0;
    GAME_STEP(SetFarDistance(int32_t(saved.drawDistance)));
    // The table is not among the saved values; it goes to the main one whatever it was before.
    ActiveSpanTable = MainSpanTable;
    CameraPosition = saved.camera;
}
