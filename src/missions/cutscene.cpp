// The motion-capture cut-scene: up to four figures walk or run between the player's car and a
// point in the street, one after another, while the scene camera watches the first of them;
// 25 quiet ticks after the last arrives the scene ends, cutting back to the car when the
// script gave the camera no path of its own.
#include "missions/cutscene.h"

#include <cmath>
#include <cstdlib>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "interface/pause.h"
#include "missions/modes.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/ground.h"
#include "vehicles/mocap.h"

// Runs a walking scene from one shared record, which the set-up, the figure steps and the camera
// all use. UpdateMocapScene starts a requested scene on a call with draw 0 and then steps the
// figures; calls with draw set move no figure and run no countdown. The first figure's step stores
// LeadDistance, from which UpdateSceneCamera works out the camera's place. Once the figures have
// arrived and EndDelay has run out the scene is switched off, and without a camera path the next
// call returns the camera to chase mode.
MOCAP_SCENE MocapScene;

constexpr int32_t SCENE_ARRIVED = 50;
constexpr float FIGURE_HEIGHT = 224.0f;
constexpr int32_t FIGURE_DRAW_REACH = 15000;
constexpr float FIGURE_RADIUS = 800.0f;
constexpr int32_t SCENE_END_TICKS = 25;
constexpr int SCENE_PALETTE = 14;

// Estimates a length without a square root as the longer side plus half the shorter: 300 by 400
// gives 550 instead of 500. The estimate is at most about 12 percent high.
static int32_t Octagonal(float dx, float dz) {
    const int32_t a = int32_t(std::fabs(dx)), b = int32_t(std::fabs(dz));
    return a > b ? a + b / 2 : b + a / 2;
}

// The query point has y 0, so the caller's own height plays no part. The callers negate the result
// before use.
static float GroundUnder(float x, float z) {
    VECTOR at = {x, 0.0f, z, 0.0f};
    return float(GetGroundHeight(&at));
}

// ---- Set-up --------------------------------------------------------------------------------

int32_t ChooseSceneSide() {
    MOCAP_SCENE& s = MocapScene;
    const CAR_STATE& car = Cars[PLAYER_CAR];
    // Angles run 4096 to the turn, so adding 1024 to the sine's argument gives the cosine. The two
    // candidate points lie 200 units either way from the car along this direction.
    const float c = GetSine((-car.yaw & 0xfff) + 1024), sn = GetSine(-car.yaw & 0xfff);
    const float ax = float(car.position[0]) - 200.0f * c, az = float(car.position[2]) - 200.0f * sn;
    const float bx = float(car.position[0]) + 200.0f * c, bz = float(car.position[2]) + 200.0f * sn;
    const float da = std::hypot(ax - s.StartPoint[0], az - s.StartPoint[2]);
    const float db = std::hypot(bx - s.StartPoint[0], bz - s.StartPoint[2]);
    s.CarPointAhead = db <= da ? 1 : 0;
    s.TargetPoint[0] = s.CarPointAhead ? bx : ax;
    s.TargetPoint[2] = s.CarPointAhead ? bz : az;
    s.PathLength = int32_t(s.CarPointAhead ? db : da);
    // A walk does not involve the car, so its length is start to end; StartMocapScene later
    // replaces the car point in TargetPoint.
    if (s.DropOff == 2) s.PathLength = int32_t(std::hypot(s.EndPoint[0] - s.StartPoint[0], s.EndPoint[2] - s.StartPoint[2]));
    return s.PathLength;
}

