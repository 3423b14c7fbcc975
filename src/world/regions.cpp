// Streaming the map regions around the focus: which four regions are resident, unpacking one
// into its slot, and the camera's and the focus's map positions.
#include "interface/recording.h"
#include "world/regions.h"

#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "platform/gameloop.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "vehicles/cars.h"
#include "world/level.h"
#include "world/cells_bytes.h"
#include "world/light_sprites.h"
#include "world/smashables.h"
#include "world/roadbits.h"

MAP_HEADER MapHeader;
int32_t MapCellsAcross, MapCellsDown, MapCellSize, MapRegionCount, MapRegionSize;
int32_t MapHalfCellsAcross, MapHalfCellsDown, MapHalfWidth, MapHalfDepth;
int32_t MapRegionsAcross, MapRegionsDown;

int32_t StaticObjectCount;
uint8_t* RegionData;
REGION_BLOCK RegionBlocks[MAP_REGION_LIMIT];

int32_t ResidentRegions[REGION_SLOTS] = {-1, -1, -1, -1};
int32_t* RegionCells;
CELL_OBJECT* CellObjects;
CELL_LINK* CellObjectLinks;

MAP_POSITION CameraMapPosition;
MAP_POSITION FocusMapPosition;
uint8_t TexturePageLists[MAP_REGION_LIMIT][REGION_PAGE_LIST_BYTES];

// TrainingMode 2 drives the player against the recorded chase without following its car.
constexpr int32_t TRAINING_MODE_OWN_CAR = 2;

// ---- Level start and end -------------------------------------------------------------------

template <typename T>
static void ReleaseBlock(T*& block) {
    // The pointer is taken by reference so that it is cleared along with the block; LoadRegion
    // relies on null to tell that a block is gone.
    FreeMemory(block);
    block = nullptr;
}

void AllocRegionData() {
    FreeMapRegions();
    FreeRegionData();
    ReleaseBlock(VisibilityBlock);
    VisibilityBytes = 0;
    // A failure is logged and not returned; RegionData then stays null and LoadRegion unpacks
    // nothing.
    RegionData = static_cast<uint8_t*>(AllocateMemory(REGION_DATA_BYTES, __FILE__, __LINE__));
    if (!RegionData) WriteDebugLog("AllocRegionData: no memory for the region data");
}

void FreeRegionData() {
    ReleaseBlock(RegionData);
    // The offsets in these blocks mean nothing without the data they point into. With the region
    // count at zero, LoadRegion turns down every region number.
    for (REGION_BLOCK& block : RegionBlocks) block = REGION_BLOCK{};
    MapRegionCount = 0;
}

// MapRegionSize and StaticObjectCount must be set before this call, since they size the arrays.
// The three arrays are had together or not at all: if one request fails, the others are released.
int AllocMapRegions() {
    FreeMapRegions();
    // With regions of 50 cells a side this is 2500, so the four slots take 4 x 2500 x 4 = 40000
    // bytes of first links.
    const int32_t cells = MapRegionSize * MapRegionSize;
    RegionCells = static_cast<int32_t*>(AllocateMemory(REGION_SLOTS * cells * 4, __FILE__, __LINE__));
    const int32_t objects = StaticObjectCount + REGION_SLOTS * REGION_OBJECT_LIMIT;
    CellObjects = static_cast<CELL_OBJECT*>(AllocateMemory(objects * int32_t(sizeof(CELL_OBJECT)), __FILE__, __LINE__));
    const int32_t links = REGION_SLOTS * REGION_LINK_LIMIT * int32_t(sizeof(CELL_LINK));
    CellObjectLinks = static_cast<CELL_LINK*>(AllocateMemory(links, __FILE__, __LINE__));
    if (RegionCells && CellObjects && CellObjectLinks) {
        EmptyRegionSlots();
        return 1;
    }
    WriteDebugLog("AllocMapRegions: no memory for the map regions");
    FreeMapRegions();
    return 0;
}

