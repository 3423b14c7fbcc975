// Which pixels the rasterizer covers: the top-left rule, meshes without gaps or double
// coverage, clipping of vertices far off screen, lines and points, and nothing written outside
// the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "../../src/host/raster/raster.h"

namespace raster = host::raster;

namespace {

// A target inside a larger buffer whose border must stay as it was.
class Canvas {
public:
    // Pixels kept on each side of the target. An 8 x 8 canvas therefore has a stride of 16 and 256
    // entries in each buffer.
    static constexpr int kBorder = 4;
    static constexpr uint16_t kCanary = 0xdead;

    Canvas(int width, int height)
        : width_(width), height_(height), stride_(width + 2 * kBorder),
          colour_(size_t(stride_) * size_t(height + 2 * kBorder), kCanary),
          depth_(colour_.size(), kCanary) {
        // Only the inside is cleared, to black and the farthest 16-bit depth; the border keeps the
        // canary that BorderIntact looks for.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                colour_[Index(x, y)] = 0;
                depth_[Index(x, y)] = 0xffff;
            }
    }

    // The pointers lead to the first inside pixel, entry 68 on an 8 x 8 canvas, so a negative
    // coordinate or one past the width lands in the border instead of outside the buffer. They are
    // valid only as long as the canvas lives.
    raster::Target Target() {
        const size_t origin = Index(0, 0);
        return {colour_.data() + origin, depth_.data() + origin, width_, height_, stride_};
    }

    uint16_t At(int x, int y) const { return colour_[Index(x, y)]; }
    // Coverage drawn additively in steps of 8 of red counts in the red field.
    int Count(int x, int y) const { return At(x, y) >> 11; }

    bool BorderIntact() const {
        for (int y = -kBorder; y < height_ + kBorder; ++y)
            for (int x = -kBorder; x < width_ + kBorder; ++x) {
                if (x >= 0 && x < width_ && y >= 0 && y < height_) continue;
                if (colour_[Index(x, y)] != kCanary || depth_[Index(x, y)] != kCanary) return false;
            }
        return true;
    }

    int width() const { return width_; }
    int height() const { return height_; }

private:
    // Takes coordinates from -kBorder up to the size plus kBorder, exclusive. The border is added
    // before the conversion to size_t, so a negative coordinate in that range does not wrap.
    size_t Index(int x, int y) const { return size_t(y + kBorder) * size_t(stride_) + size_t(x + kBorder); }

    // The order of these members matters: the constructor sizes colour_ from stride_ and depth_
    // from colour_, and members are initialised in the order they are declared.
    int width_, height_, stride_;
    std::vector<uint16_t> colour_, depth_;
};

// A red of 8 is one step of the five-bit red field (8 >> 3 = 1), which is what Canvas::Count
// counts.
raster::Vertex At(float x, float y, float r = 8.0f) { return {x, y, 0.0f, 1.0f, r, 0.0f, 0.0f, 255.0f, 0.0f, 0.0f}; }

// Plain vertex colour added to what is there, so that each covering adds one to the count.
raster::State Counting(int width, int height) {
    // With both blend factors at one the new colour is added to the old. The red field holds
    // counts up to 31, far above what the tests reach.
    raster::State state;
    state.clip = {0, 0, width, height};
    state.source = raster::BlendFactor::One;
    state.destination = raster::BlendFactor::One;
    return state;
}

struct Triangle {
    raster::Vertex a, b, c;
};

void Draw(Canvas& canvas, const std::vector<Triangle>& triangles, raster::Counters* counters = nullptr) {
    const raster::Pipeline pipeline = raster::Prepare(Counting(canvas.width(), canvas.height()));
    for (const Triangle& t : triangles) raster::DrawTriangle(canvas.Target(), pipeline, t.a, t.b, t.c, counters);
}

