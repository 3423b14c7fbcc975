/*
 * Runs night lightning as two states that share LightningTimer: it counts down the wait between
 * flashes, then the ticks left of a flash. UpdateLightning moves between them one tick at a time,
 * flickering the sky and the world light during a flash. The start of a flash also schedules its
 * thunder.
 */
#include "world/lightning.h"

#include <cstdlib>

#include "frontend/gvars.h"
#include "platform/gamesounds.h"
#include "platform/maths.h"
#include "vehicles/cars.h"
#include "world/lighting.h"
#include "world/map.h"

int32_t LightningFlashOn;
int32_t LightningTimer;

constexpr int LIGHTNING_FLASH_BRIGHTER = 96;

// Under cover neither the camera nor the player would see a flash.
static bool IsUnderCover() {
    const CAR_STATE& car = Cars[PLAYER_CAR];
    return GameSoundReads.IsSheltered(CameraPosition.x, CameraPosition.y, CameraPosition.z) ||
           GameSoundReads.IsSheltered(float(car.position[0]), -float(car.position[1]), float(car.position[2]));
}

static void StartFlash() {
    LightningFlashOn = 1;
    LightningTimer = LIGHTNING_FLASH_TICKS;
    ScheduleThunder(LIGHTNING_FLASH_TICKS);
}

static int FlashChannel(uint8_t base) { return base + LIGHTNING_FLASH_BRIGHTER + (std::rand() & 31); }

// 1 when this tick shows a flash.
static bool FlickerFlash(bool sheltered) {
    // In the open about one tick in eight flashes; the rest return to the night light.
    if (sheltered || (std::rand() & 7) != 1) {
        UseNightLight();
        return false;
    }
    const int r = FlashChannel(SkyColourBase.r);
    const int g = FlashChannel(SkyColourBase.g);
    const int b = FlashChannel(SkyColourBase.b);
    SetSkyColour(r, g, b);
    if (std::rand() & 1) UseDayLight();
    return true;
}

static void EndFlash(bool sheltered) {
    if (!sheltered) UseNightLight();
    LightningFlashOn = 0;
    // The next wait is 0 to 511 ticks.
    LightningTimer = std::rand() & 511;
}

void UpdateLightning() {
    const bool sheltered = IsUnderCover();
    if (!LightningFlashOn) {
        if (LightningTimer > 0) LightningTimer--;
        // Tested after the countdown, so a wait of 0 or 1 starts the flash in this tick.
        if (LightningTimer == 0) StartFlash();
        return;
    }
    bool flashed = false;
    if (LightningTimer > 0) {
        LightningTimer--;
        flashed = FlickerFlash(sheltered);
    } else {
        EndFlash(sheltered);
    }
    if (!flashed && Night) SetSkyColour(SkyColourBase.r, SkyColourBase.g, SkyColourBase.b);
}
