// One car against one object box: where in the tick they met, the push out of the box, the
// knock, the sounds and effects of the hit, the damage and the bounce.
#include <cstdlib>

#include "Engine/3dfx/model.h"
#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "platform/sound.h"
#include "vehicles/collisions.h"
#include "vehicles/cosmetics.h"
#include "vehicles/roadusers.h"
#include "world/map.h"

// Settles what happens when one car and one object box meet within a tick. The car's rectangle is
// built at its end-of-tick position, tested against the box's, stepped back to the moment of
// contact and pushed out along the contact normal. If the car is closing in, a smashable model is
// knocked away and the car's position is put back, while a solid one brings effects, damage and a
// bounce. A result of 1 makes the caller queue a dent; 0 leaves the position as it was.
// LastHitObjectModel must hold the box's model before the call, because the effects read it.
constexpr uint32_t MODEL_SMASHABLE = 0x400;
constexpr uint32_t MODEL_STREET_LAMP = 0x1000;
constexpr uint32_t MODEL_LITTER = 0x2000;
constexpr uint16_t MODEL_LOUD_SMASH = 0x08;
constexpr int32_t HEIGHT_MARGIN = 125;
// Closing speeds carry 12 fractional bits, so this is 10 units a tick and DEBRIS_SPEED is 40. Both
// tests are strict: a hit at exactly 40960 throws nothing.
constexpr int32_t SOLID_EFFECTS_SPEED = 40960;
constexpr int32_t DEBRIS_SPEED = 163840;
constexpr int32_t SMALL_IMPULSE_LIMIT = 520193;
constexpr int POLICE_MODEL = 1;
constexpr int32_t OFFENCE_HIT_SOLID = 6;
constexpr int32_t OFFENCE_HIT_SMASHABLE = 7;

static bool IsPlayer(const CAR_STATE* car) { return car->id == PlayerCarIndex; }
static bool IsPlayerOrLead(const CAR_STATE* car) { return IsPlayer(car) || car->id == LEAD_CAR; }
static bool IsToughMission(int32_t mission) { return mission == 346 || mission == 347 || mission == 446 || mission == 447; }

static void PlayAt(int32_t sample, int32_t voice, const int32_t p[3]) { PlaySampleAt(sample, voice, float(p[0]), float(p[1]), float(p[2])); }

static GROUND_RECT CarRect(const CAR_STATE* car, const int32_t v[2]) {
    const CAR_COSMETICS& cos = CarCosmetics[car->model % COSMETICS_COUNT];
    GROUND_RECT r{};
    r.centre[0] = car->physicsPosition[0];
    r.centre[1] = car->physicsPosition[2];
    r.angle = car->heading & 0xfff;
    r.half[0] = cos.halfLength;
    // The rectangle is narrower than the table's width: a halfWidth of 120 counts as 110, or as 90
    // while copDriving is set.
    r.half[1] = car->copDriving ? cos.halfWidth * 3 / 4 : cos.halfWidth * 11 / 12;
    r.velocity[0] = v[0];
    r.velocity[1] = v[1];
    // Heading steps per tick, 4096 to the circle, because MoveRect adds it straight to the angle.
    // A Round12 result of 64 gives 64 * 40 >> 8 = 10.
    r.turn = (Round12(car->body.angVel[1]) * 40) >> 8;
    return r;
}

// Velocity and turn stay zero, so RectTimeOfImpact moves the car alone.
static GROUND_RECT ObjectRect(const OBJECT_BOX* box) {
    GROUND_RECT r{};
    r.centre[0] = box->x;
    r.centre[1] = box->z;
    r.angle = box->angle & 0xfff;
    r.half[0] = box->a;
    r.half[1] = box->b;
    return r;
}

static void ReportObjectOffence(const CAR_STATE* car, bool smashable) {
    if (!IsPlayer(car)) return;
    // In the tough missions a smashed object is reported as a solid hit too.
    const int32_t offence = IsToughMission(LoadedMissionNumber) || !smashable ? OFFENCE_HIT_SOLID : OFFENCE_HIT_SMASHABLE;
    ReportOffence(&Offences, offence, 4096);
}

static void SoundSmash(const OBJECT_BOX* box, const int32_t contact[3]) {
    if (box->model->flags & MODEL_LOUD_SMASH) {
        PlayAt(3, 3, contact);
        return;
    }
    int32_t sample, volume, pitch;
    GetSmashObjectSound(box->modelNumber, &sample, &volume, &pitch);
    // The voice to tune is the one returned; a negative result leaves nothing to set.
    const int voice = PlaySampleAt(sample, -1, float(contact[0]), float(contact[1]), float(contact[2]));
    if (voice < 0) return;
    SetVoiceFrequency(voice, pitch);
    SetVoiceVolume(voice, volume);
}

