#include "world/lighting.h"

#include <cmath>

#include "platform/maths.h"

float AmbientLight = 0.5f;
float AxisFaceLight[AXIS_FACE_COUNT];
int32_t NightLightLevel = 255;
uint8_t MirrorPass;

static void SetAxisPair(int plus, float component) {
    const float lit = std::fmin(1.0f, std::fabs(component) + AmbientLight);
    const bool positive = !(component < 0.0f);
    AxisFaceLight[plus] = positive ? lit : AmbientLight;
    AxisFaceLight[plus + 1] = positive ? AmbientLight : lit;
}

void UpdateAxisFaceLight() {
    SetAxisPair(AXIS_FACE_PLUS_X, LightDirection.x);
    SetAxisPair(AXIS_FACE_PLUS_Y, LightDirection.y);
    SetAxisPair(AXIS_FACE_PLUS_Z, LightDirection.z);
}
