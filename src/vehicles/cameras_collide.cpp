// The camera against the solid map: pushed out of the boxes of large objects, kept above the
// ground, and the line test the director uses to keep its cameras' view of the car clear.
#include <cmath>
#include <cstring>

#include "Engine/3dfx/model.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/collisions.h"
#include "vehicles/ground.h"
#include "world/map.h"
#include "world/models.h"
#include "world/regions.h"

// A model's collision box as the level file stores it, 20 bytes.
struct CAMERA_BOX {
    int16_t type;  // 0 box, 1 round
    int16_t x, y, z;
    int16_t unused8;
    int16_t angle;
    int16_t unused12;
    int16_t size[3];  // x, y, z
};
static_assert(sizeof(CAMERA_BOX) == COLLISION_BOX_BYTES);

constexpr int16_t BOX_SOLID = 0;
constexpr uint32_t MODEL_SMASHABLE = 0x400;
constexpr float LARGE_MODEL_RADIUS = 200.0f;
constexpr int32_t CAMERA_BOX_MARGIN = 50;
constexpr int32_t LINE_BOX_MARGIN = 2;
// Boxes narrower than this on both sides (margin included) are posts and signs the camera
// passes through.
constexpr int32_t SMALLEST_BOX_HALF = 300;
constexpr float GROUND_CLEARANCE = 250.0f;

// The objects the map links from the cell under (x, z); a damaged chain ends where it fails.
static int FindMapCellObjects(float x, float z, CAMERA_OBJECT* objects, int limit) {
    if (!CellObjectLinks || !CellObjects) return 0;
    const float p[3] = {x, 0.0f, z};
    const int32_t linkLimit = REGION_LINK_LIMIT * REGION_SLOTS;
    const int32_t objectLimit = StaticObjectCount + REGION_OBJECT_LIMIT * REGION_SLOTS;
    int n = 0;
    int32_t link = FindCellLinks(p);
    for (int32_t steps = 0; link >= 0 && link < linkLimit && steps < linkLimit && n < limit; steps++) {
        const CELL_LINK& l = CellObjectLinks[link];
        link = l.next;
        if (l.object < 0 || l.object >= objectLimit) continue;
        const CELL_OBJECT& o = CellObjects[l.object];
        objects[n++] = {o.model, o.x, o.y, o.z, o.rotation};
    }
    return n;
}

// Constant, so that both tables are filled before any other file's globals are made.
static constexpr CAMERA_MAP_READS DefaultReads = {
    .GetCellObjects = FindMapCellObjects,
};
constinit const CAMERA_MAP_READS DefaultCameraMapReads = DefaultReads;
constinit CAMERA_MAP_READS CameraMapReads = DefaultReads;

static CAMERA_OBJECT CellObjectBuffer[CAMERA_CELL_OBJECT_LIMIT];

int IsLargeModel(const MODEL* model) {
    return model && model->radius >= LARGE_MODEL_RADIUS && (model->worldFlags & MODEL_SMASHABLE) == 0 ? 1 : 0;
}

static int GetCellObjects(float x, float z) {
    const int n = CameraMapReads.GetCellObjects(x, z, CellObjectBuffer, CAMERA_CELL_OBJECT_LIMIT);
    if (n < 0) return 0;
    return n > CAMERA_CELL_OBJECT_LIMIT ? CAMERA_CELL_OBJECT_LIMIT : n;
}

static const MODEL* GetObjectModel(const CAMERA_OBJECT& object) {
    if (object.model < 0 || object.model >= MODEL_TABLE_SIZE) return nullptr;
    return ModelTable[object.model];
}

static int32_t GetBoxCount(const MODEL* model) {
    if (!model->boxes) return 0;
    int32_t n;
    std::memcpy(&n, model->boxes, sizeof n);
    return n > 0 ? n : 0;
}

static CAMERA_BOX GetBox(const MODEL* model, int32_t i) {
    CAMERA_BOX box;
    std::memcpy(&box, model->boxes + sizeof(int32_t) + size_t(i) * COLLISION_BOX_BYTES, sizeof box);
    return box;
}

