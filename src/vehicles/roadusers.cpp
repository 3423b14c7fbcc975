// The road users. Until their modules are built no car moves or is drawn, and nobody else is on
// the road.
#include "vehicles/roadusers.h"

OFFENCE_TABLE Offences;
int32_t PlayerCarIndex;
int32_t EndOrbitTicks;
int32_t PedestrianCounter;

int32_t GhostActive, GhostRunning;
int32_t ReplayAnalogInput;

int GetRoadSurface(int32_t, int32_t, int32_t* baseHeight) {
    *baseHeight = 0;
    return SURFACE_ROAD;
}

void DisableCopOfCar(int32_t) {}

