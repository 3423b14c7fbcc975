// The mission fly-by: the flight from key to key on a Catmull-Rom spline whose parameter keeps
// the camera's speed continuous across unevenly spaced keys, the letterbox that opens over the
// last 128 frames and the fade in from black.
#include <cstdio>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "missions/runtime.h"
#include "platform/draw2d.h"
#include "platform/gameloop.h"
#include "platform/input.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/flyby.h"

// Flies the camera through FlyByKeys and draws the bars and fade over it. StartMissionFlyBy loads
// the keys and sets the opening state; after that UpdateFlyBy advances the flight by ticks, and
// DrawCinematicOverlay presents frames from the state it leaves. FlyByKeyIndex names the key at
// the start of the current segment, and the spline also needs the key before it and the two after
// it. A mission message holds the flight still until its frames have run out.
constexpr uint32_t FLYBY_CUT_KEY = 1;  // Escape
constexpr int32_t FLYBY_FIRST_FADE = 204;

FLYBY_KEY FlyByKeys[FLYBY_KEY_COUNT];
int32_t FlyByDone, FlyByRunning, FlyByKeyIndex, FlyByFrame, FlyByLastKey;
uint8_t FlyByCut;
int32_t LetterboxHeight, LetterboxStep, FullScreenHeight;
int32_t FadeStart, FadeLevel;
float FlyByZoom;
QUATERNION CameraQuaternion;

// ---- Splines -------------------------------------------------------------------------------

float FlyByTimeToSpline(float x, float f0, float f1, float f2, float f3) {
    float a = f0 - f1;
    const float b = f2 - f1;
    float c = f3 - f1;
    // An outer key on the same frame as its neighbour, as the closing copy is, counts as one
    // segment length away. The speed at that end is then the segment's average; without this it
    // would be twice that.
    if (b == c) c = 2 * b;
    if (a == 0) a = -b;
    const float u = x - f1;
    // The cubic runs from 0 at f1 to 1 at f2. Its slope is s0 = 2 / (f2 - f0) at the start and s1
    // - s0 = 2 / (f3 - f1) at the end, which is also the next segment's starting slope.
    const float s0 = 2 / (b - a), s1 = 2 * (b + c - a) / (c * (b - a));
    // For frames 0, 10, 20, 30 the slopes are s0 = 0.1 and s1 = 0.2; the cubic and square terms
    // vanish and u / 10 remains.
    return ((s1 * b - 2) / (b * b * b)) * u * u * u + ((3 - b * (s0 + s1)) / (b * b)) * u * u + s0 * u;
}

float SplineScalar(float t, float p0, float p1, float p2, float p3) {
    const float t2 = t * t, t3 = t2 * t;
    // Passes through p1 at t = 0 and p2 at t = 1; halfway the weights are -1/16, 9/16, 9/16 and
    // -1/16.
    return 0.5f * ((-t3 + 2 * t2 - t) * p0 + (3 * t3 - 5 * t2 + 2) * p1 + (-3 * t3 + 4 * t2 + t) * p2 + (t3 - t2) * p3);
}

void SplineVector(float t, const float* p0, const float* p1, const float* p2, const float* p3, float* out) {
    for (int i = 0; i < 3; i++) out[i] = SplineScalar(t, p0[i], p1[i], p2[i], p3[i]);
}

QUATERNION SplineQuaternion(float t, const QUATERNION& q0, const QUATERNION& q1, const QUATERNION& q2,
                            const QUATERNION& q3) {
    QUATERNION q{};
    // Blending the parts separately does not keep unit length, so PlaceCameraOnSpline normalises
    // the result before a matrix is made from it.
    q.x = SplineScalar(t, q0.x, q1.x, q2.x, q3.x);
    q.y = SplineScalar(t, q0.y, q1.y, q2.y, q3.y);
    q.z = SplineScalar(t, q0.z, q1.z, q2.z, q3.z);
    q.w = SplineScalar(t, q0.w, q1.w, q2.w, q3.w);
    return q;
}

VECTOR RotateVectorByQuaternion(const VECTOR& v, const QUATERNION& q) {
    // q v q* through the rotation matrix of the unit quaternion.
    MATRIX m;
    FloatQuatToMatrix(&q, &m);
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z, 0.0f};
}

