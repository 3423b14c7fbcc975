// The visibility block and the window maps decoded from it.
#include "world/view_cells.h"

#include <cstring>

#include "Engine/3dfx/screen.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "world/cells_bytes.h"
#include "world/regions.h"

// Turns a world position into a map cell, and that cell into a window map of what can be seen
// around it. LoadVisibility supplies the block, UpdateCameraPVS decodes the camera's window from
// it, and the two visibility tests look a cell up in whichever window they are given. A window
// only makes sense with the centre cell it was decoded for, so callers pass both together. Where
// no usable entry is found, the whole window is marked visible.
void* VisibilityBlock;
int32_t VisibilityBytes;

const uint8_t* CameraPVS;
int32_t CameraCellX, CameraCellZ;
static uint8_t CameraWindowMap[PVS_WINDOW_BYTES];
// One line per level is enough to tell a damaged block; the camera decodes every tick.
static bool VisibilityFaultLogged;

int LoadVisibility(FILE* file, int32_t size) {
    uint8_t* block = ReadLumpBlock(file, size, "LoadVisibility");
    if (!block) return 0;
    if (size < PVS_BLOCK_HEAD_BYTES) {
        LogLumpFault("LoadVisibility", "a block of %d bytes has no head", size);
        FreeMemory(block);
        return 0;
    }
    // The old block is released only once the new one has passed the size check, so a failed load
    // leaves the previous pointer and length in place.
    FreeMemory(VisibilityBlock);
    VisibilityBlock = block;
    VisibilityBytes = size;
    VisibilityFaultLogged = false;
    return 1;
}

int32_t GetCellCoordinate(float world, int32_t halfExtent) {
    constexpr float FAR_OUTSIDE = 1.0e6f;
    const float cell = (world + float(halfExtent)) * InvCellSize;
    // The negated range test also catches NaN, which fails both comparisons; converting NaN or a
    // huge float to int32_t would be undefined.
    if (!(cell > -FAR_OUTSIDE && cell < FAR_OUTSIDE)) return -int32_t(FAR_OUTSIDE);
    return int32_t(cell);
}

void SetAllVisible(uint8_t* windowMap) { std::memset(windowMap, 1, PVS_WINDOW_BYTES); }

static void ReportDamagedPVS(int region, int cell) {
    if (!VisibilityFaultLogged) LogLumpFault("DecodeCellPVS", "damaged runs for cell %d of region %d", cell, region);
    VisibilityFaultLogged = true;
}

// Writes the runs into the window map; false when they leave the block or overfill the window.
static bool DecodeRuns(BYTE_READER runs, uint8_t* windowMap) {
    // The window takes 962 bytes, which is not a multiple of eight, so its end comes from single
    // bits: n = 120 fills 960 bytes, then m = 1 supplies bits 0 and 1 for bytes 960 and 961 and
    // the other six bits are ignored.
    int32_t written = 0;
    while (written < PVS_WINDOW_BYTES) {
        if (runs.left < 1) return false;
        const int32_t ones = 8 * *runs.at;
        SkipBytes(&runs, 1);
        if (ones > PVS_WINDOW_BYTES - written) return false;
        std::memset(windowMap + written, 1, size_t(ones));
        written += ones;
        if (written == PVS_WINDOW_BYTES) break;
        if (runs.left < 1) return false;
        const int32_t bitBytes = *runs.at;
        SkipBytes(&runs, 1);
        // A pair that covers nothing would never end.
        if (ones == 0 && bitBytes == 0) return false;
        for (int32_t i = 0; i < bitBytes && written < PVS_WINDOW_BYTES; i++) {
            if (runs.left < 1) return false;
            const uint8_t bits = *runs.at;
            SkipBytes(&runs, 1);
            for (int bit = 0; bit < 8 && written < PVS_WINDOW_BYTES; bit++) windowMap[written++] = (bits >> bit) & 1;
        }
    }
    return true;
}

