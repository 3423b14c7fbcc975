// The scripted helicopter: placed by the mission, it waits for its start second (or a forced
// start), then climbs 1000 above its height for 200 ticks while it pitches and turns, and goes
// on to 13000 above it; its rotor spins all the while.
#include "vehicles/chopper.h"

#include <cmath>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/polygon/polygons.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "world/models.h"
#include "world/view_cells.h"

// Each flying tick takes gravity off the upward speed and, when lift is on, adds thrust along the
// up axis. Level flight gains 2.0 - 1.6006666, about 0.4 a tick; the up axis needs a y part above
// about 0.8 to climb at all.
constexpr float CHOPPER_GRAVITY = 1.6006666f;
constexpr float CHOPPER_THRUST = 2.0f;
constexpr int32_t CHOPPER_TURN_TICKS = 200;

float ChopperPosition[3];
// Element 1 is positive upward, the reverse of ChopperPosition, which is why FlyChopper subtracts
// it.
float ChopperVelocity[3];
float ChopperLift;
int32_t ChopperHeight;
int32_t ChopperBaseYaw;
int16_t ChopperPitch, ChopperYaw;
MATRIX ChopperMatrix;
int32_t ChopperRotorAngle, ChopperFlightTicks;
int32_t ChopperStartSecond = CHOPPER_NEVER;
int32_t ChopperFlying;

static MODEL* ChopperBody;
static MODEL* ChopperRotor;

const MODEL* GetChopperModel() { return ChopperBody; }

// The bomb box is reset in every city, before the early return. Outside CHOPPER_CITY both model
// pointers stay null, and that keeps DrawChopper from drawing.
void InitHelicopter() {
    InitBombBox();
    ChopperBody = ChopperRotor = nullptr;
    if (CurrentCity != CHOPPER_CITY) return;
    ChopperBody = FindModel("CHOP");
    ChopperRotor = FindModel("ROT");
    for (float& v : ChopperVelocity) v = 0.0f;
    ChopperPitch = 0;
    ChopperLift = 0.0f;
    ChopperFlightTicks = 0;
    ChopperRotorAngle = 0;
}

// Forward from the pitch and yaw, right = forward x up, up = right x forward.
static void BuildChopperMatrix() {
    MATRIX m;
    IdentityMatrix(&m);
    RotateMatrixX(&m, ChopperPitch);
    RotateMatrixY(&m, ChopperYaw);
    VECTOR forward = {m.m[0][2], m.m[1][2], m.m[2][2], 0.0f};
    Normalise(&forward);
    // Right keeps the length of forward's horizontal part, so up's y comes out as forward's x
    // squared plus z squared: 1 when level, less as the nose tips, which weakens the climb.
    const VECTOR right = {-forward.z, 0.0f, forward.x, 0.0f};  // forward x (0, 1, 0)
    const VECTOR up = {right.y * forward.z - right.z * forward.y, right.z * forward.x - right.x * forward.z,
                       right.x * forward.y - right.y * forward.x, 0.0f};
    const VECTOR columns[3] = {right, up, forward};
    for (int c = 0; c < 3; c++) {
        ChopperMatrix.m[0][c] = columns[c].x;
        ChopperMatrix.m[1][c] = columns[c].y;
        ChopperMatrix.m[2][c] = columns[c].z;
    }
}

// Picks the lift for the next tick. As y grows downward, d < 0 means below the target: more than
// 100 below, it thrusts at any speed; nearer, only when no longer rising. With a height of 0 the
// target is -1000 up to tick 200 and -13000 from tick 201.
static void ChooseLift() {
    const float ceiling = float(ChopperHeight) - (ChopperFlightTicks > CHOPPER_TURN_TICKS ? 13000.0f : 1000.0f);
    const float d = ceiling - ChopperPosition[1];
    if (d < 0 && (std::fabs(d) > 100.0f || ChopperVelocity[1] <= 0.0f)) ChopperLift = CHOPPER_THRUST;
    if (ChopperFlightTicks < CHOPPER_TURN_TICKS) {
        // At tick 100 f is 0.5: pitch -90 wraps to 4006 and yaw is the base plus 600. From tick
        // 200 on both keep their last values.
        const float f = float(ChopperFlightTicks) / float(CHOPPER_TURN_TICKS);
        ChopperPitch = int16_t(int32_t(-180.0f * f) & 0xfff);
        ChopperYaw = int16_t((int32_t(1200.0f * f) + ChopperBaseYaw) & 0xfff);
    }
}

