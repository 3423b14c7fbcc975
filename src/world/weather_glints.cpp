// The lights mirrored on the wet road: queued by the world and car light producers each frame.
#include "world/weather.h"

ROAD_GLINT RoadGlints[ROAD_GLINT_COUNT];
int32_t RoadGlintCount;

void AddRoadGlint(const float position[3], uint8_t lightType, uint8_t brightness) {
    if (RoadGlintCount < 0 || RoadGlintCount >= ROAD_GLINT_COUNT) return;
    ROAD_GLINT& glint = RoadGlints[RoadGlintCount++];
    glint = ROAD_GLINT{};
    for (int i = 0; i < 3; i++) glint.position[i] = position[i];
    glint.lightType = lightType;
    glint.brightness = brightness;
}
