// The cars a mission script places and asks about, and the state of a chase against a
// recorded lead car.
#pragma once

#include <cstdint>

struct CAR_STATE;

extern int32_t ChaseContact, LeadCarLost, ChaseStreamEnded;
// Where the chase ended: the lead car's world position.
extern float ReplayCarPosition[3];

void CreateScriptCar(int32_t scriptId, int32_t carClass, int32_t colour, int32_t heading, int32_t x, int32_t z);
// A traffic slot for the gang car, or -1 when none can be taken this tick.
int32_t PickOffscreenParkedCar();
// 1 when the script car's damage has reached the limit; its position goes to out when given.
int GetScriptCarPosition(int32_t scriptId, int32_t damageLimit, int32_t* out);
// 1 when the script car is further than range from the player; 0 for a range of 0.
int IsScriptCarFar(int32_t scriptId, int32_t range);
// The car of a slot a script has claimed, or none when the claim has gone.
CAR_STATE* GetClaimedSlotCar(int32_t slot);
void ReleaseSlotClaim(int32_t slot);
