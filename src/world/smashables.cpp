// Smashable street objects: a knocked map object is moved out of the map at once and a flying
// copy of it tumbles under gravity, bounces and is dropped on landing.
#include "world/smashables.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/polygon/polygons.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "missions/messages.h"
#include "missions/runtime.h"
#include "platform/maths.h"
#include "vehicles/chairs.h"
#include "vehicles/ground.h"
#include "vehicles/roadusers.h"
#include "world/regions.h"
#include "world/view_cells.h"

namespace {

// Turns knocked map objects into tumbling ones and keeps the scores, hit counts and sounds that go
// with them. KnockObject puts the object in a ring of slots, saves its x there and moves the
// object itself out of reach; UpdateFlyingObjects then advances the slots, and DrawFlyingObjects
// puts x back just while drawing. A slot points at the map object and changes its y and z in
// place, so the map's objects must outlive the flight. ResolveSmashObjects has to run after the
// models are loaded, and ResetFlyingObjects before a level's bonuses are set.
constexpr int32_t CONE = 29, CONE_VOLUME = -100, CONE_PITCH = 9689;
constexpr int32_t CLATTER = 31, CLATTER_VOLUME = -3500, CLATTER_PITCH = 17226;
constexpr int32_t THUD = 28, THUD_VOLUME = -100, THUD_PITCH = 22050;
constexpr int32_t CLANG = 30;
// Models with this flag are drawn in the late pass of DrawFlyingObjects, the others in the early
// one.
constexpr uint16_t FLAG_LATE = 0x0008;
constexpr uint16_t FLAG_ALPHA = 0x1000;
constexpr int32_t FLOOR_LIFT = 50;
// Added to vy at each airborne step; y grows downward, so positive is a fall.
constexpr int32_t GRAVITY = 8;
// An object reaching the floor at this speed or slower stays down instead of bouncing.
constexpr int32_t BOUNCE_LIMIT = 20;

}  // namespace

// The first row doubles as the default sound for models not listed, and the row with a null name
// ends the searches, so both must keep their places.
SMASH_OBJECT SmashObjects[SMASH_OBJECT_COUNT + 1] = {
    {nullptr, "CONE", CONE, CONE_VOLUME, CONE_PITCH},
    {nullptr, "CONE1", CONE, CONE_VOLUME, CONE_PITCH},
    {nullptr, "CONE2", CONE, CONE_VOLUME, CONE_PITCH},
    {nullptr, "CONE3", CONE, CONE_VOLUME, CONE_PITCH},
    {nullptr, "TRAININGCONES1", CONE, CONE_VOLUME, CONE_PITCH},
    {nullptr, "TRAININGCONES2", CONE, CONE_VOLUME, CONE_PITCH},
    {nullptr, "TRAININGCONES3", CONE, CONE_VOLUME, CONE_PITCH},
    {nullptr, "TRAININGCONES4", CONE, CONE_VOLUME, CONE_PITCH},
    {nullptr, "BIGCONE", CONE, CONE_VOLUME, CONE_PITCH},
    {nullptr, "BALLARD", CONE, CONE_VOLUME, CONE_PITCH},
    {nullptr, "BALLARD2", CONE, CONE_VOLUME, CONE_PITCH},
    {nullptr, "SKIP", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "BIN1", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "BIN2", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "BOX1", THUD, THUD_VOLUME, THUD_PITCH},
    {nullptr, "BOX2", THUD, THUD_VOLUME, THUD_PITCH},
    {nullptr, "BARR1", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "CP_BARRIER", CLANG, -1300, 16149},
    {nullptr, "CP_BARR2", CLANG, -1300, 16149},
    {nullptr, "FENCE", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "PHONE", CLANG, -1300, 12919},
    {nullptr, "PHONE1", CLANG, -1300, 12919},
    {nullptr, "PHONE2", CLANG, -1300, 12919},
    {nullptr, "EBOX", THUD, THUD_VOLUME, THUD_PITCH},
    {nullptr, "SIGN1", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "SIGN2", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "SIGN3", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "SIGN4", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "SIGN5", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "SIGN6", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "TABLE", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "TABLE2", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "PARK_M", CLANG, -2500, 48449},
    {nullptr, "PARASOL", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "UMBRELLA", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "CHAIR", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "CHAIR2", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "BOARD1", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "BOARD2", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "BOARD3", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "PAPERBOX", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "PAPERBOX2", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "FIREH", CLANG, -2500, 48449},
    {nullptr, "TAR_DRUM", CLANG, -1300, 16149},
    {nullptr, "DRUM", CLANG, -1300, 16149},
    {nullptr, "BENCH", CLATTER, CLATTER_VOLUME, CLATTER_PITCH},
    {nullptr, "HOTDOGS", CLANG, -1300, 16149},
    {nullptr, nullptr, 0, 0, 0},
};

