// The level's light as the engine reads it, the sky's colour, and the point lights of the night.
#pragma once

#include <cstdint>

#include "platform/maths.h"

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

// The level's light as loaded, and the same dimmed by the night brightness option.
extern VECTOR DayLight, NightLight;
extern float DayAmbient, NightAmbient;
// Added per easing step to the light's x, y, z and to the ambient.
extern float LightFadeStep[4];
// 0 at the start of a fade, 1 when the easing stops.
extern float LightFadeFraction;

// 0, 16, ..., 112: below 64 the siren lights are red, above blue.
extern int32_t SirenLightPhase;
// The radius of the interview level's flickering lamp in this tick, 0 while it is dark.
extern int32_t InterviewFlickerRadius;

// Recomputes AxisFaceLight from LightDirection and AmbientLight: the face on the light's side of
// each axis (a component of 0 counting as positive) gets min(1, |component| + ambient), the other
// the ambient light.
void UpdateLightDirection();
// The level file's light: sets the day and night lights and starts with the one the time of day
// and the weather call for. A zero direction or an ambient outside 0..1 is mended and logged.
void SetLevelLight(float x, float y, float z, float ambient);
void StartLightFade(const VECTOR& target, float targetAmbient);
// One easing step toward the fade's target; the face levels follow in any case.
void EaseLight();
void UseDayLight();
void UseNightLight();

// Once per tick while Night is set: lightning, the siren phase and the interview lamp's flicker,
// so that what the frames show follows game time and not the frame rate.
void UpdateNightLights();
// Once per drawn frame while Night is set, after the light list was cleared and the view set up:
// the player's headlights, the sirens, the interview level's lamps and the queued lamp lights.
void AddDynamicLights();
