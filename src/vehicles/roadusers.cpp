// The road users. Until their modules are built no car moves or is drawn, and nobody else is on
// the road.
#include "vehicles/roadusers.h"

OFFENCE_TABLE Offences;
int32_t PlayerCarIndex;
int32_t EndOrbitTicks;
int32_t PedestrianCounter;




int32_t GhostActive, GhostRunning;
int32_t ReplayAnalogInput;

void SpawnSparks(const int32_t*, const int32_t*, int32_t, int32_t) {}
void SpawnDebris(const int32_t*, const int32_t*, int32_t, int32_t, int32_t) {}
void SpawnSmoke(const float*, int32_t, int32_t, int32_t, int32_t, const float*, int32_t) {}
void SpawnSplash(int32_t, int32_t) {}
void GetWindDrift(float out[3], int32_t) { out[0] = out[1] = out[2] = 0.0f; }
void UpdateInterview(uint32_t) {}

int GetRoadSurface(int32_t, int32_t, int32_t* baseHeight) {
    *baseHeight = 0;
    return SURFACE_ROAD;
}

void DisableCopOfCar(int32_t) {}

int32_t SmashScoringOn;
void AddSmashScore(int32_t) {}
void KnockObject(const CELL_OBJECT*, const int32_t*) {}
int RepeatHitCheck(const CELL_OBJECT*) { return 0; }
int IsModelEnabled(int32_t) { return 1; }
void GetSmashObjectSound(int32_t, int32_t* sample, int32_t* volume, int32_t* pitch) {
    *sample = 29;
    *volume = -100;
    *pitch = 9689;
}
void SpawnLitter(const int32_t*, int32_t, int32_t) {}
void SpawnBirds(const int32_t*, int32_t) {}
int GetRunningEventModel(int32_t, CELL_OBJECT*, const MODEL**) { return 0; }
