// The clipped polygon routines on the recording Glide library: the triangles each one hands to
// the clipping draw for polygons cut by the near plane or the draw distance, corner by corner.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/polygon/clip.h"
#include "Engine/polygon/polygons.h"
#include "Engine/polygon/shine.h"
#include "fake_glide.h"
#include "frontend/config.h"

namespace {

std::vector<GrVertex> Drawn;  // three corners per clipping draw

// Stands in for both clipping draws, so its signature must fit both pointers. The vertices are
// copied, which keeps them after the calling routine has ended.
void KeepTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
    Drawn.push_back(*a);
    Drawn.push_back(*b);
    Drawn.push_back(*c);
}

// Sets up a polygon in memory, runs one routine on it and inspects the triangles kept in Drawn.
// Tests call Place for the vertices and Polygon for the record before they call the routine.
class ClipPolygonTest : public FakeGlideTest {
protected:
    void SetUp() override {
        FakeGlideTest::SetUp();
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        // An identity matrix with no translation makes the depths given in a test the depths that
        // are compared with the planes.
        IdentityMatrix(&identity_);
        CurrentMatrix = &identity_;
        const float t[3] = {0, 0, 0};
        SetTransformTranslation(t);
        NeedsScreenClip = 0;
        ForcedBlendMode = 0;
        ModelLightCount = 0;
        ShineMode = 0;
        savedDrawDistance_ = DrawDistance;
        DrawDistance = 2000;
        ResetAdditiveTriangles();
        // The real pointers are saved before they are replaced, and TearDown puts them back before
        // the base class cleans up.
        saved_ = RenderInterface.guDrawTriangleWithClip;
        savedExt_ = RenderInterface.guDrawTriangleWithClipExt;
        RenderInterface.guDrawTriangleWithClip = KeepTriangle;
        RenderInterface.guDrawTriangleWithClipExt = KeepTriangle;
        Begin();
    }
    void TearDown() override {
        RenderInterface.guDrawTriangleWithClip = saved_;
        RenderInterface.guDrawTriangleWithClipExt = savedExt_;
        DrawDistance = savedDrawDistance_;
        ResetAdditiveTriangles();
        FakeGlideTest::TearDown();
    }

    // Gives the next draw a new transform stamp and empty records. SetUp calls it once; a test
    // that draws again with other vertices must call it again. It does not empty the additive
    // queue, which has its own reset.
    void Begin() {
        TransformStamp++;
        Drawn.clear();
        FakeCalls.clear();
    }

    // Camera space is model space here. Vertex 0 near the camera, 1 and 2 at depth 100.
    void Place(std::vector<VECTOR> v) {
        // The fixture keeps the vector because CurrentVertices points into it; a temporary would
        // be gone before the routine reads it.
        vertices_ = std::move(v);
        CurrentVertices = vertices_.data();
    }

    // Vertices 0..n-1; vertex k has u = 90 k, v = 10 k, colour (30 k, 60, 90 + k), normal k.
    uint8_t* Polygon(uint8_t type) {
        const POLYGON_LAYOUT L = LayoutOfType(type);
        // Twice the record's size, all zero, so the position just after the record, where a
        // routine leaves CurrentPolygon, is still inside the buffer.
        polygon_.assign(size_t(L.size) * 2, 0);
        polygon_[0] = type;
        for (int k = 0; k < L.vertexCount; k++) std::memcpy(&polygon_[8 + 4 * k], &k, 4);
        // An offset of 0 in the layout means that the type has no such field. Byte 0 holds the
        // type, so no real field can start there.
        if (L.normals)
            for (int k = 0; k < L.vertexCount; k++) std::memcpy(&polygon_[size_t(L.normals + 4 * k)], &k, 4);
        if (L.texels) {
            float* uv = PolygonFloats(polygon_.data(), L.texels);
            for (int k = 0; k < L.vertexCount; k++) uv[2 * k] = 90.0f * k, uv[2 * k + 1] = 10.0f * k;
        }
        float* colour = PolygonFloats(polygon_.data(), L.colour);
        // Types without a colour per vertex still have one face colour, written as the triple for
        // k = 0: (0, 60, 90).
        for (int k = 0; k < (L.colours ? L.colours : 1); k++)
            colour[3 * k] = 30.0f * k, colour[3 * k + 1] = 60, colour[3 * k + 2] = 90.0f + k;
        // The routines advance CurrentPolygon, so the start is also returned for tests that check
        // the step or draw the record again.
        CurrentPolygon = polygon_.data();
        return polygon_.data();
    }

