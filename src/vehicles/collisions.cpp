// Car against car: the oriented-box test between two cars' boxes, answered inside the
// integrator's stages; and the damage zones every impact wears down.
#include "vehicles/traffic.h"
#include "vehicles/collisions.h"

#include <cstdlib>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "missions/modes.h"
#include "platform/sound.h"
#include "platform/speech.h"
#include "vehicles/cosmetics.h"
#include "vehicles/roadusers.h"

int32_t DamageScale = 100;
int32_t AccumulatedDamage;

// Starting depth of a box test, large enough for the first axis tested to replace it.
constexpr int32_t NO_CONTACT_DEPTH = 0x40000000;
constexpr int32_t NEAR_AXIS_LIMIT = 1200;
constexpr int32_t MAX_CAR_IMPULSE = 1638400;
constexpr int32_t SPARKS_SPEED = 20480;
constexpr int32_t HEAVY_IMPACT_SPEED = 8000;
constexpr int32_t HEAVY_IMPACT_TICKS = 50;
constexpr int POLICE_MODEL = 1;
constexpr int HEAVY_MODEL = 6;
constexpr int32_t CRASH_SAMPLE = 3;
constexpr int32_t CRASH_VOICE = 3;

static const CAR_COSMETICS& CosmeticsOf(const CAR_STATE* car) { return CarCosmetics[car->model % COSMETICS_COUNT]; }
static bool IsPlayer(const CAR_STATE* car) { return car->id == PlayerCarIndex; }
static bool IsPlayerOrLead(const CAR_STATE* car) { return IsPlayer(car) || car->id == LEAD_CAR; }
static bool IsPoliceModel(const CAR_STATE* car) { return car->model == POLICE_MODEL; }

// Summed in 64 bits and not scaled back: with one 4.12 operand the caller still has to shift the
// result down by 12.
static int64_t Dot3(const int32_t* a, const int32_t* b) {
    return int64_t(a[0]) * b[0] + int64_t(a[1]) * b[1] + int64_t(a[2]) * b[2];
}

// (a x b) with each term rounded from 4.12.
static void Cross12(const int32_t* a, const int32_t* b, int32_t* out) {
    out[0] = Round12(int64_t(a[1]) * b[2] - int64_t(a[2]) * b[1]);
    out[1] = Round12(int64_t(a[2]) * b[0] - int64_t(a[0]) * b[2]);
    out[2] = Round12(int64_t(a[0]) * b[1] - int64_t(a[1]) * b[0]);
}

// ---- The box test ----

static CAR_COLLISION_BOX BuildCollisionBox(const CAR_STATE* car, bool narrow) {
    // Axis order is x, forward, up, so index 2 means up wherever these boxes are used. The narrow
    // box trims width and length but not height: half sizes of 100 and 200 become 87 and 180.
    const CAR_COSMETICS& cos = CosmeticsOf(car);
    CAR_COLLISION_BOX box{};
    const int16_t* m = car->rotation;
    // Local x, forward z and up y: the matrix's columns 0, 2 and 1.
    const int columns[3] = {0, 2, 1};
    box.half[0] = narrow ? cos.halfWidth * 7 / 8 : cos.halfWidth;
    box.half[1] = narrow ? cos.halfLength * 9 / 10 : cos.halfLength;
    box.half[2] = cos.halfHeight;
    for (int i = 0; i < 3; i++) {
        box.centre[i] = car->physicsPosition[i];
        for (int k = 0; k < 3; k++) {
            box.axis[i][k] = m[k * 3 + columns[i]];
            box.scaled[i][k] = Round12(int64_t(box.axis[i][k]) * box.half[i]);
        }
    }
    return box;
}

