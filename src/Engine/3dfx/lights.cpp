/*
 * Derives from the camera what model drawing needs: world-space frustum planes, camera-space
 * lights and light directions turned into model space. SetupViewFrustum has to follow a camera
 * change before the sphere tests or AddDynamicLight run, because both measure against its planes.
 * Accepted lights go into DynamicLights, and GatherObjectLights then selects by index those
 * reaching one model. The rotation table depends only on heading, while its products with the
 * camera are stamped with the frame they belong to. Results are left in globals, so
 * NeedsScreenClip describes just the latest sphere test.
 */
#include "Engine/3dfx/lights.h"

#include <cstdio>

#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "platform/general.h"
#include "vehicles/car_models.h"
#include "world/lighting.h"
#include "world/view_cells.h"

DYNAMIC_LIGHT DynamicLights[DYNAMIC_LIGHT_LIMIT];
int32_t DynamicLightCount;
QUEUED_LIGHT QueuedLights[DYNAMIC_LIGHT_LIMIT];
int32_t QueuedLightCount;
int32_t ModelLights[DYNAMIC_LIGHT_LIMIT];
int32_t ModelLightCount;

ROTATION_SLOT* RotationTable;
int32_t RotationTableEntries;
ROTATION_SLOT AngleMatrixCache[HEADING_COUNT];
int32_t AngleMatrixStamps[HEADING_COUNT];
VECTOR QuarterTurnLights[4];

PLANE FarPlane, NearPlane, LeftPlane, RightPlane, TopPlane, BottomPlane;
uint8_t NeedsScreenClip;
const TEXTURE_DETAIL* SeaTexture;

// The frustum's side planes open at this 12-bit angle from the view axis.
constexpr int FRUSTUM_SIDE_ANGLE = 475;
constexpr int ROTATION_TABLE_LINE = 245;

struct POINT3 {
    float x, y, z;
};

