// The three particle pools and their free-slot stacks, the spawners and the motion of the
// smoke-pool particles and the debris. Every motion constant is per step; a step is two ticks.
#include "world/effects_pools.h"

#include <cstdlib>
#include <cstring>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "platform/maths.h"
#include "vehicles/car_models.h"
#include "vehicles/cars.h"
#include "vehicles/ground.h"
#include "world/effects.h"

// Keeps the particles in fixed arrays, so nothing is allocated while the game runs. A spawner
// takes a slot number from the pool's stack, fills the record and sets its alive flag; the update
// routines move the records that carry the flag and give the slot back when the life runs out. The
// reset routines must run before the first spawn, because a stack still full of zeros would hand
// out slot 0 again and again. Positions are stored with y growing downward, so the spawners that
// take heights with y up negate them.
SMOKE_PARTICLE SmokeParticles[SMOKE_POOL_SIZE];
int16_t SmokeFreeList[SMOKE_POOL_SIZE];
int32_t SmokeInUse;
DEBRIS_PIECE DebrisPieces[DEBRIS_POOL_SIZE];
int16_t DebrisFreeList[DEBRIS_POOL_SIZE];
int32_t DebrisInUse;
LITTER_PIECE LitterPieces[LITTER_POOL_SIZE];
int16_t LitterFreeList[LITTER_POOL_SIZE];
int32_t LitterInUse;
// Rewritten by each GetWindDrift call as ten times a sine, so it can be negative, which turns the
// drift round.
float WindAmplitude;

// ---- The free-slot stacks ------------------------------------------------------------------

template <typename RECORD, int SIZE>
static void ResetPool(RECORD (&records)[SIZE], int16_t (&stack)[SIZE], int32_t* inUse) {
    // Clearing the records also clears their alive flags, so no particle survives the reset.
    std::memset(records, 0, sizeof records);
    for (int i = 0; i < SIZE; i++) stack[i] = int16_t(i);
    *inUse = 0;
}

// Entries from inUse upward are the free slots; those below it are leftovers. With inUse at 3 this
// returns stack[3] and inUse becomes 4. A full pool gives -1.
template <int SIZE>
static int32_t TakeSlot(const int16_t (&stack)[SIZE], int32_t* inUse) {
    if (*inUse >= SIZE) return -1;
    return stack[(*inUse)++];
}

// The slot given back is the next one handed out: with inUse at 4, giving back slot 1 stores it in
// stack[3] and lowers inUse to 3.
template <int SIZE>
static void GiveSlot(int16_t (&stack)[SIZE], int32_t* inUse, int32_t index) {
    if (*inUse <= 0) return;
    stack[--(*inUse)] = int16_t(index);
}

void ResetSmokePool() {
    ResetPool(SmokeParticles, SmokeFreeList, &SmokeInUse);
    // The reset zeroed the slot numbers too, and the ageing code frees a particle by the number in
    // its record.
    for (int i = 0; i < SMOKE_POOL_SIZE; i++) SmokeParticles[i].link.index = int16_t(i);
}

void ResetDebrisPool() {
    ResetPool(DebrisPieces, DebrisFreeList, &DebrisInUse);
    for (int i = 0; i < DEBRIS_POOL_SIZE; i++) DebrisPieces[i].index = int16_t(i);
}

void ResetLitterPool() {
    ResetPool(LitterPieces, LitterFreeList, &LitterInUse);
    for (int i = 0; i < LITTER_POOL_SIZE; i++) LitterPieces[i].index = int16_t(i);
}

int32_t AllocSmoke() { return TakeSlot(SmokeFreeList, &SmokeInUse); }
// Debris switched off looks like a full pool to the callers, so one test for a negative slot
// covers both.
int32_t AllocDebris() { return DebrisEnabled ? TakeSlot(DebrisFreeList, &DebrisInUse) : -1; }
int32_t AllocLitter() { return TakeSlot(LitterFreeList, &LitterInUse); }

void FreeSmoke(int32_t index) {
    // The alive test makes a second free harmless. Without it the slot would be on the stack twice
    // and two particles would share one record. It also means that a slot taken but not yet
    // flagged alive cannot be given back here.
    if (index < 0 || index >= SMOKE_POOL_SIZE || !(SmokeParticles[index].link.flags & PARTICLE_ALIVE)) return;
    SmokeParticles[index].link.flags = 0;
    GiveSlot(SmokeFreeList, &SmokeInUse, index);
}

