// The force model of a car: hull against ground, four wheels of suspension and tyre, gravity
// and the bomb blast. All 4.12 fixed point; products that can pass 32 bits are formed in 64.
#include "vehicles/dynamics.h"

#include <algorithm>
#include <cstdlib>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "platform/gameloop.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "interface/pause.h"
#include "interface/recording.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/controls.h"
#include "vehicles/cosmetics.h"
#include "vehicles/ground.h"
#include "vehicles/handling.h"
#include "vehicles/roadusers.h"

// Computes the force and torque on one car for a step and leaves them in pendingForce and
// pendingTorque. UpdateCarDynamics copies the car into a CAR_WORK, to which the blast, the hull
// contacts and the wheels add their shares in turn, and FinishCarDynamics scales and stores the
// sums. The point transforms use a globally loaded matrix, so the car's transform has to be set
// before hull and wheels run, and again after the hull has been lifted. The remaining functions
// follow the player's car through the air and fail the mission when the driven car stays off its
// wheels.
int32_t WheelBumpHeights[4];
int32_t SteerFeel;
// Another name for CrashJolt: whatever is written to one is read from the other, so the reset and
// the smoothing here act on crash jolts too.
int32_t& ForceFeedbackLevel = CrashJolt;
int32_t UprightTimer;
uint8_t AirborneDebrisTimer;
int32_t GroundedFlag = 1;

void ResetDynamicsGlobals() {
    UprightTimer = 0;
    for (int32_t& h : WheelBumpHeights) h = 0;
    ForceFeedbackLevel = 0;
    SteerFeel = 0;
    AirborneDebrisTimer = 0;
    GroundedFlag = 1;
}

constexpr int32_t FAST_FORWARD_SPEED = 61440;
constexpr int32_t LATERAL_FORCE_LIMIT = 18000;

static int32_t Clamp(int64_t v, int32_t lo, int32_t hi) { return int32_t(v < lo ? lo : v > hi ? hi : v); }

static bool IsPlayer(const CAR_STATE* car) { return car == &Cars[PLAYER_CAR]; }
static bool IsLead(const CAR_STATE* car) { return car == &Cars[LEAD_CAR]; }
static bool LeadInTraining() { return TrainingGame == 1 && TrainingMode == 2; }

static bool IsAssisted(const CAR_STATE* car) {
    // The lead car is assisted unless it is driven in training with the assist turned off; the
    // player needs the option, and other cars never get it.
    if (IsLead(car)) return HandlingAssist != 0 || !LeadInTraining();
    return IsPlayer(car) && HandlingAssist != 0;
}

// (a x b) rounded per component.
static void CrossRounded(const int32_t a[3], const int32_t b[3], int32_t out[3]) {
    // The result needs an array of its own, because out[0] is written before a[0] and b[0] are
    // read for the other components.
    out[0] = Round12(int64_t(a[1]) * b[2] - int64_t(a[2]) * b[1]);
    out[1] = Round12(int64_t(a[2]) * b[0] - int64_t(a[0]) * b[2]);
    out[2] = Round12(int64_t(a[0]) * b[1] - int64_t(a[1]) * b[0]);
}

static int32_t DotRounded(const int32_t a[3], const int32_t b[3]) {
    return Round12(int64_t(a[0]) * b[0] + int64_t(a[1]) * b[1] + int64_t(a[2]) * b[2]);
}

static void AddTo(int32_t to[3], const int32_t v[3]) {
    for (int i = 0; i < 3; i++) to[i] = SaturateInt32(int64_t(to[i]) + v[i]);
}