// A ring with a null object marking a free slot. FlyingNext does not look for a free one: when the
// ring is full the oldest flight is cut short and its object stays away.
FLYING_OBJECT FlyingObjects[FLYING_OBJECT_COUNT];
int32_t FlyingNext;
int32_t SmashCount;
REPEAT_HIT RepeatHits[REPEAT_HIT_COUNT];
int32_t RepeatNext;
int32_t ModelBonusTable[MODEL_TABLE_SIZE];
uint8_t ModelEnabled[MODEL_TABLE_SIZE] = {};

// Every level starts with every model enabled (InitMapRegions); so does the program.
void EnableAllModels() {
    for (uint8_t& enabled : ModelEnabled) enabled = 1;
}
// Runs during static initialisation, because the zero-filled table would otherwise report models
// as disabled before the first level.
static const bool ModelsStartEnabled = [] {
    EnableAllModels();
    return true;
}();

namespace {

// Matches by address; free slots are passed over, so null is never found.
FLYING_OBJECT* FindFlying(const CELL_OBJECT* object) {
    for (FLYING_OBJECT& slot : FlyingObjects)
        if (slot.object && slot.object == object) return &slot;
    return nullptr;
}

// Null for a number outside either the loaded models or the table, and for an empty entry.
const MODEL* ModelOfObject(const CELL_OBJECT* object) {
    const int32_t m = object->model;
    return m >= 0 && m < ModelCount && m < MODEL_TABLE_SIZE ? ModelTable[m] : nullptr;
}

// The three awards are independent: a knock near a target with Payback on earns one more on top of
// the model's own bonus.
void ScoreKnock(int32_t model) {
    if (SmashScoringOn) AddSmashScore(model);
    if (model >= 0 && model < MODEL_TABLE_SIZE) AddTimeBonus(&MissionState, ModelBonusTable[model]);
    if (MissionState.Payback && NearestTargetDistance() < MissionState.PaybackRadius) AddTimeBonus(&MissionState, 1);
}

// Clamps instead of wrapping: 40000 becomes 32767, not a negative speed.
int16_t ToWord(int64_t value) { return int16_t(value < INT16_MIN ? INT16_MIN : value > INT16_MAX ? INT16_MAX : value); }

// Up at half the sum of the horizontal speeds, no faster than the rise limit. The sum is taken
// in full width, so a hard hit never wraps round into a downward throw.
void LaunchSlot(FLYING_OBJECT* slot, const int32_t impact[3]) {
    // An impact of 20480 gives a speed of 20; the shift rounds negative values down.
    slot->vx = ToWord(impact[0] >> 10);
    slot->vz = ToWord(impact[2] >> 10);
    // Negative is up. Impacts of 20480 and -10240 give -(20480 + 10240) / 2 = -15360, hence a spin
    // of 7680 either way; vy is then held at the rise limit.
    const int64_t up = -(std::llabs(int64_t(impact[0])) + std::llabs(int64_t(impact[2]))) / 2;
    const int64_t spin = (std::rand() & 1) ? up / 2 : -up / 2;
    slot->spin = int32_t(spin);
    // Decides whether the turn about x goes with or against the turn about z.
    slot->spinSign = (std::rand() & 2) ? 1 : -1;
    slot->vy = int16_t(up < FLYING_RISE_LIMIT ? FLYING_RISE_LIMIT : up);
}

void StepSlot(FLYING_OBJECT* slot) {
    CELL_OBJECT* object = slot->object;
    VECTOR at = {float(slot->x), 0.0f, object->z, 0.0f};
    // Ground height counts upward and y downward, hence the subtraction; the lift keeps the
    // object's origin off the floor. With ground at 200 the floor is 50 - 200 = -150.
    const float floor = float(FLOOR_LIFT - GetGroundHeight(&at));
    if (object->y < floor) {
        // Speeds are halved per step and the division drops fractions: 20 moves 10, while 1 moves
        // nothing. Gravity is added after the move, so it first counts in the next step.
        slot->x += slot->vx / 2;
        object->y += float(slot->vy / 2);
        object->z += float(slot->vz / 2);
        slot->age++;
        slot->vy = int16_t(slot->vy + GRAVITY);
    } else if (slot->vy > BOUNCE_LIMIT) {
        // Lifting it one unit above the floor makes the next step an airborne one. A fall at 60
        // comes back up at 15, so the bounces die out.
        object->y = floor - 1.0f;
        slot->vy = int16_t(-(slot->vy / 4));
    } else {
        // Only the slot is freed. The object's x stays at KNOCKED_AWAY_X, so it does not return to
        // the map.
        slot->object = nullptr;
    }
}

void SetAlphaTest(int on) {
    // Skips the card's state calls when the mode is already set; alpha state changed elsewhere
    // must therefore keep CurrentAlphaMode in step.
    if (!RenderInterfaceReady || CurrentAlphaMode == on) return;
    RenderInterface.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_ITERATED,
                                   on ? GR_COMBINE_OTHER_TEXTURE : GR_COMBINE_OTHER_CONSTANT, FXTRUE);
    RenderInterface.grAlphaTestFunction(on ? GR_CMP_GREATER : GR_CMP_ALWAYS);
    CurrentAlphaMode = on;
}