void FreeDebris(int32_t index) {
    if (index < 0 || index >= DEBRIS_POOL_SIZE || !(DebrisPieces[index].flags & PARTICLE_ALIVE)) return;
    DebrisPieces[index].flags = 0;
    GiveSlot(DebrisFreeList, &DebrisInUse, index);
}

void FreeLitter(int32_t index) {
    if (index < 0 || index >= LITTER_POOL_SIZE || !(LitterPieces[index].flags & PARTICLE_ALIVE)) return;
    LitterPieces[index].flags = 0;
    GiveSlot(LitterFreeList, &LitterInUse, index);
}

// A fresh smoke-pool record, everything but its slot number cleared; null when the pool is full.
static SMOKE_PARTICLE* TakeParticle() {
    // The flags come back as 0, so the caller must set them; until then the particle is neither
    // moved nor freed and its slot stays taken.
    const int32_t i = AllocSmoke();
    if (i < 0) return nullptr;
    SMOKE_PARTICLE* p = &SmokeParticles[i];
    *p = SMOKE_PARTICLE{};
    p->link.index = int16_t(i);
    return p;
}

static void Copy3(float* out, const float* in) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

// ---- Spawners ------------------------------------------------------------------------------

struct SMOKE_KIND {
    // Copied whole into the particle's flags, where the bits choose how MoveSmoke treats it.
    uint32_t flags;
    int32_t intensity, fade, growth;
    uint16_t life, halfLife;
};

// For these four kinds the fade usually ends the particle before its life does: grey smoke at 80
// losing 4 a step lasts 20 steps of its 100, and tinted smoke at 150 losing 10 lasts 15.
static constexpr SMOKE_KIND DamageSmoke = {0x2006, 255, 10, 25, 40, 20};
static constexpr SMOKE_KIND GreySmoke = {0x0006, 80, 4, 17, 100, 50};
static constexpr SMOKE_KIND ExhaustSmoke = {0x4006, 40, 1, 2, 100, 50};
static constexpr SMOKE_KIND TintedSmoke = {0x10006, 150, 10, 25, 100, 50};

static const SMOKE_KIND& SmokeKindOf(int32_t type, int32_t small) {
    if (type == 1) return DamageSmoke;
    if (type == 2) return small ? ExhaustSmoke : GreySmoke;
    return TintedSmoke;
}

// Damage smoke thins as the car goes faster; the value is used as it comes out.
static int32_t DamageSmokeIntensity(int32_t level) { return level <= 200000 ? 255 : (800000 - level) >> 11; }

void SpawnSmoke(const float position[3], int32_t size, int32_t, int32_t type, int32_t level, const float velocity[3],
                int32_t small) {
    if (GamePaused || !SmokeEnabled || (TickCounter & 1)) return;
    SMOKE_PARTICLE* p = TakeParticle();
    if (!p) return;
    // The offsets are not negative: up to 127 for damage smoke and up to 63 for the rest. Mask 21
    // has three separate bits, so small exhaust gets one of 0, 1, 4, 5, 16, 17, 20 or 21.
    const int32_t mask = type == 1 ? 127 : (type == 2 && small) ? 21 : 63;
    p->position[0] = position[0] + float(rand() & mask);
    p->position[1] = position[1];
    p->position[2] = position[2] + float(rand() & mask);
    const SMOKE_KIND& kind = SmokeKindOf(type, small);
    p->link.flags = kind.flags;
    // Level 400000 gives 195. From 800000 upward the result is 0 or less, and the particle goes in
    // its first step.
    p->intensity = type == 1 ? DamageSmokeIntensity(level) : kind.intensity;
    p->fade = kind.fade;
    p->growth = kind.growth;
    p->life = kind.life;
    p->halfLife = kind.halfLife;
    p->size = size;
    Copy3(p->motionA, velocity);
    // MoveSmoke takes this share off the velocity during the first half of the life, so the smoke
    // comes to rest halfway. With life 40 and velocity 10 it loses 0.5 a step for 20 steps.
    const float steps = float(kind.life >> 1);
    for (int k = 0; k < 3; k++) p->motionB[k] = velocity[k] / steps;
}

