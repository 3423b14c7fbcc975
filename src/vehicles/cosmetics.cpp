// The level's cosmetics records, and the built-in records of the player's car types.
#include "vehicles/cosmetics.h"

#include <array>

// Holds the writable table of the level's records and builds a separate constant table for the
// player's car types. Each type is one row of measures in Shapes, which BuildCosmetics expands
// into lamp positions, wheel hubs, hull points and a bounding box, mirroring one side to get the
// other. This happens at compile time, so a row can be changed without touching any run-time code.
// The lamps use a frame turned about from the body's, which is why their signs differ from those
// of the wheels and hull.
CAR_COSMETICS CarCosmetics[COSMETICS_COUNT];

namespace {

// The measures a car type is built from, in body units.
struct CAR_SHAPE {
    int16_t track;       // wheel hub x
    // Negative in every row, because body y grows upward.
    int16_t rideHeight;  // wheel hub y (below the centre)
    // Body z grows forward, so the front axle is positive and the rear one negative.
    int16_t frontAxle, rearAxle;
    int16_t halfWidth, halfHeight, halfLength;
    int16_t frontCornerX, frontCornerY, frontCornerZ;  // hull corners 2, 3
    int16_t rearCornerX, rearCornerY, rearCornerZ;     // hull corners 0, 1
    // Here y grows downward and z backward: headlamps have negative z and tail lamps positive.
    float headX, headY, headZ, tailX, tailY, tailZ;   // light frame
};

constexpr int16_t DRIVE_FORCE = 7000;
constexpr uint16_t LIGHT_FLAGS = 0x0008;

// Negating or halving a 16-bit measure yields an int; the casts bring it back to 16 bits, which
// the table's values fit easily.
constexpr BODY_POINT Point(int x, int y, int z) { return {int16_t(x), int16_t(y), int16_t(z), {0, 0}}; }
constexpr LIGHT_POINT Light(float x, float y, float z) { return {x, y, z, {0, 0, 0, 0}}; }

constexpr CAR_COSMETICS BuildCosmetics(const CAR_SHAPE& s) {
    // Zeroes the whole record first, so whatever isn't assigned below, such as light point 9,
    // stays zero.
    CAR_COSMETICS c{};
    const float hx = s.headX, hy = s.headY, hz = s.headZ, tx = s.tailX, ty = s.tailY, tz = s.tailZ;
    // Light frame: the body frame turned about, so the body's +x side has negative x here.
    c.lightPoints[0] = Light(-hx, hy, hz);
    c.lightPoints[1] = Light(hx, hy, hz);
    // A second front pair, 20 further out and 10 further back than the headlamps: in the first row
    // x is 135.6 either side and z is -479.6.
    c.lightPoints[2] = Light(-(hx + 20.0f), hy, hz + 10.0f);
    c.lightPoints[3] = Light(hx + 20.0f, hy, hz + 10.0f);
    // A second rear pair, 15 further out and 8 further forward than the tail lamps.
    c.lightPoints[4] = Light(-(tx + 15.0f), ty, tz - 8.0f);
    c.lightPoints[5] = Light(tx + 15.0f, ty, tz - 8.0f);
    c.lightPoints[6] = Light(-tx, ty, tz);
    c.lightPoints[7] = Light(tx, ty, tz);
    // On the centre line, 10 above the tail lamps, since smaller y is higher in this frame.
    c.lightPoints[8] = Light(0.0f, ty - 10.0f, tz);
    // Centred 30 above the roof: a half height of 127 gives y -157.
    c.lightPoints[10] = Light(0.0f, -float(s.halfHeight) - 30.0f, 0.0f);
    // Low at the rear on the body's +x side. The ride height is negative, so the factor -0.6 puts
    // the point below the centre: -179 gives 107.4.
    c.lightPoints[11] = Light(-tx * 0.6f, float(s.rideHeight) * -0.6f, tz + 10.0f);
    c.lightPoints[12] = Light(0.0f, hy - 40.0f, hz + 90.0f);
    c.lightPoints[13] = Light(0.0f, hy - 20.0f, hz + 70.0f);
    // Order is front then rear on the +x side, then the same on the -x side.
    c.wheels[0] = Point(s.track, s.rideHeight, s.frontAxle);
    c.wheels[1] = Point(s.track, s.rideHeight, s.rearAxle);
    c.wheels[2] = Point(-s.track, s.rideHeight, s.frontAxle);
    c.wheels[3] = Point(-s.track, s.rideHeight, s.rearAxle);
    c.driveForce = DRIVE_FORCE;
    c.lightFlags = LIGHT_FLAGS;
    c.hullPoints[0] = Point(s.rearCornerX, s.rearCornerY, s.rearCornerZ);
    c.hullPoints[1] = Point(-s.rearCornerX, s.rearCornerY, s.rearCornerZ);
    c.hullPoints[2] = Point(s.frontCornerX, s.frontCornerY, s.frontCornerZ);
    c.hullPoints[3] = Point(-s.frontCornerX, s.frontCornerY, s.frontCornerZ);
    // The roof and the middle of the sills, met only when the car is on its side or its back.
    const int top = s.halfHeight, roofZ = s.halfLength / 3, sideX = s.halfWidth;
    // Roof points are drawn in by 30 from the sides and placed a third of the half length from the
    // middle: in the first row x is 158, y 127 and z 172 either way.
    c.hullPoints[4] = Point(sideX - 30, top, roofZ);
    c.hullPoints[5] = Point(-(sideX - 30), top, roofZ);
    c.hullPoints[6] = Point(sideX - 30, top, -roofZ);
    c.hullPoints[7] = Point(-(sideX - 30), top, -roofZ);
    c.hullPoints[8] = Point(sideX, 0, s.halfLength / 2);
    c.hullPoints[9] = Point(-sideX, 0, s.halfLength / 2);
    // The minus applies before the integer division, which rounds toward zero, so front and rear
    // stay symmetrical: 517 gives 258 and -258.
    c.hullPoints[10] = Point(sideX, 0, -s.halfLength / 2);
    c.hullPoints[11] = Point(-sideX, 0, -s.halfLength / 2);
    // The box is given separately from the hull corners; in every row those corners lie just
    // inside it, so keep the two in step when changing a row.
    c.halfWidth = s.halfWidth;
    c.halfHeight = s.halfHeight;
    c.halfLength = s.halfLength;
    return c;
}

// track, ride, front, rear axle; box; front corner; rear corner; head and tail lamps.
constexpr CAR_SHAPE Shapes[PLAYER_CAR_TYPE_COUNT] = {
    {186, -179, 305, -284, 188, 127, 517, 172, -117, 505, 185, -125, -515, 115.6f, 44.1f, -489.6f, 123.3f, 38.0f, 496.5f},
    {180, -172, 300, -290, 184, 122, 505, 168, -112, 495, 180, -120, -500, 112.0f, 42.0f, -480.0f, 120.0f, 36.0f, 488.0f},
    {192, -185, 320, -300, 196, 135, 540, 178, -120, 528, 190, -128, -535, 120.0f, 46.0f, -512.0f, 128.0f, 40.0f, 520.0f},
    {176, -168, 290, -270, 180, 118, 480, 164, -108, 470, 176, -115, -478, 108.0f, 40.0f, -458.0f, 116.0f, 35.0f, 465.0f},
    {195, -190, 330, -310, 200, 140, 560, 182, -124, 548, 194, -132, -556, 124.0f, 48.0f, -532.0f, 132.0f, 42.0f, 540.0f},
    {184, -176, 310, -280, 188, 126, 512, 170, -116, 500, 184, -124, -510, 114.0f, 43.0f, -486.0f, 122.0f, 37.0f, 492.0f},
    {190, -182, 315, -295, 192, 130, 530, 175, -118, 518, 188, -126, -526, 118.0f, 45.0f, -502.0f, 126.0f, 39.0f, 510.0f},
    {178, -170, 295, -275, 182, 120, 490, 166, -110, 480, 178, -118, -488, 110.0f, 41.0f, -466.0f, 118.0f, 35.0f, 474.0f},
    {198, -195, 340, -320, 204, 145, 575, 186, -128, 562, 198, -136, -570, 126.0f, 50.0f, -546.0f, 134.0f, 44.0f, 556.0f},
    {182, -174, 302, -286, 186, 124, 508, 169, -114, 498, 182, -122, -505, 113.0f, 43.0f, -483.0f, 121.0f, 37.0f, 490.0f},
    {188, -180, 312, -292, 190, 128, 522, 173, -117, 510, 186, -125, -520, 116.0f, 44.0f, -496.0f, 124.0f, 38.0f, 502.0f},
    {174, -165, 285, -265, 178, 116, 470, 162, -106, 460, 174, -113, -468, 106.0f, 39.0f, -448.0f, 114.0f, 34.0f, 455.0f},
    {194, -188, 325, -305, 198, 138, 550, 180, -122, 538, 192, -130, -546, 122.0f, 47.0f, -522.0f, 130.0f, 41.0f, 530.0f},
    {186, -178, 306, -286, 188, 127, 518, 172, -117, 506, 185, -125, -514, 115.0f, 44.0f, -490.0f, 123.0f, 38.0f, 497.0f},
    {200, -198, 350, -330, 206, 150, 590, 188, -130, 578, 200, -138, -585, 128.0f, 52.0f, -560.0f, 136.0f, 46.0f, 570.0f},
    {183, -175, 304, -284, 187, 125, 510, 170, -115, 500, 183, -123, -508, 114.0f, 43.0f, -485.0f, 122.0f, 37.0f, 491.0f},
    {190, -176, 318, -298, 194, 118, 530, 176, -108, 518, 189, -116, -526, 119.0f, 40.0f, -505.0f, 127.0f, 34.0f, 512.0f},
    {192, -174, 322, -302, 196, 114, 536, 178, -104, 524, 191, -112, -532, 121.0f, 38.0f, -510.0f, 129.0f, 32.0f, 518.0f},
};

}  // namespace

// Row i of Shapes becomes the record of car type i, so the order of the rows matters. A row too
// few would compile and leave a zeroed shape at the end.
static constexpr std::array<CAR_COSMETICS, PLAYER_CAR_TYPE_COUNT> BuildPlayerCarCosmetics() {
    std::array<CAR_COSMETICS, PLAYER_CAR_TYPE_COUNT> table{};
    for (int i = 0; i < PLAYER_CAR_TYPE_COUNT; i++) table[i] = BuildCosmetics(Shapes[i]);
    return table;
}

// constinit makes the compiler reject any run-time initialisation, so the table is ready before
// other static objects are constructed.
constinit const std::array<CAR_COSMETICS, PLAYER_CAR_TYPE_COUNT> PlayerCarCosmetics = BuildPlayerCarCosmetics();