void FreeMapRegions() {
    ReleaseBlock(RegionCells);
    ReleaseBlock(CellObjects);
    ReleaseBlock(CellObjectLinks);
    // RegionCells is already null here, so this resets the slot numbers and the road tiles without
    // touching cells.
    EmptyRegionSlots();
    CameraPVS = nullptr;
}

void EmptyRegionSlots() {
    for (int32_t& region : ResidentRegions) region = -1;
    if (RegionCells) {
        // MapRegionSize must still be the value RegionCells was allocated with, or this loop would
        // cover the wrong number of cells.
        for (int32_t i = 0; i < REGION_SLOTS * MapRegionSize * MapRegionSize; i++) RegionCells[i] = -1;
    }
    EmptyRoadTiles();
}

// ---- Unpacking a region --------------------------------------------------------------------

int FindRegionSlot(int region) {
    // Empty slots hold -1, so asking for region -1 finds the first empty slot.
    for (int slot = 0; slot < REGION_SLOTS; slot++) {
        if (ResidentRegions[slot] == region) return slot;
    }
    return -1;
}

// Packed links count from the start of their region, so the slot's offset is added. Link 5 in slot
// 2 becomes 5 + 2 x 20480 = 40965. The end mark becomes -1 in every slot.
static int32_t ToSlotLink(uint16_t link, int slot) { return link == CELL_LINK_END ? -1 : link + REGION_LINK_LIMIT * slot; }

static void UnpackLinks(const REGION_BLOCK& block, int slot) {
    const uint8_t* at = RegionData + block.links;
    CELL_LINK* links = CellObjectLinks + REGION_LINK_LIMIT * slot;
    for (int32_t i = 0; i < block.linkCount; i++, at += CELL_LINK_BYTES) {
        const int32_t object = PeekUint16(at);
        // Static objects are shared by the slots and keep their numbers; the region's own objects
        // are numbered after them and move with the slot. With 100 statics, object 103 in slot 1
        // becomes 8295, which is the entry UnpackObjects fills for j = 3.
        links[i].object = object < StaticObjectCount ? object : object + REGION_OBJECT_LIMIT * slot;
        links[i].next = ToSlotLink(PeekUint16(at + 2), slot);
    }
}

// The lump's reader has checked every length and link the encodings hold.
static void UnpackCellMap(const REGION_BLOCK& block, int slot) {
    const int32_t count = MapRegionSize * MapRegionSize;
    int32_t* cells = RegionCells + slot * count;
    const uint8_t* at = RegionData + block.cellMap;
    const uint8_t encoding = *at++;
    // Starting from empty cells completes CELL_MAP_EMPTY at once, and lets the masked encoding
    // skip its unset bits.
    for (int32_t i = 0; i < count; i++) cells[i] = -1;
    if (encoding == CELL_MAP_LINKS) {
        for (int32_t i = 0; i < count; i++, at += 2) cells[i] = ToSlotLink(PeekUint16(at), slot);
    } else if (encoding == CELL_MAP_MASKED) {
        // A region of 2500 cells has its last group at 2496, whose mask may use just the top four
        // bits; a lower bit would land outside this slot's cells.
        for (int32_t group = 0; group < count; group += 16) {
            const uint16_t mask = PeekUint16(at);
            at += 2;
            for (int bit = 0; bit < 16; bit++) {
                // The top bit stands for the first cell. Mask 0xa000 fills cells 0 and 2 of the
                // group and takes two links from the data; unset bits take none.
                if (!(mask & (0x8000 >> bit))) continue;
                cells[group + bit] = ToSlotLink(PeekUint16(at), slot);
                at += 2;
            }
        }
    }
}

