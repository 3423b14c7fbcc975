// The lamps of the drawn cars, the lights of special world objects and the car emitters.
#include "world/car_lights.h"

#include <cstdlib>

#include "Engine/3dfx/lights.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "platform/maths.h"
#include "vehicles/car_models.h"
#include "vehicles/cars.h"
#include "vehicles/cosmetics.h"
#include "vehicles/traffic.h"
#include "world/effects.h"
#include "world/lighting.h"

// Only the first LampSpriteCount entries hold lamps. The drawing code here appends and raises the
// count but never lowers it, and GlowList and GlowCount work the same way.
LAMP_SPRITE LampSprites[LAMP_SPRITE_LIMIT];
int32_t LampSpriteCount;
GLOW GlowList[GLOW_LIMIT];
int32_t GlowCount;
// Runs 0 to 31, one step for each DrawIndicators call while the game is not paused.
uint8_t IndicatorPhase[CAR_COUNT];
// Calls left before a flame gets a new sideways offset and life; each car has two flames.
int32_t FlameTimers[CAR_COUNT][2];
int32_t FlameOffsets[CAR_COUNT][2];
int32_t FlameLives[CAR_COUNT][2];

// Light points of CAR_COSMETICS.
enum LIGHT_POINT_INDEX {
    POINT_HEADLIGHT_1, POINT_HEADLIGHT_2, POINT_FRONT_INDICATOR_1, POINT_FRONT_INDICATOR_2,
    POINT_REAR_INDICATOR_1, POINT_REAR_INDICATOR_2, POINT_REAR_1, POINT_REAR_2, POINT_REVERSING,
    POINT_UNUSED, POINT_SIREN, POINT_EXHAUST, POINT_ENGINE_SMOKE, POINT_ENGINE_FIRE,
};

// Lamps nearer than this in front of the camera, or behind it, are not drawn.
constexpr int32_t NEAR_LAMP_Z = 50;

// Brings an angle into -2048..2047, a turn being 4096, so that the difference of two headings can
// be compared by its size. 3000 becomes (5048 & 4095) - 2048 = -1096.
static int32_t WrapAngle(int32_t a) { return ((a + 2048) & ANGLE_MASK) - 2048; }

static bool IsCar(int32_t car) { return car >= 0 && car < CAR_COUNT; }

// A model past the table borrows the cosmetics of entry 0. The car number is not checked here, so
// callers test it with IsCar first.
static const CAR_COSMETICS& CosmeticsOf(int32_t car) {
    const uint8_t model = Cars[car].model;
    return CarCosmetics[model < COSMETICS_COUNT ? model : 0];
}

struct PLACED_LAMP {
    float world[3];
    float view[3];
};

// A point of the car's model turned with the car and set at its position, and where the
// camera sees it.
static void PlaceLamp(int32_t car, float x, float y, float z, PLACED_LAMP* out) {
    VECTOR v{x, y, z, 0.0f};
    // ApplyMatrix works on whatever CurrentMatrix points at, so it is set before each use. On
    // return it is left on CameraMatrix, and a caller that wants the car's matrix again has to set
    // it itself.
    CurrentMatrix = &CarMatrix[car].matrix;
    ApplyMatrix(&v);
    out->world[0] = v.x + float(Cars[car].position[0]);
    // The car's stored y has the opposite sign to the world y of the lamps, hence the subtraction
    // here alone.
    out->world[1] = v.y - float(Cars[car].position[1]);
    out->world[2] = v.z + float(Cars[car].position[2]);
    VECTOR c{out->world[0] - CameraPosition.x, out->world[1] - CameraPosition.y, out->world[2] - CameraPosition.z, 0};
    CurrentMatrix = &CameraMatrix;
    // The transpose of a rotation is its inverse: this takes the camera-relative offset from world
    // axes into camera axes.
    ApplyMatrixTransposed(&c);
    out->view[0] = c.x;
    out->view[1] = c.y;
    out->view[2] = c.z;
}

static void Copy3(float* out, const float* in) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

