// Cars against the street: every collision box of the objects in the car's map cell, of the
// running events' models and of the helicopter, tested once per tick in the ground plane.
#include <cstdlib>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "Engine/3dfx/screen.h"
#include "frontend/gvars.h"
#include "vehicles/traffic.h"
#include "vehicles/chopper.h"
#include "vehicles/collisions.h"
#include "vehicles/roadusers.h"
#include "world/map.h"

// Finds the boxes near one car and hands them to CollideCarWithObject. Event models, the
// helicopter and smashable map objects are tested as soon as they are read; solid boxes from the
// car's map cell are queued first. Queued boxes that form one straight face are then merged, and
// the survivors are tested in a second pass. The queue and LastHitObjectModel are shared globals,
// refilled for each car, so cars have to be handled one after another.
uint16_t LastHitObjectModelNumber;
const int32_t LampSparkHeights[CITY_COUNT] = {735, 580, 0, 1190, 0, 0, 0};
OBJECT_BOX CollisionBoxes[COLLISION_BOX_LIMIT];
// Runs parallel to CollisionBoxes. It keeps pointers only, so a queued object has to outlive the
// car's whole pass.
const CELL_OBJECT* BoxObjects[COLLISION_BOX_LIMIT];
int32_t BoxCount;

constexpr uint32_t MODEL_SMASHABLE = 0x400;
constexpr int32_t HEIGHT_MARGIN = 125;
// Added to the model's radius and the car's speed for the first distance test: radius 500 and
// speed 100 give a reach of 1760.
constexpr int32_t REACH_MARGIN = 1160;
// Traffic cars farther than 45000 units from the player are left alone in a chase playback.
constexpr int64_t CHASE_TRAFFIC_REACH_SQUARED = 2024999936;
constexpr int FIRST_CHASE_TRAFFIC = 20;

// The box list keeps the level file's little-endian words.
static int16_t BoxWord(const uint8_t* record, int offset) { return int16_t(record[offset] | record[offset + 1] << 8); }

// The heading rotation of the map's table; built on the spot when the table is missing or
// coarser than one step per heading.
static MATRIX HeadingRotation(int32_t heading) {
    if (RotationTable && RotationTableEntries == HEADING_COUNT) return RotationTable[heading & 0xfff].matrix;
    MATRIX m;
    const ANGLES angles{0, int16_t(heading & 0xfff), 0};
    MatrixFromAngles(&m, &angles);
    return m;
}

// Turns a box record into world terms. The offset is rotated by the object's heading, y changes
// sign to match the physics height, and the sizes are halved because the tests measure from the
// centre. A first word of 0 means a rectangle with its own angle; any other value gives a square
// with both halves from size1.
static OBJECT_BOX ReadObjectBox(const uint8_t* record, const CELL_OBJECT* object, const MATRIX& turn) {
    const float xb = BoxWord(record, 2), yb = BoxWord(record, 4), zb = BoxWord(record, 6);
    OBJECT_BOX box{};
    box.x = int32_t(xb * turn.m[0][0] + zb * turn.m[2][0] + object->x);
    box.z = int32_t(xb * turn.m[0][2] + zb * turn.m[2][2] + object->z);
    box.y = int32_t(-(yb + object->y));
    const int16_t size1 = BoxWord(record, 14), size2 = BoxWord(record, 16), size3 = BoxWord(record, 18);
    if (BoxWord(record, 0) == 0) {
        box.a = size3 >> 1;
        box.b = size1 >> 1;
        box.angle = (object->rotation + BoxWord(record, 10)) & 0xfff;
    } else {
        box.a = box.b = size1 >> 1;
        box.angle = object->rotation & 0xfff;
    }
    box.h = size2 >> 1;
    return box;
}

// Tests or queues the boxes of one model. The point is the car's position, used only for the
// distance test; a queue of 0 forces an immediate test.
void CollideModelBoxes(const CELL_OBJECT* object, const float point[3], CAR_STATE* car, int carIndex, const MODEL* model, int modelNumber,
                       int queue) {
    if (!model || !model->boxes) return;
    const int64_t dx = int64_t(point[0] - object->x), dz = int64_t(point[2] - object->z);
    const int64_t reach = int64_t(model->radius) + REACH_MARGIN + car->speed;
    if (dx * dx + dz * dz >= reach * reach) return;
    const uint8_t* b = model->boxes;
    const int32_t count = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    // A negative heading is fine here because HeadingRotation masks it: -100 becomes 3996.
    const MATRIX turn = HeadingRotation(-object->rotation);
    for (int32_t i = 0; i < count; i++) {
        OBJECT_BOX box = ReadObjectBox(model->boxes + 4 + i * COLLISION_BOX_BYTES, object, turn);
        box.model = model;
        box.modelNumber = modelNumber;
        // ThrowSolidEffects reads this global, so it has to be set before each immediate test.
        LastHitObjectModel = const_cast<MODEL*>(model);
        LastHitObjectModelNumber = uint16_t(modelNumber);
        // A box that finds the queue full is tested at once, unmerged, rather than dropped.
        // Smashable boxes stay out of the queue, so they cannot become part of a wall.
        if (!queue || BoxCount >= COLLISION_BOX_LIMIT || (model->worldFlags & MODEL_SMASHABLE)) {
            if (CollideCarWithObject(car, &box, object)) QueueCarDent(carIndex - 1);
            continue;
        }
        CollisionBoxes[BoxCount] = box;
        BoxObjects[BoxCount++] = object;
    }
}

