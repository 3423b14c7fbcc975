// The car records and their rigid bodies: 4.12 fixed point, integrated once per tick.
#include "vehicles/cars.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "frontend/config.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "vehicles/controls.h"
#include "vehicles/cosmetics.h"
#include "vehicles/dynamics.h"
#include "vehicles/felony.h"
#include "vehicles/ground.h"
#include "vehicles/roadusers.h"
#include "vehicles/skids.h"
#include "vehicles/traffic.h"

// Moves the queued cars through one tick of rigid-body motion and keeps each record's whole-unit
// fields in step with its fixed-point body. Cars enter through QueueCarDynamics; StepCarPhysics
// then runs their dynamics, flags overlapping pairs, applies the pending impulses and integrates.
// A car without needsFullStep takes one cheap step, while flagged cars go together through four
// two-stage sub-steps in which contacts between them are worked out. FinishStep then derives
// angles, position and ground points from the result. The queue position, not the car number,
// indexes BodyStateBuffers, so the queue must not change during a step.
CAR_STATE Cars[CAR_COUNT];
int32_t PlayerCarType;
CAR_STATE* DynamicsQueue[CAR_COUNT];
int32_t DynamicsQueueCount;
BODY_STATE BodyStateBuffers[BODY_BUFFER_COUNT][CAR_COUNT];
CAR_BOX CarBoxes[CAR_COUNT];
int32_t HeavyImpactCooldown;
int32_t SplashCounter = SPLASH_FRAMES;
int32_t DentQueue[DENT_QUEUE_SIZE];
int32_t DentQueueCount;

// ---- The sine table --------------------------------------------------------------------------

