// The map drawing pass. The objects come from the four resident region slots, so every index
// taken from the level (a cell's links, a link's object, an object's model) is checked against
// its table before it is followed.
#include "world/mapdraw.h"

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/polygon/polygons.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/maths.h"
#include "vehicles/cameras.h"
#include "world/daynight.h"
#include "world/level.h"
#include "world/map.h"
#include "world/models.h"
#include "world/smashables.h"
#include "world/spans.h"

// All five lists have room for DRAW_LIST_LIMIT pointers, but the capacity is what Append checks,
// so the palette list takes 512 at most.
DRAW_LIST SeaObjects{0, DRAW_LIST_LIMIT, {}}, ShadowObjects{0, DRAW_LIST_LIMIT, {}},
    AlphaObjects{0, DRAW_LIST_LIMIT, {}}, LateObjects{0, DRAW_LIST_LIMIT, {}},
    PaletteObjects{0, PALETTE_LIST_LIMIT, {}};
CELL_OBJECT* LitterSources[LITTER_SOURCE_LIMIT];
int32_t LitterSourceCount;

namespace {

constexpr uint16_t FLAG_SPECIAL = 0x0004;
constexpr uint16_t FLAG_LAMP = 0x0400;
constexpr uint16_t FLAG_BILLBOARD = 0x2000;
// These are tested in worldFlags, the FLAG_ bits above in flags, so 0x2000 here and in
// FLAG_BILLBOARD are separate bits.
constexpr uint32_t ATTRIBUTE_LEAVES = 0x80;
constexpr uint32_t ATTRIBUTE_LITTER = 0x2000;

// The counter of the facing models starts again every pass, the lamps' only at level start.
int32_t FacingLitterCounter;
int32_t LampLitterCounter;

// Records one object in 16: counts 0, 16, 32 and so on. The counter moves on even when the list is
// full, so the choice does not depend on free room.
void CountLitterSource(int32_t* counter, CELL_OBJECT* object) {
    if (*counter % LITTER_SOURCE_EVERY == 0 && LitterSourceCount < LITTER_SOURCE_LIMIT)
        LitterSources[LitterSourceCount++] = object;
    ++*counter;
}

void CountLitter(const MODEL* model, CELL_OBJECT* object) {
    if ((model->flags & MODEL_FACES_CAMERA) && (model->worldFlags & ATTRIBUTE_LITTER))
        CountLitterSource(&FacingLitterCounter, object);
    if ((model->flags & FLAG_LAMP) && (model->worldFlags & ATTRIBUTE_LEAVES))
        CountLitterSource(&LampLitterCounter, object);
}

void Append(DRAW_LIST* list, CELL_OBJECT* object) {
    if (list->count < list->capacity) list->objects[list->count++] = object;
}

void EmptyDrawLists() {
    SeaObjects.count = ShadowObjects.count = AlphaObjects.count = LateObjects.count = PaletteObjects.count = 0;
}

// The object's model, or null when the level names a model it does not have.
MODEL* ModelOf(const CELL_OBJECT* object) {
    const int32_t m = object->model;
    if (m < 0 || m >= ModelCount || m >= MODEL_TABLE_SIZE) return nullptr;
    return ModelTable[m];
}

struct PLACED {
    int visibility;
    float position[3];  // camera space
    int32_t clip;
};

// 0 when the object cannot be seen.
int PlaceObject(const CELL_OBJECT* object, const MODEL* model, PLACED* placed) {
    const float world[3] = {object->x, object->y, object->z};
    placed->visibility = SphereVisibleMap(world, model->radius);
    if (!placed->visibility) return 0;
    VECTOR p = {object->x - CameraPosition.x, object->y - CameraPosition.y, object->z - CameraPosition.z, 0.0f};
    CurrentMatrix = &CameraMatrixTransposed;
    ApplyMatrixTransposed(&p);
    placed->position[0] = p.x;
    placed->position[1] = p.y;
    placed->position[2] = p.z;
    const int32_t tall = ModelBounds[object->model].heightWhole >= FAR_CLIP_HEIGHT;
    // Visibility 1 needs no clipping and 2 gives clip 1. Any other value gives clip 2 to a model
    // 200 or more tall and 0 to a shorter one, such as one of 150.
    placed->clip = placed->visibility == 1 ? 0 : placed->visibility == 2 ? 1 : tall ? 2 : 0;
    return 1;
}

// Rotations 0, 1024, 2048 and 3072 qualify, of 4096 to a full turn, and only for models flagged as
// having axis planes.
bool IsQuarterTurn(const CELL_OBJECT* object, const MODEL* model) {
    return (object->rotation & 1023) == 0 && (model->flags & (MODEL_SOME_AXIS_PLANES | MODEL_ALL_AXIS_PLANES));
}

void DrawPlaced(const CELL_OBJECT* object, MODEL* model, const PLACED& placed) {
    if (IsQuarterTurn(object, model) && !(model->flags & MODEL_FACES_CAMERA))
        DrawModelQuarterTurn(model, object->rotation, placed.position, placed.clip);
    else
        DrawModelAtAngle(model, object->rotation, placed.position, placed.clip);
    CurrentMatrix = &CameraMatrix;
}

void FileObject(CELL_OBJECT* object) {
    switch (CurrentDrawClass(object->model)) {
    case DRAW_AT_ONCE: DrawMapObject(object); break;
    case DRAW_SEA: Append(&SeaObjects, object); break;
    case DRAW_GROUND_SHADOW: Append(&ShadowObjects, object); break;
    case DRAW_ALPHA: Append(&AlphaObjects, object); break;
    case DRAW_TRANSLUCENT:
        if (TranslucencyEnabled) DrawMapObject(object);
        break;
    case DRAW_LATE: Append(&LateObjects, object); break;
    case DRAW_PALETTE_19: Append(&PaletteObjects, object); break;
    default: break;
    }
}

// A damaged chain (a link or object outside the slots, or a loop) ends the cell.
void DrawCellObjects(int32_t firstLink) {
    const int32_t linkLimit = REGION_SLOTS * REGION_LINK_LIMIT;
    const int32_t objectLimit = StaticObjectCount + REGION_SLOTS * REGION_OBJECT_LIMIT;
    int32_t steps = 0;
    for (int32_t link = firstLink; link >= 0 && link < linkLimit && steps < REGION_LINK_LIMIT; steps++) {
        const CELL_LINK& entry = CellObjectLinks[link];
        // Moved on before the tests below, so that a continue goes to the next link instead of the
        // same one.
        link = entry.next;
        if (entry.object < 0 || entry.object >= objectLimit) return;
        CELL_OBJECT* object = &CellObjects[entry.object];
        // An object may be linked from several cells. The stamp lets it through once per
        // RenderFrameCount, and DrawMirror raises that number so that its pass can draw the
        // objects too.
        if (object->frameStamp == RenderFrameCount || object->hidden) continue;
        if (ModelOf(object) && ModelEnabled[object->model]) FileObject(object);
        object->frameStamp = RenderFrameCount;
    }
}

// Cells off the map, and cells of a region no slot holds (a camera far from the streaming
// focus), have nothing to draw.
void DrawCell(int32_t cellX, int32_t cellZ) {
    if (cellX < 0 || cellZ < 0 || cellX >= MapCellsAcross || cellZ >= MapCellsDown || MapRegionSize <= 0) return;
    const int32_t rx = cellX / MapRegionSize, rz = cellZ / MapRegionSize;
    // The slot follows from whether the region's column and row are odd, so any 2 by 2 block of
    // regions fills four different slots. The resident number is then compared, since regions two
    // apart share a slot. With regions of 32 cells, cell (70, 40) is in region (2, 1), slot 2, at
    // place 6 + 8 * 32 = 262.
    const int32_t slot = (rx & 1) | ((rz & 1) << 1);
    if (ResidentRegions[slot] != rx + rz * MapRegionsAcross || !RegionCells) return;
    const int32_t inRegion = cellX % MapRegionSize + (cellZ % MapRegionSize) * MapRegionSize;
    DrawCellObjects(RegionCells[slot * MapRegionSize * MapRegionSize + inRegion]);
}

void VisitWindow() {
    for (int32_t dz = -VIEW_RADIUS_CELLS; dz <= VIEW_RADIUS_CELLS; dz++)
        for (int32_t dx = -VIEW_RADIUS_CELLS; dx <= VIEW_RADIUS_CELLS; dx++) DrawCell(CameraCellX + dx, CameraCellZ + dz);
}

// The record gives a run of window cells for each row, and CameraPVS then strikes out cells within
// the run. A negative first row or first column marks an empty record or row.
void VisitSpans(const VIEW_SPANS& record) {
    if (record.firstRow < 0) return;
    for (int32_t k = record.firstRow; k < record.firstRow + record.rowCount && k < VIEW_SPAN_SIDE; k++) {
        const VIEW_SPAN_RUN& run = record.rows[k];
        if (run.first < 0) continue;
        for (int32_t c = run.first; c < run.first + run.count && c < VIEW_SPAN_SIDE; c++)
            if (CameraPVS[k * VIEW_WINDOW_SIDE + c])
                DrawCell(CameraCellX - VIEW_RADIUS_CELLS + c, CameraCellZ - VIEW_RADIUS_CELLS + k);
    }
}

// These values stand for no mode, so the next setter cannot take its state for already set and
// skip the calls.
void ForgetCachedStates() {
    CurrentColorCombine = -1;
    CurrentBlendMode = BLEND_MODE_UNSET;
    CurrentAlphaMode = -1;
}

void DrawPaletteObjects() {
    if (!PaletteObjects.count) return;
    const int32_t kept = CurrentPalette;
    SelectPalette(OBJECT_PALETTE);
    for (int32_t i = 0; i < PaletteObjects.count; i++) DrawMapObject(PaletteObjects.objects[i]);
    SelectPalette(kept);
}

void DrawAlphaObjects() {
    if (!AlphaObjects.count) return;
    ForgetCachedStates();
    RenderInterface.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_ITERATED,
                                   GR_COMBINE_OTHER_TEXTURE, FXTRUE);
    RenderInterface.grAlphaTestFunction(GR_CMP_GREATER);
    // The calls above bypass the mode setters, so the record is updated by hand; SetAlphaMode in
    // litter.cpp and RestoreAlphaState read it.
    CurrentAlphaMode = 1;
    for (int32_t i = 0; i < AlphaObjects.count; i++) DrawMapObjectDeferred(AlphaObjects.objects[i]);
}