static void PlaceFigures() {
    MOCAP_SCENE& s = MocapScene;
    int32_t delay = 0;
    const int gait = s.Run ? 2 : 1;
    const int32_t frames = MocapFrameCounts[gait - 1];
    for (int i = 0; i < s.FigureCount; i++) {
        MOCAP_FIGURE& f = s.Figures[i];
        const float* from = s.DropOff == 1 ? s.TargetPoint : s.StartPoint;
        f.x = from[0], f.y = from[1], f.z = from[2], f.w = 0.0f;
        if (s.DropOff != 1) {
            // The spread is -256 to 255. A drop-off gets none, so its figures leave from one point
            // and the delays keep them apart.
            const float spread = float((GetRandom() & 0x1ff) - 256);
            if (s.DoorAxis == 0) f.x += spread;
            else f.z += spread;
        }
        // The first figure leaves at once; each later one waits 40 to 55 ticks longer than the one
        // before, or 20 to 35 when running.
        f.startDelay = uint16_t(delay);
        delay += (GetRandom() & 0xf) + (s.Run ? 20 : 40);
        f.gait = uint8_t(gait);
        f.state = 1;
        // A random first frame keeps the figures out of step. The unsigned remainder cannot be
        // negative, and the test avoids dividing by 0.
        f.frame = frames > 0 ? int32_t(uint32_t(GetRandom()) % uint32_t(frames)) : 0;
    }
}

void StartMocapScene() {
    MOCAP_SCENE& s = MocapScene;
    ChooseSceneSide();
    // The count indexes Figures, so it is brought into range before PlaceFigures loops over it.
    if (s.FigureCount > MOCAP_FIGURE_COUNT) s.FigureCount = MOCAP_FIGURE_COUNT;
    if (s.FigureCount < 0) s.FigureCount = 0;
    PlaceFigures();
    const CAR_STATE& car = Cars[PLAYER_CAR];
    const float c = GetSine((-car.yaw & 0xfff) + 1024), sn = GetSine(-car.yaw & 0xfff);
    // The camera goes to the other side of the car from the target point: with the target at +200
    // it stands at -800.
    const float side = s.CarPointAhead ? -800.0f : 800.0f;
    CameraOffset.x = float(car.position[0]) + side * c;
    CameraOffset.z = float(car.position[2]) + side * sn;
    CameraOffset.y = -GroundUnder(CameraOffset.x, CameraOffset.z) - float(s.SceneStartHeight);
    CameraMode = CAMERA_CUT_SCENE;
    // Has to follow PlaceFigures, which starts a drop-off at the car point held here until now. A
    // pick-up keeps the car point as its goal.
    if (s.DropOff != 0)
        for (int k = 0; k < 4; k++) s.TargetPoint[k] = s.EndPoint[k];
    s.EndDelay = SCENE_END_TICKS;
    s.MocapSceneActive = 1;
}

// ---- The figures ---------------------------------------------------------------------------

// A clip frame's root offset turned by the heading.
static void TurnRootOffset(const MOCAP_FRAME* frame, int32_t h, float* dx, float* dy, float* dz) {
    // At h = 1024 the cosine is 0 and the sine 1, so an offset of (0, y, 10) becomes (10, y, 0).
    const float c = GetCosine(h), sn = GetSine(h), ox = frame->root.x, oz = frame->root.z;
    *dx = c * ox + sn * oz;
    *dy = frame->root.y;
    *dz = c * oz - sn * ox;
}

static void DrawFigure(int index, const MOCAP_FRAME* frame, const float point[3], int32_t h, int visibility) {
    const ANGLES angles = {2048, int16_t(h), 0};
    QUATERNION q;
    QuatFromAngles(&angles, &q);
    const int set = index & 1;
    SKELETON_DRAW figure{{point[0], point[1], point[2]}, visibility - 1, PedBaseModels[set], PedHeadOffsets[set], 0};
    const VECTOR offset = {0.0f, 0.0f, 0.0f, 1.0f};
    DrawSkeleton(&figure, frame, 0, &q, &offset);
}