void SpawnSmokeColumn(const float position[3], const float velocity[3], int32_t startSize, int32_t endSize,
                      int32_t step, int32_t intensity, int32_t dark, float rise, int32_t jitter) {
    if (GamePaused || !SmokeEnabled || !(TickCounter & 1)) return;
    // The life below is a division by step.
    if (step == 0) return;
    SMOKE_PARTICLE* p = TakeParticle();
    if (!p) return;
    p->position[0] = position[0] + float((rand() & 15) - 7);
    p->position[1] = position[1];
    p->position[2] = position[2] + float((rand() & 15) - 7);
    Copy3(p->motionA, velocity);
    if (jitter) {
        // Adds -1 to 2 to the sideways speed, so that successive puffs of a column do not follow
        // one line.
        p->motionA[0] += float((rand() & 3) - 1);
        p->motionA[2] += float((rand() & 3) - 1);
    }
    // In a column this is an upward or downward speed of its own, added to motionA's and damped by
    // MoveColumn, not a braking share as in SpawnSmoke.
    p->motionB[1] = rise;
    p->size = startSize;
    // Expects a positive step; the sign is chosen here so that the size moves toward endSize.
    p->growth = endSize >= startSize ? step : -step;
    p->intensity = intensity;
    // Sizes closer than one step would give a column no life at all: it lives one step.
    int32_t life = std::abs((endSize - startSize) / step);
    // The lower bound also keeps the fade's division from dividing by zero; the upper one keeps
    // the life within its 16-bit field.
    if (life < 1) life = 1;
    if (life > 0xffff) life = 0xffff;
    p->life = uint16_t(life);
    p->halfLife = uint16_t(life >> 1);
    p->link.flags = dark == 1 ? 0x80006 : 0x100006;
    // In sixteenths of an intensity unit. Sizes 100 to 400 in steps of 10 live 30 steps; an
    // intensity of 120 then gives a fade of 64, which is 4 a step and reaches 0 with the last one.
    p->fade = (intensity << 4) / life;
}

void SpawnSparks(const int32_t position[3], const int32_t velocity[3], int32_t count, int32_t kind) {
    if (GamePaused || !SparkTexture) return;
    for (int32_t n = 0; n < count; n++) {
        SMOKE_PARTICLE* p = TakeParticle();
        if (!p) return;
        int32_t x = position[0], y = position[1], z = position[2];
        if (kind == 2) {
            x += rand() & 63;
            y += rand() & 31;
            z += rand() & 63;
        }
        // motionA and motionC hold the spark's last two positions, not speeds. They start at the
        // spawn point so that the trail has no length yet.
        p->position[0] = p->motionA[0] = p->motionC[0] = float(x);
        p->position[1] = p->motionA[1] = p->motionC[1] = float(y);
        p->position[2] = p->motionA[2] = p->motionC[2] = float(z);
        p->link.flags = PARTICLE_SPARK | PARTICLE_ALIVE;
        // For a spark, size holds the kind, which MoveSpark reads when it meets the ground.
        p->size = kind;
        const int32_t k = kind == 0 ? 4 : 5;
        // Subtracting 81920 centres the random part: with no velocity given, x and z come out from
        // -20 to 19. The y velocity counts upward on input and is negated, so small sparks leave
        // at 0 to 31 upward and the others at up to 39.
        const int32_t vx = (velocity[0] + (rand() & 0x7fff) * 5 - 81920) >> 12;
        const int32_t vy = -((velocity[1] + (rand() & 0x7fff) * k) >> 12);
        const int32_t vz = (velocity[2] + (rand() & 0x7fff) * 5 - 81920) >> 12;
        p->motionB[0] = float(vx);
        p->motionB[1] = float(vy);
        p->motionB[2] = float(vz);
        // Small sparks end by life, after 10 steps, before 30 fades away at 2 a step. The others
        // end by fading: 120 at 5 a step lasts 24 steps and 60 lasts 12.
        if (kind == 0) {
            p->life = 10;
            p->intensity = 30;
            p->fade = 2;
        } else {
            p->life = 40;
            p->intensity = kind == 1 ? 120 : 60;
            p->fade = 5;
        }
    }
}

