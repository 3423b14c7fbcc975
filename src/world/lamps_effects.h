// The light and smoke producers the special objects call. They belong to the effects; until
// those are merged in, lamps_effects.cpp holds inert stand-ins with the same signatures.
#pragma once

#include <cstdint>

struct CELL_OBJECT;

// A traffic-light lamp: state 512 red, 1024 amber, 2048 green. offset in the object's frame.
void DrawLampFlare(const CELL_OBJECT* object, const float offset[3], int16_t state);
void DrawLightGlow(const CELL_OBJECT* object, const float offset[3], int32_t type, int32_t size, int32_t intensity);
void DrawStreetLamp(const CELL_OBJECT* object, const float offset[3], int32_t type, int32_t size);
void SpawnSmokeColumn(const float position[3], const float velocity[3], int32_t startSize, int32_t endSize, int32_t step,
                      int32_t intensity, int32_t dark, float rise, int32_t jitter);
