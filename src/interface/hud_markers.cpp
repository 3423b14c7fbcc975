// The red arrows that bob over the mission targets, the light beacons on the ground under them,
// and the pulse of the radar's and the map's markers.
#include <cstdio>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/3dfx/transform.h"
#include "frontend/gvars.h"
#include "interface/hud.h"
#include "interface/pause.h"
#include "missions/cutscene.h"
#include "platform/draw2d.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "vehicles/cars.h"
#include "vehicles/ground.h"
#include "world/effects_ground.h"
#include "world/view_cells.h"

// Turns mission target records into flat red arrows in view space and glowing blobs on the ground.
// StepMarkerPulse advances one bob counter, and both the arrows' offset and the beacons' size are
// read from it, so the two move in step. An arrow's path runs from a target's flags to a shape,
// from its position to a point above the ground, then through a visibility test and the camera
// matrix to clipped triangles. Beacons share the index, flag and visibility tests, but some
// targets that get an arrow are refused a beacon.
int32_t ArrowBob;
float RadarPulse, MapPulse;

// ---- Shapes ------------------------------------------------------------------------------

static constexpr float DownVertices[][2] = {
    {-256, -384}, {-128, -512}, {0, 0}, {-512, -128}, {-384, -256}, {-640, -512}, {-512, -640},
};
// Vertex 2, the tip, is the origin, so the arrow's point falls on the anchor itself. The first
// triangle is the head, and the other two split the slanting shaft with corners 0, 4, 5 and 6.
static constexpr uint8_t DownTriangles[][3] = {{1, 2, 3}, {4, 5, 6}, {0, 4, 6}};

static constexpr float AlertVertices[][2] = {
    {-96, -480},           {96, -480},           {-96, 96},           {96, 96},
    {88.608f, 356.672f},   {36.672f, 408.608f},  {-36.672f, 408.608f}, {-88.608f, 356.672f},
    {-88.608f, 283.328f},  {-36.672f, 231.392f}, {36.672f, 231.392f},  {88.608f, 283.328f},
};
static constexpr uint8_t AlertTriangles[][3] = {{0, 1, 2},  {1, 2, 3},  {4, 5, 6},   {4, 6, 7},
                                            {11, 4, 7}, {11, 7, 8}, {10, 11, 8}, {10, 8, 9}};

static constexpr float RingVertices[][2] = {
    {118.144f, -79.104f},   {48.896f, -9.856f},    {-48.896f, -9.856f},  {-118.144f, -79.104f},
    {-118.144f, -176.896f}, {-48.896f, -246.144f}, {48.896f, -246.144f}, {118.144f, -176.896f},
    {-32, -256},            {-32, -288},           {-64, -288},          {-64, -320},
    {64, -320},             {64, -288},            {32, -288},           {32, -256},
};
// Six triangles fill the eight-cornered outline. The last four make two rectangles above it: a
// narrow one from y -256 to -288 and a wider one from -288 to -320.
static constexpr uint8_t RingTriangles[][3] = {{0, 1, 2}, {0, 2, 3}, {7, 0, 3},  {7, 3, 4},   {6, 7, 4},
                                           {6, 4, 5}, {8, 9, 15}, {9, 14, 15}, {10, 11, 12}, {10, 12, 13}};

static constexpr float DiscVertices[][2] = {
    {177.216f, -118.656f},  {73.344f, -14.784f},   {-73.344f, -14.784f}, {-177.216f, -118.656f},
    {-177.216f, -265.344f}, {-73.344f, -369.216f}, {73.344f, -369.216f}, {177.216f, -265.344f},
};
static constexpr uint8_t DiscTriangles[][3] = {{0, 1, 2}, {0, 2, 3}, {7, 0, 3}, {7, 3, 4}, {6, 7, 4}, {6, 4, 5}};

template <size_t V, size_t T>
constexpr ARROW_SHAPE MakeShape(const float (&vertices)[V][2], const uint8_t (&triangles)[T][3]) {
    // The count comes from the array's own length, so adding a triangle to a table needs no second
    // edit.
    return {vertices, triangles, int32_t(T)};
}

// Its address matters as well as its contents: DrawTargetArrow compares against it to choose the
// sideways bob.
const ARROW_SHAPE ArrowShapeDown = MakeShape(DownVertices, DownTriangles);
const ARROW_SHAPE ArrowShapeAlert = MakeShape(AlertVertices, AlertTriangles);
const ARROW_SHAPE ArrowShapeRing = MakeShape(RingVertices, RingTriangles);
const ARROW_SHAPE ArrowShapeDisc = MakeShape(DiscVertices, DiscTriangles);