// ---- The box's frame -----------------------------------------------------------------------

// (a, b) = (x, z) turned into a frame headed at angle, and back.
static void TurnInto(int32_t angle, float* a, float* b) {
    const float c = GetCosine(angle), s = GetSine(angle);
    const float x = *a, z = *b;
    *a = x * c - z * s;
    *b = x * s + z * c;
}

static void TurnBack(int32_t angle, float* a, float* b) {
    const float c = GetCosine(angle), s = GetSine(angle);
    const float x = *a, z = *b;
    *a = x * c + z * s;
    *b = z * c - x * s;
}

static VECTOR ToBoxFrame(const CAMERA_OBJECT& object, const CAMERA_BOX& box, const VECTOR& point) {
    VECTOR local = {point.x - object.x, point.y - (object.y + box.y), point.z - object.z, 0};
    TurnInto(object.rotation, &local.x, &local.z);
    local.x -= box.x;
    local.z -= box.z;
    if (box.angle != 0) TurnInto(box.angle, &local.x, &local.z);
    return local;
}

// A horizontal move in the box's frame, in world axes.
static void FromBoxFrame(const CAMERA_OBJECT& object, const CAMERA_BOX& box, float* x, float* z) {
    if (box.angle != 0) TurnBack(box.angle, x, z);
    TurnBack(object.rotation, x, z);
}

struct BOX_HALVES {
    int32_t x, y, z;
};

static BOX_HALVES GetBoxHalves(const CAMERA_BOX& box, int32_t margin) {
    return {box.size[0] / 2 + margin, box.size[1] / 2 + margin, box.size[2] / 2 + margin};
}

static bool IsPostSized(const BOX_HALVES& half) { return half.x < SMALLEST_BOX_HALF && half.z < SMALLEST_BOX_HALF; }

static bool IsInside(const VECTOR& p, const BOX_HALVES& half) {
    return std::fabs(p.x) < float(half.x) && std::fabs(p.y) < float(half.y) && std::fabs(p.z) < float(half.z);
}

// ---- Pushing out ---------------------------------------------------------------------------

static float GetDistanceToPlayer() {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    const float dx = CameraPosition.x - float(player.position[0]);
    const float dz = CameraPosition.z - float(player.position[2]);
    return std::sqrt(dx * dx + dz * dz);
}

// Out through the nearest of the four walls.
static void PushOutOfBox(const CAMERA_OBJECT& object, const CAMERA_BOX& box, const VECTOR& local,
                         const BOX_HALVES& half) {
    const float walls[4] = {float(half.x) - local.x, float(half.x) + local.x, float(half.z) - local.z,
                            float(half.z) + local.z};
    int nearest = 0;
    for (int i = 1; i < 4; i++)
        if (walls[i] < walls[nearest]) nearest = i;
    float px = 0, pz = 0;
    if (nearest == 0) px = walls[0];
    if (nearest == 1) px = -walls[1];
    if (nearest == 2) pz = walls[2];
    if (nearest == 3) pz = -walls[3];
    FromBoxFrame(object, box, &px, &pz);
    CameraPosition.x += px;
    CameraPosition.z += pz;
}

// The chase camera closes in on the car when a wall stands between; only the tick moves it.
static void ShortenChaseDistance() {
    if (!IsCameraInControl()) return;
    const float distance = GetDistanceToPlayer();
    if (distance < ChaseCameraDistance) ChaseCameraDistance = distance;
}

static int PushOutOfObject(const CAMERA_OBJECT& object, const MODEL* model) {
    int pushed = 0;
    const int32_t boxes = GetBoxCount(model);
    for (int32_t i = 0; i < boxes; i++) {
        const CAMERA_BOX box = GetBox(model, i);
        if (box.type != BOX_SOLID) continue;
        const BOX_HALVES half = GetBoxHalves(box, CAMERA_BOX_MARGIN);
        if (IsPostSized(half)) continue;
        const VECTOR local = ToBoxFrame(object, box, CameraPosition);
        if (!IsInside(local, half)) continue;
        PushOutOfBox(object, box, local, half);
        ShortenChaseDistance();
        pushed = 1;
    }
    return pushed;
}