void SpawnSplash(int32_t car, int32_t waterLevel) {
    if (car < 0 || car >= CAR_COUNT) return;
    CurrentMatrix = &CarMatrix[car].matrix;
    for (int n = 0; n < 20; n++) {
        SMOKE_PARTICLE* p = TakeParticle();
        if (!p) return;
        // The spread is -256 to 255 across and -512 to 511 along the car's own axes, so it has to
        // be turned with the car before the position is added.
        VECTOR offset{float((rand() & 511) - 256), 0.0f, float((rand() & 1023) - 512), 0.0f};
        ApplyMatrix(&offset);
        p->position[0] = float(Cars[car].position[0]) + offset.x;
        p->position[1] = float(-waterLevel);
        p->position[2] = float(Cars[car].position[2]) + offset.z;
        p->link.flags = PARTICLE_SPLASH | PARTICLE_ALIVE;
        p->intensity = 200;
        // A random fade of 10 to 25 makes the drops vanish at different times, after 20 down to 8
        // steps, well before their life of 100.
        p->fade = (rand() & 15) + 10;
        p->size = 100;
        p->growth = 10;
        p->life = 100;
    }
}

void SpawnPuff(const float position[3], int32_t size, int32_t, int32_t life) {
    if (GamePaused || (TickCounter & 1)) return;
    SMOKE_PARTICLE* p = TakeParticle();
    if (!p) return;
    p->link.flags = PARTICLE_PUFF | PARTICLE_ALIVE;
    p->position[0] = position[0] + float(rand() & 3);
    p->position[1] = position[1];
    p->position[2] = position[2] + float(rand() & 3);
    p->size = size;
    // MovePuff also uses the life to time the shrinking at the end.
    p->life = uint16_t(life);
    p->growth = 2;
    p->intensity = 80;
    p->fade = 2;
}

// Indexed by PlayerCarType; SpawnDebris takes row 0 for a type outside 0 to 17.
static constexpr uint8_t PlayerPaint[18][3] = {
    {111, 115, 145}, {184, 207, 218}, {226, 130, 121}, {60, 50, 44},    {118, 154, 197}, {186, 158, 144},
    {97, 109, 128},  {208, 148, 117}, {84, 98, 136},   {142, 164, 132}, {109, 97, 110},  {194, 208, 217},
    {115, 82, 58},   {120, 100, 5},   {208, 148, 117}, {208, 148, 117}, {208, 40, 10},   {108, 108, 108},
};

static void SetColour(uint8_t* out, int r, int g, int b) {
    out[0] = uint8_t(r);
    out[1] = uint8_t(g);
    out[2] = uint8_t(b);
}

void SpawnDebris(const int32_t position[3], const int32_t velocity[3], int32_t count, int32_t shape,
                 int32_t model) {
    if (GamePaused || !DebrisTexture) return;
    for (int32_t i = 0; i < count; i++) {
        const int32_t slot = AllocDebris();
        if (slot < 0) return;
        DEBRIS_PIECE* d = &DebrisPieces[slot];
        d->position[0] = position[0];
        d->position[1] = -position[1];
        d->position[2] = position[2];
        d->bounces = 0;
        // One random number serves the x speed, the y speed and the spin through different bits; z
        // draws its own.
        const int32_t r = rand();
        int32_t raw[3];
        if (shape < 5) {
            // The count scales the scatter as well as the number of pieces. With a count of 4 and
            // no velocity given, x comes out from -64 to 63, the upward speed from 0 to 63 and z
            // from -32 to 31. The given y velocity plays no part in this branch.
            raw[0] = velocity[0] + ((r & 127) - 64) * count * 1024;
            raw[1] = (r & 0x7f00) * count * 2;
            raw[2] = velocity[2] + ((rand() & 0x7fff) - 0x4000) * count * 2;
            d->spin = r & 255;
            if (model == 0) {
                const uint8_t* paint = PlayerPaint[PlayerCarType >= 0 && PlayerCarType < 18 ? PlayerCarType : 0];
                SetColour(d->colour, paint[0], paint[1], paint[2]);
            } else {
                SetColour(d->colour, (r & 15) + 111, 115, 145);
            }
        } else {
            raw[0] = velocity[0];
            raw[1] = velocity[1];
            raw[2] = velocity[2];
            d->spin = 2;
            SetColour(d->colour, 60, 60, 60);
        }
        d->velocity[0] = raw[0] >> 12;
        d->velocity[1] = -(raw[1] >> 12);
        d->velocity[2] = raw[2] >> 12;
        d->shape = shape & 7;
        d->life = 100;
        d->flags = PARTICLE_ALIVE;
        d->index = int16_t(slot);
        // Neighbouring pieces of one burst start at different angles, so they do not tumble in
        // step.
        d->angle = uint16_t((TickCounter + uint32_t(i)) & 31);
    }
}

