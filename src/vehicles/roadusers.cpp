// State the road users share: the offence table, the player's car index, the end orbit, the
// pedestrian counter and the ghost lap's flags.
#include "vehicles/roadusers.h"

OFFENCE_TABLE Offences;
int32_t PlayerCarIndex;
int32_t EndOrbitTicks;
int32_t PedestrianCounter;

int32_t GhostActive, GhostRunning;
int32_t ReplayAnalogInput;