// Flies on the lift chosen the tick before. On the first flying tick that is 0, so a helicopter
// resting at its height sinks 1.6, is put back with its velocity cleared, and only then gets
// thrust.
static void FlyChopper() {
    const float thrust[3] = {ChopperMatrix.m[0][1] * ChopperLift, ChopperMatrix.m[1][1] * ChopperLift - CHOPPER_GRAVITY,
                             ChopperMatrix.m[2][1] * ChopperLift};
    for (int i = 0; i < 3; i++) ChopperVelocity[i] += thrust[i];
    ChopperPosition[0] += ChopperVelocity[0];
    ChopperPosition[1] -= ChopperVelocity[1];
    ChopperPosition[2] += ChopperVelocity[2];
    if (ChopperPosition[1] > float(ChopperHeight)) {
        ChopperPosition[1] = float(ChopperHeight);
        for (float& v : ChopperVelocity) v = 0.0f;
    }
    // ChooseLift only switches lift on, so it has to be cleared first.
    ChopperLift = 0.0f;
    ChooseLift();
    ChopperFlightTicks++;
}

static void MoveChopper() {
    if (GamePaused) return;
    if (MissionTimer.Minutes * 60 + MissionTimer.Seconds == ChopperStartSecond) ChopperFlying = 1;
    // Built before the flight step, so thrust follows the pitch and yaw chosen last tick, and a
    // waiting helicopter has a matrix to be drawn with.
    BuildChopperMatrix();
    if (ChopperFlying) FlyChopper();
    ChopperRotorAngle = (ChopperRotorAngle + 90) & 0xfff;
}

// ---- Drawing -------------------------------------------------------------------------------

static void ToCamera(const float world[3], float out[3]) {
    VECTOR p = {world[0] - CameraPosition.x, world[1] - CameraPosition.y, world[2] - CameraPosition.z, 0.0f};
    CurrentMatrix = &CameraMatrix;
    ApplyMatrix(&p);
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
}

static void DrawChopper() {
    if (!ChopperBody) return;
    const int visibility = SphereVisible(ChopperPosition, ChopperBody->radius);
    if (!visibility || !IsPositionVisible(ChopperPosition, CameraPVS, CameraCellX, CameraCellZ)) return;
    MATRIX body = ChopperMatrix;
    // Negating the x and z rows is a half turn about the vertical, without mirroring. Only the
    // drawn copy gets it; the hub below is still placed from ChopperMatrix.
    for (int c = 0; c < 3; c++) body.m[0][c] = -body.m[0][c], body.m[2][c] = -body.m[2][c];
    float at[3];
    ToCamera(ChopperPosition, at);
    DrawModel(ChopperBody, &body, at, visibility - 1);
    if (!ChopperRotor) return;
    float hub[3];
    for (int i = 0; i < 3; i++) hub[i] = ChopperPosition[i] - 290.0f * ChopperMatrix.m[i][1] - 340.0f * ChopperMatrix.m[i][2];
    MATRIX rotor = body;
    RotateMatrixY(&rotor, ChopperRotorAngle);
    ToCamera(hub, at);
    // The blend mode is global, so it is put back after the rotor.
    const uint8_t kept = ForcedBlendMode;
    ForcedBlendMode = 2;
    SelectPalette(0);
    DrawModel(ChopperRotor, &rotor, at, visibility - 1);
    ForcedBlendMode = kept;
}

void HandleHelicopter(int draw) {
    if (draw) DrawChopper();
    else MoveChopper();
}
