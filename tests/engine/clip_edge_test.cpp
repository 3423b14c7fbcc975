// The edge clippers on hand-made edges and polygons: which corners each edge appends, where a
// crossing lands, how attributes follow it, and that the output list is never overrun.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/3dfx/screen.h"
#include "Engine/polygon/clip.h"
#include "frontend/config.h"

namespace {

// Fields other than the position are zero, so a clipper's attributes can come only from its
// arguments.
TRANSFORMED_VERTEX At(float x, float y, float z) {
    TRANSFORMED_VERTEX v{};
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// Marks every field so that a field a clipper must leave alone shows that it did.
void FillWithMarks() {
    // No expected result in these tests is -7, so a field that still holds it was not written. The
    // reset leaves these values in place and only starts the list again.
    for (CLIP_VERTEX& c : ClipVertices) c = {-7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7};
    ResetClipVertices();
}

// DrawDistance is a global shared with other tests, so it is put back afterwards. The far cases
// depend on the 2000 set here, and the marks give each test an empty list to begin with.
class ClipEdgeTest : public testing::Test {
protected:
    void SetUp() override {
        savedDrawDistance_ = DrawDistance;
        DrawDistance = 2000.0f;
        FillWithMarks();
    }
    void TearDown() override { DrawDistance = savedDrawDistance_; }
    float savedDrawDistance_ = 0;
};

// The plane lies at 50 and belongs to the visible side. From 40 to 60 the cut is at t = (50 - 40)
// / 20 = 0.5, hence x = 50. An edge that ends on the plane from behind has t = 1, so the crossing
// and b coincide and both are appended.
TEST_F(ClipEdgeTest, EdgesAgainstTheNearPlane) {
    const struct {
        const char* what;
        float za, zb;
        int appended;
        float firstX, firstZ;
    } cases[] = {
        {"entering: the crossing, then b", 40, 60, 2, 50, 50},
        {"leaving: the crossing alone", 60, 40, 1, 50, 50},
        {"both on the plane: b alone", 50, 50, 1, 100, 50},
        {"both in front: b alone", 80, 90, 1, 100, 90},
        {"both behind: nothing", 10, 49.9f, 0, 0, 0},
        {"b exactly on the plane: a crossing at b, then b", 20, 50, 2, 100, 50},
        {"a exactly on the plane, b behind: the crossing is a", 50, 20, 1, 0, 50},
    };
    for (const auto& c : cases) {
        FillWithMarks();
        const TRANSFORMED_VERTEX a = At(0, 5, c.za), b = At(100, 5, c.zb);
        ClipEdgeNear(&a, &b);
        EXPECT_EQ(ClipCount, c.appended) << c.what;
        // The count and the write position must advance together while the list has room.
        EXPECT_EQ(ClipCursor, ClipVertices + c.appended) << c.what;
        // With nothing appended, the first entry holds only marks.
        if (c.appended == 0) continue;
        EXPECT_FLOAT_EQ(ClipVertices[0].x, c.firstX) << c.what;
        EXPECT_FLOAT_EQ(ClipVertices[0].y, 5) << c.what;
        // Compared exactly, unlike x and y: a cut corner must lie on the plane itself, since a
        // depth rounded to just below it would count as behind.
        EXPECT_EQ(ClipVertices[0].z, c.firstZ) << c.what;
        EXPECT_EQ(ClipVertices[0].u, -7) << c.what << ": a position-only clipper writes no texel";
    }
    // The table looks only at the first entry, so the entering edge is run again to check the
    // second.
    FillWithMarks();
    const TRANSFORMED_VERTEX a = At(0, 5, 40), b = At(100, 5, 60);
    ClipEdgeNear(&a, &b);
    EXPECT_EQ(ClipVertices[1].x, 100) << "the end vertex follows its crossing";
    EXPECT_EQ(ClipVertices[1].z, 60);
}

// The limit of 2000 is itself visible, so 2000 gives b alone while 2001 gives a crossing. From
// 3000 to 1000 the cut lies half way and b follows it.
TEST_F(ClipEdgeTest, EdgesAgainstTheDrawDistance) {
    const struct {
        const char* what;
        float za, zb;
        int appended;
        float firstZ;
    } cases[] = {
        {"b exactly at the draw distance is visible", 1000, 2000, 1, 2000},
        {"b one past it is not: the crossing alone", 1000, 2001, 1, 2000},
        {"entering from beyond", 3000, 1000, 2, 2000},
        {"both beyond", 2001, 5000, 0, 0},
        {"both inside", 100, 200, 1, 200},
    };
    for (const auto& c : cases) {
        FillWithMarks();
        const TRANSFORMED_VERTEX a = At(0, 0, c.za), b = At(10, 0, c.zb);
        // The texels are passed as u and v of a, then u and v of b. Only the depth is checked
        // here.
        ClipEdgeFarUV(&a, &b, 0, 0, 256, 128);
        EXPECT_EQ(ClipCount, c.appended) << c.what;
        if (c.appended) {
            EXPECT_EQ(ClipVertices[0].z, c.firstZ) << c.what;
        }
    }
}

// Every attribute goes with the position's t; an end vertex carries its attributes as passed.
TEST_F(ClipEdgeTest, AttributesFollowThePositionAtTheCut) {
    // Depths 0 and 100 put the near cut at t = 0.5, so each expected value is the mean of its two
    // ends: y is (0 + 200) / 2 = 100.
    const TRANSFORMED_VERTEX a = At(0, 0, 0), b = At(100, 200, 100);
    ClipEdgeNearShade(&a, &b, 0.0f, 1.0f);
    ASSERT_EQ(ClipCount, 2);
    EXPECT_FLOAT_EQ(ClipVertices[0].intensity, 0.5f);
    EXPECT_FLOAT_EQ(ClipVertices[0].x, 50);
    EXPECT_FLOAT_EQ(ClipVertices[0].y, 100);
    EXPECT_EQ(ClipVertices[1].intensity, 1.0f);
    EXPECT_EQ(ClipVertices[0].r, -7) << "a shade clipper writes no colour";

    FillWithMarks();
    // All values of a come first, then all of b, each in the order r, g, b, u, v, shine u, shine
    // v. Thus g runs from 100 to 55 and is 77.5 at the cut, and v runs from 256 to 0 and is 128.
    ClipEdgeNearRGBUVUV(&a, &b, 0, 100, 200, 0, 256, 10, 20, 255, 55, 0, 64, 0, 30, 40);
    ASSERT_EQ(ClipCount, 2);
    const CLIP_VERTEX& cut = ClipVertices[0];
    EXPECT_FLOAT_EQ(cut.r, 127.5f);
    EXPECT_FLOAT_EQ(cut.g, 77.5f);
    EXPECT_FLOAT_EQ(cut.b, 100);
    EXPECT_FLOAT_EQ(cut.u, 32);
    EXPECT_FLOAT_EQ(cut.v, 128);
    EXPECT_FLOAT_EQ(cut.shineU, 20);
    EXPECT_FLOAT_EQ(cut.shineV, 30);
    EXPECT_EQ(cut.intensity, -7);
    const CLIP_VERTEX& end = ClipVertices[1];
    EXPECT_EQ(end.r, 255);
    EXPECT_EQ(end.shineV, 40);

    // Beyond the draw distance the same edge runs the other way round.
    FillWithMarks();
    const TRANSFORMED_VERTEX nearEnd = At(0, 0, 1000), farEnd = At(0, 0, 3000);
    ClipEdgeFarRGBUV(&farEnd, &nearEnd, 200, 0, 0, 256, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(ClipCount, 2);
    EXPECT_FLOAT_EQ(ClipVertices[0].r, 100);
    EXPECT_FLOAT_EQ(ClipVertices[0].u, 128);
    // The list is not reset, so these two edges append behind the earlier pair. Both leave the
    // visible range and add only their crossing, giving 2 + 1 + 1 = 4 entries.
    ClipEdgeFarRGB(&nearEnd, &farEnd, 0, 0, 0, 0, 80, 0);
    ClipEdgeFarShade(&nearEnd, &farEnd, 1, 0);
    EXPECT_EQ(ClipCount, 4);
    EXPECT_FLOAT_EQ(ClipVertices[2].g, 40);
    EXPECT_FLOAT_EQ(ClipVertices[3].intensity, 0.5f);
}

// Walks a polygon's edges (0,1) (1,2) ... with the position-only near clipper.
int ClipNearOutline(const std::vector<float>& depths) {
    std::vector<TRANSFORMED_VERTEX> v;
    // The x and y values only tell corners apart; the number appended depends on depth alone. All
    // vertices are stored before any address is taken, because growing the vector would move them.
    for (size_t k = 0; k < depths.size(); k++) v.push_back(At(float(k & 1) * 100, float(k & 2) * 50, depths[k]));
    ResetClipVertices();
    // The modulo closes the outline with the edge from the last vertex back to the first.
    for (size_t k = 0; k < v.size(); k++) ClipEdgeNear(&v[k], &v[(k + 1) % v.size()]);
    return ClipCount;
}

// Every visible corner appears once, and every passage through the plane adds one. A quad with
// three in gives 3 + 2 = 5; a triangle with one in gives 1 + 2 = 3. A corner on the plane counts
// as visible and adds no crossing when its neighbours are in front.
TEST_F(ClipEdgeTest, WholePolygonsLeaveTheExpectedCorners) {
    const struct {
        const char* what;
        std::vector<float> depths;
        int corners;
    } cases[] = {
        {"triangle all in", {100, 100, 100}, 3},
        {"triangle all out", {10, 10, 10}, 0},
        {"triangle one in", {100, 10, 10}, 3},
        {"triangle two in", {100, 100, 10}, 4},
        {"triangle touching the plane", {50, 100, 100}, 3},
        {"quad all in", {100, 100, 100, 100}, 4},
        {"quad one in", {10, 100, 10, 10}, 3},
        {"quad two in", {100, 100, 10, 10}, 4},
        {"quad three in", {100, 100, 100, 10}, 5},
        {"quad all out", {0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipNearOutline(c.depths), c.corners) << c.what;
        // Safe to index by the count only because no row exceeds five corners; past the limit the
        // count is larger than the list.
        for (int k = 0; k < ClipCount; k++) EXPECT_GE(ClipVertices[k].z, NEAR_PLANE_Z) << c.what;
    }
}

// A quad whose corners alternate about the plane (not convex or not planar) would need six
// entries: the sixth is counted, so the routines refuse it, but never written.
TEST_F(ClipEdgeTest, ASixthCornerIsCountedButNeverWritten) {
    // The four edges leave, enter, leave and enter, appending 1 + 2 + 1 + 2 = 6.
    EXPECT_EQ(ClipNearOutline({100, 10, 100, 10}), 6);
    EXPECT_EQ(ClipCursor, ClipVertices + CLIP_VERTEX_LIMIT);
    const TRANSFORMED_VERTEX a = At(0, 0, 100), b = At(0, 0, 200);
    // An edge wholly in front appends one corner, so the count goes on to 7 while the write
    // position stays. The count therefore reveals the overflow, and the position alone does not.
    ClipEdgeNear(&a, &b);
    EXPECT_EQ(ClipCount, 7);
    EXPECT_EQ(ClipCursor, ClipVertices + CLIP_VERTEX_LIMIT) << "a full list stays full";
}

}  // namespace
