// Special objects: the models of each city that show traffic-light phases, burn, steam, bob on
// the water or glow, found by name at level start and drawn in place of the plain map object.
#include <cstdint>
#include <cstdlib>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "frontend/gvars.h"
#include "platform/gamestart.h"
#include "platform/maths.h"
#include "world/lamps.h"
#include "world/car_lights.h"
#include "world/effects.h"
#include "world/map.h"
#include "world/models.h"
#include "world/regions.h"
#include "world/roadbits.h"
#include "world/smashables.h"

namespace {

using S = SPECIAL_OBJECT;
// InitWorldObjects resolves the current city's table once the models are loaded: it stores each
// row's model index in the row and flags that model and the models sharing its geometry.
// DrawSpecialObject then compares a drawn object's model with those indices, lets RunSpecialRow
// add lights or smoke, and draws the model itself, shifted by the bob that RunSpecialRow returns.
// The tables are writable state shared by both steps, so the indices hold only for the level that
// was last initialised. TickCounter times the smoke, the blinking and the bobbing, so no object
// keeps a timer of its own.
constexpr int32_t NO_MODEL = -1;

// After the name come the offset in the object's frame and a, b and c, whose meaning depends on
// the type. Glowing rows take b as the size and c as the light type; a double lamp takes a as the
// x of its second light, and boats and the tug take it as the bob height. A burning drum passes a,
// b and c as smoke step, intensity and darkness.
SPECIAL_OBJECT MiamiObjects[] = {
    {SPECIAL_MIAMI_LIGHT, NO_MODEL, "TLIGHT01", {0, 0, 0}, 0, 0, 0},
    {SPECIAL_MIAMI_LIGHT_WIDE, NO_MODEL, "TLIGHT02", {0, 0, 0}, 0, 0, 0},
    {SPECIAL_BURNING_DRUM, NO_MODEL, "TAR_DRUM", {0, -308, 0}, 4, 200, 1},
    {SPECIAL_LAMP, NO_MODEL, "LAMP", {-370, -2195, 0}, 0, 96, 7},
    {SPECIAL_LAMP, NO_MODEL, "LAMP2", {-300, -1780, 0}, 0, 96, 7},
    {SPECIAL_DOUBLE_LAMP, NO_MODEL, "DLAMP", {1020, -2400, 100}, -890, 96, 7},
    {SPECIAL_OLD_LAMP, NO_MODEL, "OLDLIGHT", {0, -735, 0}, 0, 48, 0},
    {SPECIAL_BOAT, NO_MODEL, "YELLOW", {26, -380, 1390}, 30, 16, 6},
    {SPECIAL_BLINKING_BOAT, NO_MODEL, "WHITE", {300, -2737, -20}, 35, 16, 6},
    {SPECIAL_BLINKING_BOAT, NO_MODEL, "RED2", {1370, -380, -16}, 40, 16, 8},
    {SPECIAL_BLINKING_BOAT, NO_MODEL, "YACHT", {-120, -2930, -16}, 35, 16, 6},
};

SPECIAL_OBJECT SanFranciscoObjects[] = {
    {SPECIAL_HILL_LIGHT, NO_MODEL, "TLIGHT01", {0, 0, 0}, 0, 0, 0},
    {SPECIAL_BURNING_DRUM, NO_MODEL, "TAR_DRUM", {0, -308, 0}, 4, 200, 1},
    {SPECIAL_LAMP, NO_MODEL, "LAMP", {-370, -2195, 0}, 0, 96, 7},
    {SPECIAL_LAMP, NO_MODEL, "LAMP2", {-420, -2680, 0}, 0, 96, 7},
    {SPECIAL_DOUBLE_LAMP, NO_MODEL, "DLAMP", {2200, -5450, 100}, 0, 128, 0},
    {SPECIAL_OLD_LAMP, NO_MODEL, "OLDLIGHT", {0, -670, 0}, 0, 96, 0},
    {SPECIAL_OLD_LIGHT, NO_MODEL, "OLIGHT2", {-20, -550, 0}, 0, 80, 0},
    {SPECIAL_BOAT, NO_MODEL, "BOAT1", {26, -380, 1348}, 30, 24, 6},
    {SPECIAL_BLINKING_BOAT, NO_MODEL, "BOAT2", {300, -2737, -20}, 35, 24, 6},
};

SPECIAL_OBJECT LosAngelesObjects[] = {
    {SPECIAL_LA_LIGHT, NO_MODEL, "TLIGHT01", {0, 0, 0}, 0, 0, 0},
    {SPECIAL_LAMP, NO_MODEL, "LAMP", {-500, -2320, 0}, 0, 96, 0},
    {SPECIAL_LAMP, NO_MODEL, "LAMP2", {-500, -2320, 0}, 0, 96, 0},
    {SPECIAL_LAMP, NO_MODEL, "LAMP3", {-500, -2320, 0}, 0, 96, 0},
    {SPECIAL_DOUBLE_LAMP, NO_MODEL, "DLAMP", {1520, -3920, 100}, -1520, 96, 0},
    {SPECIAL_DOUBLE_LAMP, NO_MODEL, "DLAMP2", {1520, -3920, 100}, -1520, 96, 0},
    {SPECIAL_OLD_LAMP, NO_MODEL, "OLDLIGHT", {0, -670, 0}, 0, 96, 0},
};

SPECIAL_OBJECT NewYorkObjects[] = {
    {SPECIAL_NY_LIGHT, NO_MODEL, "TLIGHT01", {0, 0, 0}, 0, 0, 0},
    {SPECIAL_NY_LIGHT, NO_MODEL, "TLIGHT02", {0, 0, 0}, 0, 0, 0},
    {SPECIAL_LAMP, NO_MODEL, "LAMP", {-500, -2280, 0}, 0, 96, 0},
    {SPECIAL_DOUBLE_LAMP, NO_MODEL, "DLAMP", {1520, -3920, 100}, -1520, 96, 0},
    {SPECIAL_OLD_LAMP, NO_MODEL, "OLDLIGHT", {0, -1190, 0}, 0, 96, 0},
    {SPECIAL_MANHOLE, NO_MODEL, "MANHOLE", {0, 30, 0}, 0, 0, 2},
    {SPECIAL_POLE_LIGHT, NO_MODEL, "GRENPOLE", {0, -688, 0}, 0, 64, 8},
    {SPECIAL_POLE_LIGHT, NO_MODEL, "REDPOLE", {0, -688, 0}, 0, 64, 6},
    {SPECIAL_STEAMING_CONE, NO_MODEL, "CONE3", {0, -610, 0}, 0, 0, 2},
    {SPECIAL_BURNING_DRUM, NO_MODEL, "TAR_DRUM", {0, -200, 0}, 3, 200, 1},
    {SPECIAL_BOAT, NO_MODEL, "SPEEDBT", {-16, -380, 1326}, 40, 24, 8},
    {SPECIAL_BLINKING_BOAT, NO_MODEL, "YACHT", {300, -2737, -20}, 35, 24, 6},
    {SPECIAL_TUG, NO_MODEL, "TUGBOAT", {275, -1155, 0}, 40, 0, 1},
};

// The rows are borrowed from the static tables above and never freed.
struct CITY_SPECIALS {
    SPECIAL_OBJECT* rows;
    int32_t count;
};

// Taking the array by reference lets the compiler supply the count, so a row can be added to a
// table without touching anything else.
template <size_t N>
constexpr CITY_SPECIALS Table(SPECIAL_OBJECT (&rows)[N]) {
    return {rows, int32_t(N)};
}

// Cities 0-3; the interview level (4) has an empty table.
const CITY_SPECIALS CitySpecials[SPECIAL_CITY_COUNT] = {
    Table(MiamiObjects), Table(SanFranciscoObjects), Table(LosAngelesObjects), Table(NewYorkObjects), {nullptr, 0},
};

constexpr int16_t FLARE_RED = 512, FLARE_AMBER = 1024, FLARE_GREEN = 2048;
// This bit is only ever or-ed in, which leaves the model's other flags as they were.
constexpr uint16_t MODEL_SPECIAL = 0x0004;

// Lamp positions by light kind (Miami's two, the others' one) and colour: red, green, amber.
struct LIGHT_LAMPS {
    // Number of flares lit for one colour; at is indexed by colour, then flare, then axis.
    // PostLamps uses one flare, so its second slot is never read.
    int32_t count;
    float at[3][2][3];
};
// The two heads stand 784 apart in x for every colour (-648 and 136 for red), against 996 in
// WideLamps. Amber lies midway between red and green: -554 between -648 and -460.
constexpr LIGHT_LAMPS NarrowLamps = {2, {{{-648, -944, -50}, {136, -944, -50}},
                                         {{-460, -944, -50}, {324, -944, -50}},
                                         {{-554, -944, -50}, {230, -944, -50}}}};
constexpr LIGHT_LAMPS WideLamps = {2, {{{-648, -944, -50}, {348, -944, -50}},
                                       {{-460, -944, -50}, {536, -944, -50}},
                                       {{-554, -944, -50}, {442, -944, -50}}}};
constexpr LIGHT_LAMPS PostLamps = {1, {{{-717, -1470, -78}}, {{-716, -1239, -78}}, {{-717, -1355, -78}}}};

// Null means a city outside the table. The interview level gets a valid entry with no rows
// instead, so its loops simply do nothing.
const CITY_SPECIALS* SpecialsOfCity() {
    return CurrentCity >= 0 && CurrentCity < SPECIAL_CITY_COUNT ? &CitySpecials[CurrentCity] : nullptr;
}

// The number must name a filled slot of ModelTable; InitWorldObjects checks that first. Models
// borrowing this one's geometry are flagged too, because DrawSpecialObject looks them up under the
// number they share.
void MarkSpecial(int32_t number) {
    ModelTable[number]->flags |= MODEL_SPECIAL;
    for (int32_t i = 0; i < ModelCount && i < MODEL_TABLE_SIZE; i++)
        if (ModelTable[i] && ModelTable[i]->sharedModel == number) ModelTable[i]->flags |= MODEL_SPECIAL;
}

float BobOf(const CELL_OBJECT* object, const SPECIAL_OBJECT& row) {
    // The position shifts the phase, so boats in different places do not rise and fall together.
    // The phase runs from -128 to 127 and repeats every 256 ticks; the mask below turns its
    // negative angles into table indices.
    const int32_t phase = ((int32_t(object->x + object->z) + int32_t(TickCounter)) & 255) - 128;
    return SineTable[(phase * 16) & ANGLE_MASK] * float(row.a);
}

// The object as the light producers take it; the repeat-hit ring says how often a lamp post
// was hit.
LIGHT_OBJECT LightObjectOf(const CELL_OBJECT* object) {
    LIGHT_OBJECT light{};
    light.position[0] = object->x, light.position[1] = object->y, light.position[2] = object->z;
    light.heading = int16_t(object->rotation & ANGLE_MASK);
    // Only the low 32 bits of the address are kept, so this value can tell objects apart but
    // cannot be turned back into a pointer on a 64-bit build.
    light.identity = uint32_t(reinterpret_cast<uintptr_t>(object));
    light.hits = GetRepeatHits(object);
    return light;
}

// The offset is not turned with the object. That suits the drum, cone and manhole rows, whose x
// and z offsets are 0; a row with a sideways offset needs the rotation that SmokeTug does.
void AddOffset(const CELL_OBJECT* object, const float offset[3], float out[3]) {
    out[0] = object->x + offset[0];
    out[1] = object->y + offset[1];
    out[2] = object->z + offset[2];
}

// Columns start without a velocity of their own and move by rise alone, where a negative value
// means upwards, as in the lamp offsets.
void SpawnColumn(const float at[3], int32_t start, int32_t end, int32_t step, int32_t intensity, int32_t dark, float rise) {
    const float still[3] = {0, 0, 0};
    SpawnSmokeColumn(at, still, start, end, step, intensity, dark, rise, 1);
}

void ShowTrafficLight(const LIGHT_OBJECT* object, int32_t type, int32_t heading) {
    const int colour = TrafficLampColour(type, heading);
    if (colour < 0) return;
    // The colour indexes both the positions and the flare states, so the two must keep the order
    // red, green, amber. Every type but Miami's two uses the single post.
    const LIGHT_LAMPS& lamps = type == SPECIAL_MIAMI_LIGHT ? NarrowLamps : type == SPECIAL_MIAMI_LIGHT_WIDE ? WideLamps : PostLamps;
    static constexpr int16_t States[3] = {FLARE_RED, FLARE_GREEN, FLARE_AMBER};
    for (int32_t i = 0; i < lamps.count; i++) DrawLampFlare(object, lamps.at[colour][i], States[colour]);
}

// The tug's smoke leaves its funnel wherever the boat points.
void SmokeTug(const CELL_OBJECT* object, const SPECIAL_OBJECT& row, int32_t heading, float bob) {
    // One puff is spawned on ticks 7, 15, 23 and so on.
    if ((TickCounter & 7) != 7 || !RotationTable) return;
    const MATRIX& m = RotationTable[heading % RotationTableEntries].matrix;
    const float x = row.offset[0], z = row.offset[2];
    // Heading turns only x and z, so the height needs just the bob added to keep the smoke at the
    // moving funnel.
    const float at[3] = {object->x + x * m.m[0][0] + z * m.m[2][0], object->y + row.offset[1] + bob,
                         object->z + x * m.m[0][2] + z * m.m[2][2]};
    SpawnColumn(at, (std::rand() & 63) + 200, 500, 7, 200, row.c, -1.0f);
}

// Runs the row's effect; returns how far the object bobs down.
float RunSpecialRow(const CELL_OBJECT* object, const SPECIAL_OBJECT& row, int32_t heading) {
    float at[3];
    const LIGHT_OBJECT light = LightObjectOf(object);
    switch (row.type) {
    case SPECIAL_MIAMI_LIGHT: case SPECIAL_MIAMI_LIGHT_WIDE: case SPECIAL_HILL_LIGHT: case SPECIAL_LA_LIGHT:
    case SPECIAL_NY_LIGHT:
        ShowTrafficLight(&light, row.type, heading);
        return 0;
    case SPECIAL_BURNING_DRUM:
        // Drums smoke on the last of every eight ticks, cones and manholes on the fourth, which
        // spreads the spawning out.
        if ((TickCounter & 7) != 7) return 0;
        AddOffset(object, row.offset, at);
        SpawnColumn(at, (std::rand() & 63) + 80, 300, row.a, row.b, row.c, -2.0f);
        return 0;
    case SPECIAL_STEAMING_CONE: {
        if ((TickCounter & 7) != 3) return 0;
        // The start size is 40 to 71 and the column grows to six times that, 240 to 426.
        const int32_t s = (std::rand() & 31) + 40;
        AddOffset(object, row.offset, at);
        SpawnColumn(at, s, 6 * s, 2, 120, row.c, -1.5f);
        return 0;
    }
    case SPECIAL_BOAT: case SPECIAL_BLINKING_BOAT: {
        const float bob = BobOf(object, row);
        // Blinking boats are lit for 32 ticks and dark for 32. With x + z at 0, ticks 0 to 31 are
        // dark and 32 to 63 lit; the position shifts this from boat to boat.
        const bool lit = row.type == SPECIAL_BOAT || ((TickCounter + uint32_t(int32_t(object->x + object->z))) & 32);
        // The glow takes the same bob as the model, or the light would drift off the boat.
        const float glow[3] = {row.offset[0], row.offset[1] + bob, row.offset[2]};
        if (lit) DrawLightGlow(&light, glow, row.c, row.b, 256);
        return bob;
    }
    case SPECIAL_TUG: {
        const float bob = BobOf(object, row);
        SmokeTug(object, row, heading, bob);
        return bob;
    }
    case SPECIAL_LAMP: case SPECIAL_POLE_LIGHT: case SPECIAL_OLD_LIGHT:
        DrawLightGlow(&light, row.offset, row.c, row.b, 256);
        return 0;
    case SPECIAL_DOUBLE_LAMP: {
        DrawLightGlow(&light, row.offset, row.c, row.b, 256);
        // The second light shares height and depth with the first: Miami's DLAMP glows at x 1020
        // and again at x -890.
        const float second[3] = {float(row.a), row.offset[1], row.offset[2]};
        DrawLightGlow(&light, second, row.c, row.b, 256);
        return 0;
    }
    case SPECIAL_OLD_LAMP:
        DrawStreetLamp(&light, row.offset, row.c, row.b);
        return 0;
    case SPECIAL_MANHOLE: {
        if ((TickCounter & 7) != 3) return 0;
        const int32_t s = (std::rand() & 31) + 50;
        // Gives a speed from 0.1 to 1.1, so no puff stands still; it is negated below to send the
        // steam up.
        const float rise = float(std::rand() & 15) / 15.0f + 0.1f;
        AddOffset(object, row.offset, at);
        SpawnColumn(at, s, 5 * s, 4, 50, 2, -rise);
        return 0;
    }
    default: return 0;
    }
}

}  // namespace

