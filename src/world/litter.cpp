// Litter, leaves, birds, and the drawing of litter, birds and debris.
#include "world/litter.h"

#include <algorithm>
#include <cstdlib>

#include "Engine/3dfx/model.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/polygon/polygons.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/modes.h"
#include "platform/maths.h"
#include "vehicles/cars.h"
#include "vehicles/ground.h"
#include "world/effects.h"
#include "world/effects_pools.h"
#include "world/lighting.h"
#include "world/mapdraw.h"
#include "world/models.h"
#include "world/regions.h"
#include "world/roadbits.h"
#include "world/sprites.h"

// A flock is the first BirdCount entries; SpawnBirds fills them, and an entry whose life is 0 is
// skipped by UpdateBirds and DrawBirds.
BIRD Birds[BIRD_LIMIT];
int32_t BirdCount;

constexpr uint16_t MODEL_LEAF_SOURCE = 0x2000;

// The pointers are nulled as well as the count, because SpawnAmbientLitter walks the slots from 0
// whatever the count is and stops at the first null; a pointer left over would be followed.
void ClearLitterSources() {
    for (CELL_OBJECT*& source : LitterSources) source = nullptr;
    LitterSourceCount = 0;
}

// ---- Spawning ------------------------------------------------------------------------------

static void SetLitterColour(LITTER_PIECE* piece, int r, int g, int b) {
    int c[3] = {r, g, b};
    // Darkens only in dim light, and without a jump: at 0.7 the factor is 1.0, at 0.2 it is 0.5
    // and 255 becomes 127.
    if (AmbientLight <= 0.7f)
        for (int& k : c) k = int(float(k) * (AmbientLight + 0.3f));
    for (int k = 0; k < 3; k++) piece->colour[k] = uint8_t(std::clamp(c[k], 0, 255));
}

void SpawnLitter(const int32_t position[3], int32_t count, int32_t kind) {
    if (!DebrisEnabled || !DebrisTexture) return;
    for (int32_t n = 0; n < count; n++) {
        const int32_t slot = AllocLitter();
        if (slot < 0) return;
        LITTER_PIECE* p = &LitterPieces[slot];
        *p = LITTER_PIECE{};
        p->index = int16_t(slot);
        // Masking with 254 gives even numbers, so the piece lands -128 to 126 units from the point
        // on this axis.
        p->position[0] = float(position[0] + (rand() & 254) - 128);
        p->position[1] = float(position[1]);
        p->position[2] = float(position[2] + (rand() & 254) - 128);
        p->life = 700;
        p->flags = uint16_t(PARTICLE_ALIVE);
        p->spin = (rand() & 3) + 2;
        if (kind == 1) {
            const int32_t r = rand() & 3;
            if (r == 0) SetLitterColour(p, 255, 255, 255);
            else if (r == 1) SetLitterColour(p, (rand() & 63) + 110, 170, 130);
            else SetLitterColour(p, 190, (rand() & 63) + 130, 130);
            p->angle = uint16_t(rand() & 254);
        } else {
            SetLitterColour(p, 255, 255, (rand() & 63) | 192);
            // The angle picks one of 256 shapes in DrawLitterPiece. Leaves start at any even one;
            // other litter starts near shape 0, from -16 to 15 wrapped by the mask, so -3 becomes
            // 253.
            p->angle = uint16_t(((rand() & 31) - 16) & 255);
        }
        p->phases[0] = uint16_t(rand() & 4095);
        p->phases[1] = uint16_t(rand() & 4095);
        // Each phase turns by its own 192 to 255 units a step, of 4096 to a full turn. The two
        // usually drift apart, so the sway UpdateLitter makes from their sum is uneven.
        p->steps[0] = uint8_t((rand() & 63) | 192);
        p->steps[1] = uint8_t((rand() & 63) | 192);
        p->kind = uint8_t(kind);
    }
}

// A source counts while it lies in the band 12000..15000 from the camera.
static bool InLitterBand(const CELL_OBJECT* source) {
    // Distances are taken per axis, so the band is a square frame around the camera: dx 13000 with
    // dz 500 is inside, while dx and dz both 11000 are too near.
    const float dx = std::abs(source->x - CameraPosition.x), dz = std::abs(source->z - CameraPosition.z);
    if (dx > 15000.0f || dz > 15000.0f) return false;
    return !(dx < 12000.0f && dz < 12000.0f);
}