static void UnpackObjects(const REGION_BLOCK& block, int slot) {
    const uint8_t* at = RegionData + block.objects;
    CELL_OBJECT* objects = CellObjects + StaticObjectCount + REGION_OBJECT_LIMIT * slot;
    for (int32_t j = 0; j < block.objectCount; j++, at += REGION_OBJECT_BYTES) {
        const uint16_t model = PeekUint16(at);
        // The packed number carries the hidden bit on top: 0x8005 gives model 5 with hidden 1. The
        // whole record is rewritten, so nothing of the slot's previous object remains. The cast to
        // int16_t keeps the sign of the rotation.
        objects[j] = CELL_OBJECT{.frameStamp = TransformStamp,
                                 .model = model & ~REGION_OBJECT_HIDDEN,
                                 .x = PeekFloat(at + 4),
                                 .y = PeekFloat(at + 8),
                                 .z = PeekFloat(at + 12),
                                 .w = 0.0f,
                                 .rotation = int16_t(PeekUint16(at + 16)),
                                 .hidden = (model & REGION_OBJECT_HIDDEN) ? 1 : 0};
    }
}

void LoadRegion(int region, int slot) {
    if (region < 0 || region >= MapRegionCount || slot < 0 || slot >= REGION_SLOTS) return;
    if (!RegionData || !CellObjects || !CellObjectLinks || !RegionCells) return;
    // This overwrites the slot's former region, so FindRegionSlot no longer finds that one. No
    // test is made for a region that is already resident; MakeRegionResident does that before
    // calling.
    ResidentRegions[slot] = region;
    const REGION_BLOCK& block = RegionBlocks[region];
    UnpackLinks(block, slot);
    UnpackCellMap(block, slot);
    UnpackObjects(block, slot);
    // Road rows count from the +z edge of the map, map rows from the -z edge.
    const int32_t rx = region % MapRegionsAcross, rz = region / MapRegionsAcross;
    // On a map of 10 x 8 regions, region 23 is column 3 of row 2, and its road region is 3 + (7 -
    // 2) x 10 = 53. A region beyond the last counted row is given -1 instead.
    LoadRoadTiles(rz < MapRegionsDown ? rx + (MapRegionsDown - 1 - rz) * MapRegionsAcross : -1, slot);
}

// ---- Positions and streaming ---------------------------------------------------------------

static void SetPositionFromCells(MAP_POSITION* position, int32_t cellX, int32_t cellZ) {
    const bool onMap = MapRegionSize > 0 && cellX >= 0 && cellX < MapCellsAcross && cellZ >= 0 && cellZ < MapCellsDown;
    // Before a map is read the region size can be 0; dividing by 1 instead avoids a division by
    // zero, and onMap is false then anyway.
    const int32_t size = MapRegionSize > 0 ? MapRegionSize : 1;
    // This happens on every call, moved or not, so the two regions differ just for the one update
    // in which a border is crossed.
    position->previousRegion = position->region;
    position->cellX = cellX;
    position->cellZ = cellZ;
    // Division rounds toward zero, so cell -1 also yields region column 0. That is why onMap tests
    // the cells themselves, and why the region and slot fields mean something only when region is
    // not -1.
    position->regionX = cellX / size;
    position->regionZ = cellZ / size;
    position->cellInRegionX = cellX % size;
    position->cellInRegionZ = cellZ % size;
    // A map whose side is no whole number of regions can have cells past the last counted region;
    // they get a cellIndex but region -1.
    const bool inRegions = position->regionX < MapRegionsAcross && position->regionZ < MapRegionsDown;
    position->cellIndex = onMap ? cellX + cellZ * MapCellsAcross : -1;
    position->region = onMap && inRegions ? position->regionX + position->regionZ * MapRegionsAcross : -1;
    position->regionXOdd = uint8_t(position->regionX & 1);
    position->regionZOdd = uint8_t(position->regionZ & 1);
    // Neighbouring regions differ in parity, so the four of any 2 x 2 block have four different
    // slots. Region (3, 2) goes to slot 1.
    position->slot = uint8_t(position->regionXOdd | position->regionZOdd << 1);
}

void SetMapPosition(MAP_POSITION* position, float x, float z) {
    SetPositionFromCells(position, GetCellCoordinate(x, MapHalfWidth), GetCellCoordinate(z, MapHalfDepth));
}

int32_t WorldToCell(const float position[3]) {
    // A fresh local position keeps this lookup from disturbing the tracked camera and focus
    // positions. The height, position[1], plays no part.
    MAP_POSITION cell;
    SetMapPosition(&cell, position[0], position[2]);
    return cell.cellIndex;
}

