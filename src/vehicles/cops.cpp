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

void CreateScriptCop(int32_t, int32_t, int32_t) {}