// The interview's streets are kept clean.
void SpawnAmbientLitter() {
    if (!DebrisEnabled || InterviewActive) return;
    const int32_t speed = Cars[PLAYER_CAR].forwardSpeed;
    if (speed < 100000 && speed > -100000) return;
    // The walk moves the map drawing's cursor along: it records again from where the walk
    // stopped.
    for (LitterSourceCount = 0; LitterSourceCount < LITTER_SOURCE_LIMIT; LitterSourceCount++) {
        // Sources are taken in order, and one that is missing or out of the band, or too much
        // litter in use, ends the walk. If slot 5 stops it, LitterSourceCount stays 5 and the next
        // recorded object overwrites that slot; a full walk leaves 16, so nothing more is recorded
        // until the count drops again.
        const CELL_OBJECT* source = LitterSources[LitterSourceCount];
        if (!source || !InLitterBand(source) || LitterInUse > 80) break;
        // A random spot within 1024 units of the source on each axis. The ground height found
        // there becomes the litter's y, negated because y grows downward.
        VECTOR at{source->x - 1024.0f + float(rand() & 2047), 0.0f, source->z - 1024.0f + float(rand() & 2047), 0};
        const int32_t point[3] = {int32_t(at.x), -GetGroundHeight(&at), int32_t(at.z)};
        const int32_t count = (rand() & 3) + 1;
        const MODEL* model = source->model >= 0 && source->model < MODEL_TABLE_SIZE ? ModelTable[source->model] : nullptr;
        // Kinds 2 to 5 pick one of the four LitterTextures.
        const int32_t kind = (model && (model->flags & MODEL_LEAF_SOURCE)) ? 1 : (rand() & 3) + 2;
        SpawnLitter(point, count, kind);
    }
}

constexpr float LITTER_AHEAD_DISTANCE = 10000.0f;
constexpr int32_t LITTER_AHEAD_TURN = 100;
constexpr int32_t LITTER_AHEAD_MOST_IN_USE = 80;

// The surface model of the road cell under a point, when the cell has one.
static const MODEL* GetCellSurfaceModel(int32_t x, int32_t z) {
    CELL_INFO_FIELDS fields{};
    if (!SplitCellInfo(GetCellInfo(x, z), &fields) || fields.patch >= MODEL_TABLE_SIZE) return nullptr;
    return ModelTable[fields.patch];
}

void SpawnLitterAhead(int32_t car) {
    if (car < 0 || car >= CAR_COUNT || LitterInUse >= LITTER_AHEAD_MOST_IN_USE) return;
    const CAR_STATE& c = Cars[car];
    // The turn of 100 units is about 9 degrees, so at 10000 units the spot lies some 1500 units to
    // one side of straight ahead.
    const int32_t angle = c.heading + ((TickCounter & 1) ? -LITTER_AHEAD_TURN : LITTER_AHEAD_TURN);
    VECTOR at{float(c.position[0]) + GetSine(angle) * LITTER_AHEAD_DISTANCE, 0.0f,
              float(c.position[2]) + GetCosine(angle) * LITTER_AHEAD_DISTANCE, 0.0f};
    const int32_t x = int32_t(at.x), z = int32_t(at.z);
    const uint16_t id = GetRoadAtPosition(x, z);
    if (IsRoadNumberId(id) || IsJunctionId(id)) return;
    const MODEL* surface = GetCellSurfaceModel(x, z);
    if (!surface || !(surface->flags & MODEL_LEAF_SOURCE)) return;
    const int32_t point[3] = {x, -GetGroundHeight(&at), z};
    SpawnLitter(point, rand() & 7, 1);
}

