// The ground queries. The road grid is not read yet, so the city is flat at height 0.
#include "vehicles/ground.h"

#include "platform/maths.h"

int32_t RoughSurface;
int32_t WaterContactCount;
int32_t WetGripLoss;
int32_t WaveAngle;

int GetGroundHeight(const VECTOR*) { return 0; }
int GetGroundHeightInt(const int32_t[3]) { return 0; }
float GetGroundHeightCached(const VECTOR*) { return 0.0f; }

int GetGroundHeightAndNormal(const int32_t point[3], int32_t normal[3], int32_t ground[3]) {
    RoughSurface = 0;
    normal[0] = 0, normal[1] = 4096, normal[2] = 0;
    ground[0] = point[0], ground[1] = 0, ground[2] = point[2];
    return 4096;
}
