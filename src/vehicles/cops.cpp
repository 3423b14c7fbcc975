// Police pursuit globals. Cop cars cannot be created until the traffic slots exist, so a script
// cop is not placed yet.
#include "vehicles/cops.h"

int32_t MaxCops;
int32_t CopsEnabled = 1;
int32_t CopRespawnTimer;
int32_t PursuitState;
int32_t CopsSeePlayer;
int32_t CopsSpeedScale = 4096, CopsPowerScale = 4096, CopsAutoPowerScale = 819, CopsAutoSpeedScale = 819;
int32_t CopsBatterPlayer, CopsImmortal, PuppyDogCop, CopWipeoutDamage = 7000;
int32_t RoadblockRespawn = 450, RoadblockTrigger;


// Until the pursuit code is built there are no cop records: no traffic car becomes a cop.
int32_t ActiveCopCount, CopRequest;
int32_t AllocCopSlot() { return -1; }
void ControlCopCar(int32_t) {}
void UpdatePatrolCop(int32_t) {}
void BindCopRecord(int32_t, CAR_STATE*, float) {}
void SetCopHalfPower(int32_t) {}
void ReleaseCopRecord(int32_t) {}
float GetCopLightRate(int32_t) { return 0.0f; }
int IsCopScattering(int32_t) { return 0; }
