// Police pursuit: the globals the mission script binds and switches, and script cops.
#pragma once

#include <cstdint>

extern int32_t MaxCops;
extern int32_t CopsEnabled;
extern int32_t CopRespawnTimer;
// 0 no pursuit, 1 seen for the first time this tick, 2 pursuit running, -1 lost this tick.
extern int32_t PursuitState;
extern int32_t CopsSeePlayer;
extern int32_t CopsSpeedScale, CopsPowerScale, CopsAutoPowerScale, CopsAutoSpeedScale;
extern int32_t CopsBatterPlayer, CopsImmortal, PuppyDogCop, CopWipeoutDamage;
extern int32_t RoadblockRespawn, RoadblockTrigger;

void CreateScriptCop(int32_t heading, int32_t x, int32_t z);

// ---- What the traffic code asks of the police ----
struct CAR_STATE;
extern int32_t ActiveCopCount;
// 1: the next traffic car spawned becomes a cop; the traffic code clears it.
extern int32_t CopRequest;
// The first free cop record, cleared with its index set: index + 1, or -1 when all are in use.
int32_t AllocCopSlot();
// Control state 4 of the traffic table: drives a cop car (traffic slot).
void ControlCopCar(int32_t slot);
// Every tick for each traffic car holding a cop slot, after its control routine.
void UpdatePatrolCop(int32_t slot);
// Cop record index (0..7) bound to a car: cleared, its index, in use 1, route valid 0, align
// pending 1, damage 0, half power 0, the car, the lights' rate.
void BindCopRecord(int32_t index, CAR_STATE* car, float lightRate);
// A traffic car turned cop: half power 1, align pending 0.
void SetCopHalfPower(int32_t index);
// The traffic car of the record is freed: in use 0.
void ReleaseCopRecord(int32_t index);
float GetCopLightRate(int32_t index);
// In use, in close pursuit and not wrecked: pedestrians scatter from it.
int IsCopScattering(int32_t index);