void CollectEventModelBoxes(const float point[3], CAR_STATE* car, int carIndex) {
    CELL_OBJECT object;
    const MODEL* model;
    // Not queued, so nothing keeps the object past its own test.
    for (int32_t i = 0; i < EVENT_MODEL_TABLE_SIZE && GetRunningEventModel(i, &object, &model); i++)
        CollideModelBoxes(&object, point, car, carIndex, model, -1, 0);
}

void CollectChopperBoxes(const float point[3], CAR_STATE* car, int carIndex) {
    const MODEL* model = GetChopperModel();
    if (!model) return;
    CELL_OBJECT chopper{};
    chopper.x = ChopperPosition[0];
    chopper.y = ChopperPosition[1];
    chopper.z = ChopperPosition[2];
    // The minus applies before the mask: a yaw of 1024 becomes 3072.
    chopper.rotation = -ChopperYaw & 0xfff;
    chopper.model = -1;
    CollideModelBoxes(&chopper, point, car, carIndex, model, -1, 0);
}

// Only boxes turned by whole quarter circles can merge, since the union is built from x and z
// extents. The height rule matches CollideCarWithObject, so a box above or below the car is not
// joined to one beside it.
static bool IsNearTheAxis(const OBJECT_BOX& box, const CAR_STATE* car) {
    return (box.angle & 0x3ff) == 0 && std::llabs(int64_t(car->physicsPosition[1]) - box.y) <= box.h + HEIGHT_MARGIN;
}

// Along x: A runs along x and B along z; along z the other way round.
static bool MeetAlong(const OBJECT_BOX& j, const OBJECT_BOX& i, const CAR_STATE* car, bool alongX) {
    const int32_t carAt = car->physicsPosition[alongX ? 0 : 2];
    const int32_t jAt = alongX ? j.x : j.z, iAt = alongX ? i.x : i.z;
    const int32_t jFace = alongX ? j.a : j.b, iFace = alongX ? i.a : i.b;
    const int32_t sj = carAt <= jAt ? -1 : 1, si = carAt <= iAt ? -1 : 1;
    if (sj != si) return false;
    if (std::llabs((int64_t(jAt) + sj * jFace) - (int64_t(iAt) + si * iFace)) >= 50) return false;
    const int64_t gap = alongX ? std::llabs(int64_t(j.z) - i.z) : std::llabs(int64_t(j.x) - i.x);
    const int64_t reach = alongX ? int64_t(j.b) + 50 + i.b : int64_t(j.a) + 50 + i.a;
    return gap < reach;
}

static void UniteBoxes(OBJECT_BOX& j, OBJECT_BOX& i) {
    const int32_t x0 = std::min(j.x - j.a, i.x - i.a), x1 = std::max(j.x + j.a, i.x + i.a);
    const int32_t z0 = std::min(j.z - j.b, i.z - i.b), z1 = std::max(j.z + j.b, i.z + i.b);
    const int32_t y0 = std::min(j.y - j.h / 2, i.y - i.h / 2), y1 = std::max(j.y + j.h / 2, i.y + i.h / 2);
    // The extents above are all taken before j is overwritten. The union keeps j's model, object
    // and angle.
    j.x = (x1 + x0) >> 1;
    j.z = (z1 + z0) >> 1;
    j.y = (y1 + y0) >> 1;
    j.a = (x1 - x0) >> 1;
    j.b = (z1 - z0) >> 1;
    j.h = std::abs(y1 - y0);
    // Zero marks the box as absorbed; the later loops skip it.
    i.a = 0;
}

int MergeCollisionBoxes(int j, int i, int carIndex) {
    // Cars 1 to 64 get their boxes unmerged; car 0 and those above 64 have them joined.
    if (carIndex != 0 && carIndex <= 64) return 0;
    if (j < 0 || i < 0 || j >= BoxCount || i >= BoxCount) return 0;
    const CAR_STATE* car = &Cars[carIndex];
    OBJECT_BOX& bj = CollisionBoxes[j];
    OBJECT_BOX& bi = CollisionBoxes[i];
    if (!IsNearTheAxis(bj, car) || !IsNearTheAxis(bi, car)) return 0;
    for (OBJECT_BOX* box : {&bj, &bi})
        if (box->angle == 0 || box->angle == 2048) {
            // At 0 or 2048 the a side lies along z. Swapping the halves and setting 1024 puts a
            // along x, as MeetAlong and UniteBoxes expect: a = 200, b = 50 at 0 becomes a = 50, b
            // = 200. It is the same rectangle, so it may stay when no merge follows.
            std::swap(box->a, box->b);
            box->angle = 1024;
        }
    if (!MeetAlong(bj, bi, car, true) && !MeetAlong(bj, bi, car, false)) return 0;
    UniteBoxes(bj, bi);
    return 1;
}

