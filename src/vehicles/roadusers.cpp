// The road users. Until their modules are built no car moves or is drawn, and nobody else is on
// the road.
#include "vehicles/roadusers.h"

OFFENCE_TABLE Offences;
int32_t PlayerCarIndex;
int32_t EndOrbitTicks;
int32_t PedestrianCounter;
int32_t BombTriggered;

void BuildSpawnRing() {}
void InitCops() {}
void InitMotionCapture() {}
void InitPedestrians() {}
void InitTraffic() {}
void InitHelicopter() {}
void FreeMotionCapture() {}

void HandleHelicopter(int) {}
void UpdateBombBox() {}
void UpdateChairs() {}
void UpdatePedestrians() {}
void ScatterPedestriansNearCops() {}
void UpdateTraffic() {}
void UpdateCops() {}
void CheckPlayerOffences(OFFENCE_TABLE*) {}

void AddExplosionLight() {}
void DrawBombBox() {}
void DrawPedestrians() {}
void DrawExplosion() {}

float BombBlastCentre[3];
int32_t BombBlastStart;
int32_t GhostActive, GhostRunning;
int32_t ReplayAnalogInput;

void ScatterPedestrians(int32_t) {}
void UpdateInterview(uint32_t) {}

int GetRoadSurface(int32_t, int32_t, int32_t* baseHeight) {
    *baseHeight = 0;
    return SURFACE_ROAD;
}

int IsTrafficSlotActive(int32_t) { return 0; }
int IsTrafficSlotHit(int32_t) { return 0; }
int GetCopSlot(int32_t) { return 0; }
int32_t GetTrafficSlotLivery(int32_t) { return 4; }
void ClearTrafficSlotCounter(int32_t) {}
void DisableCopOfCar(int32_t) {}

int32_t SmashScoringOn;
void AddSmashScore(int32_t) {}
void OnCarCollision(int32_t, int32_t, int32_t) {}
void CollideTrafficWithObjects() {}
void ReportOffence(OFFENCE_TABLE*, int32_t, int32_t) {}
int GetRunningEventModel(int32_t, CELL_OBJECT*, const MODEL**) { return 0; }
const MODEL* GetChopperModel() { return nullptr; }
