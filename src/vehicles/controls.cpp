// The controls: a pad word becomes a car's steering, drive force, handbrake and burnout.
#include "vehicles/controls.h"

#include <algorithm>
#include <cstdlib>

#include "frontend/gvars.h"
#include "interface/replays.h"
#include "missions/MScript.h"
#include "missions/cutscene.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/speech.h"
#include "vehicles/cars.h"
#include "vehicles/cosmetics.h"
#include "vehicles/handling.h"
#include "vehicles/roadusers.h"

// Turns one control word per car and tick into steering, drive force, handbrake and burnout.
// ApplyCarControls runs the stages in a fixed order: the handbrake and burnout stage may add
// acceleration to the word, steering may set a cruise speed, the pedals clear it again, and cruise
// control comes last because it replaces the drive force. Horn, siren and cruise control run for
// PLAYER_CAR only and keep their state in globals between ticks.
uint32_t PlayerPad;
int32_t CrashJolt;
int32_t CruiseSpeed;
uint8_t SirenOn, SirenKeyLatch;
int32_t HornVolume = -10000;

// 162 whole speed units with 12 fractional bits.
constexpr int32_t BURNOUT_TOP_SPEED = 663552;

void ResetControlGlobals() { CruiseSpeed = 0; }

static int32_t WholeSpeed(const CAR_STATE* car) { return Round12(car->forwardSpeed); }

static void SoundHorn(uint32_t pad) {
    const bool sirenCar = PlayerCarType == SIREN_CAR_TYPE;
    if (pad & PAD_HORN) {
        ScatterPedestrians(PLAYER_CAR);
        if (sirenCar) {
            if (SirenKeyLatch == 0) {
                SirenOn = !SirenOn;
                HornVolume = SirenOn ? 0 : -10000;
            }
            // The latch clears only on release, so holding the key switches the siren once. Other
            // cars' horns swell instead, from -10000 through -6000 and -2000 to 0 in three ticks.
            SirenKeyLatch = 1;
        } else if (HornVolume != 0) HornVolume = std::min(HornVolume + 4000, 0);
    } else if (sirenCar) SirenKeyLatch = 0;
    else HornVolume = -10000;
    SetVoiceVolume(HORN_VOICE, HornVolume);
    UpdateRadioChatter(pad);
    UpdateInterview(pad);
}

static uint32_t ApplyHandbrakeAndBurnout(CAR_STATE* car, uint32_t pad) {
    if (pad & PAD_HANDBRAKE) {
        CruiseSpeed = 0;
        car->handbrake = 1;
        return pad;
    }
    car->handbrake = 0;
    if ((pad & PAD_BURNOUT) && !MocapScene.MocapSceneActive) {
        car->burnout = 1;
        CruiseSpeed = 0;
    } else car->burnout = 0;
    // A burnout at speed turns into plain acceleration at once.
    if (car->burnout && car->forwardSpeed > BURNOUT_TOP_SPEED) {
        car->burnout = 0;
        pad |= PAD_ACCELERATE;
    }
    return pad;
}

static bool SteersByStick(int carIndex) {
    // In ReplayMode 2 the replay's flag alone decides, and the present AnalogueSteering setting is
    // ignored.
    if (ReplayMode == 2) return ReplayAnalogInput != 0;
    return AnalogueSteering && (carIndex == PLAYER_CAR || (TrainingGame == 1 && TrainingMode == 2));
}

static void SteerDigitally(CAR_STATE* car, uint32_t pad) {
    const bool full = pad & PAD_FULL_LOCK;
    // The lock is reached in 22 ticks normally and in 16 with PAD_FULL_LOCK. Letting go of full
    // lock while still steering drops the angle from 511 to 352 at once.
    const int32_t step = full ? 32 : 16, limit = full ? 511 : 352;
    if (pad & PAD_STEER_RIGHT) car->steering = std::min(car->steering + step, limit);
    if (pad & PAD_STEER_LEFT) car->steering = std::max(car->steering - step, -limit);
    if (pad & (PAD_STEER_RIGHT | PAD_STEER_LEFT)) return;
    // Without a key the wheel returns by 32 a tick and snaps to 0 from 64 inward, so it cannot
    // swing around the centre: 352 needs ten ticks.
    if (car->steering < -64) car->steering += 32;
    else if (car->steering > 64) car->steering -= 32;
    else car->steering = 0;
}