void DrawGroundShadows() {
    if (!ShadowObjects.count || !ShadowsEnabled || Night || FogOn) return;
    ForgetCachedStates();
    RenderInterface.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, GR_COMBINE_FACTOR_ONE,
                                   GR_COMBINE_LOCAL_CONSTANT, GR_COMBINE_OTHER_TEXTURE, FXTRUE);
    RenderInterface.grAlphaTestFunction(GR_CMP_ALWAYS);
    CurrentAlphaMode = 2;
    // Shadows leave the depth buffer alone, so they cannot hide what is drawn after them.
    const int kept = SetDepthMask(0);
    for (int32_t i = 0; i < ShadowObjects.count; i++) {
        CELL_OBJECT* object = ShadowObjects.objects[i];
        const float y = object->y;
        // PlaceObject reads y from the object itself, so the lift is made there: y 100 is drawn at
        // 96. The old value is put back rather than 4 added, so that rounding over many passes
        // cannot move the object.
        object->y = y - GROUND_SHADOW_LIFT;
        DrawMapObjectDeferred(object);
        object->y = y;
    }
    SetDepthMask(kept);
}

void RestoreAlphaState() {
    if (CurrentAlphaMode == 0) return;
    RenderInterface.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_ITERATED,
                                   GR_COMBINE_OTHER_CONSTANT, FXTRUE);
    RenderInterface.grAlphaTestFunction(GR_CMP_ALWAYS);
    CurrentAlphaMode = 0;
}

}  // namespace