// Every pixel's count against the expected one; the first few mismatches are reported.
testing::AssertionResult Covers(const Canvas& canvas, const std::function<int(double, double)>& expected) {
    std::string wrong;
    int mismatches = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            // The expectation is asked about the pixel's centre, so pixel (0, 0) is passed as
            // (0.5, 0.5). A negative answer accepts any count.
            const int want = expected(x + 0.5, y + 0.5);
            if (want < 0 || canvas.Count(x, y) == want) continue;
            if (++mismatches <= 8)
                wrong += " (" + std::to_string(x) + ", " + std::to_string(y) + "): " +
                         std::to_string(canvas.Count(x, y)) + " not " + std::to_string(want);
        }
    // The border is checked first, so a write outside the target is reported even when pixels
    // inside are wrong too.
    if (!canvas.BorderIntact()) return testing::AssertionFailure() << "written outside the target";
    if (mismatches) return testing::AssertionFailure() << mismatches << " pixels wrong:" << wrong;
    return testing::AssertionSuccess();
}

TEST(RasterCoverage, EdgesThroughPixelCentresFollowTheTopLeftRule) {
    // A rectangle whose edges run through pixel centres: the left and top ones are inside.
    Canvas canvas(8, 8);
    // Centres at x 2.5 to 5.5 and y 1.5 to 3.5 are inside, giving columns 2 to 5 and rows 1 to 3,
    // 12 pixels. Those at x = 6.5 and y = 4.5 lie on the right and bottom edges and are left out.
    Draw(canvas, {{At(2.5f, 1.5f), At(6.5f, 1.5f), At(6.5f, 4.5f)}, {At(2.5f, 1.5f), At(6.5f, 4.5f), At(2.5f, 4.5f)}});
    EXPECT_TRUE(Covers(canvas, [](double x, double y) { return x >= 2.5 && x < 6.5 && y >= 1.5 && y < 4.5; }));
}

TEST(RasterCoverage, ADiagonalThroughPixelCentresBelongsToOneSide) {
    Canvas canvas(16, 16);
    // The shared edge runs through all 16 centres where x equals y. Each must count 1: 0 would be
    // a gap, 2 an overlap.
    Draw(canvas, {{At(0, 0), At(16, 0), At(16, 16)}, {At(0, 0), At(16, 16), At(0, 16)}});
    EXPECT_TRUE(Covers(canvas, [](double, double) { return 1; }));
}

// Meshes of triangles sharing edges at awkward sub-pixel positions: inside, every pixel is
// covered exactly once.
TEST(RasterCoverage, MeshesHaveNeitherGapsNorOverlaps) {
    const double cx = 16.3, cy = 15.7, radius = 12.25;
    std::vector<Triangle> fan;
    constexpr int kSpokes = 13;
    for (int i = 0; i < kSpokes; ++i) {
        const double a0 = 2 * std::numbers::pi * i / kSpokes, a1 = 2 * std::numbers::pi * (i + 1) / kSpokes;
        fan.push_back({At(float(cx), float(cy)), At(float(cx + radius * std::cos(a0)), float(cy + radius * std::sin(a0))),
                       At(float(cx + radius * std::cos(a1)), float(cy + radius * std::sin(a1)))});
    }
    // A 6 x 6 grid of jittered quads, each split along alternating diagonals.
    std::vector<Triangle> grid;
    // The jitter depends only on i and j, so quads that meet get identical corners. Where i is 0
    // or 6 the x stays at 1 or 31, and likewise y for j, which keeps the outline a straight-sided
    // square while its corners slide along it.
    const auto corner = [](int i, int j) {
        const double jitter = std::sin(i * 12.9898 + j * 78.233) * 1.7;
        return At(float(1 + 5 * i + (i % 6 ? jitter : 0)), float(1 + 5 * j + (j % 6 ? jitter * 0.7 : 0)));
    };
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) {
            const raster::Vertex a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
            // Odd quads are split from a to c, even ones from b to d.
            if ((i + j) % 2)
                grid.insert(grid.end(), {{a, b, c}, {a, c, d}});
            else
                grid.insert(grid.end(), {{a, b, d}, {b, c, d}});
        }
    struct Case {
        const char* name;
        // A reference, so fan and grid must outlive the cases.
        const std::vector<Triangle>& triangles;
        std::function<int(double, double)> expected;  // -1: on the outline, either
    };
    const Case cases[] = {
        {"fan", fan,
         [&](double x, double y) {
             // The fan is a 13-sided polygon, not a circle: its sides come as near to the centre
             // as 12.25 * cos(pi / 13), about 11.89. Below 11 a pixel is surely inside, beyond the
             // radius surely outside, and between the two either count is accepted.
             const double d = std::hypot(x - cx, y - cy);
             return d < 11.0 ? 1 : (d > radius ? 0 : -1);
         }},
        {"grid", grid, [](double x, double y) { return x > 1 && x < 31 && y > 1 && y < 31 ? 1 : (x < 1 || y < 1 || x > 31 || y > 31 ? 0 : -1); }},
    };
    for (const Case& c : cases) {
        Canvas canvas(32, 32);
        Draw(canvas, c.triangles);
        // Covers accepts any count on the outline, so double coverage there has to be ruled out
        // separately.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) ASSERT_LE(canvas.Count(x, y), 1) << c.name << " (" << x << ", " << y << ")";
        EXPECT_TRUE(Covers(canvas, c.expected)) << c.name;
    }
}

