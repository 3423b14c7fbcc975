// The ground-plane rectangles of a car and an object: overlap, the face and depth they met
// with, and the moment in the tick they met.
#include <gtest/gtest.h>

#include <cstdlib>

#include "vehicles/collisions.h"

namespace {

GROUND_RECT Rect(int32_t x, int32_t z, int32_t angle, int32_t alongLength, int32_t alongWidth) {
    GROUND_RECT r{};
    r.centre[0] = x;
    r.centre[1] = z;
    r.angle = angle;
    r.half[0] = alongLength;
    r.half[1] = alongWidth;
    return r;
}

TEST(GroundRectTest, OverlapIsDecidedByTheReachOnEveryAxis) {
    struct OVERLAP_CASE {
        int32_t x, z, angle;
        int overlaps;
    } cases[] = {
        {0, 199, 0, 1},   {0, 201, 0, 0},   {199, 0, 0, 1},    {-201, 0, 0, 0},
        // Turned by an eighth, the square reaches 100 + 141 along the other's axes.
        {0, 240, 512, 1}, {0, 242, 512, 0}, {210, 210, 512, 0}, {140, 140, 512, 1},  // apart only along the turned square's axes
        // A quarter turn changes nothing for squares, and a half turn either.
        {0, 199, 1024, 1}, {0, 201, 2048, 0},
    };
    for (const OVERLAP_CASE& c : cases) {
        GROUND_RECT car = Rect(0, 0, 0, 100, 100), object = Rect(c.x, c.z, c.angle, 100, 100);
        EXPECT_EQ(RectsOverlap(&car, &object), c.overlaps) << c.x << "," << c.z << " @" << c.angle;
    }
}

TEST(GroundRectTest, TheContactNormalPointsFromTheCarIntoTheObject) {
    struct CONTACT_CASE {
        const char* name;
        GROUND_RECT car, object;
        int32_t nx, nz, depth;
    } cases[] = {
        // A wide wall across the car's nose: the wall's face is chosen.
        {"wall ahead", Rect(0, 0, 0, 500, 200), Rect(0, 650, 0, 200, 1000), 0, 4096, 50},
        {"wall behind", Rect(0, 0, 0, 500, 200), Rect(0, -660, 0, 200, 1000), 0, -4096, 40},
        {"wall to the right", Rect(0, 0, 0, 500, 200), Rect(380, 0, 0, 1000, 200), 4096, 0, 20},
        {"wall to the left", Rect(0, 0, 0, 500, 200), Rect(-370, 0, 0, 1000, 200), -4096, 0, 30},
        // A thin post in front of the nose: the car's own face is chosen.
        {"post ahead", Rect(0, 0, 0, 500, 200), Rect(0, 580, 0, 100, 100), 0, 4096, 20},
        {"post to the left", Rect(0, 0, 0, 500, 200), Rect(-250, 0, 0, 100, 100), -4096, 0, 50},
        // The car turned to face +x.
        {"turned car, wall ahead", Rect(0, 0, 1024, 500, 200), Rect(650, 0, 0, 1000, 200), 4096, 0, 50},
    };
    for (CONTACT_CASE& c : cases) {
        ASSERT_EQ(RectsOverlap(&c.car, &c.object), 1) << c.name;
        int32_t point[2], normal[3], depth;
        RectContact(&c.car, &c.object, point, normal, &depth);
        EXPECT_EQ(normal[0], c.nx) << c.name;
        EXPECT_EQ(normal[1], 0) << c.name;
        EXPECT_EQ(normal[2], c.nz) << c.name;
        EXPECT_EQ(depth, c.depth) << c.name;
        // The contact point lies inside both rectangles' reach along the normal: on the face.
        const int64_t along = (int64_t(point[0] - c.car.centre[0]) * normal[0] + int64_t(point[1] - c.car.centre[1]) * normal[2]) >> 12;
        EXPECT_GT(along, 0) << c.name;
    }
}

TEST(GroundRectTest, TheTimeOfImpactIsWhenTheFacesMet) {
    struct TIME_CASE {
        int32_t endZ, speed;
        int32_t expected;
    } cases[] = {
        {400, 400, 3072},  // the nose reaches the face at 800 three quarters into the tick
        {400, 800, 3584},
        {320, 400, 3891},
    };
    for (const TIME_CASE& c : cases) {
        GROUND_RECT car = Rect(0, c.endZ, 0, 500, 200), object = Rect(0, 1000, 0, 200, 1000);
        car.velocity[1] = c.speed;
        ASSERT_EQ(RectsOverlap(&car, &object), 1);
        const int32_t t = RectTimeOfImpact(&car, &object);
        EXPECT_LE(std::abs(t - c.expected), 40) << c.endZ << " " << c.speed << " gave " << t;
        // The car rectangle is left about where the two touch (its halved speeds truncate).
        EXPECT_LE(std::abs(car.centre[1] + 500 - 800), 8) << c.endZ << " " << c.speed;
    }
}

TEST(GroundRectTest, RectanglesInsideEachOtherFromTheStartKeepTheirPlace) {
    GROUND_RECT car = Rect(0, 700, 0, 500, 200), object = Rect(0, 1000, 0, 200, 1000);
    car.velocity[1] = 100;
    ASSERT_EQ(RectsOverlap(&car, &object), 1);
    EXPECT_EQ(RectTimeOfImpact(&car, &object), 4096);
    EXPECT_EQ(car.centre[1], 700);
    EXPECT_EQ(car.velocity[1], 100);
}

}  // namespace
