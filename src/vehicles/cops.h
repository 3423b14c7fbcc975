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