static void LoadCarTransform(const CAR_STATE* car, const int32_t p[3]) {
    const int16_t* m = car->rotation;
    SetFixedMatrix(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    SetFixedTranslation(p[0], p[1], p[2]);
}

static void ToWorld(const BODY_POINT& point, int32_t out[3]) {
    SetFixedVector(point.x, point.y, point.z);
    FixedRotateTranslate(out);
}

// Velocity of a point of the body at r from its centre.
static void PointVelocity(const CAR_WORK* work, const int32_t r[3], int32_t u[3]) {
    CrossRounded(work->w, r, u);
    for (int i = 0; i < 3; i++) u[i] = SaturateInt32(int64_t(u[i]) + work->v[i]);
}

// ---- Bomb blast --------------------------------------------------------------------------

static void ApplyBombBlast(CAR_STATE* car, CAR_WORK* work) {
    if (BombTriggered != 1 || IsPlayer(car)) return;
    const int32_t dx = car->position[0] - int32_t(ExplosionCentre[0]);
    const int32_t dz = car->position[2] - int32_t(ExplosionCentre[2]);
    const int64_t d2 = int64_t(dx) * dx + int64_t(dz) * dz;
    // A car right on the centre has no direction to be thrown in; it takes no push.
    if (std::abs(dx) < 10000 && std::abs(dz) < 10000 && d2 != 0) {
        // The division comes first and drops its fraction: 100 units away along x, 122880000 /
        // 10000 = 12288, times 100 is 1228800. Once d2 exceeds 122880000 the quotient is 0, so the
        // corners of the 10000 square get no sideways push.
        work->force[0] += SaturateInt32(122880000 / d2 * dx);
        work->force[1] += SaturateInt32(-218440000 / d2);
        work->force[2] += SaturateInt32(122880000 / d2 * dz);
    }
    if (BombBlastStart != 1) return;
    // Done only while BombBlastStart is 1, unlike the push above. The total is six zones of 4095,
    // and the queue takes the car index less one.
    for (int32_t& zone : car->damageZones) zone = 4095;
    car->totalDamage = 24570;
    QueueCarDent(car->id - 1);
    if (GetCopSlot(car->id) != 0) DisableCopOfCar(car->id);
}

// ---- Hull ----------------------------------------------------------------------------------

static void ThrowContactEffects(const CAR_STATE* car, int32_t j, const int32_t ground[3]) {
    if (j <= 20000) return;
    if (Night == 1) {
        const int32_t up[3] = {0, 50, 0};
        SpawnSparks(ground, up, 15, 1);
    } else {
        const int32_t up[3] = {0, 40, 0};
        SpawnDebris(ground, up, 10, 0, car->model);
    }
    if ((IsPlayer(car) || IsLead(car)) && j > 30000)
        PlaySampleAt(3, 3, float(ground[0]), float(ground[1]), float(ground[2]));
}

// One hull point against the ground; returns its penetration.
static int32_t CollideHullPoint(CAR_STATE* car, CAR_WORK* work, int index) {
    const CAR_COSMETICS& cos = CarCosmetics[car->model % COSMETICS_COUNT];
    int32_t q[3], r[3], n[3], g[3];
    ToWorld(cos.hullPoints[index], q);
    for (int i = 0; i < 3; i++) r[i] = q[i] - work->p[i];
    GetGroundHeightAndNormal(q, n, g);
    // The lower corners record the ground beneath them even when they are clear of it, so this
    // precedes the depth test.
    if (index < 4)
        for (int i = 0; i < 3; i++) car->groundPoints[index][i] = g[i];
    const int32_t depth = g[1] - q[1];
    if (depth <= 0) return depth;
    int32_t u[3];
    PointVelocity(work, r, u);
    const int32_t un = DotRounded(u, n), rn = DotRounded(r, n);
    const int64_t spread = int64_t(r[0]) * r[0] + int64_t(r[1]) * r[1] + int64_t(r[2]) * r[2] - int64_t(rn) * rn;
    // Resistance of the body at this point: 4096 for a push through the centre, more with the
    // lever arm, as part of the push goes into spin. An arm of 200 square to the normal gives 1074
    // + 4096 = 5170.
    const int64_t k = ((spread * 110 + 2048) >> 12) + 4096;
    if (k <= 0) return depth;
    // The quotient is cut to a whole number before scaling. With k = 5170, a closing speed of
    // -51700 gives -10 and an impulse of 20480, while speeds smaller than k give none.
    const int32_t j = SaturateInt32(un / k * -2048);
    static constexpr int32_t FRICTION_LIMIT[3] = {16, 16, 32};
    int32_t impulse[3];
    for (int a = 0; a < 3; a++) {
        const int32_t f = Clamp(int64_t(u[a]) * 96, -FRICTION_LIMIT[a], FRICTION_LIMIT[a]);
        impulse[a] = Round12(int64_t(j) * n[a] - f);
    }
    ThrowContactEffects(car, j, g);
    int32_t turn[3];
    CrossRounded(r, impulse, turn);
    AddTo(work->torque, turn);
    AddTo(work->force, impulse);
    return depth;
}

static void CollideHull(CAR_STATE* car, CAR_WORK* work) {
    // Entry 4 is the upright part of the body's up axis. Above 2048, a tilt under 60 degrees, only
    // the four lower corners are tested; otherwise all twelve points are.
    const int first = car->rotation[4] > 2048 ? 3 : 11;
    int32_t deepest = 0;
    for (int i = first; i >= 0; i--) deepest = std::max(deepest, CollideHullPoint(car, work, i));
    if (deepest <= 0) return;
    // All points were tested in the same pose, so the body is lifted once, by the deepest. The
    // lift goes into each copy of the height, body.pos counting sixteenths, and into the loaded
    // translation, or the wheels would be placed from the sunken pose.
    work->p[1] += deepest;
    car->body.pos[1] += 16 * deepest;
    car->position[1] += deepest;
    SetFixedTranslation(work->p[0], work->p[1], work->p[2]);
    work->landed = 1;
    if (deepest > 120) car->body.vel[1] = 0;
}

// ---- Axle balance --------------------------------------------------------------------------

struct AXLES {
    int32_t front, rear;  // G1, G2
    int32_t kf;
    int32_t sh, ch, ss, cs;
    int32_t damping[3];
};

static int32_t ScaleBy(int32_t v, int32_t num, int32_t den) { return SaturateInt32(int64_t(v) * num / den); }

static void LockWheels(CAR_STATE* car, int padDriven) {
    const uint8_t lock = car->driveForce < 0 && car->forwardSpeed > FAST_FORWARD_SPEED && padDriven;
    for (auto& wheel : car->wheelState) wheel[WHEEL_LOCKED] = lock;
}

static int32_t FrontShare(CAR_STATE* car, int padDriven, bool assisted) {
    // Chosen before the handbrake clears driveForce, so a car under power still starts from 820:
    // rolling forward with the handbrake on it gets 820 + 656 = 1476, leaving 444 of the 1920 for
    // the rear.
    int32_t g1 = car->driveForce < 0 ? 1453 : car->driveForce > 0 ? 820 : 937;
    if (assisted && car->burnout == 0 && car->forwardSpeed > 0 && car->steerHold > 0)
        g1 += 22 * std::min<int32_t>(car->steerHold, 26);
    // Writes the lock of all four wheels, so it must precede the handbrake, which then locks the
    // rear pair.
    LockWheels(car, padDriven);
    if (car->handbrake != 0) {
        if (car->driveForce >= 0) car->driveForce = 0;
        g1 += car->forwardSpeed > 0 ? 656 : -375;
        car->wheelState[1][WHEEL_LOCKED] = car->wheelState[3][WHEEL_LOCKED] = 1;
        car->burnout = 0;
    } else if (car->burnout != 0) g1 += 600;
    if (car->forwardSpeed < 0 && car->driveForce >= 0 && car->handbrake == 0) g1 -= 400;
    return g1;
}

static void BalanceAxles(CAR_STATE* car, int padDriven, AXLES* axles) {
    const bool assisted = IsAssisted(car);
    int32_t g1 = FrontShare(car, padDriven, assisted);
    int32_t g2 = 1920 - g1;
    // Tested after FrontShare, because the handbrake cancels a burnout there.
    if (car->burnout != 0) {
        car->driveForce = OptionToggles.CheatFastCar ? 14000 : 7000;
        if (IsPlayer(car)) car->driveForce = ScaleBy(car->driveForce, DodgySpeedFactor, 4096);
    }
    // The axles are prepared before the wheels run, so this is the surface wheel 0 met in an
    // earlier step.
    const bool rough = car->wheelState[0][WHEEL_ROUGH] != 0;
    if (car->driveForce < 0 && car->forwardSpeed > FAST_FORWARD_SPEED && padDriven) {
        g1 = g1 * 10 / 8, g2 = g2 * 10 / 8;
        if (IsPlayer(car)) g1 = ScaleBy(g1, DodgyBrakeFactor, 4096), g2 = ScaleBy(g2, DodgyBrakeFactor, 4096);
    } else if (assisted) g1 = g1 * (rough ? 39 : 35) / 32;
    else if (padDriven && rough) g1 = g1 * 36 / 32;
    if (car->copDriving) {
        const int32_t scale = CopDifficulty == 0 ? 45 : CopDifficulty == 1 ? 55 : 68;
        g1 = g1 * scale / 32, g2 = g2 * scale / 32;
    } else if (!IsPlayer(car) && !IsLead(car)) g1 = g1 * 29 / 32, g2 = g2 * 29 / 32;
    axles->front = g1;
    axles->rear = g2;
}

static void PrepareAxles(CAR_STATE* car, const CAR_WORK* work, int padDriven, AXLES* axles) {
    const int32_t s = car->speed;
    // The two branches meet at 32, where both give 1792. Stiffness falls as speed rises: the cap
    // of 3300 holds up to speed 5, and speed 100 gives 1724 - 400 = 1324.
    const int32_t k = s < 32 ? 4096 - 72 * s : 1824 - s;
    axles->kf = std::min(k - 400, 3300);
    for (int i = 0; i < 3; i++) axles->damping[i] = SaturateInt32(int64_t(work->v[i]) * -12);
    axles->sh = FixedSine(car->heading), axles->ch = FixedCosine(car->heading);
    axles->ss = FixedSine(car->heading + car->steering), axles->cs = FixedCosine(car->heading + car->steering);
    BalanceAxles(car, padDriven, axles);
}

// ---- Wheels --------------------------------------------------------------------------------

struct WHEEL_RUN {
    int32_t frontSlip, rearSlip;
};

// Matches the wheel order in CAR_COSMETICS: 0 and 2 are front, 1 and 3 rear.
static bool IsFront(int w) { return (w & 1) == 0; }

static void PlayBump(int w, const int32_t ground[3]) {
    // Only a rise of more than 16 since the last call sounds; a drop is silent. The height is
    // stored either way, as the base for the next comparison.
    if (ground[1] - WheelBumpHeights[w] > 16) {
        const int voice = PlaySampleAt(29, 16, float(ground[0]), float(-ground[1]), float(ground[2]));
        if (voice >= 0) {
            SetVoiceFrequency(16, 5000);
            SetVoiceVolume(16, CameraMode == CAMERA_IN_CAR ? 0 : -7000);
        }
    }
    WheelBumpHeights[w] = ground[1];
}

static int32_t WheelGrip(const CAR_STATE* car, int32_t grip, int32_t n[3]) {
    if (car->model == 1) grip = 4096;
    else if (IsPlayer(car) || IsLead(car)) grip = SaturateInt32((int64_t(grip) * (32400 - WetGripLoss)) >> 15);
    const bool driven = car->id == PlayerCarIndex || IsLead(car);
    // Cars that nobody drives and that have not been hit are run as if on level ground with a
    // fixed high grip. The normal is changed in the caller's array, so the spring force then acts
    // straight up.
    if (!driven && !IsTrafficSlotHit(car->id) && car->model != 1) {
        n[0] = 0, n[1] = 4096, n[2] = 0;
        grip = 10240;
    }
    return grip;
}

static void SlipAxis(const CAR_STATE* car, const AXLES& ax, int w, const int32_t u[3], int32_t* a, int32_t* b) {
    // A rolling wheel slips across its own heading, the front pair turned by the steering. A
    // locked one takes its direction of travel as the axis, so its whole sliding speed counts as
    // slip and the force opposes the motion.
    if (car->wheelState[w][WHEEL_LOCKED]) {
        const int32_t theta = ArcTan2(u[0] / 64, u[2] / 64) & 0xfff;
        *a = FixedSine(theta), *b = FixedCosine(theta);
    } else if (IsFront(w)) *a = ax.cs, *b = -ax.ss;
    else *a = ax.ch, *b = -ax.sh;
}

static int32_t LateralForce(int32_t kf, int64_t slip) {
    // Beyond 72000 the full limit applies whatever the stiffness. With kf = 800 a slip of 72000
    // gives 14063, and one unit more gives 18000.
    if (slip > 72000) return LATERAL_FORCE_LIMIT;
    if (slip < -72000) return -LATERAL_FORCE_LIMIT;
    return Clamp((int64_t(kf) * slip + 2048) >> 12, -LATERAL_FORCE_LIMIT, LATERAL_FORCE_LIMIT);
}

// The front tyre's force across its slip axis, and what it adds to the drive plane.
static int32_t DriveFrontWheel(CAR_STATE* car, const AXLES& ax, int w, int32_t lf, int32_t a, int32_t b,
                               int32_t drive[2]) {
    lf = Round12(int64_t(ax.front) * lf);
    const bool player = IsPlayer(car);
    if (car->wheelState[w][WHEEL_LOCKED]) {
        // A locked front wheel keeps three quarters of its force. The part of it along the steered
        // wheel's axis, doubled by shifting 11 bits instead of 12, goes into the drive plane.
        lf = ((lf >> 1) + lf) >> 1;
        const int32_t fl = Round12(-int64_t(lf) * a), fm = Round12(-int64_t(lf) * b);
        const int32_t e = SaturateInt32((int64_t(fl) * ax.cs - int64_t(fm) * ax.ss + 1024) >> 11);
        drive[0] += Round12(int64_t(e) * ax.cs);
        drive[1] += Round12(-int64_t(e) * ax.ss);
        if (player) SteerFeel += e;
    } else if (car->copDriving) {
        drive[0] += Round12(int64_t(ax.ss) * car->driveForce);
        drive[1] += Round12(int64_t(ax.cs) * car->driveForce);
        if (player) SteerFeel += lf;
    } else if (player) SteerFeel -= 2 * lf;
    return lf;
}

static void MarkCounterSteer(CAR_STATE* car, int32_t lf) {
    if (!IsPlayer(car) && !IsLead(car)) return;
    const bool readsDirection = IsPlayer(car) || LeadInTraining();
    // A steerHold of -1 ends the extra front share that FrontShare grants only while the hold is
    // positive.
    if (int64_t(lf) * car->steering > 0 || (readsDirection && int64_t(lf) * car->steerDirection < 0))
        car->steerHold = -1;
}

static int32_t DriveRearWheel(CAR_STATE* car, const AXLES& ax, int w, int32_t lf, int32_t drive[2]) {
    // A locked rear wheel passes on no drive force, and the shift by 14 instead of 12 leaves a
    // quarter of the scaled side force.
    if (car->wheelState[w][WHEEL_LOCKED]) return SaturateInt32((int64_t(ax.front) * lf + 8192) >> 14);
    lf = Round12(int64_t(ax.rear) * lf);
    MarkCounterSteer(car, lf);
    drive[0] += Round12(int64_t(ax.sh) * car->driveForce);
    drive[1] += Round12(int64_t(ax.ch) * car->driveForce);
    return lf;
}

static void TiltForce(const CAR_STATE* car, int32_t f[3]) {
    const int32_t m11 = car->rotation[4];
    if (m11 >= 2048) return;
    const int64_t t = 4096 - m11;
    // Ground-plane forces fade as the car tips past 60 degrees: m11 = 1024 gives t = 3072 and keep
    // = 4096 - 2304 = 1792, about 44 percent. At 0 or below nothing is left; the vertical force is
    // untouched.
    const int64_t keep = t > 4096 ? 0 : 4096 - ((t * t + 2048) >> 12);
    f[0] = Round12(f[0] * keep);
    f[2] = Round12(f[2] * keep);
}

static void PushWheel(CAR_STATE* car, CAR_WORK* work, int w, const int32_t r[3], const int32_t f[3]) {
    if (BombTriggered == 1 && IsPlayer(car)) {
        // During the bomb the player's wheels get a fixed vertical push in place of spring and
        // tyre forces. The front pair gets about three times as much as the rear, and the torque
        // lines are the cross product for a purely vertical force.
        const int32_t push = IsFront(w) ? 143360 : 45056;
        work->force[1] = SaturateInt32(int64_t(work->force[1]) + push);
        work->torque[0] -= Round12(int64_t(r[2]) * push);
        work->torque[2] += Round12(int64_t(r[0]) * push);
        return;
    }
    // The vertical arm is shortened so that tyre forces tip the body less than they would at full
    // height; the force itself is added whole.
    int32_t lever[3] = {r[0], r[1] * 5 / 16, r[2]};
    if (car->copDriving) lever[1] = CopDifficulty == 2 ? r[1] * 7 / 32 : r[1] * 8 / 32;
    int32_t turn[3];
    CrossRounded(lever, f, turn);
    AddTo(work->torque, turn);
    AddTo(work->force, f);
}

static void RunWheel(CAR_STATE* car, CAR_WORK* work, const AXLES& ax, int w, WHEEL_RUN* run) {
    const CAR_COSMETICS& cos = CarCosmetics[car->model % COSMETICS_COUNT];
    int32_t q[3], n[3], g[3];
    ToWorld(cos.wheels[w], q);
    int32_t grip = GetGroundHeightAndNormal(q, n, g);
    if (IsPlayer(car)) PlayBump(w, g);
    grip = WheelGrip(car, grip, n);
    car->wheelState[w][WHEEL_ROUGH] = uint8_t(RoughSurface);
    const int32_t prev = car->wheelState[w][WHEEL_COMPRESSION];
    const int32_t comp = Clamp(int64_t(g[1]) + 20 - q[1], 0, 60);
    // A wheel that has just left the ground still runs once more, since prev is not yet 0, and
    // counts in wheelsDown.
    if (comp == 0 && prev == 0) {
        car->wheelState[w][WHEEL_COMPRESSION] = 0;
        return;
    }
    // Spring and damper in one: a steady 30 gives 9900 - 6000 = 3900, while reaching 30 from 20
    // gives 5900 and easing back to it from 40 only 1900.
    const int64_t spring = 330 * comp - 200 * prev;
    int32_t r[3], u[3];
    for (int i = 0; i < 3; i++) r[i] = q[i] - work->p[i];
    PointVelocity(work, r, u);
    int32_t a, b;
    SlipAxis(car, ax, w, u, &a, &b);
    // Each factor is divided by 64 beforehand, which together makes the 4096 of a 4.12 product.
    const int64_t slip = int64_t(u[0] / 64) * (a / 64) + int64_t(u[2] / 64) * (b / 64);
    const int32_t m = SaturateInt32(std::llabs(int64_t(ax.kf / 64) * (slip / 64)));
    int32_t lf = LateralForce(ax.kf, slip);
    int32_t drive[2] = {0, 0};
    if (IsFront(w)) {
        lf = DriveFrontWheel(car, ax, w, lf, a, b, drive);
        run->frontSlip = std::max(run->frontSlip, m);
    } else {
        lf = DriveRearWheel(car, ax, w, lf, drive);
        run->rearSlip = std::max(run->rearSlip, m);
    }
    const int64_t scale = int64_t(grip) + 500;
    int32_t f[3];
    f[0] = drive[0] + Round12(spring * n[0] - int64_t(lf) * a + ax.damping[0]);
    f[1] = Round12(spring * n[1] + ax.damping[1]);
    f[2] = drive[1] + Round12(spring * n[2] - int64_t(lf) * b + ax.damping[2]);
    // Grip acts on the ground-plane parts alone: 4096 gives a factor of 4596 / 4096, about 1.12.
    f[0] = SaturateInt32((f[0] * scale) >> 12);
    f[2] = SaturateInt32((f[2] * scale) >> 12);
    TiltForce(car, f);
    PushWheel(car, work, w, r, f);
    car->wheelState[w][WHEEL_COMPRESSION] = uint8_t(comp);
    car->wheelsDown++;
}

static int32_t ForwardSpeed(const CAR_STATE* car, const CAR_WORK* work, const AXLES& ax) {
    // Needs the compressions RunWheel has just stored. With both rear wheels off the ground the
    // speed is a fixed figure set by the drive direction: 420 forward, 300 backward, or 0.
    if (car->wheelState[1][WHEEL_COMPRESSION] == 0 && car->wheelState[3][WHEEL_COMPRESSION] == 0)
        return car->driveForce > 0 ? 1720320 : car->driveForce < 0 ? -1228800 : 0;
    return SaturateInt32(int64_t(work->v[0] / 64) * (ax.sh / 64) + int64_t(work->v[2] / 64) * (ax.ch / 64));
}

// ---- The run -------------------------------------------------------------------------------

static void StartWork(CAR_STATE* car, CAR_WORK* work) {
    BODY_STATE& body = car->body;
    for (int i = 0; i < 3; i++) {
        // The body position counts sixteenths. Its low four bits survive as the fraction and the
        // rest is replaced: physicsPosition 100 with a fraction of 5 gives 1605. The unsigned cast
        // keeps the shift defined for negative coordinates.
        body.pos[i] = (body.pos[i] & 15) + int32_t(uint32_t(car->physicsPosition[i]) << 4);
        work->p[i] = car->physicsPosition[i];
        work->v[i] = body.vel[i];
        work->w[i] = body.angVel[i];
        // Torque starts from what pendingTorque still holds, whereas force starts from zero and
        // then gravity.
        work->torque[i] = car->pendingTorque[i];
        work->force[i] = 0;
    }
    work->force[1] = GRAVITY_FORCE;
    work->landed = 0;
}

static int32_t RoughSpeed(const CAR_WORK* work) {
    const int32_t x = std::abs(Round12(work->v[0])), z = std::abs(Round12(work->v[2]));
    // Length without a square root: exact along an axis, otherwise somewhat high, as 30 and 40
    // give 55 instead of 50.
    return std::max(x, z) + std::min(x, z) / 2;
}

void UpdateCarDynamics(CAR_STATE* car, int padDriven) {
    CAR_WORK work;
    StartWork(car, &work);
    ApplyBombBlast(car, &work);
    car->speed = RoughSpeed(&work);
    LoadCarTransform(car, work.p);
    CollideHull(car, &work);
    AXLES axles;
    PrepareAxles(car, &work, padDriven, &axles);
    car->wheelsDown = 0;
    WHEEL_RUN run = {0, 0};
    if (IsPlayer(car)) SteerFeel = 0;
    for (int w = 3; w >= 0; w--) RunWheel(car, &work, axles, w, &run);
    car->forwardSpeed = ForwardSpeed(car, &work, axles);
    car->frontSlip = run.frontSlip;
    car->rearSlip = run.rearSlip;
    FinishCarDynamics(car, &work);
    car->needsFullStep = 0;
    // Moves a quarter of the way to the new value each step: from 0 with a steady SteerFeel of
    // 4000 it goes to 1000, then 1750.
    if (IsPlayer(car)) ForceFeedbackLevel = SaturateInt32((3 * int64_t(ForceFeedbackLevel) + SteerFeel) / 4);
}

// A torque about the forward axis counts five times as much as one about the others; the spin
// is damped by a thirty-second of itself, and by a further eighth on landing.
void FinishCarDynamics(CAR_STATE* car, CAR_WORK* work) {
    const int16_t* m = car->rotation;
    const int32_t forward[3] = {m[2], m[5], m[8]};
    // Taken before the loop overwrites the torque. Along the forward axis the 440 here joins the
    // 110 below to make 550, five times the plain factor.
    const int64_t s = int64_t(DotRounded(forward, work->torque)) * 440;
    for (int i = 2; i >= 0; i--) {
        int64_t t = 110 * int64_t(work->torque[i]) + ((forward[i] * s - 128 * int64_t(work->w[i]) + 2048) >> 12);
        if (work->landed) t -= work->w[i] / 8;
        work->torque[i] = SaturateInt32(t);
    }
    for (int i = 0; i < 3; i++) {
        car->pendingTorque[i] = work->torque[i];
        car->pendingForce[i] = work->force[i];
    }
}

// ---- The player off the ground -------------------------------------------------------------

void KickAirborneCar(CAR_STATE* car) {
    for (int i = 0; i < 3; i++)
        car->body.angVel[i] = SaturateInt32(int64_t(car->body.angVel[i]) + 50 * car->rotation[3 * i]);
}

void UpdateAirborneDebris(CAR_STATE* car) {
    for (const auto& wheel : car->wheelState)
        if (wheel[WHEEL_COMPRESSION] != 0) {
            AirborneDebrisTimer = 0;
            GroundedFlag = 1;
            return;
        }
    // True only on the first call after the last wheel leaves the ground, so the kick is given
    // once per flight.
    if (GroundedFlag) {
        GroundedFlag = 0;
        AirborneDebrisTimer = 50;
        KickAirborneCar(car);
    }
    if (AirborneDebrisTimer == 0) return;
    AirborneDebrisTimer--;
    // The debris is an effect, so it draws from the C library's generator, never the game's.
    if (AirborneDebrisTimer < 45 && AirborneDebrisTimer > (rand() & 63)) {
        const int32_t at[3] = {car->position[0] + (rand() & 511) - 256, car->position[1] - 200,
                               car->position[2] + (rand() & 511) - 256};
        const int32_t still[3] = {0, 0, 0};
        SpawnDebris(at, still, 3, 5, car->model);
    }
}

// The car the player drives must stay on its wheels: while a chase is recorded that is the lead
// car, and the player's own car stands parked at the start.
void CheckCarUpright() {
    // Leaves a failed mission alone, or the countdown would be set back to 90 on later calls.
    if (MissionState.Objective == OBJECTIVE_FAILED) return;
    // Three wheels down clear the timer at once. A pause or fly-by only holds it, so the time
    // already counted remains.
    if (Cars[ChaseRecording ? LEAD_CAR : PLAYER_CAR].wheelsDown >= 3) UprightTimer = 0;
    else if (GamePaused != 1 && FlyByActive != 1) UprightTimer++;
    const bool cheat = OptionToggles.CheatMaxFelony || OptionToggles.CheatFastCar;
    if (UprightTimer <= (cheat ? 2 * UPRIGHT_LIMIT : UPRIGHT_LIMIT)) return;
    MissionState.Objective = OBJECTIVE_FAILED;
    MissionState.FailReason = FAIL_SMASHED;
    MissionState.EndCountdown = 90;
}
