// The level's light as the engine reads it.
#pragma once

#include <cstdint>

// 0..1: 0.5 from the view defaults; the level, the weather, the fades and lightning change it.
extern float AmbientLight;

// The light of a face whose normal points along a world axis, by AXIS_FACE_*.
enum AXIS_FACE { AXIS_FACE_PLUS_X, AXIS_FACE_MINUS_X, AXIS_FACE_PLUS_Y, AXIS_FACE_MINUS_Y, AXIS_FACE_PLUS_Z,
                 AXIS_FACE_MINUS_Z, AXIS_FACE_COUNT };
extern float AxisFaceLight[AXIS_FACE_COUNT];
// 0..255; every dynamic light's colour is scaled by it.
extern int32_t NightLightLevel;
// 1 while the rear-view mirror's view is drawn.
extern uint8_t MirrorPass;

// Recomputes AxisFaceLight from LightDirection and AmbientLight: the face on the light's side of
// each axis (a component of 0 counting as positive) gets min(1, |component| + ambient), the other
// the ambient light.
void UpdateAxisFaceLight();
