// What a car model looks like to the physics, the drawing and the lights: light points, wheel
// hubs, hull contact points, drive force and collision box. Read raw from the level's
// cosmetics file, so the byte layout is the file's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int COSMETICS_COUNT = 12;         // by CAR_STATE.model: player, police, bad guy, 9 civilians
constexpr int PLAYER_CAR_TYPE_COUNT = 18;

// Drawn-model frame: the body frame with all three axes negated.
struct LIGHT_POINT {
    float x, y, z;
    uint8_t unused[4];
};
static_assert(sizeof(LIGHT_POINT) == 16);

// Body frame: y up, front toward +z.
struct BODY_POINT {
    int16_t x, y, z;
    uint8_t unused[2];
};
static_assert(sizeof(BODY_POINT) == 8);

struct CAR_COSMETICS {
    LIGHT_POINT lightPoints[14];
    BODY_POINT wheels[4];  // front +x, rear +x, front -x, rear -x
    int16_t driveForce;
    uint16_t lightFlags;
    BODY_POINT hullPoints[12];  // 0..3 the lower corners
    int16_t halfWidth;
    int16_t halfHeight;
    int16_t halfLength;
    int16_t unused362;
};
static_assert(sizeof(CAR_COSMETICS) == 364);
static_assert(offsetof(CAR_COSMETICS, wheels) == 224);
static_assert(offsetof(CAR_COSMETICS, driveForce) == 256);
static_assert(offsetof(CAR_COSMETICS, lightFlags) == 258);
static_assert(offsetof(CAR_COSMETICS, hullPoints) == 260);
static_assert(offsetof(CAR_COSMETICS, halfWidth) == 356);
static_assert(offsetof(CAR_COSMETICS, halfLength) == 360);

// The level's twelve records, filled from its cosmetics file.
extern CAR_COSMETICS CarCosmetics[COSMETICS_COUNT];

// The built-in records of the player's car types, by PlayerCarType.
extern const std::array<CAR_COSMETICS, PLAYER_CAR_TYPE_COUNT> PlayerCarCosmetics;