void DrawSlot(const FLYING_OBJECT& slot, MODEL* model) {
    CELL_OBJECT* object = slot.object;
    // Relies on DrawFlyingObjects having put the real x back.
    const float world[3] = {object->x, object->y, object->z};
    if (!IsPositionVisible(world, CameraPVS, CameraCellX, CameraCellZ)) return;
    const int v = SphereVisibleMap(world, model->radius);
    if (!v || !RotationTable || RotationTableEntries <= 0) return;
    // The mask makes the negated angle non-negative and the remainder keeps it inside the table,
    // which may have fewer entries than there are angles.
    MATRIX turn = RotationTable[((-CameraAngles.y) & ANGLE_MASK) % RotationTableEntries].matrix;
    // No angle is stored: it is spin times age. Spin 100 at age 3 with sign -1 turns -300 about x
    // and 300 about z, before masking.
    RotateMatrixX(&turn, (slot.spin * slot.age * slot.spinSign) & ANGLE_MASK);
    RotateMatrixZ(&turn, (slot.spin * slot.age) & ANGLE_MASK);
    // Taken relative to the camera and then rotated into its space. CurrentMatrix must be set back
    // before the model is drawn.
    VECTOR p = {object->x - CameraPosition.x, object->y - CameraPosition.y, object->z - CameraPosition.z, 0.0f};
    CurrentMatrix = &CameraMatrixTransposed;
    ApplyMatrixTransposed(&p);
    CurrentMatrix = &CameraMatrix;
    const float position[3] = {p.x, p.y, p.z};
    const uint16_t kept = model->flags;
    // Cleared for this draw so that the tumble is not replaced by a turn toward the camera. The
    // model is shared by other objects, so its flags are restored right after.
    model->flags = uint16_t(kept & ~MODEL_FACES_CAMERA);
    // Turns the visibility result 1, 2 or higher into 0, 1 or 2 for DrawModel.
    DrawModel(model, &turn, position, v == 1 ? 0 : v == 2 ? 1 : 2);
    model->flags = kept;
}

}  // namespace

// The rows hold pointers into the loaded models, so this must be repeated whenever those are
// replaced.
void ResolveSmashObjects() {
    for (SMASH_OBJECT* row = SmashObjects; row->name; row++) row->model = FindModel(row->name);
}

// Flights in progress are dropped without giving their objects their x back, so this belongs where
// the map is loaded anew.
void ResetFlyingObjects() {
    SmashCount = RepeatNext = FlyingNext = 0;
    std::memset(RepeatHits, 0, sizeof RepeatHits);
    std::memset(FlyingObjects, 0, sizeof FlyingObjects);
    std::memset(ModelBonusTable, 0, sizeof ModelBonusTable);
}

