// The bomb box of the crates mission: a crate in the back of the player's car that slides with
// the car's accelerations, is stressed by every hard knock and the walls of the load space, and
// goes off when stressed too much or when the car tips over; then the blast knocks the street
// objects around it over in three rings, wrecks the car and fails the mission.
#include <cmath>
#include <cstdlib>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "platform/sound.h"
#include "vehicles/cameras.h"
#include "vehicles/car_draw.h"
#include "vehicles/chopper.h"
#include "vehicles/collisions.h"
#include "vehicles/roadusers.h"
#include "world/map.h"
#include "world/models.h"
#include "world/regions.h"

constexpr float BOX_FRICTION = 7500.0f;
constexpr float BOX_GRAVITY = 3000.0f;
constexpr float BOX_KNOCK = 3000.0f;
constexpr int32_t BOX_FALLBACK_MODEL = 5;
constexpr int16_t BOX_TIP_LOW = 513, BOX_TIP_HIGH = 3583;
constexpr uint32_t MODEL_BLASTS_OVER = 0x400;
constexpr int BOX_SAMPLE = 3, BOX_VOICE = 3;

// In the car's frame: x across, y negative upward with the floor at 0, z along the load space.
float BoxOffset[3];
float BoxVelocity[3];
// The car's velocity at the last update, from which GetCarAcceleration takes the difference.
float BoxCarVelocity[3];
int32_t BoxStress, BoxSmoke;
float BoxPosition[3];
int32_t BoxModel = BOX_FALLBACK_MODEL;
int32_t BombTriggered;
int32_t BombBlastStart;
float ExplosionCentre[3];
int32_t ExplosionTimer;
int32_t ExplosionSpin[2];
uint8_t ExplosionColour[3];
VECTOR ExplosionSphere[EXPLOSION_RINGS][EXPLOSION_RING_POINTS];

static void BuildExplosionSphere() {
    for (int n = 0; n < EXPLOSION_RINGS; n++) {
        // The ring n = 3 has radius 1, while n = 0 lies at h = -0.75 with radius 0.66. Past n = 7,
        // where h is 1, the root would be of a negative number.
        const float h = float(n - 3) * 0.25f, radius = std::sqrt(1.0f - h * h);
        for (int j = 0; j < EXPLOSION_RING_POINTS; j++)
            ExplosionSphere[n][j] = {GetSine(j * 128) * radius, h, GetCosine(j * 128) * radius, 0.0f};
    }
}

void InitBombBox() {
    BombTriggered = BombBlastStart = 0;
    BuildExplosionSphere();
    ExplosionTimer = 0;
    ExplosionSpin[0] = 0;
    ExplosionSpin[1] = 900;
    BoxOffset[0] = 20.0f, BoxOffset[1] = 0.0f, BoxOffset[2] = 300.0f;
    for (int i = 0; i < 3; i++) BoxVelocity[i] = BoxCarVelocity[i] = 0.0f;
    BoxStress = BoxSmoke = 0;
    const int box = FindModelIndex("BOX");
    BoxModel = box >= 0 ? box : BOX_FALLBACK_MODEL;
    // RideBox tests both angles, so a car left leaning past the limit would set the box off on the
    // first update.
    Cars[PLAYER_CAR].pitch = Cars[PLAYER_CAR].roll = 0;
}

// ---- The box in the load space ---------------------------------------------------------------

// The car's acceleration in its own frame: across, along.
static void GetCarAcceleration(float* across, float* along, float* vertical) {
    const CAR_STATE& car = Cars[PLAYER_CAR];
    const float v[3] = {float(car.body.vel[0]), float(car.body.vel[1]), float(car.body.vel[2])};
    const float ax = v[0] - BoxCarVelocity[0], az = v[2] - BoxCarVelocity[2];
    *vertical = v[1] - BoxCarVelocity[1];
    // The result is the change since the last call, so this must run once per update: a second
    // call would report zero acceleration.
    for (int i = 0; i < 3; i++) BoxCarVelocity[i] = v[i];
    // For example, at heading 1024 s is 0 and c is 1, so across is the z change and along the
    // negated x change.
    const float s = GetSine(car.heading - 1024), c = GetCosine(car.heading - 1024);
    *across = s * ax + c * az;
    *along = -c * ax + s * az;
}

