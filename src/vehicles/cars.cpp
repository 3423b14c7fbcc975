// The car records.
#include "vehicles/cars.h"

CAR_STATE Cars[CAR_COUNT];
int32_t PlayerCarType;