static void Steer(CAR_STATE* car, int carIndex, uint32_t pad) {
    if ((pad & PAD_CRUISE) && CruiseSpeed == 0) CruiseSpeed = WholeSpeed(car);
    if (SteersByStick(carIndex)) car->steering = JoystickX * 4;
    else SteerDigitally(car, pad);
}

static int32_t CatchUpBonus(const CAR_STATE* car) {
    const int32_t dx = std::abs(car->position[0] - Cars[LEAD_CAR].position[0]);
    const int32_t dz = std::abs(car->position[2] - Cars[LEAD_CAR].position[2]);
    // Estimates the distance without a square root, then adds a quarter. For dx = 8000 and dz =
    // 4000 that is 10000, then 12500, which earns 2000.
    int32_t d = std::max(dx, dz) + std::min(dx, dz) / 2;
    d += d >> 2;
    return d > 18000 ? 3000 : d > 13500 ? 2500 : d > 9000 ? 2000 : d > 6000 ? 1500 : 500;
}

// 4096 leaves the force unchanged.
static int32_t ScaleBySpeedFactor(int32_t force) { return SaturateInt32(int64_t(force) * DodgySpeedFactor / 4096); }

static void Drive(CAR_STATE* car, int carIndex, uint32_t pad) {
    const int32_t full = CarCosmetics[car->model % COSMETICS_COUNT].driveForce;
    const bool player = carIndex == PLAYER_CAR;
    // The brake wins over the accelerator, but with the handbrake held it is ignored.
    if ((pad & PAD_BRAKE) && !(pad & PAD_HANDBRAKE)) {
        CruiseSpeed = 0;
        const int32_t backward = -WholeSpeed(car);
        // Reverse fades out toward a backward speed of 278.
        car->driveForce = backward > 22 ? -full * (256 - (backward - 22)) >> 8 : -full;
        if (player && car->forwardSpeed < 0) car->driveForce = ScaleBySpeedFactor(car->driveForce);
    } else if (pad & PAD_ACCELERATE) {
        car->driveForce = full;
        CruiseSpeed = 0;
        if (player && ChasePlayback == 1 && TrainingGame != 1) car->driveForce += CatchUpBonus(car);
        if (player) car->driveForce = ScaleBySpeedFactor(car->driveForce);
        // Replaces the bonus and the scaling above while a gear change lasts.
        if ((player || carIndex == LEAD_CAR) && car->gearChange) car->driveForce = 1;
    } else car->driveForce = 0;
}

static void RunCruiseControl(CAR_STATE* car) {
    if (TrainingGame != 1) {
        const int32_t speed = WholeSpeed(car);
        // A drift of more than 36 from the set speed cancels cruising, before any force is worked
        // out.
        if (std::abs(CruiseSpeed - speed) > 36) CruiseSpeed = 0;
        // At a set speed of 100 and an actual 90 the force is 110 * 22 = 2420. The floor of 0
        // means that cruising never brakes.
        if (CruiseSpeed != 0) car->driveForce = std::max(std::clamp((2 * CruiseSpeed - speed) * 22, -8000, 8000), 0);
    }
    // Both doublings can apply together, giving four times the force, and they act on reverse as
    // well.
    if (PlayerCarType > 15) car->driveForce *= 2;
    if (OptionToggles.CheatFastCar) car->driveForce *= 2;
}

void ApplyCarControls(int carIndex, uint32_t pad) {
    if (carIndex < 0 || carIndex >= CAR_COUNT) return;
    CAR_STATE* car = &Cars[carIndex];
    if (carIndex == PLAYER_CAR) SoundHorn(pad);
    // Capped before the increment below, so the count stops at 91 and stays within int8_t.
    car->steerHold = std::min<int8_t>(car->steerHold, 90);
    pad = ApplyHandbrakeAndBurnout(car, pad);
    const bool steered = carIndex >= LEAD_CAR || carIndex == PlayerCarIndex;
    if (steered) Steer(car, carIndex, pad);
    // Stick values from -63 to 63 do not count as holding the wheel.
    const bool stickHeld = steered && SteersByStick(carIndex) && (JoystickX < -63 || JoystickX > 63);
    if ((pad & (PAD_STEER_RIGHT | PAD_STEER_LEFT)) || stickHeld) car->steerHold++;
    else car->steerHold = 0;
    Drive(car, carIndex, pad);
    if (carIndex == PLAYER_CAR) RunCruiseControl(car);
    // The sign is opposite to that of steering, where right is positive. Left wins when both bits
    // are set.
    car->steerDirection = (pad & PAD_STEER_LEFT) ? 1 : (pad & PAD_STEER_RIGHT) ? -1 : 0;
}