// Sliding friction of fixed strength against the motion; at rest, static friction holds up
// to its strength.
static void GetBoxForce(float across, float along, float vertical, float force[3]) {
    const float a = std::hypot(across, along), s = std::hypot(BoxVelocity[0], BoxVelocity[2]);
    force[0] = force[2] = 0.0f;
    if (s != 0.0f) {
        // Dividing by the speed keeps friction at 7500 however fast the box slides. The car's
        // acceleration is subtracted because the box lags behind the car.
        force[0] = BoxVelocity[0] * (-BOX_FRICTION / s) - across;
        force[2] = BoxVelocity[2] * (-BOX_FRICTION / s) - along;
    } else if (a > BOX_FRICTION) {
        // Only the excess over friction acts, against the acceleration: 10000 across gives 10000 *
        // (7500 - 10000) / 10000 = -2500.
        force[0] = across * (BOX_FRICTION - a) / a;
        force[2] = along * (BOX_FRICTION - a) / a;
    }
    if (BoxOffset[1] >= 0.0f) {
        BoxOffset[1] = 0.0f;
        // A vertical change below -3000 outruns gravity and the box lifts off: -5000 leaves -2000,
        // which is upward here.
        force[1] = vertical < -BOX_GRAVITY ? vertical + BOX_GRAVITY : 0.0f;
    } else {
        force[1] = BOX_GRAVITY;
    }
}

static void MoveBox(const float force[3]) {
    const float scale[3] = {4500.0f, 800.0f, 4500.0f};
    for (int i = 0; i < 3; i++) {
        const float before = BoxVelocity[i];
        BoxVelocity[i] += force[i] / scale[i];
        // Friction may stop the box but not drive it backwards: a speed of 1 less 7500 / 4500
        // would become -0.67, so it is set to 0 and static friction decides next time. The
        // vertical axis is exempt, since a rising box must be able to fall.
        const bool turned = i != 1 && before != 0.0f && std::signbit(before) != std::signbit(BoxVelocity[i]);
        if (turned) BoxVelocity[i] = 0.0f;
        BoxOffset[i] += BoxVelocity[i];
    }
}

static void HitWall(int axis, float low, float high) {
    if (BoxOffset[axis] >= low && BoxOffset[axis] <= high) return;
    BoxOffset[axis] = BoxOffset[axis] < low ? low : high;
    // Stress grows with the impact speed, so this must come before the speed is cleared: 12.4
    // rounds to 12 and adds 60, while a touch at 0.5 or less adds nothing.
    BoxStress += 5 * int32_t(std::fabs(std::nearbyint(BoxVelocity[axis])));
    BoxVelocity[axis] = 0.0f;
}

// The mask wraps negative angles into 0..4095, a full turn, so one range covers a lean of just
// over 45 degrees to either side: -600 becomes 3496 and is tipped, -100 becomes 3996 and is not.
static bool IsTipped(int16_t angle) {
    const int16_t a = int16_t(angle & 0xfff);
    return a >= BOX_TIP_LOW && a <= BOX_TIP_HIGH;
}

// The box's point in the car's frame, turned by the car's matrix.
static void GetBoxWorldOffset(float out[3]) {
    MATRIX m;
    BuildCarMatrix(PLAYER_CAR, &m);
    VECTOR p = {BoxOffset[0], BoxOffset[1] - 100.0f, BoxOffset[2], 0.0f};
    CurrentMatrix = &m;
    ApplyMatrix(&p);
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
}

static void ExplodeBox() {
    CAR_STATE& car = Cars[PLAYER_CAR];
    // BoxPosition is where DrawBombBox last placed the box, not a point worked out from this
    // update's movement.
    PlaySampleAt(BOX_SAMPLE, BOX_VOICE, BoxPosition[0], BoxPosition[1], BoxPosition[2]);
    BoxSmoke = 80;
    BombBlastStart = BombTriggered = 1;
    CameraMode = CAMERA_TARGET_POINT;
    // The target camera starts from the present angles, so the view does not jump when the mode
    // changes.
    TargetCameraAngles = CameraAngles;
    // Full damage, at the top of the 0..4095 range every reader of the zones expects.
    for (int32_t& zone : car.damageZones) zone = 4095;
    float p[3];
    GetBoxWorldOffset(p);
    ExplosionCentre[0] = p[0] + float(car.position[0]);
    // The car's y has the opposite sign to the turned offset's, hence the subtraction, as in
    // DrawBombBox.
    ExplosionCentre[1] = p[1] - float(car.position[1]);
    ExplosionCentre[2] = p[2] + float(car.position[2]);
    MissionState.Objective = 0xff0;
    MissionState.FailReason = 1;
    MissionState.EndCountdown = 180;
}

static void RideBox() {
    float across, along, vertical, force[3];
    GetCarAcceleration(&across, &along, &vertical);
    GetBoxForce(across, along, vertical, force);
    if (force[0] + force[2] > BOX_KNOCK) BoxStress++;
    MoveBox(force);
    const CAR_STATE& car = Cars[PLAYER_CAR];
    HitWall(0, -50.0f, 45.0f);
    // Damage to zones 3 and 4 pushes this wall in. With both at 4095 it stands at 390 - 8190 / 64,
    // about 262, still beyond the near wall at 230.
    HitWall(2, 230.0f, 390.0f - float(car.damageZones[3] + car.damageZones[4]) / 64.0f);
    // This must precede ExplodeBox, which sets the smoke to 80. Smoke starts above 40, so at a
    // stress of 41 * 64 = 2624.
    BoxSmoke = BoxStress / 64;
    if (BoxStress > BOX_STRESS_LIMIT || IsTipped(car.pitch) || IsTipped(car.roll)) ExplodeBox();
}