// Null when the list is full. The entry is cleared because it may still hold an earlier lamp, so
// callers set only the fields they need.
static LAMP_SPRITE* AppendLampSprite() {
    if (LampSpriteCount >= LAMP_SPRITE_LIMIT) return nullptr;
    LAMP_SPRITE* s = &LampSprites[LampSpriteCount++];
    *s = LAMP_SPRITE{};
    return s;
}

static GLOW* AppendGlow() {
    if (GlowCount >= GLOW_LIMIT) return nullptr;
    GLOW* g = &GlowList[GlowCount++];
    *g = GLOW{};
    return g;
}

// ---- The lamps of a car --------------------------------------------------------------------

struct CAR_LAMP {
    int point;
    // The damage zone whose value dents this lamp and, from limit upwards, puts it out.
    int zone;
    int32_t limit;
    int32_t shiftShift;  // z + (d >> n) at the front, z - (d >> n) at the back
    bool front;
    // Number of the lamp's first light, a twin adding 1: headlights use 0 to 3, rear lamps 4 to 7.
    int32_t trail;
};

static constexpr CAR_LAMP Headlights[2] = {
    {POINT_HEADLIGHT_2, 0, 1000, 6, true, 0},
    {POINT_HEADLIGHT_1, 1, 1000, 6, true, 2},
};
static constexpr CAR_LAMP RearLamps[2] = {
    {POINT_REAR_2, 4, 500, 7, false, 4},
    {POINT_REAR_1, 3, 500, 7, false, 6},
};

// The lamp's one or two positions; 0 when it is broken.
static int PlaceCarLamp(int32_t car, const CAR_LAMP& lamp, bool twin, bool stacked, int32_t spacing,
                        PLACED_LAMP (&out)[2]) {
    const int32_t d = Cars[car].damageZones[lamp.zone];
    if (d >= lamp.limit) return 0;
    const LIGHT_POINT& p = CosmeticsOf(car).lightPoints[lamp.point];
    // Damage moves the lamp along with the dented bodywork. A front zone at 640 adds 640 >> 6 = 10
    // units to z; a rear zone at 384 takes off 384 >> 7 = 3.
    const float z = lamp.front ? p.z + float(d >> lamp.shiftShift) : p.z - float(d >> lamp.shiftShift);
    if (!twin) {
        PlaceLamp(car, p.x, p.y, z, &out[0]);
        return 1;
    }
    // A twin lamp lies spacing units to either side of the point, above and below it when stacked,
    // so its halves are twice the spacing apart.
    const float s = float(spacing);
    PlaceLamp(car, stacked ? p.x : p.x - s, stacked ? p.y - s : p.y, z, &out[0]);
    PlaceLamp(car, stacked ? p.x : p.x + s, stacked ? p.y + s : p.y, z, &out[1]);
    return 2;
}

static int32_t CarHeading(int32_t car) { return Cars[car].heading & ANGLE_MASK; }

// The player's car with its lights switched on, or a traffic car that is not parked.
static bool HasLightsOn(int32_t car) {
    if (car == PLAYER_CAR) return CarLightsOn != 0;
    const int32_t slot = car - 1;
    // Car 1 is slot 0. Cars outside the slot table count as lit, and the range tests come first so
    // that the table is never read out of bounds.
    return slot < 0 || slot >= TRAFFIC_SLOT_RECORDS || TrafficSlots[slot].control != CONTROL_PARKED;
}

// Adds nothing when the texture is absent, LampsOn is zero or the list is full. Callers that must
// show a light regardless of the switch raise LampsOn around the call.
void AddCarLight(const float view[3], const float world[3], int16_t pitch, int16_t heading, int32_t type,
                 int32_t directional, int32_t car, int32_t trail) {
    if (!CarLytTexture || !LampsOn) return;
    GLOW* g = AppendGlow();
    if (!g) return;
    Copy3(g->view, view);
    // Only the glow's own copy comes nearer to the camera. The callers here have already required
    // a depth of 50, so at least 40 remains.
    g->view[2] -= 10.0f;
    Copy3(g->world, world);
    // One argument feeds two fields: the trail class bits go to the flags and the low 16 bits to
    // the type. Of 0x800004 the type keeps 4, and the high bit can only survive in the flags.
    g->link.flags = 0x20002u | (uint32_t(type) & TRAIL_CLASSES);
    g->type = uint16_t((type & 0xffff) | (directional ? GLOW_DIRECTIONAL : 0));
    g->pitch = pitch;
    g->heading = heading;
    g->car = car;
    g->trail = trail;
}