static bool IsWithinReach(const CAMERA_OBJECT& object, const MODEL* model) {
    const float dx = CameraPosition.x - object.x, dz = CameraPosition.z - object.z;
    return dx * dx + dz * dz < model->radius * model->radius;
}

static int PushOutOfObjects() {
    int pushed = 0;
    const int n = GetCellObjects(CameraPosition.x, CameraPosition.z);
    for (int i = 0; i < n; i++) {
        const MODEL* model = GetObjectModel(CellObjectBuffer[i]);
        if (!IsLargeModel(model) || !model->boxes || !IsWithinReach(CellObjectBuffer[i], model)) continue;
        pushed |= PushOutOfObject(CellObjectBuffer[i], model);
    }
    return pushed;
}

// The ground query also reports what the car's wheels stand on; the camera's question must
// not change that answer.
static void KeepAboveGround() {
    const int32_t keptRough = RoughSurface, keptWater = WaterContactCount;
    const int32_t point[3] = {int32_t(CameraPosition.x), -int32_t(CameraPosition.y), int32_t(CameraPosition.z)};
    int32_t normal[3], ground[3];
    GetGroundHeightAndNormal(point, normal, ground);
    RoughSurface = keptRough;
    WaterContactCount = keptWater;
    const float highest = -float(ground[1]) - GROUND_CLEARANCE;
    if (CameraPosition.y > highest) CameraPosition.y = highest;
}

// The push and the ground place the camera on every call, so that a paused or a drawn view
// never looks out of a wall; the chase distance changes only on control ticks.
int CollideCamera(int groundFlag) {
    const int pushed = ChaseCameraDistance > 0 ? PushOutOfObjects() : 0;
    if (!pushed && IsCameraInControl() && ChaseCameraDistance < ChaseCameraMaxDistance)
        ChaseCameraDistance = std::fmin(ChaseCameraDistance + ChaseCameraGrowth, ChaseCameraMaxDistance);
    if (groundFlag) KeepAboveGround();
    return pushed;
}

// ---- The line test -------------------------------------------------------------------------

static bool IsLineBlockedByBox(const CAMERA_OBJECT& object, const CAMERA_BOX& box, const VECTOR& point) {
    const BOX_HALVES half = GetBoxHalves(box, LINE_BOX_MARGIN);
    if (IsPostSized(half)) return false;
    const VECTOR p = ToBoxFrame(object, box, point);
    if (IsInside(p, half)) return true;
    if (std::fabs(p.y) >= float(half.y)) return false;
    const VECTOR c = ToBoxFrame(object, box, CameraPosition);
    const CLIP_RECT rect = {-half.x, -half.z, half.x, half.z};
    INT_POINT start, end;
    return ClipSegmentToRect(&rect, {int32_t(c.x), int32_t(c.z)}, {int32_t(p.x), int32_t(p.z)}, &start, &end) != 0;
}

static bool IsLineBlockedInCell(float cellX, float cellZ, const VECTOR& point) {
    const int n = GetCellObjects(cellX, cellZ);
    for (int i = 0; i < n; i++) {
        const MODEL* model = GetObjectModel(CellObjectBuffer[i]);
        if (!model) continue;
        const int32_t boxes = GetBoxCount(model);
        for (int32_t b = 0; b < boxes; b++) {
            const CAMERA_BOX box = GetBox(model, b);
            if (box.type == BOX_SOLID && IsLineBlockedByBox(CellObjectBuffer[i], box, point)) return true;
        }
    }
    return false;
}

int IsCameraLineClear(float x, float y, float z) {
    const VECTOR point = {x, y, z, 0};
    if (IsLineBlockedInCell(x, z, point)) return 0;
    return IsLineBlockedInCell(CameraPosition.x, CameraPosition.z, point) ? 0 : 1;
}