// The first link of the car's map cell, or -1 off the map or outside the resident slots.
int32_t FindCellLinks(const float p[3]) {
    const int32_t size = MapRegionSize;
    if (size <= 0 || !RegionCells) return -1;
    const int32_t column = int32_t((p[0] + float(MapHalfWidth)) * InvCellSize);
    const int32_t row = int32_t((p[2] + float(MapHalfDepth)) * InvCellSize);
    // Tested on the floats because the conversion truncates toward zero: -0.5 would pass as column
    // 0.
    if (p[0] + float(MapHalfWidth) < 0 || p[2] + float(MapHalfDepth) < 0) return -1;
    if (column >= MapCellsAcross || row >= MapCellsDown) return -1;
    const int32_t rx = column / size, rz = row / size;
    // The parity of the region's column and row picks one of four slots, so adjacent regions never
    // share one. With size 32, column 70 and row 40 give region (2, 1), slot 2 and index 2 * 1024
    // + 6 + 8 * 32 = 2310.
    const int64_t slot = (rx & 1) | (rz & 1) << 1;
    const int64_t index = slot * size * size + (column - rx * size) + int64_t(row - rz * size) * size;
    if (index < 0 || index >= int64_t(REGION_SLOTS) * size * size) return -1;
    return RegionCells[index];
}

static void CollectCellBoxes(const float p[3], CAR_STATE* car, int carIndex) {
    if (!CellObjectLinks || !CellObjects) return;
    const int32_t linkLimit = REGION_LINK_LIMIT * REGION_SLOTS;
    const int32_t objectLimit = StaticObjectCount + REGION_OBJECT_LIMIT * REGION_SLOTS;
    int32_t link = FindCellLinks(p);
    // A chain never holds more links than there are; a longer one has a loop in it.
    for (int32_t steps = 0; link >= 0 && link < linkLimit && steps < linkLimit; steps++) {
        const CELL_LINK& l = CellObjectLinks[link];
        // Advanced before the checks, so that skipping an entry still moves along the chain.
        link = l.next;
        if (l.object < 0 || l.object >= objectLimit) continue;
        const CELL_OBJECT* object = &CellObjects[l.object];
        if (object->model < 0 || object->model >= MODEL_TABLE_SIZE) continue;
        CollideModelBoxes(object, p, car, carIndex, ModelTable[object->model], object->model, 1);
    }
}

static bool IsOutOfChaseReach(int carIndex) {
    if (!(ChasePlayback || ChaseRecording) || carIndex < FIRST_CHASE_TRAFFIC) return false;
    // Measured from the player, not the camera, so that a replay does not depend on the view.
    const int64_t dx = int64_t(Cars[carIndex].position[0]) - Cars[PLAYER_CAR].position[0];
    const int64_t dz = int64_t(Cars[carIndex].position[2]) - Cars[PLAYER_CAR].position[2];
    return dx * dx + dz * dz > CHASE_TRAFFIC_REACH_SQUARED;
}

void CollideCarWithObjects(int carIndex) {
    if (CarCollisionsOff || carIndex < 0 || carIndex >= CAR_COUNT) return;
    if (IsOutOfChaseReach(carIndex)) return;
    CAR_STATE* car = &Cars[carIndex];
    const float p[3] = {float(car->position[0]), float(car->position[1]), float(car->position[2])};
    BoxCount = 0;
    CollectEventModelBoxes(p, car, carIndex);
    if (HelicopterOn) CollectChopperBoxes(p, car, carIndex);
    CollectCellBoxes(p, car, carIndex);
    // Each box is folded into a later one, which can itself be folded when its turn comes. Three
    // boxes in a row thus end up in the last: 0 goes into 1, then 1 into 2.
    for (int i = 0; i < BoxCount; i++) {
        if (CollisionBoxes[i].a == 0) continue;
        for (int j = i + 1; j < BoxCount; j++)
            if (CollisionBoxes[j].a != 0 && MergeCollisionBoxes(j, i, carIndex)) break;
    }
    for (int i = 0; i < BoxCount; i++) {
        const OBJECT_BOX& box = CollisionBoxes[i];
        if (box.a == 0) continue;
        // Set again because collecting left these at the last model read, not at this box's.
        LastHitObjectModel = const_cast<MODEL*>(box.model);
        LastHitObjectModelNumber = uint16_t(box.modelNumber);
        if (CollideCarWithObject(car, &box, BoxObjects[i])) QueueCarDent(carIndex - 1);
    }
}

void CollideCarsWithObjects() {
    CollideCarWithObjects(PLAYER_CAR);
    if ((ChasePlayback || ChaseRecording)) CollideCarWithObjects(LEAD_CAR);
    if (!TrainingGame) CollideTrafficWithObjects();
}