// Measures the overlap along one face axis of p and keeps it in result if it is the shallowest so
// far. The overlap is p's half size plus q's reach along the axis minus the distance between
// centres: 100 + 90 - 150 gives 40, and a negative value means a gap.
void TestBoxAxis(const CAR_COLLISION_BOX* p, const CAR_COLLISION_BOX* q, int axis, BOX_TEST_RESULT* result, int sign) {
    int32_t n[3], between[3];
    for (int k = 0; k < 3; k++) {
        n[k] = p->axis[axis][k];
        between[k] = SaturateInt32(int64_t(q->centre[k]) - p->centre[k]);
    }
    // The 2048 rounds the later shift by 12. Flipping n on a negative product makes it point from
    // p to q, whichever way p's axis ran.
    const int64_t d = Dot3(n, between) + 2048;
    if (d < 0)
        for (int32_t& c : n) c = -c;
    int64_t m = p->half[axis] - std::llabs(d >> 12);
    int32_t corner[3] = {q->centre[0], q->centre[1], q->centre[2]};
    int top = 0;
    // Steps from q's centre against n along each of q's axes, which ends at the corner deepest
    // inside p, while m gains q's reach. top records that this corner lies at the upper end of q's
    // up axis.
    for (int j = 0; j < 3; j++) {
        const int64_t v = Dot3(n, q->scaled[j]) + 2048;
        const int32_t s = v < 0 ? 1 : -1;
        for (int k = 0; k < 3; k++) corner[k] += s * q->scaled[j][k];
        m += s == 1 ? -(v >> 12) : (v >> 12);
        if (j == 2) top = s == 1;
    }
    const int32_t depth = SaturateInt32(m);
    // On a tie the earlier axis stays. A gap stores its negative depth alone, which is enough for
    // OverlapBoxes to stop, so point, normal and top mean nothing then.
    if (depth >= result->depth) return;
    result->depth = depth;
    if (depth < 0) return;
    for (int k = 0; k < 3; k++) {
        result->point[k] = corner[k];
        // TestBoxAxis points n from p to q; the sign of -1 passed when b is p turns it round, so
        // the final normal runs from a to b in both cases.
        result->normal[k] = sign * n[k];
    }
    result->top = top;
}

// Tries the three face axes of each box and leaves at the first pair that shows a gap. A gap found
// by the first call survives the second, since only a lower depth replaces it. Boxes that just
// touch, at depth 0, count as overlapping.
int OverlapBoxes(const CAR_COLLISION_BOX* a, const CAR_COLLISION_BOX* b, BOX_TEST_RESULT* result) {
    *result = {};
    result->depth = NO_CONTACT_DEPTH;
    for (int i = 0; i < 3; i++) {
        TestBoxAxis(a, b, i, result, 1);
        TestBoxAxis(b, a, i, result, -1);
        if (result->depth < 0) return 0;
    }
    return 1;
}

// Decided for each car of the pair separately: when a cop meets a traffic car, the cop's box is
// trimmed and the other keeps its full size.
static bool UsesNarrowBox(const CAR_STATE* car, const CAR_STATE* other) {
    return car->copDriving && !IsPlayer(other) && !other->copDriving;
}

// Fills the outputs only when it returns 1. lift is a's half height along its up axis when the
// contact corner is an upper one, else zero; it uses a's box even if the corner belongs to b.
int CollideCars(const CAR_STATE* a, const CAR_STATE* b, int32_t* depth, int32_t point[3], int32_t normal[3], int32_t lift[3]) {
    const CAR_COLLISION_BOX boxA = BuildCollisionBox(a, UsesNarrowBox(a, b));
    const CAR_COLLISION_BOX boxB = BuildCollisionBox(b, UsesNarrowBox(b, a));
    BOX_TEST_RESULT result;
    if (!OverlapBoxes(&boxA, &boxB, &result)) return 0;
    *depth = result.depth;
    for (int k = 0; k < 3; k++) {
        point[k] = result.point[k];
        normal[k] = result.normal[k];
        lift[k] = result.top ? boxA.scaled[2][k] : 0;
    }
    return 1;
}

// ---- Damage ----

int FindDamageZone(const CAR_STATE* car, int32_t fx, int32_t fz) {
    // The front and rear zones begin at half of the half length. With a halfLength of 200, fz 101
    // is front, 100 down to -99 is middle and -100 is rear; fx 0 counts as left.
    const int32_t h = CosmeticsOf(car).halfLength >> 1;
    if (fx > 0) return fz > h ? ZONE_FRONT_RIGHT : fz <= -h ? ZONE_REAR_RIGHT : ZONE_MIDDLE_RIGHT;
    return fz > h ? ZONE_FRONT_LEFT : fz <= -h ? ZONE_REAR_LEFT : ZONE_MIDDLE_LEFT;
}

// The zone across the same end of the car, or -1 for the middle zones, which pass nothing on.
static int PartnerZone(int zone) {
    switch (zone) {
        case ZONE_FRONT_LEFT: return ZONE_FRONT_RIGHT;
        case ZONE_FRONT_RIGHT: return ZONE_FRONT_LEFT;
        case ZONE_REAR_RIGHT: return ZONE_REAR_LEFT;
        case ZONE_REAR_LEFT: return ZONE_REAR_RIGHT;
        default: return -1;
    }
}

static bool ScoresSmash(const CAR_STATE* car) {
    return !IsPlayer(car) && (SmashScoringOn & 1) && GetCopSlot(car->id) == 0;
}