void KickLeaves(const int32_t position[3]) {
    if (GamePaused) return;
    for (LITTER_PIECE& p : LitterPieces) {
        if (!(p.flags & PARTICLE_ALIVE)) continue;
        // The heights are added, not subtracted: with 500 given, a piece at y -500 sums to 0 and
        // can be kicked, while one at y -700 sums to -200 and is passed over.
        if (!(float(position[1]) + p.position[1] > -200.0f)) continue;
        const int32_t dx = position[0] - int32_t(p.position[0]), dz = position[2] - int32_t(p.position[2]);
        if (dx < -179 || dx > 179 || dz < -179 || dz > 179) continue;
        // An upward speed of 20 to 83, good for one step only, since UpdateLitter sets the
        // vertical speed anew after each move. The piece is also raised by 1, because one resting
        // at ground level would be held there and the kick lost.
        p.velocity[1] = float(-(rand() & 63) - 20);
        p.position[1] -= 1.0f;
    }
}

// ---- Motion --------------------------------------------------------------------------------

void UpdateLitter() {
    for (LITTER_PIECE& p : LitterPieces) {
        if (!(p.flags & PARTICLE_ALIVE)) continue;
        const int32_t ax = std::abs(int32_t(p.position[0]) - Cars[PLAYER_CAR].position[0]);
        const int32_t az = std::abs(int32_t(p.position[2]) - Cars[PLAYER_CAR].position[2]);
        // An estimate of the distance without a square root: the longer side plus half the
        // shorter. Sides of 12000 and 4000 give 14000, so the piece is freed, though the true
        // distance is about 12650.
        if (std::max(ax, az) + std::min(ax, az) / 2 > 13500) {
            FreeLitter(p.index);
            continue;
        }
        p.phases[0] = uint16_t((p.phases[0] + p.steps[0]) & ANGLE_MASK);
        p.phases[1] = uint16_t((p.phases[1] + p.steps[1]) & ANGLE_MASK);
        const float s = GetSine(p.phases[0]) + GetSine(p.phases[1]);
        const float c = GetCosine(p.phases[0]) + GetCosine(p.phases[1]);
        p.velocity[0] = 10.0f * s;
        p.velocity[2] = 10.0f * c;
        float wind[3];
        GetWindDrift(wind, 0);
        VECTOR at{p.position[0], p.position[1], p.position[2], 0.0f};
        // Litter rests 10 units above the ground. The height is taken where the piece is now,
        // before the move, so one that sinks below is put back at the next step.
        const float ground = float(-GetGroundHeight(&at) - 10);
        if (p.position[1] >= ground) {
            p.position[1] = ground;
        } else {
            for (int k = 0; k < 3; k++) p.position[k] += wind[k] + p.velocity[k];
            p.angle = uint16_t((p.angle + uint32_t(p.spin)) & 255);
        }
        // Set after the move, so a kick from KickLeaves has already been used. The value runs from
        // -1 to 7, mostly downward, and makes the fall uneven.
        p.velocity[1] = 2.0f * s + 3.0f;
    }
}

void SpawnBirds(const int32_t position[3], int32_t count) {
    if (!BirdTextures[0] || !BirdTextures[1] || Birds[0].life > 0) return;
    BirdCount = std::clamp(count, 0, BIRD_LIMIT);
    for (int32_t i = 0; i < BirdCount; i++) {
        BIRD& b = Birds[i];
        for (int k = 0; k < 3; k++) b.position[k] = float(position[k] + (rand() & 63) - 32);
        b.velocity[0] = float((rand() & 63) - 32);
        b.velocity[1] = float(-(rand() & 15) - 5);
        b.velocity[2] = float((rand() & 63) - 32);
        b.life = 60;
        b.flap = 10;
    }
}

// The whole flock, not only its first bird: a flock left from the last level would fly on.
void ClearBirds() {
    for (BIRD& b : Birds) b.life = 0;
    BirdCount = 0;
}

void UpdateBirds() {
    for (int32_t i = 0; i < BirdCount && i < BIRD_LIMIT; i++) {
        BIRD& b = Birds[i];
        if (b.life <= 0) continue;
        for (int k = 0; k < 3; k++) b.position[k] += b.velocity[k];
        // Counts 10 down to 0 and starts again, a cycle of 11 steps; DrawBirds shows the second
        // texture for the 4 steps below 4.
        b.flap = b.flap <= 0 ? 10 : int16_t(b.flap - 1);
        b.life--;
    }
}

// ---- Drawing -------------------------------------------------------------------------------