void DrawHeadlights(int32_t car) {
    if (!IsCar(car) || !HasLightsOn(car) || !Night) return;
    // The lamps face half a turn away from the stored heading; rear lamps use the heading as it
    // is.
    const int32_t h = (CarHeading(car) + 2048) & ANGLE_MASK;
    // Skips lamps turned more than 135 degrees from the camera. With a camera angle of 0, a car
    // heading of 2048 gives a difference of 0 and is drawn, while a heading of 0 gives 2048 and is
    // skipped.
    if (std::abs(WrapAngle(-CameraAngles.y - h)) > 1536) return;
    const uint16_t flags = CosmeticsOf(car).lightFlags;
    const bool twin = flags & 0x8000, stacked = flags & 0x2000;
    // Two flag bits choose a spacing of 10, 14, 18 or 22: 0x800 gives 8 + 10 = 18. The rear lamps
    // decode theirs the same way from 0x300.
    const int32_t spacing = ((flags & 0xc00) >> 8) + 10;
    for (const CAR_LAMP& lamp : Headlights) {
        PLACED_LAMP at[2];
        const int n = PlaceCarLamp(car, lamp, twin, stacked, spacing, at);
        for (int i = 0; i < n; i++) {
            if (at[i].view[2] < NEAR_LAMP_Z) continue;
            // The second lamp of a twin is turned 50 units further and has its own trail number.
            AddCarLight(at[i].view, at[i].world, Cars[car].pitch, int16_t((h + 50 * i) & ANGLE_MASK), 0x800004, 1, car,
                        lamp.trail + i);
        }
    }
}

// The rear lamp sprites of a car, with brake glows when asked.
static void AddRearLamps(int32_t car, bool glows) {
    const uint16_t flags = CosmeticsOf(car).lightFlags;
    const bool twin = flags & 0x4000, stacked = flags & 0x1000;
    const int32_t spacing = ((flags & 0x300) >> 6) + 10;
    const int16_t heading = int16_t(CarHeading(car));
    for (const CAR_LAMP& lamp : RearLamps) {
        PLACED_LAMP at[2];
        const int n = PlaceCarLamp(car, lamp, twin, stacked, spacing, at);
        for (int i = 0; i < n; i++) {
            if (at[i].view[2] < NEAR_LAMP_Z) continue;
            LAMP_SPRITE* s = AppendLampSprite();
            if (!s) return;
            Copy3(s->view, at[i].view);
            Copy3(s->world, at[i].world);
            s->link.flags = LAMP_REAR;
            s->pitch = Cars[car].pitch;
            s->heading = heading;
            s->car = car;
            s->light = lamp.trail + i;
            // The sprite is added by day as well, the glow only at night. The glow carries -1 for
            // both car and trail, unlike a headlight's.
            if (glows && Night) AddCarLight(at[i].view, at[i].world, Cars[car].pitch, heading, 5, 1, -1, -1);
        }
    }
}

void DrawBrakeLights(int32_t car) {
    if (!IsCar(car) || LampSpriteCount >= LAMP_SPRITE_LIMIT) return;
    // Brake lamps show by day too, but only within about 70 degrees of facing the camera.
    if (std::abs(WrapAngle(-CameraAngles.y - CarHeading(car))) > 800) return;
    AddRearLamps(car, true);
}

void DrawTailLights(int32_t car) {
    if (!IsCar(car) || !Night || !HasLightsOn(car) || LampSpriteCount >= LAMP_SPRITE_LIMIT) return;
    // No angle test is made here. These are the same sprites as the brake lamps', so calling both
    // for one car puts two on each lamp.
    AddRearLamps(car, false);
}