void SpawnDebrisPiece(const float position[3], const float velocity[3], const uint8_t colour[3], int32_t life,
                      int32_t spin) {
    // Position and velocity are already in the drawing frame here, so y is not negated, and
    // fractions are cut off. The life must be at least 1, since MoveDebris lowers it before
    // testing for 0.
    const int32_t slot = AllocDebris();
    if (slot < 0) return;
    DEBRIS_PIECE* d = &DebrisPieces[slot];
    for (int k = 0; k < 3; k++) {
        d->position[k] = int32_t(position[k]);
        d->velocity[k] = int32_t(velocity[k]);
        d->colour[k] = colour[k];
    }
    d->life = uint16_t(life);
    d->spin = spin;
    d->angle = 0;
    d->bounces = 0;
    d->flags = PARTICLE_ALIVE;
    d->index = int16_t(slot);
}

// ---- Wind ----------------------------------------------------------------------------------

static int32_t WindPhases[3] = {10, 0, 5};

void GetWindDrift(float out[3], int32_t advance) {
    if (advance) {
        // The three phases turn at different rates, so the direction and strength do not repeat
        // together after a single turn.
        WindPhases[0] = (WindPhases[0] + 3) & ANGLE_MASK;
        WindPhases[1] = (WindPhases[1] + 5) & ANGLE_MASK;
        WindPhases[2] = (WindPhases[2] + 7) & ANGLE_MASK;
    }
    const int32_t p = WindPhases[0], q = WindPhases[1];
    // Each horizontal component adds two sines or cosines, so it stays within 20 either way.
    // Without advance, a call returns the same drift as the one before.
    WindAmplitude = 10.0f * GetSine(WindPhases[2]);
    out[0] = WindAmplitude * (GetCosine(p) + GetCosine(q));
    out[1] = 0.0f;
    out[2] = -WindAmplitude * (GetSine(p) + GetSine(q));
}

// ---- Motion of the smoke pool --------------------------------------------------------------

// Takes the fade off; a particle faded out goes at the end of this step.
static void FadeParticle(SMOKE_PARTICLE* p) {
    p->intensity -= p->fade;
    if (p->intensity <= 0) {
        p->intensity = 0;
        // A life of 1 rather than 0 leaves the freeing to AgeParticle, which must therefore follow
        // this call.
        p->life = 1;
    }
}

// Counts the life down and frees the particle at 0; yes when it was freed.
static bool AgeParticle(SMOKE_PARTICLE* p) {
    // The test keeps a life of 0 from wrapping round to a huge count.
    if (p->life) p->life--;
    if (p->life) return false;
    FreeSmoke(p->link.index);
    return true;
}

static void MoveColumn(SMOKE_PARTICLE* p) {
    p->position[1] += p->motionB[1] + p->motionA[1];
    // Sideways motion drops to half speed in the second half of the life.
    const float share = p->life > p->halfLife ? 1.0f : 0.5f;
    p->position[0] += p->motionA[0] * share;
    p->position[2] += p->motionA[2] * share;
    p->size += p->growth;
    p->motionB[1] *= 0.99f;
    // The shift rounds down, so a fade below 16 sixteenths still takes a whole unit. An intensity
    // of 40 over 100 steps has a fade of 6 and is gone after 40 steps.
    p->intensity = (p->intensity * 16 - p->fade) >> 4;
    if (p->intensity <= 0) {
        p->intensity = 0;
        p->life = 1;
    }
}

static void MoveSmoke(SMOKE_PARTICLE* p) {
    float wind[3];
    GetWindDrift(wind, 1);
    if (p->link.flags & PARTICLE_COLUMN) {
        MoveColumn(p);
    } else {
        // Dark smoke sinks by 2 a step and the rest rises by 0.8, on top of the particle's own
        // velocity.
        p->position[1] += (p->link.flags & PARTICLE_DARK_SMOKE) ? 2.0f : -0.8f;
        for (int k = 0; k < 3; k++) p->position[k] += p->motionA[k];
        if (p->life > p->halfLife)
            for (int k = 0; k < 3; k++) p->motionA[k] -= p->motionB[k];
        p->size += p->growth;
        FadeParticle(p);
    }
    AgeParticle(p);
}