// Adds the root offsets of two frames per call, wrapping at the clip's end: with 30 frames, frame
// 29 uses 29 and 0 and goes on at 1. StepFigure has made sure that frames is above 0.
static void MoveFigure(MOCAP_FIGURE& f, int32_t h, int32_t frames) {
    const int animation = f.gait - 1;
    for (int k = 0; k < 2; k++) {
        const MOCAP_FRAME* frame = GetMocapFrame(animation, (f.frame + k) % frames);
        if (!frame) return;
        float dx, dy, dz;
        TurnRootOffset(frame, h, &dx, &dy, &dz);
        f.x += dx;
        f.z += dz;
    }
    f.frame = (f.frame + 2) % frames;
}

// 1 while the figure still walks or waits.
static int StepFigure(int index, int draw) {
    MOCAP_SCENE& s = MocapScene;
    MOCAP_FIGURE& f = s.Figures[index];
    if (!f.state) return 0;
    // A waiting figure counts as busy, so the scene cannot end before it has set off. The drawing
    // calls leave the delay alone.
    if (f.startDelay) {
        if (!draw) f.startDelay--;
        return 1;
    }
    const int32_t d = Octagonal(f.x - s.TargetPoint[0], f.z - s.TargetPoint[2]);
    // After the first figure arrives this line is no longer reached, so LeadDistance keeps its
    // last value, below 50.
    if (index == 0) s.LeadDistance = d;
    if (d < SCENE_ARRIVED) {
        f.state = 0;
        return 0;
    }
    const int animation = f.gait - 1, frames = animation >= 0 && animation < MOCAP_ANIMATIONS ? MocapFrameCounts[animation] : 0;
    const MOCAP_FRAME* frame = frames > 0 ? GetMocapFrame(animation, f.frame % frames) : nullptr;
    if (!frame) return 1;
    // Worked out anew at each step, so a figure keeps turning after a target that moves.
    const int32_t h = ArcTan2(int32_t(f.x - s.TargetPoint[0]), int32_t(f.z - s.TargetPoint[2])) & 0xfff;
    float dx, dy, dz;
    TurnRootOffset(frame, h, &dx, &dy, &dz);
    const float point[3] = {f.x + dx, -GroundUnder(f.x, f.z) - FIGURE_HEIGHT + dy, f.z + dz};
    const bool near = Octagonal(f.x - CameraPosition.x, f.z - CameraPosition.z) < FIGURE_DRAW_REACH;
    const int visibility = (near || !draw) ? SphereVisible(point, FIGURE_RADIUS) : 0;
    if (draw && visibility) DrawFigure(index, frame, point, h, visibility);
    if (!draw && !GamePaused) MoveFigure(f, h, frames);
    return 1;
}

static void CutBackToCar() {
    FocalLength = 384.0f;
    CameraPitch = 0;
    CameraYaw = (Cars[PLAYER_CAR].yaw + 2048) & 0xfff;
    CameraOffset.y = -256.0f;
    CameraMode = CAMERA_CHASE;
    MocapScene.CutToCar = 0;
}

void UpdateMocapScene(int draw) {
    MOCAP_SCENE& s = MocapScene;
    // Comes before all else: the call that ends a scene just raises CutToCar, and the following
    // one, drawing or not, resets the camera before a new request is looked at.
    if (s.CutToCar) return CutBackToCar();
    if (!s.MocapSceneActive) {
        if (s.MocapSceneRequest && !draw) {
            s.MocapSceneRequest = 0;
            StartMocapScene();
        }
        return;
    }
    if (draw) SelectPalette(SCENE_PALETTE);
    int busy = 0;
    for (int i = 0; i < s.FigureCount && i < MOCAP_FIGURE_COUNT; i++) {
        s.CurrentFigure = i;
        busy |= StepFigure(i, draw);
    }
    if (draw || busy) return;
    if (--s.EndDelay > 0) return;
    // The count is read here before it is cleared below, which keeps the next scene from taking
    // over this one's path.
    if (s.CameraPointCount < 2) s.CutToCar = 1;
    s.MocapSceneActive = 0;
    s.CameraPointCount = 0;
}

// ---- The scene camera ----------------------------------------------------------------------