// Worked out by the compiler, so the table is the same bytes on every machine.
static constexpr double QuarterSine(int i) {
    // Sums the Taylor series of the sine for i in 0..1024, where 1024 is a quarter turn. Each pass
    // turns the previous term into the next by multiplying with -x*x / (2n(2n+1)), so no factorial
    // or power is ever formed.
    const double x = 1.5707963267948966 * i / 1024.0;
    double term = x, sum = x;
    for (int n = 1; n < 14; n++) {
        term *= -x * x / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

// Folds the angle into the first quarter: odd quarters run backwards and the second half turn is
// negative. For i = 1536, quarter is 512 and turn is 1, so index is 512 and the result 2896; for i
// = 3072, index is 1024 and the result -4096. Rounding the magnitude before applying the sign
// keeps both half turns exact mirrors.
static constexpr int16_t RoundedSine(int i) {
    const int quarter = i & 1023, turn = (i >> 10) & 3;
    const int index = (turn & 1) ? 1024 - quarter : quarter;
    const double s = 4096.0 * QuarterSine(index);
    const int16_t magnitude = int16_t(s + 0.5);
    return turn >= 2 ? int16_t(-magnitude) : magnitude;
}

static constexpr std::array<int16_t, FIXED_SINE_ENTRIES> BuildFixedSineTable() {
    std::array<int16_t, FIXED_SINE_ENTRIES> table{};
    for (int i = 0; i < FIXED_SINE_ENTRIES; i++) table[i] = RoundedSine(i & 0xfff);
    return table;
}

// constinit makes the build fail if the table could not be filled at compile time, so it is ready
// before any start-up code runs.
constinit const std::array<int16_t, FIXED_SINE_ENTRIES> FixedSineTable = BuildFixedSineTable();

// ---- The body --------------------------------------------------------------------------------

// Twice the 4.12 product of two quaternion components.
static int32_t TwiceProduct(int32_t a, int32_t b) { return SaturateInt32((int64_t(a) * b + 1024) >> 11); }

// Writes the rotation row by row in 4.12. The diagonal starts from 4096, which holds only for a
// quaternion of unit length, hence the call from NormaliseQuat after its correction. A quarter
// turn about y, (0, 2896, 0, 2896), gives yy = yw = 4095, so m[2] is 4095 and m[0] and m[8] are 1.
void QuatToMatrix(const int32_t q[4], int16_t m[9]) {
    const int32_t x = q[0], y = q[1], z = q[2], w = q[3];
    const int32_t xx = TwiceProduct(x, x), yy = TwiceProduct(y, y), zz = TwiceProduct(z, z);
    const int32_t xy = TwiceProduct(x, y), xz = TwiceProduct(x, z), yz = TwiceProduct(y, z);
    const int32_t xw = TwiceProduct(x, w), yw = TwiceProduct(y, w), zw = TwiceProduct(z, w);
    const int32_t values[9] = {4096 - yy - zz, xy - zw, xz + yw, xy + zw, 4096 - xx - zz,
                               yz - xw, xz - yw, yz + xw, 4096 - xx - yy};
    for (int i = 0; i < 9; i++) m[i] = int16_t(values[i]);
}

// Besides correcting the quaternion, this overwrites the car's position, physicsPosition and
// rotation from the given state, dropping the four fraction bits. A position written to the record
// but not to body.pos is therefore lost at the next call.
void NormaliseQuat(BODY_STATE* state, CAR_STATE* car) {
    for (int i = 0; i < 3; i++) car->physicsPosition[i] = car->position[i] = state->pos[i] >> 4;
    int64_t n = 0;
    for (int i = 0; i < 4; i++) n += int64_t(state->quat[i]) * state->quat[i];
    // A quaternion this close to zero has no usable direction, so it becomes the upright identity
    // instead.
    if (n < 1024) {
        state->quat[0] = state->quat[1] = state->quat[2] = 0;
        state->quat[3] = FIXED_ONE;
    } else {
        // One Newton step toward unit length.
        const int64_t scale = 6144 - (n >> 13);
        // At unit length n >> 13 is 2048 and scale is 4096, which changes nothing. At length 4224,
        // scale is 3966 and the length comes out near 4090. The step suits small errors only, so
        // it has to follow every integration step.
        for (int i = 0; i < 4; i++) state->quat[i] = Round12(scale * state->quat[i]);
    }
    QuatToMatrix(state->quat, car->rotation);
}

// Multiplies the angular velocity, taken as a quaternion about the world axes, by the orientation.
// Shifting by 13 rather than 12 supplies the one half in the quaternion's derivative.
static void ComputeQuatRate(const BODY_STATE* s, int32_t dq[4]) {
    int64_t w[3];
    for (int i = 0; i < 3; i++) w[i] = (int64_t(s->angVel[i]) + 4096) >> 13;
    const int64_t qx = s->quat[0], qy = s->quat[1], qz = s->quat[2], qw = s->quat[3];
    dq[0] = Round12(qw * w[0] - qy * w[2] + qz * w[1]);
    dq[1] = Round12(qw * w[1] + qx * w[2] - qz * w[0]);
    dq[2] = Round12(qw * w[2] - qx * w[1] + qy * w[0]);
    dq[3] = Round12(-qx * w[0] - qy * w[1] - qz * w[2]);
}

// Velocity is 4.12 and pos is in sixteenths, so a shift by 8 converts one to the other. The
// velocity rates start at zero because ApplyPendingImpulses has already added the forces;
// RespondCarContact receives these rates afterwards.
void ComputeBodyDerivative(const BODY_STATE* state, BODY_STATE* rate, const CAR_STATE*) {
    for (int i = 0; i < 3; i++) rate->pos[i] = state->vel[i] >> 8;
    ComputeQuatRate(state, rate->quat);
    for (int i = 0; i < 3; i++) rate->vel[i] = rate->angVel[i] = 0;
}

CAR_STATE* ResetCarBody(CAR_STATE* car, const int32_t position[3]) {
    int32_t at[3] = {position[0], position[1], position[2]};  // position may lie inside the record
    ClearMemory(car, sizeof *car);
    RoughSurface = 0;
    car->body.quat[3] = FIXED_ONE;
    for (int i = 0; i < 3; i++) car->body.pos[i] = int32_t(uint32_t(at[i]) << 4);
    NormaliseQuat(&car->body, car);
    // Gives the fresh body its gravity at once, since the cleared record holds no force.
    car->pendingForce[1] = GRAVITY_FORCE;
    SplashCounter = SPLASH_FRAMES;
    return car;
}

// A quaternion holds half the turn, so heading 1024, a quarter turn, looks up angle 512. The x and
// z parts are zeroed, which stands the car upright and drops any pitch or roll. Without
// withPosition, NormaliseQuat puts the old body position back into the record.
void SyncCarBody(CAR_STATE* car, int withPosition) {
    if (withPosition == 1)
        for (int i = 0; i < 3; i++) car->body.pos[i] = int32_t(uint32_t(car->position[i]) << 4);
    const int32_t a = (car->heading / 2) & 0xfff;
    car->body.quat[0] = car->body.quat[2] = 0;
    car->body.quat[1] = FixedSine(a);
    car->body.quat[3] = FixedCosine(a);
    NormaliseQuat(&car->body, car);
}

// Wheel 0 stands for all four. The remainder keeps any model number inside the cosmetics table.
static int32_t RideHeight(const CAR_STATE* car) { return CarCosmetics[car->model % COSMETICS_COUNT].wheels[0].y; }

static void SetCompression(CAR_STATE* car, uint8_t value) {
    for (auto& wheel : car->wheelState) wheel[WHEEL_COMPRESSION] = value;
}

// Only the record's position changes here; body.pos still has the old height, which is why
// SyncCarBody must follow with its position flag set. settled may be null.
void SettleCarOnGround(CAR_STATE* car, uint8_t* settled) {
    car->position[1] = GetGroundHeightInt(car->position) - RideHeight(car);
    SetCompression(car, 16);
    if (settled) *settled = 1;
}

void ResetCurrentCar() {
    CAR_STATE* car = &Cars[PlayerCarIndex];
    ResetCarBody(car, car->position);
}

void UpdatePlayerDamage() { PlayerDamage = Cars[PLAYER_CAR].totalDamage; }

// The 66 accepted slots, -1 to 64, match the queue's size, and the search for duplicates lets each
// in once.
void QueueCarDent(int32_t slot) {
    if (slot < -1 || slot >= LEAD_CAR) {
        WriteDebugLog("QueueCarDent: Invalid car slot");
        return;
    }
    for (int i = 0; i < DentQueueCount; i++)
        if (DentQueue[i] == slot) return;
    if (DentQueueCount < DENT_QUEUE_SIZE) DentQueue[DentQueueCount++] = slot;
}

// ---- Level start -----------------------------------------------------------------------------

static void ResetCarGlobals() {
    ResetDynamicsGlobals();
    ResetControlGlobals();
    ResetSkidStates();
    PlayerDamage = 0;
    HeavyImpactCooldown = 0;
    DynamicsQueueCount = 0;
    WaterContactCount = 0;
    RoughSurface = 0;
    SplashCounter = SPLASH_FRAMES;
}

void InitCars() {
    ResetCarGlobals();
    ClearMemory(BodyStateBuffers, sizeof BodyStateBuffers);
    const int32_t origin[3] = {0, 0, 0};
    for (int i = 0; i < CAR_COUNT; i++) {
        // The player's record is not cleared, because its position and heading are still needed
        // below.
        if (i < LEAD_CAR && i != PlayerCarIndex) ResetCarBody(&Cars[i], origin);
        // Assigned after ResetCarBody, which clears the whole record, id and model included. The
        // lead car keeps its model.
        Cars[i].id = uint8_t(i);
        if (i < LEAD_CAR) Cars[i].model = 0;
    }
    AirborneDebrisTimer = 0;
    GroundedFlag = 1;
    CAR_STATE* player = &Cars[PLAYER_CAR];
    if (UseLastPlayerPosition) {
        FelonyRating = MStart.felony;
        player->heading = MStart.heading & 0xfff;
        SyncCarBody(player, 0);
    }
    // In a playback the player's height is left as it stands instead of being taken from the
    // ground.
    if (ChasePlayback == 1) return;
    player->position[1] = GetGroundHeightInt(player->position) - RideHeight(player);
    SyncCarBody(player, 1);
    SetCompression(player, 16);
}

// ---- Every tick ------------------------------------------------------------------------------

// A full queue refuses the car: it keeps its state untouched this tick, as an unqueued car does.
CAR_STATE* QueueCarDynamics(CAR_STATE* car, int padDriven) {
    car->padDriven = padDriven != 0;
    if (DynamicsQueueCount < 0 || DynamicsQueueCount >= CAR_COUNT) return car;
    DynamicsQueue[DynamicsQueueCount++] = car;
    return car;
}

void RunQueuedDynamics() {
    for (int q = 0; q < DynamicsQueueCount; q++) UpdateCarDynamics(DynamicsQueue[q], DynamicsQueue[q]->padDriven == 1);
}

// Finds the world-axis extent of the turned car from its length and width, each enlarged by an
// eighth, with halfHeight added as a margin for tilting. Coordinates are whole units divided by
// 16.
static CAR_BOX BuildCarBox(const CAR_STATE* car) {
    const CAR_COSMETICS& cos = CarCosmetics[car->model % COSMETICS_COUNT];
    const int64_t l = 9 * cos.halfLength / 8, w = 9 * cos.halfWidth / 8;
    const int16_t* m = car->rotation;
    const int32_t ex = Round12(std::llabs(m[2] * l) + std::llabs(m[0] * w)) + cos.halfHeight;
    const int32_t ez = Round12(std::llabs(m[8] * l) + std::llabs(m[6] * w)) + cos.halfHeight;
    const int32_t* p = car->physicsPosition;
    CAR_BOX box = {(p[0] - ex) / 16, (car->position[1] - 2400) / 16, (p[2] - ez) / 16,
                   (p[0] + ex) / 16, (car->position[1] + 2400) / 16, (p[2] + ez) / 16};
    // Stretches the box only toward the side the car is moving to. A whole velocity of 80 moves
    // the car 40 units a tick and adds 10 here, which is 160 units or four ticks of travel, so
    // cars are flagged before they touch.
    const int32_t dx = Round12(car->body.vel[0]) / 8, dz = Round12(car->body.vel[2]) / 8;
    (car->body.vel[0] < 0 ? box.x0 : box.x1) += dx;
    (car->body.vel[2] < 0 ? box.z0 : box.z1) += dz;
    return box;
}

static bool BoxesOverlap(const CAR_BOX& a, const CAR_BOX& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1 && a.z0 < b.z1 && b.z0 < a.z1;
}

// Raises needsFullStep on both cars of a pair, since EvaluateStage ignores a pair unless both are
// in the full step. The lead car takes part only while a chase is recorded or played back.
void CheckCarOverlaps() {
    if (TrainingGame == 1 || CarCollisionsOff == 1) return;
    const int count = (ChasePlayback || ChaseRecording) ? CAR_COUNT : LEAD_CAR;
    for (int i = 0; i < count; i++) CarBoxes[i] = BuildCarBox(&Cars[i]);
    for (int a = 0; a < count; a++) {
        if (a != PLAYER_CAR && !IsTrafficSlotActive(a)) continue;
        for (int b = a + 1; b < count; b++) {
            if (!IsTrafficSlotActive(b) || !BoxesOverlap(CarBoxes[a], CarBoxes[b])) continue;
            for (int car : {a, b}) {
                Cars[car].needsFullStep = 1;
                if (car != PLAYER_CAR) ClearTrafficSlotCounter(car);
            }
        }
    }
}

// A tick is half a unit of time, so force and torque are halved before they join the velocities.
// The torque is then cleared, while the halved force stays in the record.
static void ApplyPendingImpulses(CAR_STATE* car) {
    BODY_STATE& body = car->body;
    for (int i = 0; i < 3; i++) {
        car->pendingForce[i] >>= 1;
        body.vel[i] = SaturateInt32(int64_t(body.vel[i]) + car->pendingForce[i]);
        body.angVel[i] = SaturateInt32(int64_t(body.angVel[i]) + (car->pendingTorque[i] >> 1));
        car->pendingTorque[i] = 0;
    }
    // A standing car with less than about a quarter unit of velocity is stopped dead so it cannot
    // creep. Above that, speed becomes 1, because EvaluateStage skips contacts between two cars
    // whose speed is 0.
    if (car->speed == 0) {
        if (std::llabs(body.vel[0]) + std::llabs(body.vel[1]) + std::llabs(body.vel[2]) < 1000)
            body.vel[0] = body.vel[1] = body.vel[2] = 0;
        else car->speed = 1;
    }
    for (int32_t& w : body.angVel) w = w < -16777216 ? -16777216 : w > 16777216 ? 16777216 : w;
    if ((ChasePlayback || ChaseRecording)) car->needsFullStep = 1;
    // Has to come last: training overrides both the overlap flag and the chase flag, so its cars
    // take the single step.
    if (TrainingGame == 1) car->needsFullStep = 0;
}

// Covers the same half unit of time as the four sub-steps: a velocity of 4096 adds 8 sixteenths
// here, and 2 in each of four sub-steps there.
static void TakeSingleStep(CAR_STATE* car) {
    BODY_STATE& body = car->body;
    for (int i = 0; i < 3; i++) body.pos[i] += body.vel[i] >> 9;
    int32_t dq[4];
    ComputeQuatRate(&body, dq);
    for (int i = 0; i < 4; i++) body.quat[i] += dq[i] >> 1;
    NormaliseQuat(&body, car);
}

// Views a body as its thirteen words, so a step can add position, rotation and velocities in one
// loop.
static int32_t* Words(BODY_STATE* s) { return &s->pos[0]; }
constexpr int BODY_WORDS = sizeof(BODY_STATE) / 4;

// One stage of one sub-step: the rates of every car in the full step, with the contacts
// between them added in.
static void EvaluateStage(int stage) {
    BODY_STATE* mid = BodyStateBuffers[0];
    BODY_STATE* rates = BodyStateBuffers[1 + stage];
    const bool contacts = TrainingGame != 1 && CarCollisionsOff != 1;
    for (int q = 0; q < DynamicsQueueCount; q++) {
        CAR_STATE* car = DynamicsQueue[q];
        if (!car->needsFullStep) continue;
        const BODY_STATE* input = stage == 0 ? &car->body : &mid[q];
        ComputeBodyDerivative(input, &rates[q], car);
        if (!contacts) continue;
        // Looking only at earlier queue entries visits each pair once. It also matters that
        // rates[o] is already filled: ComputeBodyDerivative zeroes the velocity rates and would
        // wipe out a contact added sooner.
        for (int o = 0; o < q; o++) {
            CAR_STATE* other = DynamicsQueue[o];
            if (!other->needsFullStep || (car->speed == 0 && other->speed == 0)) continue;
            const BODY_STATE* otherInput = stage == 0 ? &other->body : &mid[o];
            RespondCarContact(car, input, &rates[q], other, otherInput, &rates[o], o);
        }
    }
}

// Stage 0 makes a trial state an eighth of a time unit ahead; stage 1 moves the real body by the
// mean of the rates at both ends, hence the sum shifted by 4. During stage 1 the car's rotation
// and physicsPosition show the trial pose, until the last NormaliseQuat restores them from the
// body.
static void AdvanceStage(int stage) {
    for (int q = 0; q < DynamicsQueueCount; q++) {
        CAR_STATE* car = DynamicsQueue[q];
        if (!car->needsFullStep) continue;
        const int32_t* d0 = Words(&BodyStateBuffers[1][q]);
        const int32_t* d1 = Words(&BodyStateBuffers[2][q]);
        int32_t* body = Words(&car->body);
        if (stage == 0) {
            int32_t* mid = Words(&BodyStateBuffers[0][q]);
            for (int i = 0; i < BODY_WORDS; i++) mid[i] = body[i] + (d0[i] >> 3);
            NormaliseQuat(&BodyStateBuffers[0][q], car);
        } else {
            for (int i = 0; i < BODY_WORDS; i++) body[i] += SaturateInt32((int64_t(d0[i]) + d1[i]) >> 4);
            NormaliseQuat(&car->body, car);
        }
    }
}

static void TakeFullSteps() {
    for (int sub = 0; sub < 4; sub++)
        for (int stage = 0; stage < 2; stage++) {
            // Every car is evaluated before any is advanced, so a contact sees both cars at the
            // same moment.
            EvaluateStage(stage);
            AdvanceStage(stage);
        }
}

static bool KeepsAngles(const CAR_STATE* car) {
    return car->id == PlayerCarIndex || car->id == LEAD_CAR || GetCopSlot(car->id) != 0;
}

// Turns the first four hull points into world space and probes the ground under each. Zeroing
// WaterContactCount before the loop and reading it after limits the count to this car's probes.
static void RefreshGroundPoints(CAR_STATE* car) {
    const int16_t* m = car->rotation;
    SetFixedMatrix(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    SetFixedTranslation(car->physicsPosition[0], car->physicsPosition[1], car->physicsPosition[2]);
    WaterContactCount = 0;
    const CAR_COSMETICS& cos = CarCosmetics[car->model % COSMETICS_COUNT];
    for (int w = 0; w < 4; w++) {
        const BODY_POINT& corner = cos.hullPoints[w];
        SetFixedVector(corner.x, corner.y, corner.z);
        int32_t point[3], normal[3];
        FixedRotateTranslate(point);
        GetGroundHeightAndNormal(point, normal, car->groundPoints[w]);
    }
    car->wheelsInWater = WaterContactCount;
}

// The road grid is the whole of the level: a car meets its edge as it would a wall, held a car's
// half length inside with its speed out of the grid taken away, so nobody drives out over
// ground the level does not have.
constexpr int32_t GRID_EDGE_CLEARANCE = 500;

// Clamps one axis and removes only outward velocity, so the car can still drive back in. The
// fraction bits survive: with high at 1000, a body position of 16087 (1005 and 7/16) becomes
// 16007.
static void HoldAxisInside(CAR_STATE* car, int axis, int32_t low, int32_t high) {
    int32_t& p = car->physicsPosition[axis];
    if (p >= low && p <= high) return;
    p = p < low ? low : high;
    int32_t& v = car->body.vel[axis];
    if ((p == low && v < 0) || (p == high && v > 0)) v = 0;
    car->body.pos[axis] = (car->body.pos[axis] & 15) + p * 16;
}

// Column 0 is centred on -RoadHalfWidth and rows run toward negative z, so half reaches from a
// border cell's centre to just inside its outer edge. A level without a grid has no limits.
static void HoldInsideRoadGrid(CAR_STATE* car) {
    if (RoadGridWidth <= 0 || RoadGridHeight <= 0) return;
    const int32_t half = ROAD_CELL_SIZE / 2 - GRID_EDGE_CLEARANCE;
    const int32_t west = -RoadHalfWidth - half, east = (RoadGridWidth - 1) * ROAD_CELL_SIZE - RoadHalfWidth + half;
    const int32_t north = RoadHalfDepth + half, south = RoadHalfDepth - (RoadGridHeight - 1) * ROAD_CELL_SIZE - half;
    HoldAxisInside(car, 0, west, east);
    HoldAxisInside(car, 2, south, north);
}

static void FinishStep(CAR_STATE* car, int q) {
    // Spreads dent work over four ticks by queue position: at TickCounter 10, entries 2, 6, 10 and
    // so on have their turn. The others keep dentPending until theirs comes.
    if (car->dentPending && (TrainingGame == 1 || ((TickCounter + q) & 3) == 0)) {
        QueueCarDent(car->id - 1);
        car->dentPending = 0;
    }
    const int16_t* m = car->rotation;
    car->heading = ArcTan2(m[2], m[8]) & 0xfff;
    if (KeepsAngles(car)) {
        car->pitch = int16_t(ArcTan2(-m[5], IntSqrt(m[3] * m[3] + m[4] * m[4])) & 0xfff);
        car->yaw = int16_t(car->heading);
        car->roll = int16_t(ArcTan2(m[3], m[4]) & 0xfff);
    }
    // Must run before the copy below, or position would show the place outside the grid for a
    // tick.
    HoldInsideRoadGrid(car);
    for (int i = 0; i < 3; i++) {
        car->position[i] = car->physicsPosition[i];
        car->velocityWhole[i] = Round12(car->body.vel[i]);
    }
    RefreshGroundPoints(car);
}

// Overlaps are checked before the impulses because ApplyPendingImpulses settles needsFullStep,
// which then picks the kind of step. Finishing waits until all cars have moved.
void StepCarPhysics() {
    if (HeavyImpactCooldown != 0) HeavyImpactCooldown--;
    RunQueuedDynamics();
    CheckCarOverlaps();
    bool anyFull = false;
    for (int q = 0; q < DynamicsQueueCount; q++) {
        CAR_STATE* car = DynamicsQueue[q];
        ApplyPendingImpulses(car);
        if (car->needsFullStep) anyFull = true;
        else TakeSingleStep(car);
    }
    if (anyFull) TakeFullSteps();
    for (int q = 0; q < DynamicsQueueCount; q++) FinishStep(DynamicsQueue[q], q);
    CheckPlayerSinking();
}

// Below the water's base level the player's car splashes for SplashCounter ticks, then sinks.
// The splash is an effect; whether the car sinks is the simulation's, so it does not wait on the
// smoke option or the frame rate.
void CheckPlayerSinking() {
    CAR_STATE* car = &Cars[PLAYER_CAR];
    int32_t base = 0;
    if (GetRoadSurface(car->position[0], car->position[2], &base) != SURFACE_WATER) return;
    if (car->position[1] + base >= 0) return;
    car->driveForce = -7000;
    for (int32_t& v : car->body.vel) v >>= 1;
    // Fifteen ticks under water use up the counter and the sixteenth marks the car sunk. The
    // returns above leave the counter alone, so separate dips add up until a reset refills it.
    if (SplashCounter != 0) {
        if (SmokeEnabled) SpawnSplash(PLAYER_CAR, base);
        SplashCounter--;
    } else PlayerCarSunk = 1;
}