TEST(RasterCoverage, VerticesFarOutsideAreClippedExactly) {
    // Finite as a float, but the product of two such coordinates is not, so edge arithmetic done
    // directly in float would overflow.
    constexpr float kFar = 1e30f;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Triangle triangle;
        std::function<int(double, double)> expected;
    };
    // Near the lines y = x and y = 32 - x either answer will do.
    const auto wedge = [](double x, double y) {
        // Pixel centres lie exactly on both diagonals, and clipping at such distances may tip them
        // either way.
        if (std::fabs(y - x) < 0.01 || std::fabs(y - (32 - x)) < 0.01) return -1;
        return y < x && y < 32 - x ? 1 : 0;
    };
    // Over 32 columns the edges to a far right vertex are practically level: with the vertex at
    // 1e7 the lower edge rises by 9 * 32 / 1e7, about 0.00003, so rows 0 to 9 are covered in full.
    // A vertex that is infinite or not a number makes the whole triangle draw nothing.
    const Case cases[] = {
        {"far right", {At(0, 0), At(kFar, 1), At(0, 10)}, [](double, double y) { return y < 10 ? 1 : 0; }},
        {"within the guard band", {At(0, 0), At(1e7f, 1), At(0, 10)}, [](double, double y) { return y < 10 ? 1 : 0; }},
        {"far above on both sides", {At(16, 16), At(kFar, -kFar), At(-kFar, -kFar)}, wedge},
        {"all three far", {At(-kFar, -kFar), At(kFar, -kFar), At(0, kFar)}, [](double, double) { return 1; }},
        {"entirely off", {At(-kFar, 5), At(-kFar, 9), At(-1e29f, 7)}, [](double, double) { return 0; }},
        {"infinite", {At(0, 0), At(kInf, 1), At(0, 10)}, [](double, double) { return 0; }},
        {"not a number", {At(0, 0), At(kNaN, 1), At(0, 10)}, [](double, double) { return 0; }},
    };
    for (const Case& c : cases) {
        Canvas canvas(32, 32);
        Draw(canvas, {c.triangle});
        EXPECT_TRUE(Covers(canvas, c.expected)) << c.name;
    }
}

TEST(RasterCoverage, ClipRectangleScissorsAndNeverReachesPastTheTarget) {
    Canvas canvas(16, 16);
    raster::State state = Counting(16, 16);
    // The pipeline is prepared again on each call, so the new clip takes effect. The triangle's
    // long side is x + y = 150, well beyond the canvas, so the clip alone decides what is covered.
    const auto draw = [&](raster::Rect clip) {
        state.clip = clip;
        raster::DrawTriangle(canvas.Target(), raster::Prepare(state), At(-50, -50), At(200, -50), At(-50, 200), nullptr);
    };
    // Right and bottom are exclusive: columns 4 to 8 and rows 3 to 11.
    draw({4, 3, 9, 12});
    EXPECT_TRUE(Covers(canvas, [](double x, double y) { return x > 4 && x < 9 && y > 3 && y < 12; }));
    // This clip is larger than the target and is cut down to it. The drawing adds to the first
    // one, hence 2 inside the earlier clip and 1 elsewhere.
    draw({-100, -100, 1000, 1000});
    EXPECT_TRUE(Covers(canvas, [](double x, double y) { return x > 4 && x < 9 && y > 3 && y < 12 ? 2 : 1; }));
    // A fill replaces the colour instead of adding to it, so the last pixel is compared directly
    // and not counted.
    raster::Fill(canvas.Target(), {-5, -5, 40, 40}, 0x1234, 0x5678, true, true);
    EXPECT_TRUE(canvas.BorderIntact());
    EXPECT_EQ(canvas.At(15, 15), 0x1234);
}