// ---- The blast -------------------------------------------------------------------------------

static void KnockCellObjects(float x, float z) {
    if (!CellObjectLinks || !CellObjects) return;
    const float p[3] = {x, 0.0f, z};
    const int32_t linkLimit = REGION_LINK_LIMIT * REGION_SLOTS;
    const int32_t objectLimit = StaticObjectCount + REGION_OBJECT_LIMIT * REGION_SLOTS;
    int32_t link = FindCellLinks(p);
    // The step count ends the walk even if the links form a loop.
    for (int32_t steps = 0; link >= 0 && link < linkLimit && steps < linkLimit; steps++) {
        const CELL_LINK& l = CellObjectLinks[link];
        // The next link is taken before the checks, so skipping an object still moves the walk on.
        link = l.next;
        if (l.object < 0 || l.object >= objectLimit) continue;
        CELL_OBJECT* object = &CellObjects[l.object];
        const MODEL* model = object->model >= 0 && object->model < MODEL_TABLE_SIZE ? ModelTable[object->model] : nullptr;
        if (!model || !(model->worldFlags & MODEL_BLASTS_OVER)) continue;
        // The knock is random, from -50 to -99.
        const int32_t impact[3] = {-50 - std::rand() % 50, 0, 0};
        KnockObject(object, impact);
    }
}

// The cell under the centre at 10, the eight around it at 30, the square of sixteen at 60.
static void BlastRings() {
    const float x = ExplosionCentre[0], z = ExplosionCentre[2];
    // The timer steps by 2 from 0, so these equality tests meet 10, 30 and 60 on the 5th, 15th and
    // 30th blast updates. An odd threshold would be skipped.
    if (ExplosionTimer == 10) KnockCellObjects(x, z);
    if (ExplosionTimer == 30)
        for (int dz = -1; dz <= 1; dz++)
            for (int dx = -1; dx <= 1; dx++)
                if (dx || dz) KnockCellObjects(x + 1500.0f * float(dx), z + 1500.0f * float(dz));
    if (ExplosionTimer == 60)
        for (int dz = -2; dz <= 2; dz++)
            for (int dx = -2; dx <= 2; dx++)
                if (std::abs(dx) == 2 || std::abs(dz) == 2) KnockCellObjects(x + 1500.0f * float(dx), z + 1500.0f * float(dz));
}

static void SpawnBoxSmoke() {
    if (BoxSmoke <= 40) return;
    const uint32_t t = TickCounter;
    // Above 69 smoke is due on every tick, from 55 to 69 on two ticks in four, and from 41 to 54
    // on two in eight.
    const bool due = BoxSmoke > 69 || (BoxSmoke > 54 ? (t & 2) != 0 : (t & 6) == 6);
    if (!due) return;
    float drift[3];
    GetWindDrift(drift, 0);
    SpawnSmoke(BoxPosition, 100, 500, 1, Cars[PLAYER_CAR].speed, drift, 0);
}

void UpdateBombBox() {
    if (GamePaused) return;
    if (BombTriggered) {
        // The flag raised by ExplodeBox thus lasts until the next update that is not paused.
        BombBlastStart = 0;
        ExplosionTimer += 2;
        ExplosionSpin[0] = (ExplosionSpin[0] + 2) & 0xfff;
        ExplosionSpin[1] = (ExplosionSpin[1] + 3) & 0xfff;
        BlastRings();
    } else {
        RideBox();
    }
    SpawnBoxSmoke();
}

void DrawBombBox() {
    // BoxPosition freezes here once the bomb has gone off, so the later smoke keeps rising from
    // the last drawn place.
    if (BombTriggered) return;
    const CAR_STATE& car = Cars[PLAYER_CAR];
    float p[3];
    GetBoxWorldOffset(p);
    const float at[3] = {p[0] + float(car.position[0]), p[1] - float(car.position[1]), p[2] + float(car.position[2])};
    // Stored before the model check, so sound and smoke have a place even when no model can be
    // drawn.
    BoxPosition[0] = at[0], BoxPosition[1] = at[1] + 50.0f, BoxPosition[2] = at[2];
    if (BoxModel < 0 || BoxModel >= ModelCount || BoxModel >= MODEL_TABLE_SIZE || !ModelTable[BoxModel]) return;
    MATRIX m;
    BuildCarMatrix(PLAYER_CAR, &m);
    VECTOR v = {at[0] - CameraPosition.x, at[1] - CameraPosition.y, at[2] - CameraPosition.z, 0.0f};
    // Set only now because GetBoxWorldOffset points CurrentMatrix at the car's matrix.
    CurrentMatrix = &CameraMatrix;
    ApplyMatrix(&v);
    const float camera[3] = {v.x, v.y, v.z};
    DrawModel(ModelTable[BoxModel], &m, camera, 1);
}