    // Reads the table at the whole part of the depth, so expected values should be asked for at
    // whole depths, such as 50 for a near cut.
    float Oow(float depth) const { return ReciprocalTable[int(depth)]; }

    MATRIX identity_;
    std::vector<VECTOR> vertices_;
    std::vector<uint8_t> polygon_;
    float savedDrawDistance_ = 0;
    guDrawTriangleWithClip_t saved_ = nullptr, savedExt_ = nullptr;
};

// Edges (0,1) and (2,0) cross the plane at 50 and edge (1,2) lies in front, which leaves four
// corners. From the visible end, either cut is (100 - 50) / (100 - 10) = 50/90 of the way.
const std::vector<VECTOR> kOneBehind = {{0, 0, 10, 1}, {100, 0, 100, 1}, {0, 100, 100, 1}};
// On edge (0,1) the cut is at t = 50/90 from vertex 1: u = 90 - 90 t = 40, x = 100 - 100 t.
constexpr float kCutU01 = 40.0f;

// A clipped outline of n corners is drawn as n - 2 triangles: four corners give 2, five give 3.
// The alternating quad would need six corners, more than the list holds, so nothing is drawn.
TEST_F(ClipPolygonTest, HowManyTrianglesEachCutDraws) {
    const struct {
        const char* what;
        uint8_t type;
        std::vector<VECTOR> v;
        size_t triangles;
    } cases[] = {
        {"all in front", 0, {{0, 0, 100, 1}, {100, 0, 100, 1}, {0, 100, 100, 1}}, 1},
        {"all behind", 0, {{0, 0, 10, 1}, {100, 0, 20, 1}, {0, 100, 49, 1}}, 0},
        {"nearest vertex exactly on the plane", 0, {{0, 0, 50, 1}, {100, 0, 100, 1}, {0, 100, 100, 1}}, 1},
        {"one vertex behind: four corners", 4, kOneBehind, 2},
        {"one in front: three corners", 2, {{0, 0, 100, 1}, {100, 0, 10, 1}, {0, 100, 10, 1}}, 1},
        {"quad one behind: five corners", 5, {{0, 0, 10, 1}, {100, 0, 100, 1}, {100, 100, 100, 1}, {0, 100, 100, 1}}, 3},
        {"gouraud quad all in", 3, {{0, 0, 99, 1}, {100, 0, 100, 1}, {100, 100, 100, 1}, {0, 100, 100, 1}}, 2},
        {"quad alternating about the plane is refused", 1,
         {{0, 0, 100, 1}, {100, 0, 10, 1}, {100, 100, 100, 1}, {0, 100, 10, 1}}, 0},
    };
    for (const auto& c : cases) {
        Begin();
        Place(c.v);
        const uint8_t* p = Polygon(c.type);
        RoutinesForClipMode(1)[c.type](0);
        EXPECT_EQ(Drawn.size(), 3 * c.triangles) << c.what;
        // The step to the next record must happen even when nothing is drawn; otherwise the caller
        // would read the same polygon again.
        EXPECT_EQ(CurrentPolygon, p + PolygonSizeTable[c.type]) << c.what;
        EXPECT_EQ(CountCalls(FAKE_grDrawTriangle), 0) << c.what << ": only the clipping draw is used";
    }
}