TEST(RasterCoverage, CountersSeeOnlyPixelsInsideTheClip) {
    Canvas canvas(16, 16);
    raster::State state = Counting(16, 16);
    state.clip = {0, 0, 4, 16};
    raster::Counters counters;
    raster::DrawTriangle(canvas.Target(), raster::Prepare(state), At(0, 0), At(16, 0), At(0, 16), &counters);
    // Columns 0..3 of a triangle x + y < 16 (centres strictly inside: x + y + 1 < 16).
    EXPECT_EQ(counters.pixelsIn, 15u + 14u + 13u + 12u);
    // Nothing in this state rejects a pixel, so all 54 that enter are written.
    EXPECT_EQ(counters.pixelsOut, counters.pixelsIn);
}

struct LineCase {
    const char* name;
    raster::Vertex a, b;
    std::vector<std::pair<int, int>> pixels;
};

TEST(RasterCoverage, LinesDrawOnePixelPerStepOfTheirMajorAxis) {
    // A pixel is drawn where the line passes its centre along the longer axis. From x = 1 to 6
    // that is 1.5 to 5.5, five pixels in either direction, while 3.1 to 3.4 holds no centre and
    // draws none. In the steep case x is 1 + y / 3, which is 1.83 at y = 2.5 and 2.17 at y = 3.5,
    // so the column changes between those rows.
    const LineCase cases[] = {
        {"horizontal", At(1, 1.5f), At(6, 1.5f), {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {"backwards", At(6, 1.5f), At(1, 1.5f), {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {"vertical", At(2.5f, 0), At(2.5f, 4), {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        {"diagonal", At(0, 0), At(4, 4), {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"steep", At(1, 0), At(3, 6), {{1, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}}},
        {"shorter than a pixel", At(3.1f, 3.5f), At(3.4f, 3.5f), {}},
        {"to far away", At(0.5f, 6.5f), At(1e30f, 6.5f), {{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}, {7, 6}}},
    };
    for (const LineCase& c : cases) {
        Canvas canvas(8, 8);
        raster::DrawLine(canvas.Target(), raster::Prepare(Counting(8, 8)), c.a, c.b, nullptr);
        std::vector<std::pair<int, int>> drawn;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (canvas.Count(x, y)) drawn.emplace_back(x, y);
        std::sort(drawn.begin(), drawn.end(), [](auto l, auto r) { return std::pair(l.second, l.first) < std::pair(r.second, r.first); });
        // Sorted copies, by row and then column, make the comparison independent of the order in
        // which a case lists its pixels.
        auto want = c.pixels;
        std::sort(want.begin(), want.end(), [](auto l, auto r) { return std::pair(l.second, l.first) < std::pair(r.second, r.first); });
        EXPECT_EQ(drawn, want) << c.name;
        EXPECT_TRUE(canvas.BorderIntact()) << c.name;
    }
}

TEST(RasterCoverage, PointsFillThePixelThatContainsThem) {
    Canvas canvas(8, 8);
    const raster::Pipeline pipeline = raster::Prepare(Counting(8, 8));
    raster::DrawPoint(canvas.Target(), pipeline, At(3.7f, 2.2f), nullptr);
    // -0.1 belongs to column -1. Cutting it towards zero would wrongly light column 0.
    raster::DrawPoint(canvas.Target(), pipeline, At(-0.1f, 2.0f), nullptr);
    // 8.0 is where column 8 begins, the first one past the target.
    raster::DrawPoint(canvas.Target(), pipeline, At(8.0f, 2.0f), nullptr);
    // Pixel (3, 2) has its centre at (3.5, 2.5); halves are exact in floating point, so comparing
    // with == holds.
    EXPECT_TRUE(Covers(canvas, [](double x, double y) { return x == 3.5 && y == 2.5 ? 1 : 0; }));
}

}  // namespace
