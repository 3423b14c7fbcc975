#include "vehicles/car_models.h"

CAR_MATRIX CarMatrix[CAR_COUNT];
uint8_t CarShinePolygons[CAR_SHINE_ROWS][CAR_POLYGON_LIMIT];