void DrawReversingLights(int32_t car) {
    if (!IsCar(car) || LampSpriteCount >= LAMP_SPRITE_LIMIT) return;
    const LIGHT_POINT& p = CosmeticsOf(car).lightPoints[POINT_REVERSING];
    // The model has one reversing point, mirrored in x for the second lamp; each side is put out
    // by its own rear zone.
    const int zones[2] = {4, 3};
    for (int side = 0; side < 2; side++) {
        const int32_t d = Cars[car].damageZones[zones[side]];
        if (d >= 500) continue;
        PLACED_LAMP at;
        PlaceLamp(car, side ? -p.x : p.x, p.y, p.z - float(d >> 7), &at);
        if (at.view[2] < NEAR_LAMP_Z) continue;
        LAMP_SPRITE* s = AppendLampSprite();
        if (!s) return;
        Copy3(s->view, at.view);
        Copy3(s->world, at.world);
        s->link.flags = LAMP_REVERSING;
        s->pitch = Cars[car].pitch;
        s->heading = int16_t(CarHeading(car));
        s->car = car;
    }
}

// Each level lasts two phases and the row repeats after 16, so the 32 phases hold two blinks.
// Phase 8 reads entry 4, full brightness; phase 16 wraps to entry 0, dark.
static constexpr uint8_t BlinkLevels[8] = {0, 63, 127, 191, 255, 191, 127, 63};

// Does not check the car or point number; DrawIndicators does so for its own calls. The flag also
// decides which way the lamp faces.
void DrawIndicatorLight(int32_t car, int32_t point, uint32_t flag) {
    const int32_t h = flag == LAMP_REAR_INDICATOR ? CarHeading(car) : (CarHeading(car) + 2048) & ANGLE_MASK;
    if (std::abs(WrapAngle(-CameraAngles.y - h)) > 900) return;
    const LIGHT_POINT& p = CosmeticsOf(car).lightPoints[point];
    PLACED_LAMP at;
    PlaceLamp(car, p.x, p.y, p.z, &at);
    if (at.view[2] < NEAR_LAMP_Z) return;
    LAMP_SPRITE* s = AppendLampSprite();
    if (!s) return;
    Copy3(s->view, at.view);
    Copy3(s->world, at.view);
    s->link.flags = flag;
    s->intensity = BlinkLevels[(IndicatorPhase[car] >> 1) & 7];
    s->pitch = Cars[car].pitch;
    s->heading = int16_t(h);
}

void DrawIndicators(int32_t car, int32_t side) {
    if (!IsCar(car)) return;
    // Stepped once per call, before the lamps, so that both sides blink together. A second call
    // for the same car in a frame would double the rate.
    if (!GamePaused) IndicatorPhase[car] = uint8_t((IndicatorPhase[car] + 1) & 31);
    struct SIDE_LAMPS {
        int rear, rearZone, front, frontZone;
    };
    static constexpr SIDE_LAMPS Sides[2] = {
        {POINT_REAR_INDICATOR_1, 3, POINT_FRONT_INDICATOR_1, 1},
        {POINT_REAR_INDICATOR_2, 4, POINT_FRONT_INDICATOR_2, 0},
    };
    for (int s = 0; s < 2; s++) {
        if (side != 2 && side != s) continue;
        if (Cars[car].damageZones[Sides[s].rearZone] < 500) DrawIndicatorLight(car, Sides[s].rear, LAMP_REAR_INDICATOR);
        if (Cars[car].damageZones[Sides[s].frontZone] < 500)
            DrawIndicatorLight(car, Sides[s].front, LAMP_FRONT_INDICATOR);
    }
}