// Textured triangle: corners p01, 1, 2, p20, drawn (p01, 2, 1) and (p01, 2, p20).
TEST_F(ClipPolygonTest, TexturedTriangleCornersKeepTheirOwnTexels) {
    Place(kOneBehind);
    Polygon(4);
    DrawTexturedTriangleNearClip(0);
    ASSERT_EQ(Drawn.size(), 6u);
    const float o50 = Oow(50), o100 = Oow(100);
    const GrVertex* t = Drawn.data();
    EXPECT_EQ(t[0].oow, o50);
    // The texel is stored multiplied by the reciprocal depth, so each expected u is scaled by the
    // value for its own corner: 50 at a cut, 100 at an original vertex.
    EXPECT_FLOAT_EQ(t[0].tmuvtx[0].sow, kCutU01 * o50);
    EXPECT_EQ(t[1].oow, o100);
    EXPECT_FLOAT_EQ(t[1].tmuvtx[0].sow, 180 * o100) << "vertex 2";
    EXPECT_FLOAT_EQ(t[2].tmuvtx[0].sow, 90 * o100) << "vertex 1";
    // Both triangles start from the same corner, p01.
    EXPECT_EQ(t[3].x, t[0].x);
    EXPECT_EQ(t[5].oow, o50) << "p20";
    // On edge (2,0) the cut is 50/90 of the way from vertex 2 (u 180) to vertex 0 (u 0).
    EXPECT_FLOAT_EQ(t[5].tmuvtx[0].sow, 80 * o50);
    for (int i = 0; i < 6; i++) EXPECT_EQ(t[i].r, 0) << "face colour of vertex 0's triple";
}

// Gouraud textured triangle: corners 2, p20, p01, 1, drawn (2, p01, p20) and (2, p01, 1).
TEST_F(ClipPolygonTest, GouraudCornersCarryInterpolatedColours) {
    Place(kOneBehind);
    Polygon(6);
    DrawGouraudTexturedTriangleNearClip(0);
    ASSERT_EQ(Drawn.size(), 6u);
    const GrVertex* t = Drawn.data();
    EXPECT_EQ(t[0].r, 60) << "vertex 2";
    EXPECT_EQ(t[0].oow, Oow(100));
    EXPECT_EQ(t[1].oow, Oow(50)) << "p01";
    // Vertex 1 has red 30 and vertex 0 has 0, so 5/9 of the way leaves about 13.3. The cut p20
    // starts from 60 and keeps about 26.7.
    EXPECT_FLOAT_EQ(t[1].r, 30 - 30 * (50.0f / 90.0f));
    EXPECT_FLOAT_EQ(t[1].tmuvtx[0].sow, kCutU01 * Oow(50));
    EXPECT_FLOAT_EQ(t[2].r, 60 - 60 * (50.0f / 90.0f)) << "p20";
    EXPECT_EQ(t[5].r, 30) << "vertex 1";
    EXPECT_EQ(t[5].tmuvtx[0].sow, 90 * Oow(100));
}

// The cut interpolates the intensity first and then scales the face colour (0, 60, 90). Between
// 0.9 and 0.0 it is 0.9 - 0.5 = 0.4, so green at p01 is 24. Normal k belongs to vertex k, so the
// three intensities follow the vertices.
TEST_F(ClipPolygonTest, LitGouraudCornersTakeTheFaceColourTimesTheCutIntensity) {
    Place(kOneBehind);
    Polygon(18);
    VertexIntensities[0] = 0.0f;
    VertexIntensities[1] = 0.9f;
    VertexIntensities[2] = 1.0f;
    DrawLitGouraudTriangleNearClip(0);
    ASSERT_EQ(Drawn.size(), 6u);
    const float i01 = 0.9f - 0.9f * (50.0f / 90.0f);
    EXPECT_FLOAT_EQ(Drawn[1].g, 60 * i01) << "p01";
    EXPECT_FLOAT_EQ(Drawn[0].b, 90) << "vertex 2 at full intensity";
}

