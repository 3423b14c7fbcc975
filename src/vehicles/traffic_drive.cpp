// Traffic driving: the control routine of each control state.
#include "vehicles/traffic.h"

#include "vehicles/cops.h"

void TrafficIdle(int32_t) {}
void TrafficParked(int32_t) {}
void TrafficDrive(int32_t) {}
void TrafficTurn(int32_t) {}
void TrafficSwerveLeft(int32_t) {}
void TrafficSwerveRight(int32_t) {}
void TrafficStationary(int32_t) {}

// States 7 and 8 belong to the chase lead car, which the chase code moves.
const CAR_CONTROL CarControlTable[CONTROL_STATES] = {
    TrafficIdle,       TrafficParked,      TrafficDrive, TrafficTurn, ControlCopCar,
    TrafficSwerveLeft, TrafficSwerveRight, TrafficIdle,  TrafficIdle, TrafficStationary,
};