static void ThrowSolidEffects(const CAR_STATE* car, const CELL_OBJECT* object, const int32_t contact[3], int32_t contactY,
                              const int32_t velocity[3], int32_t k) {
    const MODEL* hit = LastHitObjectModel;
    if (hit && (hit->worldFlags & MODEL_LITTER)) {
        const int32_t at[3] = {contact[0], contactY - 250 - (rand() & 0xfe) - 128, contact[2]};
        SpawnLitter(at, 3, 1);
        if ((rand() & 15) == 1) {
            const int32_t birds[3] = {at[0], at[1] + 100, at[2]};
            SpawnBirds(birds, rand() & 7);
        }
        PlayAt(4, 3, contact);
    } else {
        // RepeatHitCheck stands last, so it runs only for a street lamp hit at night.
        if (Night && hit && (hit->worldFlags & MODEL_STREET_LAMP) && RepeatHitCheck(object)) {
            const int32_t height = CurrentCity >= 0 && CurrentCity < CITY_COUNT ? LampSparkHeights[CurrentCity] : 0;
            const int32_t lamp[3] = {int32_t(object->x), int32_t(object->y) - height, int32_t(object->z)};
            const int32_t still[3] = {0, 0, 0};
            SpawnSparks(lamp, still, 20, 1);
        }
        const int32_t at[3] = {contact[0], contact[1] + 30, contact[2]};
        const int32_t up[3] = {velocity[0], velocity[1] - 20, velocity[2]};
        SpawnSparks(at, up, 4, 0);
    }
    if (k > DEBRIS_SPEED) {
        SpawnDebris(contact, velocity, 6, 0, car->model);
        if (IsPlayerOrLead(car)) PlayAt(3, 3, contact);
    }
}

static bool IsObjectDamageProof(const CAR_STATE* car) {
    // TrainingGame spares every car, the first cheat only the player's, and the felony cheat any
    // car of model 1, whoever drives it.
    return (OptionToggles.CheatInvincible && IsPlayer(car)) || TrainingGame || (car->model == POLICE_MODEL && OptionToggles.CheatMaxFelony);
}

// The bounce off a solid object, with the rest of the tick run again at the new velocity.
static void Bounce(CAR_STATE* car, const int32_t r[3], const int32_t n[2], int32_t k, int32_t t) {
    const int64_t rn = Round12(int64_t(r[0]) * n[0] + int64_t(r[2]) * n[1]);
    // The bracket is the squared lever arm across the normal, so an off-centre hit gives a smaller
    // impulse and more spin. An arm of 0 gives 4096, a divisor of one; an arm of 200 gives 40000 *
    // 110 / 4096 + 4096, about 5170.
    int64_t q = Round12((int64_t(r[0]) * r[0] + int64_t(r[2]) * r[2] - rn * rn) * 110) + 4096;
    // The lever arm's share is never negative but for rounding; keep the divisor positive.
    if (q < 1) q = 1;
    // Below the limit the product comes first and keeps the low bits; from it on the division
    // does, and j is a multiple of 4096. With k = 600000 and q = 5170 that is 116 * 4096 = 475136
    // instead of 475357.
    int64_t j = k < SMALL_IMPULSE_LIMIT ? int64_t(k) * 4096 / q : (k / q) * 4096;
    // For a hit through the centre along x, k = 40960 gives j = 23040, so a velocity of -40960
    // becomes -17920.
    j = j * 9 / 16;
    const int32_t impulse[3] = {SaturateInt32((j / 64) * (n[0] / 64)), 0, SaturateInt32((j / 64) * (n[1] / 64))};
    int32_t* p = car->physicsPosition;
    int32_t* vel = car->body.vel;
    const int64_t rest = 4096 - t;
    // Takes back the part of the tick after the contact at the old velocity, so this must come
    // before vel changes below. With t = 3072 and 40 units a tick, 1024 / 4096 of 40 is 10 units.
    p[0] -= Round12(rest * Round12(vel[0]));
    p[2] -= Round12(rest * Round12(vel[2]));
    const int32_t torque[3] = {Round12(int64_t(r[1]) * impulse[2] - int64_t(r[2]) * impulse[1]),
                               Round12(int64_t(r[2]) * impulse[0] - int64_t(r[0]) * impulse[2]),
                               Round12(int64_t(r[0]) * impulse[1] - int64_t(r[1]) * impulse[0])};
    for (int i = 0; i < 3; i++) {
        car->pendingTorque[i] = SaturateInt32(int64_t(car->pendingTorque[i]) + torque[i]);
        vel[i] = SaturateInt32(int64_t(vel[i]) + impulse[i]);
    }
    p[0] += Round12(rest * Round12(vel[0]));
    p[2] += Round12(rest * Round12(vel[2]));
}