void ResetLitterSources() {
    LitterSourceCount = 0;
    FacingLitterCounter = 0;
    LampLitterCounter = 0;
}

uint8_t CurrentDrawClass(int32_t model) {
    if (model < 0 || model >= ModelCount || model >= MODEL_TABLE_SIZE || !ModelTable[model]) return DRAW_HIDDEN;
    const uint8_t loaded = ModelDrawClass[model];
    // Only these two classes can change with the hour: a model hidden by day may be shown at
    // night. Any other class stands as loaded.
    if (loaded != DRAW_HIDDEN && loaded != DRAW_AT_ONCE) return loaded;
    return ClassifyModelDraw(ModelTable[model], NightOnlyModelsShown());
}

void DrawMapObject(CELL_OBJECT* object) {
    MODEL* model = ModelOf(object);
    if (!model) return;
    PLACED placed;
    if (!PlaceObject(object, model, &placed)) return;
    // Special models leave before CountLitter, so they are not counted as litter sources here, and
    // neither are objects out of sight.
    if (model->flags & FLAG_SPECIAL) return DrawSpecialObject(model, object, placed.visibility);
    CountLitter(model, object);
    const bool plain = !(model->flags & MODEL_FACES_CAMERA);
    if (plain && (model->flags & (FLAG_BILLBOARD | FLAG_LAMP)) && model->polygonCount == 1) {
        DrawSinglePolygonModel(model, object->rotation, placed.position, placed.visibility == 2 ? 1 : 0);
        CurrentMatrix = &CameraMatrix;
        return;
    }
    DrawPlaced(object, model, placed);
}