void SetCameraFromQuaternion(const QUATERNION* q) {
    FloatQuatToMatrix(q, &CameraMatrix);
    const auto& m = CameraMatrix.m;
    // The matrix entries are at most about 1, so they are scaled up before the integer conversion,
    // which would otherwise cut nearly all of them to 0.
    CameraAngles.y = int16_t(ArcTan2(int32_t(-m[2][0] * 100000.0f), int32_t(m[2][2] * 100000.0f)));
    TransposeMatrix(&CameraMatrix, &CameraMatrixTransposed);
}

// The keys either side of the segment are clamped to the table; an absent one holds zeros,
// as the flight's own keys do past its ends.
static const FLYBY_KEY& KeyAt(int32_t k) {
    static const FLYBY_KEY none{};
    return k >= 0 && k < FLYBY_KEY_COUNT ? FlyByKeys[k] : none;
}

static void PlaceCameraOnSpline(int32_t frame, const FLYBY_KEY& a, const FLYBY_KEY& b, const FLYBY_KEY& c,
                                const FLYBY_KEY& d) {
    const float t = FlyByTimeToSpline(float(frame), float(a.frame), float(b.frame), float(c.frame), float(d.frame));
    float position[3];
    SplineVector(t, a.position, b.position, c.position, d.position, position);
    QUATERNION q = SplineQuaternion(t, a.rotation, b.rotation, c.rotation, d.rotation);
    QuatNormalise(&q);
    SetCameraFromQuaternion(&q);
    FocalLength = FlyByZoom = SplineScalar(t, a.zoom, b.zoom, c.zoom, d.zoom);
    CameraPosition = {position[0], position[1], position[2], 0.0f};
    CameraQuaternion = q;
}

void InterpolateFlyByCamera(int32_t frame, int32_t k) {
    PlaceCameraOnSpline(frame, KeyAt(k - 1), KeyAt(k), KeyAt(k + 1), KeyAt(k + 2));
}

void InterpolateFlyByKeys(const FLYBY_KEY* keys, int32_t count, int32_t frame, int32_t k) {
    if (count <= 0) return;
    // Past either end the end key is repeated, and its equal frame is handled by the two
    // substitutions in FlyByTimeToSpline.
    const auto at = [&](int32_t i) -> const FLYBY_KEY& { return keys[i < 0 ? 0 : i >= count ? count - 1 : i]; };
    PlaceCameraOnSpline(frame, at(k - 1), at(k), at(k + 1), at(k + 2));
}

// ---- The flight ----------------------------------------------------------------------------

void StartMissionFlyBy() {
    FlyByActive = 1;
    FlyByDone = 0;
    FlyByCut = 0;
    // ReadFlyByFile leaves the table alone when the file can't be opened, so the last flight's
    // keys are marked absent here first.
    for (FLYBY_KEY& key : FlyByKeys) key.flags = 0;
    FlyByRunning = 0;
    char path[64];
    std::snprintf(path, sizeof path, "SCRIPTS\\FLYBY\\MISSION%d.FBD", MissionNumber);
    if (!ReadFlyByFile(path)) {
        FlyByActive = 0;
        return;
    }
    FlyByRunning = 1;
    // Key 0 only shapes the curve; the camera starts at key 1.
    FlyByKeyIndex = 1;
    FlyByFrame = FlyByKeys[1].frame;
    CameraPosition = {FlyByKeys[1].position[0], FlyByKeys[1].position[1], FlyByKeys[1].position[2], 0.0f};
    LetterboxHeight = ScreenHeight * 3072;
    // Takes the height from three quarters to full in 128 steps: with 480 rows it starts at 360
    // and gains 0.9375 of a row each time.
    LetterboxStep = ScreenHeight * 8;
    FadeStart = FLYBY_FIRST_FADE;
    // The flight starts from black and brightens.
    FadeLevel = 255;
    // PlaceLetterbox overwrites ScreenHeight during the flight, so the full height is kept here
    // for the bars and for EndFlyBy.
    FullScreenHeight = ScreenHeight;
}

static bool IsKeyPresent(int32_t k) { return k >= 0 && k < FLYBY_KEY_COUNT && (FlyByKeys[k].flags & FLYBY_KEY_PRESENT); }

