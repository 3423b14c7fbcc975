// The polygon routines on the recording Glide library: what reaches the render interface for
// one hand-placed polygon, its state calls, its rejection and its shine copies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/polygon/polygons.h"
#include "Engine/polygon/shine.h"
#include "fake_glide.h"

namespace {

// Feeds single polygons to the drawing routines and counts the Glide calls that come out, along
// with the state the routines leave behind. The routines take their input from globals: the
// current matrix, vertices, polygon, lights and modes. The fixture therefore resets these before
// each test and clears the recorded calls last, so that its own set-up is not counted. A test
// places the vertices, builds a polygon, calls a routine and then reads the counts, the triangle
// vertices or the shine queue.
class PolygonTest : public FakeGlideTest {
protected:
    void SetUp() override {
        FakeGlideTest::SetUp();
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        IdentityMatrix(&identity_);
        CurrentMatrix = &identity_;
        const float t[3] = {0, 0, 0};
        SetTransformTranslation(t);
        NeedsScreenClip = 0;
        ForcedBlendMode = 0;
        ModelLightCount = 0;
        ShineMode = 0;
        ResetAdditiveTriangles();
        TransformStamp++;
        FakeCalls.clear();
    }

    // Four camera-space vertices 1000 ahead; x0 moves them sideways.
    void PlaceVertices(float x0) {
        // Corners run round a square of 200 by 200, so 0 and 2 are opposite. The global points
        // into this vector, which must therefore outlive the drawing.
        vertices_ = {{x0, -100, 1000, 1}, {x0 + 200, -100, 1000, 1}, {x0 + 200, 100, 1000, 1}, {x0, 100, 1000, 1}};
        CurrentVertices = vertices_.data();
    }

    // One polygon of the type with vertices 0..3, colours per vertex where it has them.
    uint8_t* Polygon(uint8_t type) {
        const POLYGON_LAYOUT layout = LayoutOfType(type);
        // Rebuilt and zeroed on each call, so a page number must be set again after every call and
        // earlier pointers into it are stale. The spare second half keeps CurrentPolygon inside
        // the buffer when a routine steps past the polygon.
        polygon_.assign(size_t(layout.size) * 2, 0);
        polygon_[0] = type;
        for (int k = 0; k < layout.vertexCount; k++) std::memcpy(&polygon_[8 + 4 * k], &k, 4);
        float* colour = PolygonFloats(polygon_.data(), layout.colour);
        for (int c = 0; c < 3 * layout.colours; c++) colour[c] = float(10 * (c + 1));
        CurrentPolygon = polygon_.data();
        return polygon_.data();
    }

    // A triangle goes out by one of two calls, plain or clipped, so both are added for tests that
    // do not care which.
    int Draws() { return CountCalls(FAKE_grDrawTriangle) + CountCalls(FAKE_guDrawTriangleWithClip); }

