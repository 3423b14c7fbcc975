// The 3D view window inside the screen, the view-size steps and the reciprocal table.
#include <cmath>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"

float FocalLength = DEFAULT_FOCAL_LENGTH;
float InvCellSize = 1.0f / 3000.0f;
// The scale ReciprocalTable was last built for; SetViewWindow rebuilds the table when the clamped
// scale differs from it.
float LastTableScale = VIEW_SCALE_UNBUILT;
VIEW_WINDOW ViewWindow;
FLOAT_POINT ScreenCentre;
FLOAT_POINT SnapScreenCentre;
float ReciprocalTable[RECIPROCAL_TABLE_SIZE];
int32_t PendingViewUpdates;
int32_t RenderFrameCount;
int32_t TransformStamp;
int32_t SpriteFarDistance = RECIPROCAL_TABLE_SIZE;
int32_t WheelAlphaTest = 1;

constexpr float VIEW_SCALE_STEP_FLOOR = 0.2f;
constexpr FxU16 FARTHEST_DEPTH = 0xffff;

float ClampDrawDistance(float distance) {
    // NaN, infinity and distances at or before the near plane all give the default. The cap keeps
    // the result within the reciprocal table's index range.
    if (!std::isfinite(distance) || distance <= NEAR_PLANE_Z) return DEFAULT_DRAW_DISTANCE;
    const float farthest = float(RECIPROCAL_TABLE_SIZE - 1);
    return distance > farthest ? farthest : distance;
}

int ReciprocalIndex(float depth) {
    // Written as a negation so that NaN also lands on entry 0 and never reaches the conversion to
    // int.
    if (!(depth >= 0.0f)) return 0;
    if (depth >= float(RECIPROCAL_TABLE_SIZE - 1)) return RECIPROCAL_TABLE_SIZE - 1;
    return int(depth);
}

// A scale from outside the view's range (a damaged setting, a stray write) would empty the
// table or place the window off the screen.
static float ClampViewScale(float scale) {
    if (!std::isfinite(scale) || scale > 1.0f) return 1.0f;
    return scale < VIEW_SCALE_SMALLEST ? VIEW_SCALE_SMALLEST : scale;
}

void BuildReciprocalTable() {
    // At 640 pixels and scale 1, k is 1 and entry 200 holds 0.005; at 1280 pixels it holds 0.01.
    // Entry 0 is set apart to avoid dividing by zero.
    const float k = ViewWindowScale * float(ScreenWidth) / 640.0f;
    ReciprocalTable[0] = 0.0f;
    for (int i = 1; i < RECIPROCAL_TABLE_SIZE; i++) ReciprocalTable[i] = k / float(i);
}

static void PlaceViewWindow(int x, int y, float scale) {
    const float width = float(ScreenWidth), height = float(ScreenHeight);
    // While a level loads, the window is the whole screen, whatever the offset and scale.
    if (LevelLoading) {
        ViewWindow = {0.0f, width, 0.0f, height};
        return;
    }
    // On a 640x480 screen at scale 0.5 without offset, left is 320 - 160 = 160 and right 480, top
    // is 120 and bottom 360.
    ViewWindow.left = float(ScreenWidth / 2 + x) - width * scale / 2.0f;
    ViewWindow.top = float(ScreenHeight / 2 + y) - height * scale / 2.0f;
    ViewWindow.right = ViewWindow.left + width * scale;
    ViewWindow.bottom = ViewWindow.top + height * scale;
}

static void PlaceScreenCentre(int x, int y) {
    ScreenCentre = {float(ScreenWidth / 2 + x), float(ScreenHeight / 2 + y)};
    SnapScreenCentre = {float(ScreenWidth / 2) + (float(x) + SNAP_BIAS),
                        float(ScreenHeight / 2) + (float(y) + SNAP_BIAS)};
}

// Truncated, and held on the screen: an offset window must not hand the clip a negative edge.
static FxU32 ClipEdge(float edge, int32_t limit) {
    if (!(edge > 0.0f)) return 0;
    return edge >= float(limit) ? FxU32(limit) : FxU32(int32_t(edge));
}

static void ClipToViewWindow() {
    RenderInterface.grClipWindow(ClipEdge(ViewWindow.left, ScreenWidth), ClipEdge(ViewWindow.top, ScreenHeight),
                                 ClipEdge(ViewWindow.right, ScreenWidth), ClipEdge(ViewWindow.bottom, ScreenHeight));
}

static void ClipAndClear(int mode) {
    if (!RenderInterfaceReady) return;
    // Only the low byte selects the mode. A Glide clear is confined to the clip window, so mode 1
    // opens the clip to clear the whole screen, while mode 2 clears just the view window.
    switch (mode & 0xff) {
    case 1:
        RenderInterface.grClipWindow(0, 0, FxU32(ScreenWidth), FxU32(ScreenHeight));
        RenderInterface.grBufferClear(0, 0, FARTHEST_DEPTH);
        ClipToViewWindow();
        break;
    case 2:
        ClipToViewWindow();
        RenderInterface.grBufferClear(0, 0, FARTHEST_DEPTH);
        break;
    default:
        ClipToViewWindow();
        break;
    }
}

void SetViewWindow(int x, int y, int mode) {
    // Clamped in the global itself, because BuildReciprocalTable reads it from there. The window
    // is placed before ClipAndClear, which takes its edges from ViewWindow.
    ViewWindowScale = ClampViewScale(ViewWindowScale);
    const float scale = ViewWindowScale;
    if (LastTableScale != scale) {
        LastTableScale = scale;
        BuildReciprocalTable();
    }
    PlaceViewWindow(x, y, scale);
    PlaceScreenCentre(x, y);
    ClipAndClear(mode);
    SetD3DDepthScale(scale);
}

void ShrinkViewWindow() {
    // The floor is tested before the step, so a scale just above 0.2 still shrinks by a full step;
    // SetViewWindow then applies the lower limit.
    if (ViewWindowScale > VIEW_SCALE_STEP_FLOOR) ViewWindowScale -= VIEW_SCALE_STEP;
    SetViewWindow(0, 0, 1);
    PendingViewUpdates = 2;
}

// Steps of 0.05 do not add up to 1 exactly, so a scale that lands next to it becomes 1.
void GrowViewWindow() {
    if (ViewWindowScale < 1.0f) ViewWindowScale += VIEW_SCALE_STEP;
    if (ViewWindowScale > 0.99f && ViewWindowScale < 1.01f) ViewWindowScale = 1.0f;
    SetViewWindow(0, 0, 1);
    PendingViewUpdates = 2;
}