// Every triangle names vertices of its own shape.
template <size_t V, size_t T>
constexpr bool IndicesFit(const float (&)[V][2], const uint8_t (&triangles)[T][3]) {
    for (size_t t = 0; t < T; t++)
        for (int c = 0; c < 3; c++)
            if (triangles[t][c] >= V) return false;
    return true;
}
// DrawArrowTriangles indexes the vertices without a bounds check, so a wrong index must stop the
// build here.
static_assert(IndicesFit(DownVertices, DownTriangles) && IndicesFit(AlertVertices, AlertTriangles) &&
              IndicesFit(RingVertices, RingTriangles) && IndicesFit(DiscVertices, DiscTriangles));

// The order sets the priority when several flags are up: a target with both the window and the
// speed flag gets the ring, not the disc.
const ARROW_SHAPE* GetTargetArrowShape(uint32_t flags) {
    if (flags & TARGET_LOSE_TAIL_DUE) return &ArrowShapeAlert;
    if (flags & TARGET_WINDOW_DUE) return &ArrowShapeRing;
    if (flags & TARGET_SPEED_DUE) return &ArrowShapeDisc;
    return &ArrowShapeDown;
}

// ---- Pulse -------------------------------------------------------------------------------

constexpr int32_t ARROW_BOB_STEP = 2;
// From 62 the next step gives 64, which is past this limit and wraps to 0, so the cycle has 32
// positions.
constexpr int32_t ARROW_BOB_LAST = 63;
constexpr float PULSE_STEP = 0.05f;

// The arrows bob by the tick rather than by the frames and arrows drawn, so that they move at
// one speed whatever the frame rate and however many targets there are.
static void StepArrowBob() {
    // Only the bob freezes in a pause; the map's pulse goes on.
    if (GamePaused) return;
    ArrowBob += ARROW_BOB_STEP;
    if (ArrowBob > ARROW_BOB_LAST) ArrowBob = 0;
}

void StepMarkerPulse() {
    // The reference picks one pulse per tick: the map's while paused, the radar's otherwise. The
    // other keeps its value until the pause state changes.
    float& pulse = GamePaused ? MapPulse : RadarPulse;
    pulse += PULSE_STEP;
    // A sawtooth, not a swing: the value climbs by 0.05 and drops straight to -1, about 40 ticks
    // for a full climb.
    if (pulse >= 1.0f) pulse = -1.0f;
    StepArrowBob();
}

// ---- Arrows ------------------------------------------------------------------------------

constexpr float ARROW_HEIGHT = 640.0f;
constexpr float ARROW_BOB_SCALE = 4.0f;

// The height offset is left out on purpose: DrawTargetArrow replaces y after the visibility test
// and applies offset[1] there. The beacon test uses this same point, so both judge visibility
// alike.
static VECTOR GetArrowPoint(const int32_t position[3], const int32_t offset[3]) {
    return {float(position[0] + offset[0]), float(position[1]), float(position[2] + offset[2]), 0.0f};
}

static bool IsArrowPointVisible(const VECTOR& point) {
    const float at[3] = {point.x, point.y, point.z};
    return IsPositionVisible(at, CameraPVS, CameraCellX, CameraCellZ) != 0;
}

// Value-initialisation leaves green and blue at zero, which is what makes the arrows red.
static GrVertex MakeArrowVertex(float x, float y, float oow) {
    GrVertex v{};
    v.x = x;
    v.y = y;
    v.r = 255.0f;
    v.a = 255.0f;
    v.oow = oow;
    return v;
}

static void DrawArrowTriangles(const ARROW_SHAPE* shape, const VECTOR& view) {
    UseColourCombine(COMBINE_VERTEX_COLOUR);
    UseBlendMode(BLEND_OPAQUE);
    for (int t = 0; t < shape->triangleCount; t++) {
        GrVertex corners[3];
        for (int c = 0; c < 3; c++) {
            // The shape's corners are added after the camera matrix has been applied, so the arrow
            // faces the viewer and does not turn with the world.
            const float* vertex = shape->vertices[shape->triangles[t][c]];
            // The whole arrow at the depth of its centre, rounded to the nearest table entry.
            const TRANSFORMED_VERTEX point = ProjectViewPoint(view.x + vertex[0], view.y + vertex[1], view.z + 0.5f);
            corners[c] = MakeArrowVertex(point.x, point.y, point.oow);
        }
        // Only the anchor's visibility and depth have been tested, so single corners may still lie
        // off the screen and need clipping.
        RenderInterface.guDrawTriangleWithClip(&corners[0], &corners[1], &corners[2]);
    }
    CurrentColorCombine = -1;
}