// 4096 as the walk begins, 0 when the first figure reaches the target; a path of no length is
// already walked.
static int32_t SceneProgress() {
    const MOCAP_SCENE& s = MocapScene;
    if (s.PathLength <= 0) return 0;
    // With 500 of 2000 units left this gives 1024. The product needs 64 bits from a distance of
    // 524288 on, and the clamp catches an estimated distance longer than the path.
    const int64_t p = int64_t(s.LeadDistance) * 4096 / s.PathLength;
    return int32_t(p > 4096 ? 4096 : p);
}

static void LookAtLeadFigure() {
    const MOCAP_FIGURE& f = MocapScene.Figures[0];
    const float fy = -GroundUnder(f.x, f.z) - FIGURE_HEIGHT;
    const float dx = f.x - CameraPosition.x, dz = f.z - CameraPosition.z;
    const int32_t across = int32_t(std::hypot(dx, dz));
    const int32_t pitch = (ArcTan2(across, int32_t(CameraPosition.y + fy)) - 1024) & 0xfff;
    const int32_t yaw = -ArcTan2(int32_t(dx), int32_t(dz)) & 0xfff;
    CameraAngles = {int16_t(pitch), int16_t(yaw), 0};
    CameraPitch = pitch;
    CameraYaw = yaw;
    UpdateCameraMatrix();
}

static void FollowWithoutPath(int32_t p) {
    const MOCAP_SCENE& s = MocapScene;
    const int32_t length = s.PathLength > 0 ? s.PathLength : 1;
    // As the distance falls to 0, the height term shrinks to SceneStartHeight, or to -200 for a
    // pick-up. With heights 400 and 100 and half the path left, the results are 300 and -400.
    const int32_t e = s.DropOff != 0 ? int32_t(int64_t(s.SceneCameraHeight) * s.LeadDistance / length) + s.SceneStartHeight
                                     : -int32_t(int64_t(s.SceneCameraHeight) * s.LeadDistance / length) - 200;
    CameraOffset.y = -GroundUnder(CameraOffset.x, CameraOffset.z) + float(e);
    if (!GamePaused) {
        // Each step covers an eighth of the gap, cut to a whole number: a gap of 100 closes by 12,
        // one below 8 stays.
        CameraPosition.x += std::trunc((CameraOffset.x - CameraPosition.x) / 8.0f);
        CameraPosition.y += std::trunc((CameraOffset.y - CameraPosition.y) / 8.0f);
        CameraPosition.z += std::trunc((CameraOffset.z - CameraPosition.z) / 8.0f);
    }
    if (s.DropOff == 2) FocalLength = 784.0f - float(p) * 0.097656f;
}

void UpdateSceneCamera() {
    MOCAP_SCENE& s = MocapScene;
    if (!s.MocapSceneActive) return;
    if (s.DropOff == 0) {
        // Lets a pick-up's target follow the car. In the other modes it would overwrite the end
        // point in TargetPoint. It also renews PathLength, so it has to run before SceneProgress.
        ChooseSceneSide();
        CollideCamera(1);
    }
    const int32_t p = SceneProgress();
    if (s.CameraPointCount >= 2) {
        const float t = float(p) / 4096.0f;
        float* axes[3] = {&CameraPosition.x, &CameraPosition.y, &CameraPosition.z};
        float* offsets[3] = {&CameraOffset.x, &CameraOffset.y, &CameraOffset.z};
        // Progress runs downwards, so t weights the start point: t is 1 as the walk begins and 0
        // on arrival.
        for (int k = 0; k < 3; k++) *axes[k] = *offsets[k] = t * s.CameraStart[k] + (1.0f - t) * s.CameraEnd[k];
        FocalLength = t * s.CameraStartFocal + (1.0f - t) * s.CameraEndFocal;
    } else {
        FollowWithoutPath(p);
    }
    // Comes last because it aims from the CameraPosition set above.
    LookAtLeadFigure();
}