// The cell's runs inside the block; 0 when the cell sees everything, -1 when the block does
// not hold what it points at.
static int FindCellRuns(int region, int cell, BYTE_READER* runs) {
    const auto* block = static_cast<const uint8_t*>(VisibilityBlock);
    // Offsets are summed in 64 bits so that a wild value in the block cannot wrap past the bounds
    // checks. Region 3 has its entry at 16 + 4 x 3 = 28.
    const int64_t entry = PVS_BLOCK_HEAD_BYTES + 4 * int64_t(region);
    if (entry + 4 > VisibilityBytes) return -1;
    const int64_t table = PeekInt32(block + entry);
    const int64_t cellEntry = table + 4 * int64_t(cell);
    if (table < 0 || cellEntry + 4 > VisibilityBytes) return -1;
    const int64_t offset = PeekUint32(block + cellEntry) & PVS_CELL_OFFSET_MASK;
    if (offset == 0) return 0;
    // At least one byte must remain, which also keeps the length below positive.
    if (table + offset >= VisibilityBytes) return -1;
    runs->at = block + table + offset;
    runs->left = size_t(VisibilityBytes - (table + offset));
    return 1;
}

void DecodeCellPVS(int region, int cellInRegion, uint8_t* windowMap) {
    const int32_t regionCells = MapRegionSize * MapRegionSize;
    if (!VisibilityBlock || region < 0 || region >= MapRegionCount || cellInRegion < 0 || cellInRegion >= regionCells) {
        SetAllVisible(windowMap);
        return;
    }
    BYTE_READER runs;
    const int found = FindCellRuns(region, cellInRegion, &runs);
    if (found == 1 && DecodeRuns(runs, windowMap)) return;
    // A failed decode may have written part of the window, so it is overwritten as a whole below.
    // An entry of 0 is normal and is not reported.
    if (found != 0) ReportDamagedPVS(region, cellInRegion);
    SetAllVisible(windowMap);
}

void GetPositionPVS(const float position[3], uint8_t* windowMap, int32_t* cellX, int32_t* cellZ) {
    *cellX = GetCellCoordinate(position[0], MapHalfWidth);
    *cellZ = GetCellCoordinate(position[2], MapHalfDepth);
    const bool onMap = MapRegionSize > 0 && *cellX >= 0 && *cellX < MapCellsAcross && *cellZ >= 0 && *cellZ < MapCellsDown;
    if (!onMap) {
        SetAllVisible(windowMap);
        return;
    }
    // With a region size of 32, cell (70, 40) is in region column 2, row 1, at local cell 8 x 32 +
    // 6 = 262.
    const int32_t rx = *cellX / MapRegionSize, rz = *cellZ / MapRegionSize;
    const int32_t region = rx < MapRegionsAcross && rz < MapRegionsDown ? rx + rz * MapRegionsAcross : -1;
    DecodeCellPVS(region, (*cellZ % MapRegionSize) * MapRegionSize + *cellX % MapRegionSize, windowMap);
}

void UpdateCameraPVS() {
    const float camera[3] = {CameraPosition.x, CameraPosition.y, CameraPosition.z};
    GetPositionPVS(camera, CameraWindowMap, &CameraCellX, &CameraCellZ);
    // Points at the one static buffer, so the contents change with the next update.
    CameraPVS = CameraWindowMap;
}

static int IsWindowCellVisible(int64_t dx, int64_t dz, const uint8_t* pvs) {
    if (dx < -VIEW_RADIUS_CELLS || dx > VIEW_RADIUS_CELLS || dz < -VIEW_RADIUS_CELLS || dz > VIEW_RADIUS_CELLS) return 0;
    // The centre is byte 15 x 31 + 15 = 480 and the last cell byte 960; the padding byte 961 is
    // not read.
    return pvs[(dz + VIEW_RADIUS_CELLS) * VIEW_WINDOW_SIDE + dx + VIEW_RADIUS_CELLS] != 0;
}

int IsPositionVisible(const float* position, const uint8_t* pvs, int32_t cellX, int32_t cellZ) {
    if (!pvs) return 1;
    const int32_t x = GetCellCoordinate(position[0], MapHalfWidth);
    const int32_t z = GetCellCoordinate(position[2], MapHalfDepth);
    return IsWindowCellVisible(int64_t(x) - cellX, int64_t(z) - cellZ, pvs);
}

int IsCellVisible(int32_t cellIndex, const uint8_t* pvs, int32_t cellX, int32_t cellZ) {
    if (!pvs || MapCellsAcross <= 0) return 1;
    // Map cells are numbered row by row: on a map 64 cells wide, cell 130 is x = 2, z = 2.
    const int32_t x = cellIndex % MapCellsAcross, z = cellIndex / MapCellsAcross;
    return IsWindowCellVisible(int64_t(x) - cellX, int64_t(z) - cellZ, pvs);
}