void DrawMapObjectDeferred(CELL_OBJECT* object) {
    MODEL* model = ModelOf(object);
    if (!model) return;
    PLACED placed;
    if (!PlaceObject(object, model, &placed)) return;
    if (model->flags & FLAG_SPECIAL) return DrawSpecialObject(model, object, placed.visibility);
    CountLitter(model, object);
    if (model->flags & MODEL_SEA) {
        DrawSeaModel(model, object->rotation, placed.position, placed.visibility == 2 ? 1 : 0);
        CurrentMatrix = &CameraMatrix;
        return;
    }
    DrawPlaced(object, model, placed);
}

void DrawMap(int draw) {
    FacingLitterCounter = 0;
    if (draw) {
        // DrawPlaced needs these matrices for quarter-turned objects, the deferred ones included,
        // so they are made before anything is drawn.
        PrepareQuarterTurnMatrices();
        if (!MotelActive) SelectPalette(1);
    }
    UpdateMapFocus(draw);
    UpdateCameraPVS();
    // The tick stops here with the focus, streaming and window up to date; the lists keep the last
    // drawing pass's objects.
    if (!draw || !RenderInterfaceReady || !CameraPVS || !CellObjects || !CellObjectLinks) return;
    EmptyDrawLists();
    CurrentMatrix = &CameraMatrix;
    if (CameraMode == CAMERA_FREE) {
        VisitWindow();
    } else {
        const VIEW_SPAN_TABLE* table = ActiveSpanTable ? ActiveSpanTable : FrustumSpans;
        // A full turn of 4096 angle units is split into 256 headings of 16 units each: yaw 1000
        // takes heading 62.
        if (table) VisitSpans(table->headings[(CameraAngles.y & ANGLE_MASK) / 16]);
    }
    // The collected classes follow the cells. The alpha and shadow lists set states of their own,
    // so the plain alpha state is put back last and later steps find mode 0. Sea and late objects
    // stay listed for DrawDeferredModels and DrawLateModels, which must run before the next
    // drawing pass empties the lists.
    DrawPaletteObjects();
    DrawAlphaObjects();
    DrawGroundShadows();
    RestoreAlphaState();
}

void DrawDeferredModels() {
    for (int32_t i = 0; i < SeaObjects.count; i++) DrawMapObjectDeferred(SeaObjects.objects[i]);
}

void DrawLateModels() {
    // Forced for this list only; left set, it would stay in force for models drawn later.
    ForcedBlendMode = 2;
    for (int32_t i = 0; i < LateObjects.count; i++) DrawMapObjectDeferred(LateObjects.objects[i]);
    ForcedBlendMode = 0;
}