int TrafficLampColour(int32_t type, int32_t heading) {
    // The range test relies on the traffic-light types lying side by side in the enum, from
    // Miami's to New York's.
    if (type < SPECIAL_MIAMI_LIGHT || type > SPECIAL_NY_LIGHT) return -1;
    heading &= ANGLE_MASK;
    // Headings 0 to 9 and 2048 give or take 9 follow phase 0; the rest follow phase 1. Heading
    // 2050 therefore reads TrafficLightPhase[0], and 1024 reads TrafficLightPhase[1].
    const bool alongZ = heading <= 9 || (heading >= 2039 && heading <= 2057);
    switch (TrafficLightPhase[alongZ ? 0 : 1]) {
    // Two phases show red. A phase outside 1 to 4 gives -1, for which ShowTrafficLight draws no
    // flare.
    case 1: case 2: return TRAFFIC_LAMP_RED;
    case 3: return TRAFFIC_LAMP_GREEN;
    case 4: return TRAFFIC_LAMP_AMBER;
    default: return -1;
    }
}

// An unknown city yields null and a count of 0, as the empty interview level does, so callers can
// loop on the count alone. The count pointer must not be null.
const SPECIAL_OBJECT* GetSpecialObjects(int32_t city, int32_t* count) {
    const bool known = city >= 0 && city < SPECIAL_CITY_COUNT;
    *count = known ? CitySpecials[city].count : 0;
    return known ? CitySpecials[city].rows : nullptr;
}

