// The road users. Until their modules are built no car moves or is drawn, and nobody else is on
// the road.
#include "vehicles/roadusers.h"

OFFENCE_TABLE Offences;
int32_t PlayerCarIndex;
int32_t EndOrbitTicks;
int32_t PedestrianCounter;
int32_t DynamicsQueueCount;
int32_t BombTriggered;

void CopyPlayerCarCosmetics() {}
void BuildSpawnRing() {}
void InitSkids() {}
void InitCarShadow() {}
void PlaceStartCars() {}
void InitCops() {}
void InitCarModels() {}
void InitHubcaps() {}
void InitMotionCapture() {}
void InitPedestrians() {}
void InitTraffic() {}
void InitCars() {}
void InitHelicopter() {}
void DentCar(int) {}
void FreeDamageTexturePage() {}
void FreeMotionCapture() {}

void HandleHelicopter(int) {}
void UpdateBombBox() {}
void UpdateChairs() {}
void UpdatePedestrians() {}
void ScatterPedestriansNearCops() {}
void UpdateTraffic() {}
void CollideCarsWithObjects() {}
void UpdateCops() {}
void CheckPlayerOffences(OFFENCE_TABLE*) {}
void UpdatePlayerTyres(int) {}
void UpdateLeadCarTyres(int) {}
void StepCarPhysics() {}
void CheckCarUpright() {}
void ProcessCarDents() {}
void UpdatePlayerDamage() {}

void AddExplosionLight() {}
void DrawCar(int, int) {}
void DrawBombBox() {}
void DrawPlayerSkids() {}
void DrawLeadCarSkids() {}
void DrawTrafficCars() {}
void DrawPedestrians() {}
void DrawExplosion() {}
