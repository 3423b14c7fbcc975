// The game's own sounds: a fixed plan of voices set up when a game starts, and every tick the
// engines of the player and the nearest police cars, their sirens, a hit car's horn, thunder
// and the reverb under cover.
#pragma once

#include <cstdint>

#include "vehicles/controls.h"  // SIREN_CAR_TYPE

// Samples of "master.dss".
constexpr int32_t SAMPLE_ENGINE = 0;
constexpr int32_t SAMPLE_TYRES = 6;
constexpr int32_t SAMPLE_SIREN = 7;
constexpr int32_t SAMPLE_HORN = 10;
constexpr int32_t SAMPLE_TRAFFIC_HORN = 11;
constexpr int32_t SAMPLE_RAIN = 21;
constexpr int32_t SAMPLE_THUNDER = 22;
constexpr int32_t SAMPLE_SECOND_SIREN = 33;
constexpr int32_t SAMPLE_ENGINE_IDLE = 34;

// The voices of the plan; the others are left to the mission and to automatic choice.
constexpr int32_t VOICE_ENGINE = 0;
constexpr int32_t VOICE_ENGINE_IDLE = 1;
constexpr int32_t VOICE_HORN = 2;  // the player's horn, or siren on the siren car
constexpr int32_t VOICE_IMPACTS = 3;
constexpr int32_t VOICE_TYRES = 4;
constexpr int32_t VOICE_COP_ENGINE = 5;  // and 6 for the second-nearest
constexpr int32_t VOICE_COP_SIREN = 7;   // and 8
constexpr int32_t VOICE_TRAFFIC_HORN = 10;
constexpr int32_t VOICE_RAIN = 11;
constexpr int32_t VOICE_SPEECH = 15;

constexpr int32_t REVERB_CITY = 1;
constexpr int32_t REVERB_SHELTER = 6;

constexpr int GEAR_COUNT = 4;
// Speeds are the signed speed / 2048.
struct GEAR_ROW {
    int32_t coastDown;
    int32_t throttleDown;
    int32_t up;
    int32_t throttleRatio;
    int32_t coastRatio;
};
extern const GEAR_ROW GearTable[GEAR_COUNT];
extern const int32_t HornFrequencies[4];

// Cars whose police engines and sirens are heard, -1 none; the horn's car, -1 none.
extern int32_t NearestCops[2];
extern int32_t HornCar;
// Ticks until thunder, -1 none.
extern int32_t ThunderCountdown;
extern int32_t CameraSheltered;

// What the game sounds read of the road users and the world: the traffic slots (slot i is car
// i + 1), the police cars' roof lights and the world's cover. The defaults read the traffic
// slots, the cop records and the shelter test of the weather; a test may put its own in.
struct GAME_SOUND_READS {
    // 1 under police control and not the bad guy.
    int (*IsPoliceCar)(int slot);
    void (*GetTrafficCell)(int slot, int32_t* x, int32_t* z);
    // The roof lights' rotation rate, 0 when they are off.
    float (*GetCopLightRate)(int slot);
    // 1 while the slot's car carries the hit mark and honks.
    int (*IsTrafficCarHit)(int slot);
    // A point in the camera's frame; only x and z matter.
    int (*IsSheltered)(float x, float y, float z);
};
extern GAME_SOUND_READS GameSoundReads;
extern const GAME_SOUND_READS DefaultGameSoundReads;

void InitGameSounds();
// Every voice stopped and every reservation released.
void StopGameSounds();
void EndGameSounds();
// Once per tick, before UpdateSound.
void UpdateGameSounds();

// The engine model: gear, revolutions and idle level of the car's record.
void UpdateEngine(int32_t car);
int32_t GetEngineTargetRpm(int32_t car);
// volumeVoice -1 leaves the idle voice alone.
void SetEngineSound(int32_t car, int32_t frequencyVoice, int32_t volumeVoice);

void UpdateCopSirens();
void FindNearestCops();

// A traffic car that was hit sounds its horn.
void StartCarHorn(int32_t car);
void UpdateCarHorn();
// Thunder in delay + 15 ticks.
void ScheduleThunder(int32_t delay);
void UpdateThunder();