static void MoveSpark(SMOKE_PARTICLE* p) {
    // The older trail point must be saved before motionA is overwritten, or both would hold the
    // same position.
    Copy3(p->motionC, p->motionA);
    Copy3(p->motionA, p->position);
    for (int k = 0; k < 3; k++) p->position[k] += p->motionB[k];
    p->motionB[1] += 6.0f;
    VECTOR at{p->position[0], p->position[1], p->position[2], 0.0f};
    const float ground = float(-GetGroundHeight(&at));
    // Greater y is lower, so this means the spark has gone below the ground.
    if (p->position[1] > ground) {
        if (p->size == 1) {
            // The position is copied before the slot is freed, because the first small spark takes
            // this very slot and clears it. That also assures the burst of at least one spark in a
            // full pool. After the spawn, p belongs to that new spark, hence the return.
            const int32_t burst[3] = {int32_t(p->position[0]), int32_t(ground), int32_t(p->position[2])};
            const int32_t still[3] = {0, -5, 0};
            FreeSmoke(p->link.index);
            SpawnSparks(burst, still, 5, 0);
            return;
        }
        if (p->size == 0) {
            p->position[1] = ground;
            // A small spark bounces back at half its falling speed.
            p->motionB[1] = -0.5f * p->motionB[1];
        } else {
            // Scattered sparks die on the ground: the fade below finds nothing left and ends the
            // life in this same step.
            p->intensity = 0;
        }
    }
    FadeParticle(p);
    AgeParticle(p);
}

static void MoveSplashDrop(SMOKE_PARTICLE* p) {
    p->position[1] -= 1.0f;
    p->size += p->growth;
}

static void MovePuff(SMOKE_PARTICLE* p) {
    p->position[1] -= 3.0f;
    // Grows until its last four steps, then shrinks. A puff with life 20 and growth 2 gains 32
    // over 16 steps and loses 8 over the last 4.
    p->size += p->life > 4 ? p->growth : -p->growth;
}

void UpdateSmoke() {
    // The whole array is walked because live particles can lie in any slot; the in-use count says
    // nothing about where they are.
    for (SMOKE_PARTICLE& p : SmokeParticles) {
        const uint32_t flags = p.link.flags;
        if (!(flags & PARTICLE_ALIVE)) continue;
        if (flags & PARTICLE_SMOKE) {
            MoveSmoke(&p);
        } else if (flags & PARTICLE_SPARK) {
            MoveSpark(&p);
        } else if (flags & (PARTICLE_SPLASH | PARTICLE_PUFF)) {
            if (flags & PARTICLE_SPLASH) MoveSplashDrop(&p);
            else MovePuff(&p);
            // Splash drops and puffs are faded and aged here, while MoveSmoke and MoveSpark do it
            // themselves; doing it twice would halve their lives.
            FadeParticle(&p);
            AgeParticle(&p);
        }
    }
}

// ---- Motion of the debris ------------------------------------------------------------------

static void MoveDebris(DEBRIS_PIECE* d) {
    if (--d->life == 0) {
        FreeDebris(d->index);
        return;
    }
    for (int k = 0; k < 3; k++) d->position[k] += d->velocity[k];
    // Gravity is added after the move, so it first shows in the next step.
    d->velocity[1] += 6;
    d->angle = uint16_t((d->angle + uint32_t(d->spin)) & 255);
    const int32_t ground = -GetGroundHeightInt(d->position);
    if (d->position[1] > ground) {
        // Keeps 70 percent of the falling speed, cut to a whole number: 25 comes back as -17.
        d->velocity[1] = -int32_t(float(d->velocity[1]) * 0.7f);
        d->position[1] = ground;
        // The third contact with the ground leaves one step to live, so the piece is freed at the
        // start of the next step, not here.
        if (++d->bounces >= 3) d->life = 1;
    }
}

void UpdateDebris() {
    if (DebrisInUse == 0) return;
    for (DEBRIS_PIECE& d : DebrisPieces)
        if (d.flags & PARTICLE_ALIVE) MoveDebris(&d);
}