void CombineDamageZone(CAR_STATE* car, int zone, int32_t amount) {
    if (zone < 0 || zone >= 6) return;
    // A zone is a share of 4095; an amount above it would push the zone past full.
    const int64_t a = amount < 0 ? 0 : amount > ZONE_FULL ? ZONE_FULL : amount;
    int32_t& value = car->damageZones[zone];
    const bool scoring = ScoresSmash(car);
    // The old value comes out here and the new one goes in below, so the total grows only by what
    // this hit added to the zone.
    if (scoring) AccumulatedDamage -= value;
    const int64_t z = value < 0 ? 0 : value > ZONE_FULL ? ZONE_FULL : value;
    // Multiplies the undamaged shares, so repeated hits add less and less and the zone never
    // passes ZONE_FULL: 1000 on top of 1000 gives 1756, not 2000.
    value = int32_t(ZONE_FULL - (((ZONE_FULL - a) * (ZONE_FULL - z) + 2048) >> 12));
    const int partner = PartnerZone(zone);
    // The zone across is raised to at least half of this one, here 878 for 1756, and is never
    // lowered.
    if (partner >= 0 && car->damageZones[partner] < value / 2) car->damageZones[partner] = value / 2;
    if (scoring) {
        AccumulatedDamage += value;
        AddSmashScore(0xff00);
    }
}

static bool IsDamageProof(const CAR_STATE* car) {
    return (OptionToggles.CheatInvincible && IsPlayer(car)) || TrainingGame || (IsPoliceModel(car) && OptionToggles.CheatMaxFelony);
}

static bool IsToughMission() {
    return MissionNumber == 346 || MissionNumber == 347 || MissionNumber == 446 || MissionNumber == 447;
}

// Grows faster than the impact: w plus w squared over 1024. A k of 65536 gives w 256 and a result
// of 320; from 262144 on w stays at 1024 and the result at 2048.
static int32_t CurvedAmount(int64_t k) {
    const int64_t w = std::min<int64_t>(k >> 8, 1024);
    return int32_t((1024 * w + w * w) >> 10);
}

// Returns 1 only when damage was dealt, which DamageBothCars uses to request a dent. impact is the
// offset from the car's centre to the contact, in world axes.
int DamageCarFromCar(CAR_STATE* car, const int32_t impact[3], int32_t strength) {
    if (IsDamageProof(car)) return 0;
    int64_t k = strength;
    if (IsPlayerOrLead(car)) k = k * DamageScale / 100;
    // Checked after the scaling, so with DamageScale at 50 a strength of 6000 becomes 3000 and
    // leaves no mark on the player's car.
    if (k < 4096) return 0;
    const int16_t* m = car->rotation;
    // Dotting with matrix columns 2 and 0 turns the world offset into the car's forward and x
    // parts, which FindDamageZone expects.
    const int32_t fz = Round12(int64_t(m[2]) * impact[0] + int64_t(m[5]) * impact[1] + int64_t(m[8]) * impact[2]);
    const int32_t fx = Round12(int64_t(m[0]) * impact[0] + int64_t(m[3]) * impact[1] + int64_t(m[6]) * impact[2]);
    int32_t a;
    if (IsPlayerOrLead(car)) a = CurvedAmount(k);
    else if (IsToughMission()) a = SaturateInt32((k / 400 + 1024) * 7 / 8);
    else a = CurvedAmount(k) + 16;
    CombineDamageZone(car, FindDamageZone(car, fx, fz), a);
    car->totalDamage = SaturateInt32(int64_t(car->totalDamage) + a);
    return 1;
}

void DamageCarFromObject(CAR_STATE* car, const GROUND_RECT* rect, const int32_t contact[3], int32_t strength) {
    if (strength < 40960) return;
    const int64_t dx = int64_t(contact[0]) - rect->centre[0], dz = int64_t(contact[2]) - rect->centre[1];
    // The rectangle's angle takes the place of the rotation matrix: the offset is split along
    // (sin, cos) for forward and (cos, -sin) for x.
    const int64_t s = FixedSine(rect->angle), c = FixedCosine(rect->angle);
    const int32_t fz = Round12(s * dx + c * dz);
    const int32_t fx = Round12(c * dx - s * dz);
    // The weakest accepted strength, 40960, gives 136 to the zone and 68 to the total; from 614400
    // on the zone amount stays at 2048.
    const int32_t a = std::min(strength / 300, 2048);
    CombineDamageZone(car, FindDamageZone(car, fx, fz), a);
    car->totalDamage = SaturateInt32(int64_t(car->totalDamage) + a / 2);
}