// The view is given its whole height back here: when the game runs several ticks to a frame
// the overlay that would restore it may not be drawn again before the flight is cleared.
static void EndFlyBy(bool cut) {
    FlyByRunning = 0;
    FlyByDone = 1;
    if (cut) FlyByCut = 1;
    CameraYaw = (Cars[PLAYER_CAR].heading + ChaseCameraYawOffset) & 0xfff;
    LetterboxHeight = FullScreenHeight * 4096;
    if (FullScreenHeight > 0 && ScreenHeight != FullScreenHeight) {
        ScreenHeight = FullScreenHeight;
        SetViewWindow(0, 0, 1);
    }
}

static void FlyOneFrame() {
    InterpolateFlyByCamera(FlyByFrame, FlyByKeyIndex);
    if (FlyByFrame + FLYBY_OPENING_FRAMES > KeyAt(FlyByLastKey).frame) {
        LetterboxHeight += LetterboxStep;
        if (LetterboxHeight > FullScreenHeight * 4096) LetterboxHeight = FullScreenHeight * 4096;
    }
    // From 255 the fade takes 128 flown frames to reach 0.
    FadeLevel = FadeLevel > 2 ? FadeLevel - 2 : 0;
    FlyByFrame++;
}

void UpdateFlyBy() {
    if (!FlyByRunning) return;
    if (MissionState.MessageFrames != 0) {
        MissionState.MessageFrames--;
        if (FadeStart != 0) FadeStart = FadeStart > 4 ? FadeStart - 4 : 0;
        return;
    }
    // Without a key two ahead there is no full segment to fly, so a file with too few keys also
    // ends here, marked as cut.
    if (KeyState[FLYBY_CUT_KEY] || !IsKeyPresent(FlyByKeyIndex + 2)) return EndFlyBy(true);
    if (FlyByFrame == KeyAt(FlyByKeyIndex + 1).frame) {
        // This tick only changes the segment; FlyByFrame stays and is drawn on the next one. Keys
        // sharing a frame are passed here before their zero-length segment could be divided by.
        FlyByKeyIndex++;
        if (!IsKeyPresent(FlyByKeyIndex + 2)) EndFlyBy(false);
        return;
    }
    FlyOneFrame();
}

// ---- The overlay ---------------------------------------------------------------------------

// Each pixel scaled by 1 - level / 255.
static void DarkenScreen(int32_t level) {
    const float w = float(ScreenWidth), h = float(ScreenHeight), c = float(level);
    GrVertex v[4]{};
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int k = 0; k < 4; k++) {
        v[k].x = corners[k][0];
        v[k].y = corners[k][1];
        v[k].r = v[k].g = v[k].b = c;
        v[k].a = 255.0f;
        v[k].oow = Get2DVertexW();
    }
    // The quad must cover the picture whatever its depth, so the test is off while it is drawn and
    // the W-buffer is restored afterwards.
    RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    UseColourCombine(COMBINE_VERTEX_COLOUR);
    UseBlendMode(BLEND_DARKEN_COLOUR);
    RenderInterface.guDrawTriangleWithClip(&v[0], &v[1], &v[2]);
    RenderInterface.guDrawTriangleWithClip(&v[2], &v[3], &v[0]);
    RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    CurrentColorCombine = -1;
}

static void PlaceLetterbox() {
    const int32_t rows = LetterboxHeight / 4096;
    if (rows > 0 && rows != ScreenHeight) {
        ScreenHeight = rows;
        // Half of the missing rows go above the view: 360 of 480 rows start at row 60.
        SetViewWindow(0, (FullScreenHeight - rows) / 2, 1);
    }
    if (PendingViewUpdates) {
        SetViewWindow(0, (FullScreenHeight - ScreenHeight) / 2, 1);
        PendingViewUpdates--;
    }
}

void DrawCinematicOverlay() {
    if (!RenderInterfaceReady) return;
    const bool message = MissionState.MessageFrames != 0;
    if (message) {
        RenderInterface.grBufferClear(0, 0, 0xffff);
        ShowMissionMessage(MissionState.MessageText);
        // The message brightens as UpdateFlyBy lowers FadeStart; after the swap the level returns
        // to 255 so that the flight still starts from black.
        FadeLevel = FadeStart;
    }
    if (FadeLevel != 0) DarkenScreen(FadeLevel);
    RenderInterface.grBufferSwap(0);
    if (message) {
        FadeLevel = 255;
        return;
    }
    // Placed after the swap, so a new height takes effect from the next frame drawn.
    PlaceLetterbox();
    RenderFrameCount++;
}