TEST_F(ClipPolygonTest, ShineModesDrawAndQueueTheCutTriangles) {
    const struct {
        uint8_t mode;
        size_t drawn;
        int32_t queued;
    } cases[] = {{0, 2, 0}, {1, 2, 2}, {2, 0, 2}};
    for (const auto& c : cases) {
        Begin();
        // Without this the triangles queued by the previous row would be added to this row's
        // count.
        ResetAdditiveTriangles();
        Place(kOneBehind);
        Polygon(22);
        ShineMode = c.mode;
        ShineLevel = 77;
        ShineTexCoords[1] = {200, 100};
        DrawLitGouraudTexturedTriangleNearClip(0);
        EXPECT_EQ(Drawn.size(), 3 * c.drawn) << int(c.mode);
        ASSERT_EQ(AdditiveTriangleCount, c.queued) << int(c.mode);
        // Entry 1 is the second of two queued triangles, so it belongs to this row only when
        // something was queued.
        if (!c.queued) continue;
        const ADDITIVE_TRIANGLE& q = AdditiveTriangles[1];
        EXPECT_EQ(q.vertices[0].r, 77);
        EXPECT_EQ(q.clip, 1);
        EXPECT_FLOAT_EQ(q.vertices[2].tmuvtx[0].sow, 200 * q.vertices[2].oow) << "vertex 1's shine texel";
    }
}

TEST_F(ClipPolygonTest, Direct3DKeepsDepthAndUnsnappedPositions) {
    Place(kOneBehind);
    Polygon(4);
    DrawTexturedTriangleNearClipD3D(0);
    ASSERT_EQ(Drawn.size(), 6u);
    EXPECT_EQ(Drawn[0].z, 50);
    EXPECT_EQ(Drawn[1].z, 100);
    // The projection scale at depth 100; vertex 1 has x = 100, so its screen position is 100 times
    // this plus the centre, with no rounding to a grid.
    const float f = Oow(100) * FocalLength;
    EXPECT_FLOAT_EQ(Drawn[2].x, 100 * f + ScreenCentre.x) << "vertex 1";
}

// A vertex at exactly 2000 still counts as visible, while 2001 is cut. One vertex beyond gives a
// triangle four corners and a quad five, hence 2 and 3 triangles.
TEST_F(ClipPolygonTest, DrawDistanceCuts) {
    const struct {
        const char* what;
        uint8_t type;
        std::vector<VECTOR> v;
        size_t triangles;
    } cases[] = {
        {"farthest vertex on the plane: whole", 4, {{0, 0, 2000, 1}, {100, 0, 100, 1}, {0, 100, 100, 1}}, 1},
        {"one vertex one past it", 4, {{0, 0, 2001, 1}, {100, 0, 100, 1}, {0, 100, 100, 1}}, 2},
        {"wholly beyond", 5, {{0, 0, 3000, 1}, {100, 0, 3000, 1}, {100, 100, 3000, 1}, {0, 100, 3000, 1}}, 0},
        {"gouraud triangle is cut, not dropped", 2, {{0, 0, 4000, 1}, {100, 0, 100, 1}, {0, 100, 100, 1}}, 2},
        {"lit gouraud quad is cut, not dropped", 19,
         {{0, 0, 4000, 1}, {100, 0, 100, 1}, {100, 100, 100, 1}, {0, 100, 100, 1}}, 3},
    };
    for (const auto& c : cases) {
        Begin();
        Place(c.v);
        const uint8_t* p = Polygon(c.type);
        RoutinesForClipMode(2)[c.type](0);
        EXPECT_EQ(Drawn.size(), 3 * c.triangles) << c.what;
        EXPECT_EQ(CurrentPolygon, p + PolygonSizeTable[c.type]) << c.what;
        // The reciprocal falls as depth grows, so a value no smaller than that for 2000 means that
        // the corner is not beyond the draw distance.
        for (const GrVertex& g : Drawn) EXPECT_GE(g.oow, Oow(2000)) << c.what;
    }
}