int CollideCarWithObject(CAR_STATE* car, const OBJECT_BOX* box, const CELL_OBJECT* object) {
    if (!car || !box || !box->model || !object) return 0;
    const bool smashable = box->model->worldFlags & MODEL_SMASHABLE;
    const bool ghost = car->id == LEAD_CAR && MissionState.GhostCarType != 0;
    // GhostCarType 1 skips smashable models before any test. Other ghost types go through the
    // test, and a solid object still stops them.
    if (smashable && car->id == LEAD_CAR && MissionState.GhostCarType == 1) return 0;
    if (box->modelNumber >= 0 && !IsModelEnabled(box->modelNumber)) return 0;
    int32_t* p = car->physicsPosition;
    // The only vertical test; everything after it works in the ground plane.
    if (std::llabs(int64_t(p[1]) - box->y) > int64_t(box->h) + HEIGHT_MARGIN) return 0;
    const int32_t x0 = p[0], z0 = p[2];
    const int32_t v[2] = {Round12(car->body.vel[0]), Round12(car->body.vel[2])};
    // The rectangle must stand where the tick would end, since RectTimeOfImpact searches backward
    // from there. Each later way out has to undo this step.
    p[0] += v[0];
    p[2] += v[1];
    GROUND_RECT carRect = CarRect(car, v), objectRect = ObjectRect(box);
    if (!RectsOverlap(&carRect, &objectRect)) {
        p[0] = x0;
        p[2] = z0;
        return 0;
    }
    const int32_t t = RectTimeOfImpact(&carRect, &objectRect);
    int32_t point[2], normal[3], depth;
    RectContact(&carRect, &objectRect, point, normal, &depth);
    // From here on n points out of the object toward the car.
    const int32_t n[2] = {-normal[0], -normal[2]};
    int32_t contact[3] = {point[0], p[1] + 60, point[1]};
    p[0] += Round12(int64_t(depth) * n[0]);
    p[2] += Round12(int64_t(depth) * n[1]);
    const int32_t r[3] = {contact[0] - p[0], contact[1] - p[1], contact[2] - p[2]};
    const int32_t* w = car->body.angVel;
    // Velocity of the contact point: the car's own plus the cross product of its spin and the arm
    // r. A spinning car can therefore strike with a side that its centre is not moving toward.
    const int64_t ux = int64_t(car->body.vel[0]) + Round12(int64_t(w[1]) * r[2] - int64_t(w[2]) * r[1]);
    const int64_t uz = int64_t(car->body.vel[2]) + Round12(int64_t(w[0]) * r[1] - int64_t(w[1]) * r[0]);
    // Positive while the contact point moves against n, into the object. The divisors 256 and 16
    // together remove the 4096 scale of n: ux = -40960 with n = (4096, 0) gives 160 * 256 = 40960.
    const int32_t k = SaturateInt32(-((ux / 256) * (n[0] / 16) + (uz / 256) * (n[1] / 16)));
    if (k > 0) {
        ReportObjectOffence(car, smashable);
        const int32_t contactY = contact[1];
        // Physics heights have the opposite sign to the map objects' y, and the effects get the
        // flipped one. The arm r was taken above from the unflipped height.
        contact[1] = -contact[1];
        const int32_t velocity[3] = {car->body.vel[0] / 4096, -17, car->body.vel[2] / 4096};
        if (smashable) {
            // The car drives through; a ghost passes without a mark and without a shift.
            p[0] = x0;
            p[2] = z0;
            if (ghost) return 0;
            // An event model or the helicopter is a copy on the stack; only map objects fly.
            if (box->modelNumber >= 0) KnockObject(const_cast<CELL_OBJECT*>(object), velocity);
            SoundSmash(box, contact);
            const int32_t sparks[3] = {contact[0], contact[1] + 30, contact[2]};
            SpawnSparks(sparks, velocity, 10, 0);
            const int32_t debris[3] = {contact[0], -30, contact[2]};
            SpawnDebris(debris, velocity, 10, 0, -1);
            return 0;
        }
        if (k > SOLID_EFFECTS_SPEED) ThrowSolidEffects(car, object, contact, contactY, velocity, k);
        if (!IsObjectDamageProof(car)) DamageCarFromObject(car, &carRect, contact, k);
        Bounce(car, r, n, k, t);
    }
    // Takes off a whole tick at the present velocity, so that adding that velocity once leads to
    // the corrected end position. Without a bounce this cancels the step made at the start, and
    // only the push remains.
    p[0] -= Round12(car->body.vel[0]);
    p[2] -= Round12(car->body.vel[2]);
    return 1;
}
