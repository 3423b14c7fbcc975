// The 2-D tests on integer points and the clip of a segment to a rectangle.
#include <gtest/gtest.h>

#include <climits>

#include "platform/maths.h"

namespace {

struct PointCase {
    int32_t x, y;
    int inside;
};

// The slanted side is the line x + y = 10: (5, 5) lies on it and counts as inside, while (6, 5)
// adds up to 11 and is outside.
TEST(GeometryTest, PointInTriangleCountsEdgesAndCornersAsInside) {
    const INT_POINT triangle[3] = {{0, 0}, {0, 10}, {10, 0}};
    const PointCase cases[] = {
        {2, 2, 1},  {0, 5, 1},  {5, 5, 1},   {5, 0, 1},  {0, 0, 1}, {0, 10, 1},
        {10, 0, 1}, {-1, 5, 0}, {6, 5, 0},   {5, -1, 0}, {11, 0, 0}, {0, 11, 0},
    };
    for (const PointCase& c : cases) EXPECT_EQ(PointInTriangle(c.x, c.y, triangle), c.inside) << c.x << "," << c.y;
    // The same corners in the opposite order. A point well inside is then refused, so callers have
    // to pass triangles in the first order.
    const INT_POINT reversed[3] = {{0, 0}, {10, 0}, {0, 10}};
    EXPECT_EQ(PointInTriangle(2, 2, reversed), 0) << "the interior is fixed by the winding";
}

TEST(GeometryTest, PointInQuadCountsEdgesAndCornersAsInside) {
    const INT_POINT quad[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const PointCase cases[] = {
        {5, 5, 1}, {10, 5, 1}, {5, 10, 1}, {0, 0, 1}, {10, 10, 1}, {11, 5, 0}, {5, -1, 0}, {-1, -1, 0},
    };
    for (const PointCase& c : cases) EXPECT_EQ(PointInQuad(c.x, c.y, quad), c.inside) << c.x << "," << c.y;
}

TEST(GeometryTest, PointTestsStayExactAtTheEndsOfTheRange) {
    // Edge products here reach 1.6e19, past what 64 bits hold.
    const INT_POINT triangle[3] = {{-2000000000, -2000000000}, {-2000000000, 2000000000}, {2000000000, -2000000000}};
    // The long side is the line x + y = 0, so a single step decides: (0, 0) is on it, (1, 0) is
    // outside and (0, -1) inside. The last point adds up to -1 and passes that side, but lies
    // beyond the other corners and is refused.
    const PointCase cases[] = {
        {0, 0, 1}, {1, 0, 0}, {0, -1, 1}, {-2000000000, 2000000000, 1}, {INT32_MAX, INT32_MIN, 0},
    };
    for (const PointCase& c : cases) EXPECT_EQ(PointInTriangle(c.x, c.y, triangle), c.inside) << c.x << "," << c.y;
    // The sides are 4294967295 long, more than a signed 32-bit difference can hold.
    const INT_POINT quad[4] = {{INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MIN}};
    EXPECT_EQ(PointInQuad(0, 0, quad), 1);
    EXPECT_EQ(PointInQuad(INT32_MAX, INT32_MIN, quad), 1);
}

TEST(GeometryTest, PointInPolygonTakesEitherWinding) {
    const FLOAT_POINT forward[5] = {{0, 0}, {10, 0}, {12, 6}, {5, 10}, {-2, 6}};
    FLOAT_POINT backward[5];
    // The same corners in reverse order; both versions must give the same answer, unlike the
    // triangle test, which depends on the winding.
    for (int i = 0; i < 5; i++) backward[i] = forward[4 - i];
    // (11, 3) is the middle of the side from (10, 0) to (12, 6) and counts as inside. (0.5, 9)
    // lies within the polygon's bounding box but above its upper left side, which is at about 7.4
    // there.
    const struct {
        float x, y;
        int inside;
    } cases[] = {
        {5, 5, 1}, {5, 0, 1}, {10, 0, 1}, {11, 3, 1}, {0.5f, 9, 0}, {5, -0.5f, 0}, {13, 6, 0}, {5, 10.5f, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointInPolygon(5, forward, c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(PointInPolygon(5, backward, c.x, c.y), c.inside) << c.x << "," << c.y << " reversed";
    }
}

// The result is 1 for a meeting point, 0 for none and 2 when both segments lie on one line,
// whether they overlap or not. Coordinates are rounded to the nearest integer with halves going
// away from zero: 0.5 gives 1, -0.5 gives -1 and 1.5 gives 2. For thirds, 4/3 gives 1 and 5/3
// gives 2.
TEST(GeometryTest, IntersectSegmentsMeetsMissesAndRounds) {
    const struct {
        const char* what;
        INT_POINT p1, p2, p3, p4;
        int result;
        int32_t x, y;
    } cases[] = {
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, 5, 5},
        {"short of the other line", {0, 0}, {10, 0}, {20, -5}, {20, 5}, 0, 0, 0},
        {"parallel apart", {0, 0}, {10, 0}, {0, 5}, {10, 5}, 0, 0, 0},
        {"overlapping on one line", {0, 0}, {10, 0}, {5, 0}, {15, 0}, 2, 0, 0},
        {"apart on one line", {0, 0}, {10, 0}, {20, 0}, {30, 0}, 2, 0, 0},
        {"touching at an end", {0, 0}, {10, 0}, {10, -5}, {10, 5}, 1, 10, 0},
        {"half rounds up", {0, 0}, {1, 1}, {0, 1}, {1, 0}, 1, 1, 1},
        {"minus half rounds down", {0, 0}, {-1, -1}, {0, -1}, {-1, 0}, 1, -1, -1},
        {"one and a half", {0, 0}, {3, 1}, {0, 1}, {3, 0}, 1, 2, 1},
        {"four thirds", {0, 0}, {2, 6}, {0, 4}, {3, 4}, 1, 1, 4},
        {"five thirds", {0, 0}, {2, 6}, {0, 5}, {3, 5}, 1, 2, 5},
        {"minus five thirds", {0, 0}, {-2, -6}, {0, -5}, {-3, -5}, 1, -2, -5},
        {"the whole range", {INT32_MIN, 0}, {INT32_MAX, 0}, {5, INT32_MIN}, {5, INT32_MAX}, 1, 5, 0},
        {"wide diagonals",
         {-2000000000, -2000000000},
         {2000000000, 2000000000},
         {-2000000000, 2000000000},
         {2000000000, -2000000000},
         1,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No row expects these values, so a result of 1 that left the point unwritten would fail.
        int32_t x = -12345, y = -12345;
        ASSERT_EQ(IntersectSegments(c.p1, c.p2, c.p3, c.p4, &x, &y), c.result);
        // The coordinates in rows with result 0 or 2 are only fillers and are not compared.
        if (c.result != 1) continue;
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// ---- Clipping ------------------------------------------------------------------------------

constexpr INT_POINT UNTOUCHED = {-999, -999};

// The result is 1 only when the segment was cut and part of it remains. It is 0 both for a segment
// wholly inside and for one wholly outside, so 0 alone does not tell a caller which it was. The
// point past the corner lies on the line x + y = 210, which misses the corner (100, 100).
TEST(GeometryClipTest, OnlyTheEndsThatCrossTheBorderAreWritten) {
    const CLIP_RECT rect = {0, 0, 100, 100};
    const struct {
        const char* what;
        INT_POINT p0, p1;
        int result;
        INT_POINT start, end;
    } cases[] = {
        {"a point", {50, 50}, {50, 50}, 0, UNTOUCHED, UNTOUCHED},
        {"inside", {10, 10}, {90, 90}, 0, UNTOUCHED, UNTOUCHED},
        {"along the border", {0, 0}, {100, 0}, 0, UNTOUCHED, UNTOUCHED},
        {"out through the right", {50, 50}, {150, 50}, 1, UNTOUCHED, {100, 50}},
        {"in through the left", {-50, 50}, {50, 50}, 1, {0, 50}, UNTOUCHED},
        {"across", {-50, 50}, {150, 50}, 1, {0, 50}, {100, 50}},
        {"across backwards", {150, 50}, {-50, 50}, 1, {100, 50}, {0, 50}},
        {"corner to corner", {-10, -10}, {110, 110}, 1, {0, 0}, {100, 100}},
        {"parallel outside", {150, 0}, {150, 100}, 0, UNTOUCHED, UNTOUCHED},
        {"past a corner", {160, 50}, {50, 160}, 0, UNTOUCHED, UNTOUCHED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both are reset for every row, so an end that was not cut shows up as still holding the
        // marker.
        INT_POINT start = UNTOUCHED, end = UNTOUCHED;
        EXPECT_EQ(ClipSegmentToRect(&rect, c.p0, c.p1, &start, &end), c.result);
        EXPECT_EQ(start.x, c.start.x);
        EXPECT_EQ(start.y, c.start.y);
        EXPECT_EQ(end.x, c.end.x);
        EXPECT_EQ(end.y, c.end.y);
    }
}

// The quotient numerator / denominator is a position along the segment. A positive denominator can
// raise enter: 5/10 moves it from 0.2 to 0.5, and 1/10 changes nothing. A negative one can lower
// leave: -5/-10 moves it from 0.8 to 0.5. The edge rejects when the two would cross, as 9/10 is
// past 0.8. A zero denominator means the segment is parallel to the edge, and only the numerator's
// sign decides.
TEST(GeometryClipTest, EachEdgeNarrowsOrRejects) {
    const struct {
        int64_t denominator, numerator;
        int kept;
        float enter, leave;
    } cases[] = {
        {0, 1, 0, 0.2f, 0.8f},   {0, 0, 1, 0.2f, 0.8f},   {0, -5, 1, 0.2f, 0.8f},
        {10, 5, 1, 0.5f, 0.8f},  {10, 1, 1, 0.2f, 0.8f},  {10, 9, 0, 0.2f, 0.8f},
        {-10, -5, 1, 0.2f, 0.5f}, {-10, -9, 1, 0.2f, 0.8f}, {-10, -1, 0, 0.2f, 0.8f},
    };
    for (const auto& c : cases) {
        float enter = 0.2f, leave = 0.8f;
        EXPECT_EQ(ClipSegmentEdge(c.denominator, c.numerator, &enter, &leave), c.kept)
            << c.numerator << "/" << c.denominator;
        // Checked for rejected rows too: a rejection must leave both limits as they were.
        EXPECT_FLOAT_EQ(enter, c.enter) << c.numerator << "/" << c.denominator;
        EXPECT_FLOAT_EQ(leave, c.leave) << c.numerator << "/" << c.denominator;
    }
}

TEST(GeometryClipTest, ClippedPointsFollowTheRoundingMode) {
    RestoreFPU();  // from the standard mode, whatever an earlier test in this process left set
    // The rectangle is tall enough that only its right side cuts. That happens halfway along, at x
    // = 100, where y is 65.5 or -65.5, exactly between two integers.
    const CLIP_RECT rect = {0, -1000, 100, 1000};
    INT_POINT start = UNTOUCHED, up = UNTOUCHED, down = UNTOUCHED;
    ASSERT_EQ(ClipSegmentToRect(&rect, {0, 0}, {200, 131}, &start, &up), 1);
    ASSERT_EQ(ClipSegmentToRect(&rect, {0, 0}, {200, -131}, &start, &down), 1);
    EXPECT_EQ(up.y, 66) << "65.5 to nearest";
    EXPECT_EQ(down.y, -66);

    SetFastFPU();
    ClipSegmentToRect(&rect, {0, 0}, {200, 131}, &start, &up);
    ClipSegmentToRect(&rect, {0, 0}, {200, -131}, &start, &down);
    // Put back before the checks, so that the fast mode does not stay on for the tests that
    // follow.
    RestoreFPU();
    EXPECT_EQ(up.x, 100);
    EXPECT_EQ(up.y, 65) << "truncated in the fast mode";
    EXPECT_EQ(down.y, -65);
    // The segments begin on the left border, which counts as inside, so the start was never
    // written by any of the four calls.
    EXPECT_EQ(start.x, UNTOUCHED.x);
}

}  // namespace
