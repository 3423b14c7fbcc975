#include "world/daynight.h"

#include "Engine/3dfx/lights.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "platform/sound.h"
#include "world/lighting.h"
#include "world/lightning.h"
#include "world/map.h"
#include "world/weather.h"

int32_t DayNightFadeCounter;
int32_t CountdownTimer;
int32_t CountdownStep;

constexpr SKY_COLOUR DAWN_SKY_START = {50, 50, 50};
constexpr SKY_COLOUR DUSK_SKY_START = {255, 255, 255};
constexpr uint8_t DUSK_SKY_DARKEST = 50;
constexpr uint8_t SKY_BRIGHTEST = 255;

int NightOnlyModelsShown() { return Night != 0; }

// Everything of the time of day that a level must not inherit from the one before: the night
// light level, a flash of lightning still running and its timer, a fade's progress.
void ResetEnvironment() {
    SirenLightPhase = 0;
    InterviewFlickerRadius = 0;
    CarLightsOn = 1;
    DawnSkyColour = DAWN_SKY_START;
    DuskSkyColour = DUSK_SKY_START;
    QueuedLightCount = 0;
    NightLightLevel = 0;
    LightningFlashOn = 0;
    LightningTimer = 0;
    DayNightFadeCounter = 0;
    ForgetWeatherTextures();
    LightFadeFraction = 0.0f;
    for (float& step : LightFadeStep) step = 0.0f;
}

void InitLevelLighting() {
    if (Dawn) NightLightLevel = NIGHT_LEVEL_DAWN;
    else if (Dusk) NightLightLevel = NIGHT_LEVEL_DUSK;
    else NightLightLevel = NIGHT_LEVEL_NIGHT;
}

// The fades call this where the lamps change.
static void SwitchLamps(int lit) {
    LampsOn = uint32_t(lit);
    SetLampColours(lit);
    SetBillboardColours(lit);
}

static void SwitchNight(int on) {
    Night = on;
    SwitchLamps(on);
}

// The counted call's step, or -1 when this tick does not count.
static int32_t CountFadeCall(uint32_t tickMask) {
    if (GamePaused || (TickCounter & tickMask) != 0) return -1;
    const int32_t step = DayNightFadeCounter / FADE_CALLS_PER_STEP;
    DayNightFadeCounter++;
    return step;
}

static void RaiseDawnSky(int32_t step) {
    if (step > 1 && DawnSkyColour.r < SKY_BRIGHTEST) DawnSkyColour.r++;
    if (step > 3 && DawnSkyColour.g < SKY_BRIGHTEST) DawnSkyColour.g++;
    if (step > 5 && DawnSkyColour.b < SKY_BRIGHTEST) DawnSkyColour.b++;
    SetSkyColour(DawnSkyColour.r, DawnSkyColour.g, DawnSkyColour.b);
}

static void Darken(uint8_t& channel) {
    if (channel > DUSK_SKY_DARKEST) channel--;
}

static void LowerDuskSky(int32_t step) {
    if (step > 22) Darken(DuskSkyColour.r);
    if (step > 25) Darken(DuskSkyColour.r);
    if (step >= 20) Darken(DuskSkyColour.g);
    if (step > 16) Darken(DuskSkyColour.b);
    SetSkyColour(DuskSkyColour.r, DuskSkyColour.g, DuskSkyColour.b);
}

// Every 8th tick: 240 ticks a step; the night ends with step 19.
void FadeToDay() {
    const int32_t step = CountFadeCall(7);
    if (step < 0) return;
    if (step == 0) {
        SwitchNight(1);
        StartLightFade(DayLight, DayAmbient);
        return;
    }
    if (step > 12 && NightLightLevel > 2) NightLightLevel -= 2;
    if (step > 18) {
        SwitchNight(0);
        return;
    }
    RaiseDawnSky(step);
    if (step >= 8) EaseLight();
}

// Every 4th tick: 120 ticks a step; the night begins with step 17 and the fade never ends.
void FadeToNight() {
    const int32_t step = CountFadeCall(3);
    if (step < 0) return;
    if (step == 0) {
        SwitchNight(0);
        StartLightFade(NightLight, NightAmbient);
        return;
    }
    if (step > 16) {
        SwitchNight(1);
        if (NightLightLevel < 253) NightLightLevel += 2;
    }
    LowerDuskSky(step);
    if (step >= 2) EaseLight();
}

// ---- The countdown -------------------------------------------------------------------------

constexpr int32_t SAMPLE_COUNTDOWN_BEEP = 16;
constexpr int32_t SAMPLE_COUNTDOWN_GO = 17;
constexpr int32_t COUNTDOWN_VOICE = 16;
constexpr int32_t SAMPLE_OWN_RATE = -1;

static void SoundCountdownStep() {
    if (CountdownStep >= COUNTDOWN_THREE && CountdownStep <= COUNTDOWN_ONE)
        PlaySample(SAMPLE_COUNTDOWN_BEEP, COUNTDOWN_VOICE, SAMPLE_OWN_RATE);
    else if (CountdownStep == COUNTDOWN_GO)
        PlaySample(SAMPLE_COUNTDOWN_GO, COUNTDOWN_VOICE, SAMPLE_OWN_RATE);
}

static void EndCountdownStep() {
    if (CountdownStep >= COUNTDOWN_THREE && CountdownStep <= COUNTDOWN_ONE) {
        if (CountdownStep == COUNTDOWN_ONE) MissionState.Objective = OBJECTIVE_MET;
        CountdownStep++;
        CountdownTimer = 1;
    } else if (CountdownStep == COUNTDOWN_GO) {
        CountdownTimer = 0;
    }
}

void UpdateCountdown() {
    // FINISHED stays up until the mission ends; its count must not run past what an int holds.
    if (CountdownTimer < INT32_MAX) CountdownTimer++;
    if (CountdownTimer == 2) SoundCountdownStep();
    if (CountdownTimer == COUNTDOWN_STEP_TICKS) EndCountdownStep();
}