void DrawSirenLights(int32_t car, const int16_t* angle, float rate) {
    if (!IsCar(car) || !angle) return;
    // Upright: the second diagonal element of the car's rotation (4096 = 1.0).
    if (Cars[car].rotation[4] <= 99 || rate < 0.01f) return;
    // AddCarLight adds nothing while LampsOn is zero, so it is forced on and put back at the end.
    // A return added in between would leave it on.
    const uint32_t lampsWere = LampsOn;
    LampsOn = 1;
    // The angle moves the pattern one lamp for every 512 units, and the car number gives
    // neighbouring cars different starting steps.
    int32_t i = (car + (*angle >> 9)) & 7;
    const float y = CosmeticsOf(car).lightPoints[POINT_SIREN].y;
    static constexpr float Xs[4] = {112, 90, 68, 48};
    const int16_t h = int16_t((CarHeading(car) + 2048) & ANGLE_MASK);
    for (int e = 1; e >= -1; e -= 2) {
        for (float x : Xs) {
            PLACED_LAMP at;
            PlaceLamp(car, x * float(e), y, 0.0f, &at);
            if (i < 3 && at.view[2] >= NEAR_LAMP_Z) {
                // The side of the car picks type 9 or 10, and the lamp at step 1 uses 11 or 12
                // instead.
                const int32_t type = (e > 0 ? 9 : 10) + (i == 1 ? 2 : 0);
                AddCarLight(at.view, at.world, Cars[car].pitch, h, type, 0, -1, -1);
            }
            // Steps on even for a lamp that was not drawn, to keep the pattern in place. Steps
            // below 3 are lit: a start of 0 lights the first three lamps, while a start of 3 runs
            // 3 to 8, then 1 and 2, lighting the last two.
            i = (i & 7) + 1;
        }
    }
    LampsOn = lampsWere;
}

// ---- World lights --------------------------------------------------------------------------

// The object's point at offset, turned with the object.
static bool PlaceObjectLight(const LIGHT_OBJECT* object, const float offset[3], PLACED_LAMP* out) {
    // Without the table nothing is written to out, so callers must test the result before reading
    // it.
    if (!RotationTable || RotationTableEntries <= 0) return false;
    const int32_t h = (-object->heading) & ANGLE_MASK;
    VECTOR v{offset[0], offset[1], offset[2], 0.0f};
    // Scales the heading to the table's number of entries; the index stays inside the table while
    // h is below HEADING_COUNT.
    CurrentMatrix = &RotationTable[h * RotationTableEntries / HEADING_COUNT].matrix;
    ApplyMatrixTransposed(&v);
    out->world[0] = object->position[0] + v.x;
    out->world[1] = object->position[1] + v.y;
    out->world[2] = object->position[2] + v.z;
    VECTOR c{out->world[0] - CameraPosition.x, out->world[1] - CameraPosition.y, out->world[2] - CameraPosition.z, 0};
    CurrentMatrix = &CameraMatrix;
    ApplyMatrixTransposed(&c);
    out->view[0] = c.x;
    out->view[1] = c.y;
    out->view[2] = c.z;
    return true;
}

void DrawLampFlare(const LIGHT_OBJECT* object, const float offset[3], int16_t state) {
    const uint32_t lampsWere = LampsOn;
    LampsOn = 1;
    PLACED_LAMP at;
    if (PlaceObjectLight(object, offset, &at) && at.view[2] >= NEAR_LAMP_Z) {
        // The offsets, cut to whole numbers, tell apart the lamps of one object. They must stay
        // the same from call to call for a lamp to keep its key.
        const uint32_t key = object->identity + uint32_t(int32_t(offset[0])) + uint32_t(int32_t(offset[1]));
        const int32_t slot = AddLampFlare(key);
        const int32_t type = state == 512 ? 1 : state == 1024 ? 3 : state == 2048 ? 2 : 0;
        // Any other state draws nothing. Without a trail slot the glow is still added, only
        // without the trail flag.
        if (type) AddCarLight(at.view, at.world, 0, object->heading, type | (slot >= 0 ? TRAIL_LAMP : 0), 1, -1, slot);
    }
    LampsOn = lampsWere;
}

void DrawLightGlow(const LIGHT_OBJECT* object, const float offset[3], int32_t type, int32_t size, int32_t intensity) {
    if (!CarLytTexture || !LampsOn || !(Night || FogOn)) return;
    PLACED_LAMP at;
    if (!PlaceObjectLight(object, offset, &at)) return;
    // Comes before the depth test, so a lamp behind the camera can still shine on the wet road
    // ahead.
    if (Raining && Night)
        AddRoadGlint(at.world, (type >= 6 && type <= 8) ? type : 0, intensity < 255 ? intensity : 255);
    if (at.view[2] < NEAR_LAMP_Z || !GlowTexture) return;
    GLOW* g = AppendGlow();
    if (!g) return;
    Copy3(g->view, at.view);
    Copy3(g->world, at.world);
    g->link.flags = 0x40002;
    g->type = uint16_t(type);
    g->intensity = uint16_t(intensity < 0 ? 0 : intensity);
    // These glows use the fields differently: pitch holds the object's heading, and heading holds
    // the size.
    g->pitch = object->heading;
    g->heading = int16_t(size);
    g->car = g->trail = -1;
}

