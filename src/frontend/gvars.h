// Game-wide variables that the per-game reset and the option toggles touch.
#pragma once

#include <cstdint>

constexpr int OPTION_TOGGLE_COUNT = 7;

// CarChoice and the six cheat toggles that follow it, reset together at start-up and restored
// together after every game.
struct OPTION_TOGGLES {
    int32_t CarChoice;
    int32_t CheatFastCar;
    int32_t CheatNoFelony;
    int32_t CheatInvincible;
    int32_t CheatNoCrashDamage;
    int32_t CheatOverheadView;
    int32_t CheatMaxFelony;
};
static_assert(sizeof(OPTION_TOGGLES) == OPTION_TOGGLE_COUNT * 4);
extern OPTION_TOGGLES OptionToggles;

extern int32_t GameMode;
extern int32_t MissionNumber;
extern int32_t CurrentCity;
extern uint32_t TickCounter;

// Cleared or set by the per-game reset.
extern int32_t LeadCarModel, LeadCarPalette, CarCollisionsOff, HelicopterOn, LoadedCity, CopRespawn;
extern int32_t DarkNight, TrainingGame, ChasePlayback, TrailRecording, UseCopModel, UseBadGuyModel;
extern int32_t ChaseHqMode, CratesOn, HeavyImpactCount, PlayerDamage, StartCarDamage, ChaseModeHits;
extern int32_t PlayerCarSunk, Dawn, Dusk, CarLightsOn, Night, Raining, Lightning, FogOn;