void InitWorldObjects() {
    ResetFlyingObjects();
    ResolveSmashObjects();
    SetLampColours(Night);
    SetBillboardColours(Night);
    const CITY_SPECIALS* city = SpecialsOfCity();
    for (int32_t i = 0; city && i < city->count; i++) {
        SPECIAL_OBJECT& row = city->rows[i];
        const int32_t number = FindModelIndex(row.name);
        // A name that is not found overwrites the index left by an earlier level, which could
        // otherwise match an unrelated model now. The slot must also be filled, since MarkSpecial
        // dereferences it.
        row.model = number >= 0 && number < ModelCount && number < MODEL_TABLE_SIZE && ModelTable[number] ? number : NO_MODEL;
        if (row.model != NO_MODEL) MarkSpecial(row.model);
    }
}

void DrawSpecialObject(MODEL* model, CELL_OBJECT* object, int visibility) {
    const CITY_SPECIALS* city = SpecialsOfCity();
    if (!city || !model || !object) return;
    // A model that borrows its geometry is matched by the lender's number, so variants of one lamp
    // share a single row.
    const int32_t key = model->sharedModel != OWN_GEOMETRY ? model->sharedModel : object->model;
    const int32_t heading = object->rotation & ANGLE_MASK;
    float bob = 0;
    // The search does not stop at the first match; if two rows resolved to the same model, both
    // effects would run and the last bob would count.
    for (int32_t i = 0; i < city->count; i++)
        if (city->rows[i].model == key) bob = RunSpecialRow(object, city->rows[i], heading);
    // The position is made relative to the camera before it is rotated into view; the bob moves
    // only this copy, never the object.
    VECTOR p = {object->x - CameraPosition.x, object->y + bob - CameraPosition.y, object->z - CameraPosition.z, 0.0f};
    CurrentMatrix = &CameraMatrixTransposed;
    ApplyMatrixTransposed(&p);
    const float position[3] = {p.x, p.y, p.z};
    DrawModelAtAngle(model, heading, position, visibility == 1 ? 0 : visibility == 2 ? 1 : 2);
    // The transposed matrix was current only for this draw; leaving it set would change the matrix
    // that later code finds.
    CurrentMatrix = &CameraMatrix;
}
