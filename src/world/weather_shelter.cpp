// The cover test: a point is sheltered when a cover box (type 4) of a roofed model (flag 0x100)
// of its map cell stands over it.
#include <cmath>
#include <cstdlib>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "world/models.h"
#include "world/regions.h"
#include "world/weather.h"

namespace {

// Narrows the question from the map down to one box, with the cheaper checks first. IsSheltered
// finds the point's cell and walks its chain of objects, ObjectCovers drops a model by flag and
// radius before reading its boxes, and BoxCovers turns the point into the box's own frame for a
// plain comparison. The first cover box found ends the search, and only x and z decide.
constexpr uint16_t MODEL_ROOFED = 0x0100;
constexpr int16_t BOX_COVER = 4;

int16_t BoxWord(const uint8_t* record, int offset) { return int16_t(record[offset] | record[offset + 1] << 8); }

void TurnOffset(float dx, float dz, int32_t angle, float* lx, float* lz) {
    // The modulo keeps the index below the entry count, which IsSheltered has already found to be
    // positive. dx and dz are copies, so BoxCovers may pass the same variables as input and
    // output.
    const MATRIX& m = RotationTable[(angle & ANGLE_MASK) % RotationTableEntries].matrix;
    *lx = dx * m.m[0][0] + dz * m.m[2][0];
    *lz = dx * m.m[0][2] + dz * m.m[2][2];
}

bool BoxCovers(const uint8_t* box, const CELL_OBJECT& object, float x, float z) {
    if (BoxWord(box, 0) != BOX_COVER) return false;
    float lx, lz;
    TurnOffset(x - object.x, z - object.z, object.rotation, &lx, &lz);
    lx -= BoxWord(box, 2);
    lz -= BoxWord(box, 6);
    const int16_t angle = BoxWord(box, 10);
    if (angle != 0) TurnOffset(lx, lz, angle, &lx, &lz);
    // The stored sizes are full widths, halved by a shift (5 gives 2). Points on an edge are
    // outside, so a width of 0 or 1 covers nothing.
    const float halfX = float(BoxWord(box, 14) >> 1), halfZ = float(BoxWord(box, 18) >> 1);
    return -halfX < lx && lx < halfX && -halfZ < lz && lz < halfZ;
}

bool ObjectCovers(const CELL_OBJECT& object, float x, float z) {
    const int32_t m = object.model;
    if (m < 0 || m >= ModelCount || m >= MODEL_TABLE_SIZE || !ModelTable[m]) return false;
    const MODEL* model = ModelTable[m];
    if (!(model->flags & MODEL_ROOFED) || !model->boxes) return false;
    const int64_t r = int64_t(model->radius);
    // Dropping the fractions lets borderline objects through to the exact box test: with radius
    // 100, offsets 59.9 and 80.5 give 59 and 80, and 9881 is below 10000.
    const int64_t ex = int64_t(std::fabs(object.x - x)), ez = int64_t(std::fabs(object.z - z));
    if (ex * ex + ez * ez >= r * r) return false;
    const uint8_t* b = model->boxes;
    const int32_t count = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    for (int32_t i = 0; i < count; i++)
        if (BoxCovers(b + 4 + i * COLLISION_BOX_BYTES, object, x, z)) return true;
    return false;
}

}  // namespace

// A cell whose region is not resident, or a damaged chain, shelters nothing.
int IsSheltered(float x, float, float z) {
    if (!RegionCells || !CellObjects || !CellObjectLinks || !RotationTable || RotationTableEntries <= 0) return 0;
    MAP_POSITION at;
    SetMapPosition(&at, x, z);
    if (at.region < 0 || at.slot >= REGION_SLOTS || ResidentRegions[at.slot] != at.region) return 0;
    const int32_t inRegion = at.cellInRegionX + at.cellInRegionZ * MapRegionSize;
    if (inRegion < 0 || inRegion >= MapRegionSize * MapRegionSize) return 0;
    const int32_t linkLimit = REGION_SLOTS * REGION_LINK_LIMIT;
    const int32_t objectLimit = StaticObjectCount + REGION_SLOTS * REGION_OBJECT_LIMIT;
    int32_t link = RegionCells[at.slot * MapRegionSize * MapRegionSize + inRegion];
    // A negative link ends the chain; the step limit ends one that loops back on itself.
    for (int32_t steps = 0; link >= 0 && link < linkLimit && steps < REGION_LINK_LIMIT; steps++) {
        const CELL_LINK& entry = CellObjectLinks[link];
        link = entry.next;
        if (entry.object < 0 || entry.object >= objectLimit) return 0;
        if (ObjectCovers(CellObjects[entry.object], x, z)) return 1;
    }
    return 0;
}