static void SetAlphaMode(int32_t mode) {
    // Relies on CurrentAlphaMode matching the real render state. Code that sets the alpha state
    // directly must record it there, as DrawAlphaObjects in mapdraw.cpp does, or this return would
    // leave the wrong state.
    if (CurrentAlphaMode == mode) return;
    CurrentAlphaMode = mode;
    RenderInterface.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_ITERATED,
                                   mode == 1 ? GR_COMBINE_OTHER_TEXTURE : GR_COMBINE_OTHER_CONSTANT, FXTRUE);
    RenderInterface.grAlphaTestFunction(mode == 1 ? GR_CMP_GREATER : GR_CMP_ALWAYS);
}

static VECTOR ToView(float x, float y, float z) {
    VECTOR v{x - CameraPosition.x, y - CameraPosition.y, z - CameraPosition.z, 0.0f};
    CurrentMatrix = &CameraMatrix;
    ApplyMatrixTransposed(&v);
    if (MirrorPass) v.x = -v.x;
    return v;
}

// A view-space point projected with its own depth, coloured and textured.
static GrVertex Corner(const VECTOR& v, const uint8_t* rgb, float u, float t) {
    GrVertex out;
    ProjectSpriteVertex(&out, v.x, v.y, v.z);
    SetSpriteColour(&out, rgb[0], rgb[1], rgb[2]);
    SetSpriteTexel(&out, u, t);
    return out;
}

static bool InDepth(float z, float near, float far) { return z >= near && z <= far; }

static void DrawLitterPiece(const LITTER_PIECE& p, bool shadow) {
    if (!DebrisEnabled) return;
    // A kind outside 1 to 5 has no texture and is not drawn.
    const EFFECT_TEXTURE* texture = p.kind == 1 ? LeafTexture : (p.kind >= 2 && p.kind <= 5) ? LitterTextures[p.kind - 2] : nullptr;
    if (!texture) return;
    const SHAPE_VERTEX* s = (p.kind == 1 ? LeafShapes : LitterShapes)[p.angle & 255];
    const EFFECT_TEXTURE& t = *texture;
    SelectEffectTexture(texture);
    if (shadow) {
        VECTOR at{p.position[0], p.position[1], p.position[2], 0.0f};
        const float ground = float(-GetGroundHeight(&at) - 10);
        VECTOR v[3];
        for (int i = 0; i < 3; i++) v[i] = ToView(p.position[0] + s[i].x, ground, p.position[2] + s[i].z);
        if (v[0].z < NEAR_PLANE_Z) return;
        static constexpr uint8_t Grey[3] = {96, 96, 96};
        const GrVertex a = Corner(v[0], Grey, t.u, t.v), b = Corner(v[1], Grey, t.w, t.v), c = Corner(v[2], Grey, t.u, t.h);
        DrawSpriteTriangle(&a, &b, &c);
        return;
    }
    VECTOR v[3];
    for (int i = 0; i < 3; i++) v[i] = ToView(p.position[0] + s[i].x, p.position[1] + s[i].y, p.position[2] + s[i].z);
    // The shape gives three points: two corners of one edge and the middle of the opposite edge.
    // Half the first edge added either way gives the other corners. With v[0] (0,0), v[2] (0,10)
    // and v[1] (10,5), v1 is (10,0) and v3 is (10,10).
    VECTOR v1{v[1].x + (v[0].x - v[2].x) / 2, v[1].y + (v[0].y - v[2].y) / 2, v[1].z + (v[0].z - v[2].z) / 2, 0};
    VECTOR v3{v[1].x + (v[2].x - v[0].x) / 2, v[1].y + (v[2].y - v[0].y) / 2, v[1].z + (v[2].z - v[0].z) / 2, 0};
    if (!InDepth(v[0].z, 50, 45000) || !InDepth(v1.z, 50, 45000) || !InDepth(v[2].z, 50, 45000)) return;
    const GrVertex a = Corner(v[0], p.colour, t.u, t.v), b = Corner(v1, p.colour, t.w, t.v);
    const GrVertex c = Corner(v[2], p.colour, t.u, t.h), d = Corner(v3, p.colour, t.w, t.h);
    DrawSpriteTriangle(&a, &b, &c);
    DrawSpriteTriangle(&d, &b, &c);
}