void DrawStreetLamp(const LIGHT_OBJECT* object, const float offset[3], int32_t type, int32_t size) {
    if (!Night) return;
    int32_t intensity = 255;
    if (object->hits > 2) return;
    // A damaged lamp flickers: one hit gives 64 to 191, two give 0 to 127, so the value never goes
    // negative. While paused it holds steady at 191 or 127.
    if (object->hits > 0) intensity = 255 - (GamePaused ? 0 : (rand() & 127)) - 64 * object->hits;
    DrawLightGlow(object, offset, type, size, intensity);
    // The light stands on the object's own axis at the lamp's height, and is queued even when the
    // glow itself was not added.
    const float at[3] = {object->position[0], object->position[1] + offset[1], object->position[2]};
    QueueDynamicLight(at, 2000, intensity, intensity, intensity);
}

// ---- Emitters ------------------------------------------------------------------------------

void EmitExhaust(int32_t car, int32_t level) {
    if (GamePaused || !IsCar(car)) return;
    const LIGHT_POINT& p = CosmeticsOf(car).lightPoints[POINT_EXHAUST];
    PLACED_LAMP at;
    PlaceLamp(car, p.x, p.y, p.z - float(Cars[car].damageZones[3] >> 6), &at);
    VECTOR v{0.0f, 0.0f, 5.0f, 0.0f};
    // PlaceLamp left the camera's matrix current. The drift is a direction, so it is turned with
    // the car but not moved to its position.
    CurrentMatrix = &CarMatrix[car].matrix;
    ApplyMatrix(&v);
    const float velocity[3] = {v.x, v.y, v.z};
    SpawnSmoke(at.world, 20, 50, 2, level, velocity, 1);
    if (car == PLAYER_CAR && OptionToggles.CheatFastCar) SpawnPuff(at.world, 50, 200, (rand() & 3) | 8);
}

void EmitDamageSmoke(int32_t car, int32_t heavy, int32_t level) {
    if (GamePaused || !IsCar(car)) return;
    const LIGHT_POINT& p = CosmeticsOf(car).lightPoints[POINT_ENGINE_SMOKE];
    PLACED_LAMP at;
    PlaceLamp(car, p.x, p.y, p.z, &at);
    float velocity[3];
    // Damage smoke drifts with the wind, not with the car as the exhaust does.
    GetWindDrift(velocity, 0);
    SpawnSmoke(at.world, 70, 250, heavy ? 1 : 2, level, velocity, 0);
}

void EmitEngineFire(int32_t car) {
    if (GamePaused || !IsCar(car)) return;
    const LIGHT_POINT& p = CosmeticsOf(car).lightPoints[POINT_ENGINE_FIRE];
    for (int flame = 1; flame >= 0; flame--) {
        // Read before the new offset is drawn, so a flame moves on the call after its timer runs
        // out.
        const float x = p.x + float(FlameOffsets[car][flame]);
        // A zeroed timer runs out on the first call. A new value of 5 lasts until the fifth call
        // after this one; 0 and 1 both end on the next.
        if (--FlameTimers[car][flame] <= 0) {
            FlameTimers[car][flame] = rand() & 7;
            FlameLives[car][flame] = (rand() & 3) | 8;
            // Between -32 and 31 units from the fire point.
            FlameOffsets[car][flame] = (rand() & 63) - 32;
        }
        PLACED_LAMP at;
        PlaceLamp(car, x, p.y, p.z, &at);
        SpawnPuff(at.world, 50, 200, FlameLives[car][flame]);
    }
}

// Afterwards each flame starts at the fire point itself and draws new values on its first call.
void ClearSmokeEmitterTables() {
    for (int car = 0; car < CAR_COUNT; car++)
        for (int f = 0; f < 2; f++) FlameTimers[car][f] = FlameOffsets[car][f] = FlameLives[car][f] = 0;
}