void DrawTargetArrow(const ARROW_SHAPE* shape, const int32_t position[3], const int32_t offset[3],
                     const int32_t extra[3]) {
    if (MocapScene.MocapSceneActive || !RenderInterfaceReady) return;
    VECTOR point = GetArrowPoint(position, offset);
    if (!IsArrowPointVisible(point)) return;
    // Up is negative y here, so the ground height is negated and the rest subtracted. Ground at
    // 100 with an offset of 50 gives -100 - 640 - 50 = -790.
    point.y = -float(GetGroundHeight(&point)) - ARROW_HEIGHT - float(offset[1]);
    VECTOR view = {point.x - CameraPosition.x, point.y - CameraPosition.y, point.z - CameraPosition.z, 0.0f};
    // World to view space, as the map and the cars are turned.
    CurrentMatrix = &CameraMatrix;
    ApplyMatrix(&view);
    const float bob = ARROW_BOB_SCALE * float(ArrowBob);
    // The slanted arrow moves by equal amounts in x and y, hence along its own shaft; the other
    // shapes move only vertically. At ArrowBob 62 the shift is 248 units.
    if (shape == &ArrowShapeDown) view.x += bob;
    // The extra offset is added in view axes, so it does not depend on the camera's heading.
    view.x += float(extra[0]);
    view.y += float(extra[1]) + bob;
    view.z += float(extra[2]);
    // All corners share this depth, so one test before projection covers the whole arrow.
    if (view.z < NEAR_PLANE_Z) return;
    DrawArrowTriangles(shape, view);
}

static bool IsTargetIndex(int target, const char* caller) {
    if (target >= 0 && target < MISSION_TARGET_COUNT) return true;
    char line[96];
    std::snprintf(line, sizeof line, "%s: target %d out of range", caller, target);
    WriteDebugLog(line);
    return false;
}

static bool IsTargetMarked(const MISSION_TARGET& target) {
    return (target.Flags & TARGET_ON) && !(target.Flags & TARGET_NO_ARROW);
}

void DrawMissionTargetArrow(int target) {
    if (!IsTargetIndex(target, "DrawMissionTargetArrow")) return;
    const MISSION_TARGET& t = MissionTargets[target];
    if (!IsTargetMarked(t)) return;
    const int32_t position[3] = {t.X, t.Y, t.Z}, offset[3] = {t.ArrowX, t.ArrowY, t.ArrowZ}, none[3] = {};
    DrawTargetArrow(GetTargetArrowShape(t.Flags), position, offset, none);
}

void DrawTargetArrows() {
    if (TrainingGame) return;
    if (ChasePlayback) {
        const int32_t* lead = Cars[LEAD_CAR].position;
        // The lead car's height can be passed as 0, because the arrow's height is taken from the
        // ground. This arrow comes before the mission check, so playback shows it even with no
        // mission loaded.
        const int32_t position[3] = {lead[0], 0, lead[2]}, none[3] = {}, extra[3] = {-200, 0, 0};
        DrawTargetArrow(&ArrowShapeDown, position, none, extra);
    }
    if (!MissionState.MissionLoaded) return;
    for (int target = 0; target < MISSION_TARGET_COUNT; target++) DrawMissionTargetArrow(target);
}

// ---- Beacons -----------------------------------------------------------------------------

constexpr int32_t BEACON_HALF_SIZE = 150;

// Grows from 150 to 2 * 62 + 150 = 274 as the arrows bob, then snaps back with them.
int32_t GetBeaconHalfSize() { return 2 * ArrowBob + BEACON_HALF_SIZE; }

int IsTargetBeaconShown(int target) {
    if (!IsTargetIndex(target, "IsTargetBeaconShown")) return 0;
    const MISSION_TARGET& t = MissionTargets[target];
    // Targets that are civilian cars or follow an event keep their arrow but get no beacon.
    if (!IsTargetMarked(t) || (t.Flags & (TARGET_CIVILIAN_CAR | TARGET_FOLLOWS_EVENT))) return 0;
    const int32_t position[3] = {t.X, t.Y, t.Z}, offset[3] = {t.ArrowX, t.ArrowY, t.ArrowZ};
    return IsArrowPointVisible(GetArrowPoint(position, offset));
}

// A beacon is the shadow drawer's ground blob under the target at full strength (colour 255).
void DrawTargetBeacons() {
    if (!BeaconTexture || TrainingGame || !RenderInterfaceReady) return;
    // Fog is off for the whole loop and turned back on after it, so an early return added in
    // between would leave it disabled.
    if (FogOn) RenderInterface.grFogMode(GR_FOG_DISABLE);
    SelectPalette(0);
    GlowSpriteColour[0] = GlowSpriteColour[1] = GlowSpriteColour[2] = 255.0f;
    const int32_t half = GetBeaconHalfSize();
    for (int target = 0; target < MISSION_TARGET_COUNT; target++) {
        if (!IsTargetBeaconShown(target)) continue;
        const MISSION_TARGET& t = MissionTargets[target];
        // The blob lies at the target's own coordinates; the arrow offsets count only in the
        // visibility test.
        const float position[3] = {float(t.X), float(t.Y), float(t.Z)};
        DrawShadowBlob(position, half);
    }
    if (FogOn) RenderInterface.grFogMode(GR_FOG_WITH_TABLE);
}