void DrawLitter() {
    SetColorCombine(COMBINE_TEXTURE_TIMES_COLOUR);
    SetSpriteBlend(BLEND_OPAQUE);
    // Pieces come first, cut out by texture alpha, then shadows in a second loop with blending, so
    // these states change once per loop rather than per piece. Mode 0 is set before the early
    // return, so it is left that way without shadows too.
    SetAlphaMode(1);
    for (const LITTER_PIECE& p : LitterPieces)
        if (p.flags & PARTICLE_ALIVE) DrawLitterPiece(p, false);
    SetAlphaMode(0);
    if (!ShadowsEnabled) return;
    SetSpriteBlend(BLEND_DARKEN_BY_COLOUR);
    for (const LITTER_PIECE& p : LitterPieces)
        if (p.flags & PARTICLE_ALIVE) DrawLitterPiece(p, true);
}

// Birds and debris nearer than this or beyond half the draw distance are taken away.
static bool OutOfDrawingRange(float z) { return z <= 224.0f || !(z < DrawDistance / 2); }

void DrawBirds() {
    SetAlphaMode(1);
    static constexpr uint8_t White[3] = {255, 255, 255};
    for (int32_t i = 0; i < BirdCount && i < BIRD_LIMIT; i++) {
        BIRD& b = Birds[i];
        if (b.life <= 0) continue;
        const VECTOR v = ToView(b.position[0] - 40.0f, b.position[1] - 40.0f, b.position[2]);
        if (OutOfDrawingRange(v.z)) {
            // Drawing also ends lives: a bird out of range dies here and the loop stops. If it is
            // Birds[0], SpawnBirds may start a new flock at once.
            b.life = 0;
            break;
        }
        const EFFECT_TEXTURE* texture = BirdTextures[b.flap < 4 ? 1 : 0];
        if (!texture) continue;
        const EFFECT_TEXTURE& t = *texture;
        // The offsets are added in view space, so the 80 by 40 quad faces the camera whichever way
        // it looks.
        const VECTOR c[4] = {{v.x - 40, v.y - 40, v.z, 0}, {v.x + 40, v.y - 40, v.z, 0}, {v.x + 40, v.y, v.z, 0},
                             {v.x - 40, v.y, v.z, 0}};
        SetSpriteBlend(BLEND_OPAQUE);
        SelectEffectTexture(texture);
        const GrVertex q0 = Corner(c[0], White, t.u, t.v), q1 = Corner(c[1], White, t.w, t.v);
        const GrVertex q2 = Corner(c[2], White, t.w, t.h), q3 = Corner(c[3], White, t.u, t.h);
        DrawSpriteTriangle(&q0, &q1, &q2);
        DrawSpriteTriangle(&q2, &q3, &q0);
    }
    SetAlphaMode(0);
}

void DrawDebris() {
    SetSpriteBlend(BLEND_OPAQUE);
    if (!DebrisTexture) return;
    const EFFECT_TEXTURE& t = *DebrisTexture;
    for (DEBRIS_PIECE& d : DebrisPieces) {
        if (!(d.flags & PARTICLE_ALIVE)) continue;
        const SHAPE_VERTEX* s = ((d.shape & 1) ? SmallDebrisShapes : LargeDebrisShapes)[d.angle & 255];
        VECTOR v[3];
        bool away = false;
        for (int i = 0; i < 3; i++) {
            v[i] = ToView(float(d.position[0]) + s[i].x, float(d.position[1]) + s[i].y, float(d.position[2]) + s[i].z);
            away = away || OutOfDrawingRange(v[i].z);
        }
        if (away) {
            // One corner out of range is enough. The piece is not freed here: its life is cut to 1
            // and its alive flag stays set.
            d.life = 1;
            continue;
        }
        SelectEffectTexture(DebrisTexture);
        const GrVertex a = Corner(v[0], d.colour, t.u, t.v), b = Corner(v[1], d.colour, t.w, t.v);
        const GrVertex c = Corner(v[2], d.colour, t.u, t.h);
        DrawSpriteTriangle(&a, &b, &c);
    }
}