static int GetFocusCar() {
    const bool ownCar = TrainingGame && TrainingMode == TRAINING_MODE_OWN_CAR;
    // A chase being played back or recorded moves the focus to the lead car, except in the
    // training mode that keeps the player's own car.
    return (ChasePlayback || ChaseRecording) && !ownCar ? LEAD_CAR : PLAYER_CAR;
}

static void UpdateMapPositions() {
    SetMapPosition(&CameraMapPosition, CameraPosition.x, CameraPosition.z);
    // The motel's room and the mission fly-by are seen from the camera, not a car.
    if (FlyByActive || MotelActive) {
        SetMapPosition(&FocusMapPosition, CameraPosition.x, CameraPosition.z);
        return;
    }
    const CAR_STATE& car = Cars[GetFocusCar()];
    SetMapPosition(&FocusMapPosition, float(car.position[0]), float(car.position[2]));
}

// The region at (rx, rz) into its slot unless a slot already holds it.
static void MakeRegionResident(int32_t rx, int32_t rz) {
    const int32_t region = rx + rz * MapRegionsAcross;
    // A resident region is left as it is, so standing near a border does not unpack it again on
    // each update.
    if (region >= MapRegionCount || FindRegionSlot(region) >= 0) return;
    // The slot follows from parity, so loading region (4, 2) pushes out whatever even-even region
    // was in slot 0, such as (2, 2).
    LoadRegion(region, (rx & 1) | ((rz & 1) << 1));
}

// -1 toward a low edge within the band, +1 toward a high edge, 0 for neither.
static int GetNeighbourStep(int32_t cellInRegion, int32_t region, int32_t regions) {
    // With regions of 50 cells, cells 0 to 19 look to the lower neighbour, 31 to 49 to the higher,
    // and 20 to 30 to neither. In regions under 40 cells the bands overlap and the lower neighbour
    // wins, unless there is none.
    if (cellInRegion < NEIGHBOUR_BAND_CELLS && region > 0) return -1;
    if (cellInRegion > MapRegionSize - NEIGHBOUR_BAND_CELLS && region + 1 < regions) return 1;
    return 0;
}

void LoadNeighbourRegions() {
    const MAP_POSITION& focus = FocusMapPosition;
    // With the focus off the map, the slots keep the regions they hold.
    if (focus.region < 0) return;
    const int32_t rx = focus.regionX, rz = focus.regionZ;
    // A focus that jumps (a script moving the player, a new chase car) may land outside the
    // regions it was near: its own region comes first.
    MakeRegionResident(rx, rz);
    const int dx = GetNeighbourStep(focus.cellInRegionX, rx, MapRegionsAcross);
    const int dz = GetNeighbourStep(focus.cellInRegionZ, rz, MapRegionsDown);
    if (dx) MakeRegionResident(rx + dx, rz);
    if (dz) MakeRegionResident(rx, rz + dz);
    // The diagonal neighbour is needed just near a corner, where the focus is close to both
    // borders.
    if (dx && dz) MakeRegionResident(rx + dx, rz + dz);
}

void UpdateMapFocus(int draw) {
    // The drawing call leaves positions and slots alone, so the texture cache works from the focus
    // set by the last call with draw 0.
    if (draw) {
        UpdateTextureResidency();
        return;
    }
    UpdateMapPositions();
    LoadNeighbourRegions();
}

// A model a mission hid stays hidden only in that mission's level.
void InitMapRegions() {
    ClearLampFlareLists();
    EnableAllModels();
    // UpdateMapPositions copies region into previousRegion, so clearing it first makes
    // previousRegion -1 at level start instead of a region from the last level.
    CameraMapPosition.region = FocusMapPosition.region = -1;
    UpdateMapPositions();
    // The slots must be empty before the load, because a leftover number would make
    // MakeRegionResident take the old level's region for a resident one. The focus must be known
    // by then as well.
    EmptyRegionSlots();
    LoadNeighbourRegions();
}