    MATRIX identity_;
    std::vector<VECTOR> vertices_;
    std::vector<uint8_t> polygon_;
};

// Only the left side leads to a drop here: the triangle far to the right is still sent, through
// the clipping call. With screen clip off nothing is tested, and even the far left one goes out
// plain. A quad counts as two triangles.
TEST_F(PolygonTest, OffScreenPolygonsAreDroppedOnlyWhenWhollyLeftOrAbove) {
    const struct {
        const char* what;
        uint8_t type;
        float x0;
        uint8_t screenClip;
        int plain, clipped;
    } cases[] = {
        {"a triangle left of the screen, screen clip on", 0, -3000, 1, 0, 0},
        {"the same without screen clip", 0, -3000, 0, 1, 0},
        {"a triangle right of the screen", 0, 3000, 1, 0, 1},
        {"a quad wholly left", 1, -3000, 1, 0, 0},
        {"a quad with two corners on screen", 1, -400, 1, 0, 2},
    };
    for (const auto& c : cases) {
        FakeCalls.clear();
        // The vertices move between cases, so each placement gets a new stamp.
        TransformStamp++;
        PlaceVertices(c.x0);
        NeedsScreenClip = c.screenClip;
        uint8_t* p = Polygon(c.type);
        PolygonRoutineTable[GLIDE_CLIP_NONE][c.type](0);
        // A dropped polygon must still be stepped over, or the next routine would read the same
        // one again.
        EXPECT_EQ(CurrentPolygon, p + PolygonSizeTable[c.type]) << c.what;
        EXPECT_EQ(CountCalls(FAKE_grDrawTriangle), c.plain) << c.what;
        EXPECT_EQ(CountCalls(FAKE_guDrawTriangleWithClip), c.clipped) << c.what;
    }
}

// The steps build on each other, since each starts from the mode the last one cached. Forcing
// replaces blend 1 by 2 but leaves blend 0 alone. Mode 5 is cached without a blend call, and going
// back to 0 then needs one.
TEST_F(PolygonTest, BlendModesAreForcedAndCachedAcrossPolygons) {
    PlaceVertices(0);
    const struct {
        int32_t blend;
        uint8_t forced;
        int calls;
        uint8_t cached;
    } steps[] = {{1, 2, 1, 2}, {0, 2, 1, 0}, {0, 0, 0, 0}, {5, 0, 0, 5}, {0, 0, 1, 0}};
    for (const auto& s : steps) {
        FakeCalls.clear();
        ForcedBlendMode = s.forced;
        Polygon(0);
        DrawFlatTriangle(s.blend);
        EXPECT_EQ(CountCalls(FAKE_grAlphaBlendFunction), s.calls) << s.blend << " forced " << int(s.forced);
        EXPECT_EQ(CurrentBlendMode, s.cached);
    }
    ForcedBlendMode = 0;
}

TEST_F(PolygonTest, TwoPolygonsOnOnePageSelectItOnce) {
    PlaceVertices(0);
    std::vector<uint16_t> texels(256 * 256, 0x7fff);
    TexturePages[3].pixels = texels.data();
    LoadTexturePage16(3, nullptr);
    // Loading the page makes calls of its own, so the record is cleared before counting.
    FakeCalls.clear();
    for (int i = 0; i < 2; i++) {
        Polygon(5)[2] = 3;
        DrawTexturedQuad(0);
    }
    EXPECT_EQ(CountCalls(FAKE_grTexSource), 1);
    // Not exactly one, because the right blend mode may already be set when the first quad
    // arrives.
    EXPECT_LE(CountCalls(FAKE_grAlphaBlendFunction), 1);
    EXPECT_EQ(CountCalls(FAKE_grDrawTriangle), 4);
}

// Without a slot there is no texture address to select, so the triangle must fall back to its
// vertex colours rather than show whatever texture was selected last.
TEST_F(PolygonTest, APageThatIsNotResidentIsDrawnUntexturedWithoutItsAddress) {
    PlaceVertices(0);
    TexturePages[9].slot = NO_TEXTURE_SLOT;
    Polygon(4)[2] = 9;
    DrawTexturedTriangle(0);
    EXPECT_EQ(CountCalls(FAKE_grTexSource), 0);
    EXPECT_EQ(CurrentColorCombine, COMBINE_VERTEX_COLOUR);
    EXPECT_EQ(CountCalls(FAKE_grDrawTriangle), 1);
}

// Mode 0 draws the body's two triangles, mode 1 draws them and queues two shine copies, and mode 2
// queues the copies alone.
TEST_F(PolygonTest, ShineIsQueuedOnlyWhenAskedAndGhostBodiesAreNotDrawn) {
    PlaceVertices(0);
    const struct {
        uint8_t mode;
        int draws, queued;
    } cases[] = {{0, 2, 0}, {1, 2, 2}, {2, 0, 2}};
    ShineLevel = 50;
    for (const auto& c : cases) {
        FakeCalls.clear();
        ResetAdditiveTriangles();
        ShineMode = c.mode;
        Polygon(23);
        DrawLitGouraudTexturedQuad(0);
        EXPECT_EQ(Draws(), c.draws) << int(c.mode);
        EXPECT_EQ(AdditiveTriangleCount, c.queued) << int(c.mode);
    }
    // The queue still holds the copies of the last case; their red is the ShineLevel set above.
    EXPECT_EQ(AdditiveTriangles[0].vertices[0].r, 50.0f);
    ShineMode = 0;
}

TEST_F(PolygonTest, TheShineQueueDropsWhatDoesNotFitAndFlushesInOrder) {
    GrVertex v[3]{};
    ResetAdditiveTriangles();
    // The last argument alternates between 0 and 1 and picks the plain or the clipping call at
    // flush time, so each gets half of the queue. The five triangles past the limit are counted
    // but not stored.
    for (int i = 0; i < ADDITIVE_TRIANGLE_LIMIT + 5; i++) QueueAdditiveTriangle(&v[0], &v[1], &v[2], i & 1);
    EXPECT_EQ(AdditiveTriangleCount, ADDITIVE_TRIANGLE_LIMIT);
    EXPECT_EQ(AdditiveTrianglesDropped, 5);
    FakeCalls.clear();
    FlushAdditiveTriangles();
    EXPECT_EQ(CountCalls(FAKE_grDrawTriangle), ADDITIVE_TRIANGLE_LIMIT / 2);
    EXPECT_EQ(CountCalls(FAKE_guDrawTriangleWithClip), ADDITIVE_TRIANGLE_LIMIT / 2);
    EXPECT_EQ(AdditiveTriangleCount, ADDITIVE_TRIANGLE_LIMIT) << "a flush keeps the queue";
    // Since a flush leaves the queue as it was, only this reset keeps the same triangles from
    // being drawn again.
    ResetAdditiveTriangles();
    FakeCalls.clear();
    FlushAdditiveTriangles();
    EXPECT_TRUE(FakeCalls.empty()) << "an empty flush calls nothing";
}

TEST_F(PolygonTest, DynamicLightAddsUpToTheCapAndNothingAtItsRadius) {
    PlaceVertices(0);
    ModelLightCount = 2;
    // ModelLights holds indexes into DynamicLights, so both tables have to be filled.
    ModelLights[0] = 0;
    ModelLights[1] = 1;
    // Vertex 0 sits at (0, -100, 1000); light 0 reaches it exactly at its radius.
    DynamicLights[0] = {0, -100, 1100, 100, 255, 255, 255, 10000, 1.0f / 10000};
    // This light stands exactly on vertex 2 and has only red. At distance 0 red would become 250 +
    // 255 = 505 and is held at 255, while green stays 20.
    DynamicLights[1] = {200, 100, 1000, 100, 255, 0, 0, 10000, 1.0f / 10000};
    uint8_t* p = Polygon(21);
    // Full intensity leaves the face colour unscaled, so any change in the result comes from the
    // lights.
    FaceIntensities[0] = 1.0f;
    float* colour = PolygonFloats(p, LayoutOfType(21).colour);
    colour[0] = 250, colour[1] = 20, colour[2] = 30;
    DrawLitTexturedQuad(0);
    // The array holds the quad's last triangle, which starts with vertices 0 and 2; hence index 1
    // is vertex 2 in the next check.
    EXPECT_EQ(TriangleVertices[0].r, 250.0f) << "at the radius nothing is added";
    EXPECT_EQ(TriangleVertices[1].r, 255.0f) << "vertex 2 is under light 1: capped";
    EXPECT_EQ(TriangleVertices[1].g, 20.0f);
}

}  // namespace