TEST_F(ClipPolygonTest, FarGouraudColourIsInterpolatedAtTheCut) {
    // Vertex 0 at 3900: on edge (2,0) the cut at 2000 lies 1900/3800 = half way from vertex 2.
    Place({{0, 0, 3900, 1}, {100, 0, 100, 1}, {0, 100, 100, 1}});
    Polygon(2);
    DrawGouraudTriangleFarClip(0);
    ASSERT_EQ(Drawn.size(), 6u);
    EXPECT_EQ(Drawn[0].r, 60) << "vertex 2";
    EXPECT_FLOAT_EQ(Drawn[2].r, 30) << "p20, half way between 60 and 0";
    // Blue runs from 92 at vertex 2 to 90 at vertex 0, so half way it is 91. This shows that every
    // colour channel is cut, not just red.
    EXPECT_FLOAT_EQ(Drawn[2].b, 91);
}

TEST_F(ClipPolygonTest, FarLitTexturedIgnoresDynamicLight) {
    Place({{0, 0, 3000, 1}, {100, 0, 100, 1}, {0, 100, 100, 1}});
    uint8_t* p = Polygon(20);
    // Polygon leaves the plane index at 0. Using 3 shows that the face intensity is looked up
    // through the record.
    reinterpret_cast<MODEL_POLYGON*>(p)->plane = 3;
    FaceIntensities[3] = 0.5f;
    // The last two fields are the square of the radius 500 and its reciprocal, so they must change
    // with it.
    DynamicLights[0] = {0, 0, 100, 500, 255, 255, 255, 500.0f * 500.0f, 1.0f / (500.0f * 500.0f)};
    ModelLights[0] = 0;
    ModelLightCount = 1;
    DrawLitTexturedTriangleFarClip(0);
    ASSERT_EQ(Drawn.size(), 6u);
    // Face blue 90 times the intensity 0.5 gives 45 at every corner, although a light lies within
    // reach.
    for (const GrVertex& g : Drawn) EXPECT_EQ(g.b, 45);
    Begin();
    Place({{0, 0, 30, 1}, {100, 0, 100, 1}, {0, 100, 100, 1}});
    // The far routine has moved past the record, so it is pointed to again. Vertex 0 now sits at
    // 30, behind the near plane, which makes the near routine cut the same polygon into two
    // triangles.
    CurrentPolygon = p;
    DrawLitTexturedTriangleNearClip(0);
    ASSERT_EQ(Drawn.size(), 6u);
    EXPECT_GT(Drawn[1].b, 45) << "near the light the near routine adds it";
    ModelLightCount = 0;
}

}  // namespace

namespace {

TEST(ClipRoutineTables, EveryDrawnTypeHasItsOwnClippedRoutineInBothBackEnds) {
    // Fills the routine tables before they are read; this test has no fixture to do it.
    InstallPolygonRoutines(1);
    const struct {
        POLYGON_TABLE table;
        int type;
        POLYGON_ROUTINE routine;
    } cases[] = {
        {GLIDE_CLIP_NEAR, 5, DrawTexturedQuadNearClip},
        {GLIDE_CLIP_NEAR, 5 | POLY_TRANSLUCENT, DrawTexturedQuadNearClip},
        {D3D_CLIP_NEAR, 22, DrawLitGouraudTexturedTriangleNearClipD3D},
        {GLIDE_CLIP_FAR, 2, DrawGouraudTriangleFarClip},
        {GLIDE_CLIP_FAR, 19 | POLY_TRANSLUCENT, DrawLitGouraudQuadFarClip},
        {D3D_CLIP_FAR, 3, DrawGouraudQuadFarClipD3D},
        {D3D_CLIP_FAR, 18, DrawLitGouraudTriangleFarClipD3D},
        {D3D_CLIP_FAR, 23, DrawLitGouraudTexturedQuadFarClipD3D},
        {GLIDE_CLIP_NEAR, 8, SkipPolygon},
        {D3D_CLIP_FAR, 40, SkipPolygon},
    };
    // A type with the translucent bit has its own table entry but leads to the same routine as the
    // plain type. The rows for types 8 and 40 expect the skipping routine, so those entries are
    // still callable.
    for (const auto& c : cases) EXPECT_EQ(PolygonRoutineTable[c.table][c.type], c.routine) << c.table << " " << c.type;
}

}  // namespace