// ---- The response ----

struct CONTACT {
    int32_t depth, point[3], normal[3], lift[3];
    int32_t rA[3], rB[3];
    int32_t closing;
};

// Speed at which the two contact points approach along the normal, each point moving with its
// car's velocity plus its spin crossed with the offset. Since the normal runs from a to b,
// positive means closing.
static int32_t ClosingSpeed(const CONTACT& c, const BODY_STATE* sa, const BODY_STATE* sb) {
    int32_t spinA[3], spinB[3];
    Cross12(sa->angVel, c.rA, spinA);
    Cross12(sb->angVel, c.rB, spinB);
    int64_t closing = 0;
    for (int k = 0; k < 3; k++) {
        const int64_t delta = (int64_t(sa->vel[k]) + spinA[k]) - (int64_t(sb->vel[k]) + spinB[k]);
        // Dividing before multiplying leaves half the true speed: for a normal of 4096 along one
        // axis, a difference of 81920 gives 320 * 128 = 40960. The damage, spark and impulse
        // figures are all measured on this halved scale.
        closing += (delta / 256) * (c.normal[k] / 32);
    }
    return SaturateInt32(closing);
}

static bool IsSpared(const CAR_STATE* car) {
    return (IsPlayer(car) && OptionToggles.CheatNoCrashDamage) || (IsPoliceModel(car) && OptionToggles.CheatMaxFelony);
}

// Two cops do not damage each other. Each car is judged with its own offset, so one contact can
// wear a front zone on one car and a side zone on the other.
static void DamageBothCars(CAR_STATE* a, CAR_STATE* b, const CONTACT& c) {
    if (a->copDriving && b->copDriving) return;
    if (!IsSpared(a) && DamageCarFromCar(a, c.rA, c.closing)) a->dentPending = 1;
    if (!IsSpared(b) && DamageCarFromCar(b, c.rB, c.closing)) b->dentPending = 1;
}

static void ThrowCrashEffects(const CAR_STATE* a, const CAR_STATE* b, const CONTACT& c) {
    const CAR_STATE* source = IsPlayerOrLead(a) ? a : b;
    const int32_t velocity[3] = {source->body.vel[0] / 4096, -17, source->body.vel[2] / 4096};
    // Takes off the 70 that FindContact added and drops an upper corner by a's half height, so the
    // effects start lower on the body. SpawnSparks gets y negated, while debris and sound take it
    // as it is.
    const int32_t q[3] = {c.point[0] - c.lift[0], c.point[1] - 70 - c.lift[1], c.point[2] - c.lift[2]};
    const int32_t sparks[3] = {q[0], -q[1], q[2]};
    SpawnSparks(sparks, velocity, 6, 1);
    if ((IsPlayer(a) || IsPlayer(b)) && InterviewActive) InterviewCrashes = 1;
    SpawnDebris(q, velocity, 2, 1, a->model);
    SpawnDebris(q, velocity, 4, 0, a->model);
    SpawnDebris(q, velocity, 2, 1, b->model);
    SpawnDebris(q, velocity, 4, 0, b->model);
    PlaySampleAt(CRASH_SAMPLE, CRASH_VOICE, float(q[0]), float(q[1]), float(q[2]));
}

// IsSpared with the lead car added: the lead car can be left unpushed and still take damage.
static bool IsImmovable(const CAR_STATE* car) {
    return car->id == LEAD_CAR || (IsPlayer(car) && OptionToggles.CheatNoCrashDamage) ||
           (IsPoliceModel(car) && OptionToggles.CheatMaxFelony);
}

static void CountHeavyImpact(const CAR_STATE* rammer, int32_t closing) {
    // While the cooldown runs, further hits are ignored, so one long scrape is not counted at
    // every step. A closing speed of exactly 8000 does not count.
    if (!IsPlayer(rammer) || HeavyImpactCooldown != 0 || closing <= HEAVY_IMPACT_SPEED) return;
    HeavyImpactCooldown = HEAVY_IMPACT_TICKS;
    HeavyImpactCount++;
}

// The share of the impulse a car takes from the other: cops ease off other cars by the
// difficulty, the heavy model gives less.
static void ShareImpulse(const CAR_STATE* car, const CAR_STATE* other, const int32_t impulse[3], int32_t out[3]) {
    for (int k = 0; k < 3; k++) {
        const int64_t i = impulse[k];
        // The first matching rule wins, so a cop in the heavy model takes the cop share.
        // Difficulty 0 leaves 7/8 of the impulse and 2 leaves 5/8. The two cars' shares can
        // differ, so the pushes need not balance.
        if (car->copDriving && !other->copDriving && !IsPlayer(other)) out[k] = SaturateInt32(i * (7 - int64_t(CopDifficulty)) / 8);
        else if (car->model == HEAVY_MODEL && other->model != HEAVY_MODEL) out[k] = SaturateInt32(2 * i / 3);
        else out[k] = impulse[k];
    }
}