// Multiplies by the transposed camera matrix, which undoes a rotation: the camera's own x axis (1,
// 0, 0) comes out as the first row of the matrix.
static POINT3 CameraToWorldDirection(POINT3 v) {
    const auto& m = CameraMatrix.m;
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

// The position is subtracted before the rotation; in the other order the offset would be in the
// wrong axes.
static POINT3 WorldToCamera(const float* p) {
    const auto& m = CameraMatrix.m;
    const float x = p[0] - CameraPosition.x, y = p[1] - CameraPosition.y, z = p[2] - CameraPosition.z;
    return {m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
            m[2][0] * x + m[2][1] * y + m[2][2] * z};
}

// The plane through the camera-space point with the camera-space outward normal.
static PLANE CameraPlane(POINT3 normal, POINT3 point) {
    // The normal is only turned, while the point is turned and moved. The result is in world
    // space, with d chosen so that normal · point = d on the plane.
    const POINT3 n = CameraToWorldDirection(normal);
    const POINT3 w = CameraToWorldDirection(point);
    const float px = w.x + CameraPosition.x, py = w.y + CameraPosition.y, pz = w.z + CameraPosition.z;
    return {n.x, n.y, n.z, n.x * px + n.y * py + n.z * pz};
}

// Positive on the outer side. With an unturned camera at the origin and a far plane at 5000, a
// centre at z 5200 gives 200.
static float PlaneDistance(const PLANE& plane, const float* c) {
    return plane.nx * c[0] + plane.ny * c[1] + plane.nz * c[2] - plane.d;
}

// ---- Lights --------------------------------------------------------------------------------

void ClearDynamicLights() { DynamicLightCount = 0; }

// A light behind the camera is tried again at the point opposite it through the camera: with the
// camera at x 100, a light at 130 is tested at 70. The sphere tests overwrite NeedsScreenClip on
// the way.
static bool LightCanBeSeen(const float* position, int32_t radius) {
    if (!IsPositionVisible(position, CameraPVS, CameraCellX, CameraCellZ)) return false;
    if (SphereVisible(position, float(radius))) return true;
    if (MirrorEnabled != 1) return false;
    const float opposite[3] = {2 * CameraPosition.x - position[0], 2 * CameraPosition.y - position[1],
                               2 * CameraPosition.z - position[2]};
    return SphereVisible(opposite, float(radius)) != 0;
}

DYNAMIC_LIGHT* AddDynamicLight(const float* position, int32_t radius, int32_t r, int32_t g, int32_t b) {
    if (DynamicLightCount >= DYNAMIC_LIGHT_LIMIT) return nullptr;
    if (!LightCanBeSeen(position, radius)) return nullptr;
    DYNAMIC_LIGHT* light = &DynamicLights[DynamicLightCount++];
    const POINT3 c = WorldToCamera(position);
    light->x = c.x;
    light->y = c.y;
    light->z = c.z;
    light->radius = radius;
    // In 64 bits: a reach beyond 46340 would overflow the 32-bit square.
    light->radiusSquared = float(int64_t(radius) * int64_t(radius));
    light->inverseRadiusSquared = 1.0f / light->radiusSquared;
    // A level of 256 leaves the colour as given; at 128 a red of 200 becomes 100.
    light->r = float((r * NightLightLevel) >> 8);
    light->g = float((g * NightLightLevel) >> 8);
    light->b = float((b * NightLightLevel) >> 8);
    return light;
}

// Stored in world space without a visibility test or night scaling, so an entry does not depend on
// the camera. Once the list is full, further lights are dropped silently.
void QueueDynamicLight(const float* position, int32_t radius, int32_t r, int32_t g, int32_t b) {
    if (QueuedLightCount >= DYNAMIC_LIGHT_LIMIT) return;
    QueuedLights[QueuedLightCount++] = {position[0], position[1], position[2], radius, float(r), float(g), float(b)};
}

// Compares squares to avoid a root. A light of radius 1000 and a model of radius 200 reach 1200;
// an offset of (900, 0, 700) gives 1300000 against 1440000, so the light counts. ModelLights holds
// indexes, which mean nothing once DynamicLights is refilled.
void GatherObjectLights(const float* position, const MODEL* model) {
    ModelLightCount = 0;
    for (int i = 0; i < DynamicLightCount; i++) {
        const DYNAMIC_LIGHT& light = DynamicLights[i];
        const float dx = position[0] - light.x, dy = position[1] - light.y, dz = position[2] - light.z;
        const float reach = float(light.radius) + model->radius;
        if (dx * dx + dy * dy + dz * dz < reach * reach) ModelLights[ModelLightCount++] = i;
    }
}

// ---- Rotations -----------------------------------------------------------------------------

ROTATION_SLOT* BuildRotationTable(int32_t step) {
    // A step out of range falls back to 1. A step of 4 gives 1024 entries, with heading 1024 at
    // index 256.
    if (step < 1 || step > HEADING_COUNT) step = 1;
    const int32_t entries = HEADING_COUNT / step;
    // The old pointer is overwritten, so FreeRotationTable comes before a second build.
    RotationTable = static_cast<ROTATION_SLOT*>(
        AllocateMemory(entries * int32_t(sizeof(ROTATION_SLOT)), "Object", ROTATION_TABLE_LINE));
    if (!RotationTable) {
        RotationTableEntries = 0;
        WriteDebugLog("No memory for the rotation table: objects turned by heading are not drawn.\n");
        return nullptr;
    }
    RotationTableEntries = entries;
    int heading = 0;
    for (int i = 0; i < entries; i++) {
        const ANGLES angles{0, int16_t(heading), 0};
        MatrixFromAngles(&RotationTable[i].matrix, &angles);
        heading = (heading + step) & ANGLE_MASK;
    }
    return RotationTable;
}

// Clearing the pointer and the count makes a repeated call harmless.
void FreeRotationTable() {
    if (RotationTable) FreeMemory(RotationTable);
    RotationTable = nullptr;
    RotationTableEntries = 0;
}

const TEXTURE_DETAIL* FindSeaTexture() {
    SeaTexture = FindTexture("SEA");
    if (!SeaTexture) WriteDebugLog("The level has no SEA texture: its sea is not drawn.\n");
    return SeaTexture;
}

void PrepareQuarterTurnMatrices() {
    // Copied first so that the early return below still leaves defined, though unturned,
    // directions.
    for (VECTOR& light : QuarterTurnLights) light = LightDirection;
    // The heading is used directly as an index, which is right only for a table built with step 1.
    if (!RotationTable || RotationTableEntries != HEADING_COUNT) return;
    for (int k = 0; k < 4; k++) {
        const int heading = k * ANGLE_RIGHT;
        const MATRIX* rotation = &RotationTable[heading].matrix;
        // Runs after the camera and RenderFrameCount are set for the frame, or the stamp would
        // vouch for a product with an old camera.
        MultiplyMatrixTransposed(&CameraMatrix, rotation, &AngleMatrixCache[heading].matrix);
        AngleMatrixStamps[heading] = RenderFrameCount;
        // ApplyMatrixTransposed takes no matrix argument, so the rotation is passed through
        // CurrentMatrix, which is not restored afterwards.
        CurrentMatrix = rotation;
        ApplyMatrixTransposed(&QuarterTurnLights[k]);
    }
}

// ---- Frustum -------------------------------------------------------------------------------

static PLANE FarPlaneFor(float distance) { return CameraPlane({0, 0, 1}, {0, 0, distance}); }

void SetupViewFrustum() {
    // The sine a quarter turn further on is the cosine. The four side planes pass through the
    // screen edges, 320 and 240 from the centre, at the depth of the focal length.
    const float s = SineTable[FRUSTUM_SIDE_ANGLE];
    const float c = SineTable[FRUSTUM_SIDE_ANGLE + ANGLE_RIGHT];
    const float f = FocalLength;
    NearPlane = CameraPlane({0, 0, -1}, {0, 0, NEAR_PLANE_Z});
    FarPlane = FarPlaneFor(DrawDistance);
    LeftPlane = CameraPlane({-c, 0, -s}, {-320, 0, f});
    RightPlane = CameraPlane({c, 0, -s}, {320, 0, f});
    TopPlane = CameraPlane({0, -c, -s}, {0, -240, f});
    BottomPlane = CameraPlane({0, c, -s}, {0, 240, f});
}

// Moves only the far plane, using the current camera. Sprites reach a quarter further: 8000 gives
// 10000.
void SetFarDistance(int32_t distance) {
    DrawDistance = float(distance);
    SpriteFarDistance = distance + distance / 4;
    FarPlane = FarPlaneFor(DrawDistance);
}

// Outside (0) when the sphere lies wholly beyond the plane; sets the screen clip when it
// reaches past it.
static bool InsideSidePlane(const PLANE& plane, const float* centre, float r) {
    // For a radius of 100, a distance of 120 is outside, 50 or -50 needs the clip and -150 is
    // fully inside. The flag is only raised here; the callers clear it first.
    const float e = PlaneDistance(plane, centre);
    if (e >= r) return false;
    if (e > -r) NeedsScreenClip = 1;
    return true;
}

// -1 wholly in front of the near plane (invisible), 1 crossing it, 0 beyond it.
static int NearPlaneCrossing(const float* centre, float r) {
    // This normal points back to the eye, so positive distances lie in front of the plane: for a
    // radius of 100, 150 gives -1, 50 and -50 give 1, and -150 gives 0.
    const float e = PlaneDistance(NearPlane, centre);
    if (e >= 0) return e - r >= 0 ? -1 : 1;
    return e + r >= 0 ? 1 : 0;
}

// Zooming forces the screen clip for whatever is visible, whatever the side planes found.
static int FinishSphereTest(int result) {
    if (CameraZoomEnabled) NeedsScreenClip = 1;
    return result;
}

// An early 0 may leave NeedsScreenClip set, so the flag has meaning only with a nonzero result.
int SphereVisible(const float* centre, float r) {
    NeedsScreenClip = 0;
    if (PlaneDistance(FarPlane, centre) >= r) return 0;
    if (!InsideSidePlane(LeftPlane, centre, r) || !InsideSidePlane(RightPlane, centre, r)) return 0;
    const int near = NearPlaneCrossing(centre, r);
    if (near < 0) return 0;
    if (!InsideSidePlane(TopPlane, centre, r) || !InsideSidePlane(BottomPlane, centre, r)) return 0;
    return FinishSphereTest(1 + near);
}

int SphereVisibleMap(const float* centre, float r) {
    NeedsScreenClip = 0;
    if (!InsideSidePlane(LeftPlane, centre, r) || !InsideSidePlane(RightPlane, centre, r)) return 0;
    const int near = NearPlaneCrossing(centre, r);
    if (near < 0) return 0;
    int result = near ? 2 : 1;
    // The far plane is tested only when the near one is not crossed, so a sphere crossing both
    // reports 2. One that just touches the far plane from beyond gives 3 here but 0 in
    // SphereVisible.
    if (!near) {
        const float e = PlaneDistance(FarPlane, centre);
        if (e > r) return 0;
        if (e > -r) result = 3;
    }
    if (!InsideSidePlane(TopPlane, centre, r) || !InsideSidePlane(BottomPlane, centre, r)) return 0;
    return FinishSphereTest(result);
}