int KnockObject(CELL_OBJECT* object, const int32_t impact[3]) {
    if (!object || !impact) return 0;
    // An object still in flight is not scored or launched again; the extra age only jolts its
    // rotation. The result 1 means just this case, while a new knock and a null argument both give
    // 0.
    if (FLYING_OBJECT* flying = FindFlying(object)) {
        flying->age++;
        return 1;
    }
    ScoreKnock(object->model);
    SmashCount++;
    FLYING_OBJECT* slot = &FlyingObjects[FlyingNext];
    FlyingNext = (FlyingNext + 1) % FLYING_OBJECT_COUNT;
    slot->age = 0;
    slot->object = object;
    // Saved before the object is moved away, as the slot then holds the only copy of x. ClaimChair
    // also needs the old position and must come before the move.
    slot->x = int32_t(std::lround(object->x));
    LaunchSlot(slot, impact);
    ClaimChair(int32_t(object->x), int32_t(object->z));
    object->x = KNOCKED_AWAY_X;
    return 0;
}

void UpdateFlyingObjects() {
    // Only the value 1 stops the flights; other nonzero values let them go on.
    if (GamePaused == 1) return;
    for (FLYING_OBJECT& slot : FlyingObjects)
        if (slot.object) StepSlot(&slot);
}

// Needs a call with late zero and one with it nonzero to draw both groups. The late one forces a
// blend mode and puts the previous one back at the end.
void DrawFlyingObjects(int late) {
    const uint8_t keptBlend = ForcedBlendMode;
    if (late) ForcedBlendMode = 2;
    for (const FLYING_OBJECT& slot : FlyingObjects) {
        if (!slot.object) continue;
        MODEL* model = const_cast<MODEL*>(ModelOfObject(slot.object));
        if (!model || ((model->flags & FLAG_LATE) != 0) != (late != 0)) continue;
        const bool alpha = model->flags & FLAG_ALPHA;
        if (alpha) SetAlphaTest(1);
        // The real x is there only during the draw, so the rest of the game keeps seeing the
        // object as gone.
        slot.object->x = float(slot.x);
        DrawSlot(slot, model);
        slot.object->x = KNOCKED_AWAY_X;
        if (alpha) SetAlphaTest(0);
    }
    if (late) ForcedBlendMode = keptBlend;
}

int RepeatHitCheck(const CELL_OBJECT* object) {
    for (REPEAT_HIT& entry : RepeatHits) {
        if (!object || entry.object != object) continue;
        // The first call only enters the object with 0 hits. The second, third and fourth find 0,
        // 1 and 2 here, so the fourth returns 1 and the fifth returns 0 again.
        const uint8_t before = entry.hits++;
        return before == 2 ? 1 : 0;
    }
    // Overwrites the oldest entry when the ring is full; an object pushed out starts counting from
    // the beginning.
    RepeatHits[RepeatNext] = REPEAT_HIT{0, object};
    RepeatNext = (RepeatNext + 1) % REPEAT_HIT_COUNT;
    return 0;
}

int32_t GetRepeatHits(const CELL_OBJECT* object) {
    for (const REPEAT_HIT& entry : RepeatHits)
        if (object && entry.object == object) return entry.hits;
    // Also the answer for an object entered by a single call, so 0 does not mean it was never hit.
    return 0;
}

int SetModelEnabled(int model, int enabled) {
    if (model < 0 || model >= MODEL_TABLE_SIZE) return 0;
    // The previous state lets a caller restore it later; an invalid model also gives 0, just like
    // a disabled one.
    const int previous = ModelEnabled[model];
    ModelEnabled[model] = enabled ? 1 : 0;
    return previous;
}

int IsModelEnabled(int32_t model) { return model >= 0 && model < MODEL_TABLE_SIZE && ModelEnabled[model]; }

void GetSmashObjectSound(int32_t model, int32_t* sample, int32_t* volume, int32_t* pitch) {
    const MODEL* hit = model >= 0 && model < ModelCount && model < MODEL_TABLE_SIZE ? ModelTable[model] : nullptr;
    const SMASH_OBJECT* row = &SmashObjects[0];
    // Rows whose name matched no model may hold null, so the search is skipped when hit is null;
    // otherwise such a row could match it.
    for (const SMASH_OBJECT* r = SmashObjects; hit && r->name; r++)
        if (r->model == hit) {
            row = r;
            break;
        }
    *sample = row->sample;
    *volume = row->volume;
    *pitch = row->pitch;
}

int32_t GetFlyingAge(const CELL_OBJECT* object) {
    const FLYING_OBJECT* slot = object ? FindFlying(object) : nullptr;
    // An age can be 0 right after the knock, so -1 stands for not flying.
    return slot ? slot->age : -1;
}