// Adds to the rates and leaves the body alone. For direction -1 the cross product is swapped,
// which negates the torque to match the reversed push.
static void PushCar(BODY_STATE* rate, const int32_t share[3], const int32_t r[3], int32_t spin, int32_t direction) {
    int32_t torque[3];
    if (direction < 0) Cross12(share, r, torque);
    else Cross12(r, share, torque);
    for (int k = 0; k < 3; k++) {
        rate->vel[k] = SaturateInt32(int64_t(rate->vel[k]) + direction * int64_t(share[k]));
        rate->angVel[k] = SaturateInt32(int64_t(rate->angVel[k]) + int64_t(spin) * torque[k]);
    }
}

static bool FindContact(const CAR_STATE* a, const CAR_STATE* b, int32_t bQueuePosition, CONTACT* c) {
    // A cheap rejection before the box test; a car exactly 1200 away on an axis is still tested.
    for (int k = 0; k < 3; k++)
        if (std::llabs(int64_t(a->physicsPosition[k]) - b->physicsPosition[k]) > NEAR_AXIS_LIMIT) return false;
    if (!CollideCars(a, b, &c->depth, c->point, c->normal, c->lift)) return false;
    // Done before the offsets are taken, so the raised point feeds both the torque and the choice
    // of damage zone.
    c->point[1] += 70;
    for (int k = 0; k < 3; k++) {
        c->rA[k] = c->point[k] - a->physicsPosition[k];
        c->rB[k] = c->point[k] - b->physicsPosition[k];
    }
    if (bQueuePosition == 0 || bQueuePosition >= LEAD_CAR) c->rB[1] -= 50;
    return true;
}

void RespondCarContact(CAR_STATE* a, const BODY_STATE* aState, BODY_STATE* aRate, CAR_STATE* b,
                       const BODY_STATE* bState, BODY_STATE* bRate, int32_t bQueuePosition) {
    CONTACT c;
    if (!FindContact(a, b, bQueuePosition, &c)) return;
    c.closing = ClosingSpeed(c, aState, bState);
    // Damage and effects once per sub-step: the first stage reads the body itself.
    const bool firstStage = aState == &a->body;
    if (firstStage && c.closing > 0) {
        DamageBothCars(a, b, c);
        if (c.closing > SPARKS_SPEED) ThrowCrashEffects(a, b, c);
    }
    // Depth pushes the cars apart and closing speed adds the bounce: depth 10 and closing 40960
    // give 327680 + 92160 = 419840. A depth of 50 alone reaches the cap, and cars already
    // separating get less.
    const int64_t j = std::min<int64_t>(int64_t(c.depth) * 32768 + 9 * int64_t(c.closing) / 4, MAX_CAR_IMPULSE);
    int32_t impulse[3];
    // The shifts add up to 12, the normal's fraction bits, so a normal of 4096 along one axis
    // passes j on unchanged; splitting them keeps the product small.
    for (int k = 0; k < 3; k++) impulse[k] = SaturateInt32(((int64_t(c.normal[k]) >> 3) * (j >> 3)) >> 6);
    int32_t spin = 55;
    bool pushA = true, pushB = true;
    // Only in these modes can a car be immovable; in ordinary play the lead car is pushed like the
    // rest. The car still pushed turns with 27 instead of 55, and if both are immovable neither
    // moves.
    if ((ChasePlayback || ChaseRecording) || OptionToggles.CheatNoCrashDamage || OptionToggles.CheatMaxFelony) {
        if (IsImmovable(b)) {
            spin = 27;
            pushB = false;
            CountHeavyImpact(a, c.closing);
        }
        if (IsImmovable(a)) {
            spin >>= 1;
            pushA = false;
            CountHeavyImpact(b, c.closing);
        }
    }
    int32_t share[3];
    if (pushA) {
        ShareImpulse(a, b, impulse, share);
        PushCar(aRate, share, c.rA, spin, -1);
    }
    if (pushB) {
        ShareImpulse(b, a, impulse, share);
        PushCar(bRate, share, c.rB, spin, 1);
    }
    // Reported for every contact in every stage, even when the cars are separating or neither was
    // pushed.
    OnCarCollision(a->id, b->id, c.closing);
}
