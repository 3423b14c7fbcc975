// The sky: level models 0 to 3 around the camera, drawn behind everything, whose textures are
// swapped at level start for the city's weather and time of day.
#pragma once

#include <cstdint>

constexpr int32_t SKY_MODEL_COUNT = 4;
constexpr int32_t SKY_CITY_COUNT = 4;     // cities with sky textures of their own
constexpr int32_t SKY_VARIANT_COUNT = 5;  // day, night, rain, rain at night, dawn or dusk
constexpr int32_t SKY_TEXTURE_NAMES = 10 * SKY_CITY_COUNT;
constexpr float SKY_SCALE = 1.7f;
constexpr int16_t SKY_DEPTH_BIAS = 0x7fff;

// Two names per variant (city x 10 + 2 x variant), an empty name ending a pair.
extern const char* const SkyTextureNames[SKY_TEXTURE_NAMES];

// The variant of the weather and time of day, 0..4.
int32_t SkyVariant();
// The palette the city's sky is drawn with in that variant.
int32_t SkyPalette(int32_t city, int32_t variant);
