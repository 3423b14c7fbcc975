// Game-wide variables that the per-game reset and the option toggles touch.
#include "frontend/gvars.h"

OPTION_TOGGLES OptionToggles;

int32_t GameMode;
int32_t MissionNumber;
int32_t CurrentCity;
uint32_t TickCounter;

int32_t LeadCarModel, LeadCarPalette, CarCollisionsOff, HelicopterOn, LoadedCity, CopRespawn;
int32_t DarkNight, TrainingGame, ChasePlayback, TrailRecording, UseCopModel = 1, UseBadGuyModel;
int32_t ChaseHqMode, CratesOn, HeavyImpactCount, PlayerDamage, StartCarDamage, ChaseModeHits;
int32_t PlayerCarSunk, Dawn, Dusk, CarLightsOn, Night, Raining, Lightning, FogOn;
