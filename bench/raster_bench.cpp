// Speed of the software rasterizer: pixels per second of screen-filling textured, fogged and
// blended triangles, and triangles per second of small ones, straight into the rasterizer and
// through the Glide stand-in's entry points.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../src/host/raster/raster.h"
#include "host/glide.h"
#include "host/win32.h"

namespace raster = host::raster;

namespace {

// A 256 x 256 page of 8-bit texels and its palette, as the game's pages are.
struct Page {
    std::vector<uint8_t> texels = std::vector<uint8_t>(256 * 256);
    uint32_t palette[256];
    Page() {
        // The row term is needed: 7 * 256 is a multiple of 256, so i * 7 alone would give the same
        // bytes in each row. Texel 257, at row 1 and column 1, is 1799 ^ 13 = 1802, stored as 10.
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t((i * 7) ^ (i >> 8) * 13);
        // The mask cuts off what spills above 24 bits: entry 255 works out at 0x10203f9 and keeps
        // 0x0203f9.
        for (int i = 0; i < 256; ++i) palette[i] = uint32_t(i * 0x00010307) & 0xffffff;
    }
};

// A frame of 16-bit colour and depth in plain memory. Depth begins at 0xffff, the largest value,
// so that any depth passes LessEqual on a pixel not yet drawn. Target hands out pointers into the
// vectors, so the Screen has to outlive their use.
struct Screen {
    int width, height;
    std::vector<uint16_t> colour, depth;
    // depth takes its size from colour, which works because colour is declared, and so built,
    // first.
    Screen(int w, int h) : width(w), height(h), colour(size_t(w) * size_t(h), 0x4208), depth(colour.size(), 0xffff) {}
    raster::Target Target() { return {colour.data(), depth.data(), width, height, width}; }
};

// A translucent surface of the game: texture times vertex colour through the palette, W depth,
// table fog, blending by the vertex alpha.
raster::State GameState(const Page& page, int width, int height, raster::Filter filter) {
    raster::State state;
    state.clip = {0, 0, width, height};
    state.colour = {raster::CombineFunction::ScaleOther, raster::CombineFactor::Local, raster::CombineSource::Iterated,
                    raster::CombineSource::Texture, false};
    state.alpha = {raster::CombineFunction::Local, raster::CombineFactor::Zero, raster::CombineSource::Iterated,
                   raster::CombineSource::Constant, false};
    // The texels are borrowed from page, not copied, so page has to live as long as the state is
    // used.
    state.texture = {page.texels.data(), raster::TextureFormat::Palette8, 8, 8};
    state.palette = page.palette;
    state.filter = filter;
    state.depth = raster::DepthSource::W;
    // Equality has to pass: FullScreen draws the same triangles again and again without clearing
    // the depth, and with a strict test the later rounds would write nothing.
    state.depthTest = raster::Compare::LessEqual;
    state.depthWrite = true;
    state.fog = true;
    state.fogColour = 0xaaaaaa;
    for (int i = 0; i < raster::kFogTableSize; ++i) state.fogTable[i] = uint8_t(i * 4);
    state.source = raster::BlendFactor::SourceAlpha;
    state.destination = raster::BlendFactor::OneMinusSourceAlpha;
    return state;
}

// Texture coordinates are stored multiplied by oow, since s / w and 1 / w change evenly across the
// screen while s does not. Halfway down FullScreen's left edge t / w is 1.024 and 1 / w is
// 0.00125, so t is 819.2 rather than 512. The third field stays 0, as GameState takes depth from
// W.
raster::Vertex Corner(float x, float y, float oow, float s, float t) {
    return {x, y, 0.0f, oow, 200.0f, 180.0f, 160.0f, 160.0f, s * oow, t * oow};
}

// Two triangles over the whole screen, receding: the top edge four times as far as the bottom.
// Stages: 0 textured and depth-tested, 1 and fogged, 2 and blended.
void FullScreen(benchmark::State& bench) {
    const int width = int(bench.range(0)), height = int(bench.range(1));
    const auto filter = bench.range(2) ? raster::Filter::Bilinear : raster::Filter::Point;
    const int stages = int(bench.range(3));
    raster::SetSpanLoops(raster::SpanLoops(bench.range(4)));
    Page page;
    Screen screen(width, height);
    raster::State state = GameState(page, width, height, filter);
    state.fog = stages >= 1;
    // One and Zero replace the pixel outright, so blending drops out while the rest of the state
    // stays as it was.
    if (stages < 2) state.source = raster::BlendFactor::One, state.destination = raster::BlendFactor::Zero;
    const raster::Pipeline pipeline = raster::Prepare(state);
    const float w = float(width), h = float(height);
    // a and b form the far edge at w = 2000, c and d the near one at w = 500. Triangles a b c and
    // a c d share the diagonal, so together they cover the screen.
    const raster::Vertex a = Corner(0, 0, 1.0f / 2000, 0, 0), b = Corner(w, 0, 1.0f / 2000, 1024, 0);
    const raster::Vertex c = Corner(w, h, 1.0f / 500, 1024, 1024), d = Corner(0, h, 1.0f / 500, 0, 1024);
    raster::Counters counters;
    for (auto _ : bench) {
        raster::DrawTriangle(screen.Target(), pipeline, a, b, c, &counters);
        raster::DrawTriangle(screen.Target(), pipeline, a, c, d, &counters);
        benchmark::ClobberMemory();
    }
    // counters runs on through all iterations, so the total needs no multiplying by their number.
    bench.SetItemsProcessed(int64_t(counters.pixelsIn));
    // The choice of loops outlives this function, so it goes back to Avx2 for the benchmarks that
    // follow.
    raster::SetSpanLoops(raster::SpanLoops::Avx2);
}
// The last argument chooses the pixel loops: 0 one pixel at a time, 1 SSE2, 2 AVX2 where the
// state has such loops.
BENCHMARK(FullScreen)
    ->ArgNames({"width", "height", "bilinear", "stages", "loops"})
    ->Args({640, 480, 0, 2, 2})
    ->Args({640, 480, 1, 2, 2})
    ->Args({1600, 1200, 0, 2, 2})
    ->Args({1600, 1200, 1, 2, 2})
    ->Args({640, 480, 0, 0, 2})
    ->Args({640, 480, 1, 0, 0})
    ->Args({640, 480, 1, 0, 1})
    ->Args({640, 480, 1, 0, 2})
    ->Args({640, 480, 0, 1, 2});

// Small triangles (legs of 4 pixels: 8 pixels each) at sub-pixel positions over a 640 x 480
// screen.
std::vector<raster::Vertex> SmallTriangles() {
    std::vector<raster::Vertex> vertices;
    uint32_t seed = 12345;
    const auto next = [&seed](float range) {
        // The fixed seed gives the direct and the Glide benchmark the same triangles on each run.
        // The top 24 bits fit a float exactly, and divided by 2^24 they stay below 1, so
        // next(range) runs from 0 up to range.
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24) * range;
    };
    for (int i = 0; i < 4096; ++i) {
        // A whole pixel plus a fraction: x is at most 632 and y at most 472, so with legs of 4 the
        // corners stay inside 640 x 480.
        const float x = float(int(next(632.0f))) + next(1.0f), y = float(int(next(472.0f))) + next(1.0f);
        const float oow = 1.0f / (100.0f + next(4000.0f));
        vertices.push_back(Corner(x, y, oow, 0, 0));
        vertices.push_back(Corner(x + 4, y, oow, 16, 0));
        vertices.push_back(Corner(x, y + 4, oow, 0, 16));
    }
    return vertices;
}

void SmallRasterTriangles(benchmark::State& bench) {
    Page page;
    Screen screen(640, 480);
    const raster::Pipeline pipeline = raster::Prepare(GameState(page, 640, 480, raster::Filter::Point));
    const std::vector<raster::Vertex> vertices = SmallTriangles();
    int64_t triangles = 0;
    for (auto _ : bench) {
        for (size_t i = 0; i < vertices.size(); i += 3)
            raster::DrawTriangle(screen.Target(), pipeline, vertices[i], vertices[i + 1], vertices[i + 2], nullptr);
        triangles += int64_t(vertices.size() / 3);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(triangles);
}
BENCHMARK(SmallRasterTriangles);

// The same through "glide2x.dll", in the same state (GameState with point sampling): set up
// once, vertices converted on every call, queued, and drawn at grSstIdle with the board's
// counters kept, on one thread or (argument 0) on the pool; timed by the wall clock, since the
// pool's threads do the drawing.
void SmallGlideTriangles(benchmark::State& bench) {
    HMODULE library = LoadLibraryA("glide2x.dll");
    // The exports carry decorated stdcall names, where the number after @ is the size of the
    // arguments in bytes: grSstWinOpen takes seven of 4 bytes, hence 28.
    const auto find = [library](const char* name) { return GetProcAddress(library, name); };
    const auto grGlideInit = reinterpret_cast<grGlideInit_t>(find("_grGlideInit@0"));
    const auto grGlideShutdown = reinterpret_cast<grGlideShutdown_t>(find("_grGlideShutdown@0"));
    const auto grSstWinOpen = reinterpret_cast<grSstWinOpen_t>(find("_grSstWinOpen@28"));
    const auto grSstWinClose = reinterpret_cast<grSstWinClose_t>(find("_grSstWinClose@0"));
    const auto grTexDownloadMipMap = reinterpret_cast<grTexDownloadMipMap_t>(find("_grTexDownloadMipMap@16"));
    const auto grTexDownloadTable = reinterpret_cast<grTexDownloadTable_t>(find("_grTexDownloadTable@12"));
    const auto grTexSource = reinterpret_cast<grTexSource_t>(find("_grTexSource@16"));
    const auto grColorCombine = reinterpret_cast<grColorCombine_t>(find("_grColorCombine@20"));
    const auto grAlphaCombine = reinterpret_cast<grAlphaCombine_t>(find("_grAlphaCombine@20"));
    const auto grAlphaBlendFunction = reinterpret_cast<grAlphaBlendFunction_t>(find("_grAlphaBlendFunction@16"));
    const auto grFogMode = reinterpret_cast<grFogMode_t>(find("_grFogMode@4"));
    const auto grFogColorValue = reinterpret_cast<grFogColorValue_t>(find("_grFogColorValue@4"));
    const auto grFogTable = reinterpret_cast<grFogTable_t>(find("_grFogTable@4"));
    const auto grTexFilterMode = reinterpret_cast<grTexFilterMode_t>(find("_grTexFilterMode@12"));
    const auto grSstIdle = reinterpret_cast<grSstIdle_t>(find("_grSstIdle@0"));
    const auto grDepthBufferMode = reinterpret_cast<grDepthBufferMode_t>(find("_grDepthBufferMode@4"));
    const auto grDepthBufferFunction = reinterpret_cast<grDepthBufferFunction_t>(find("_grDepthBufferFunction@4"));
    const auto grDepthMask = reinterpret_cast<grDepthMask_t>(find("_grDepthMask@4"));
    const auto guDrawTriangleWithClip =
        reinterpret_cast<guDrawTriangleWithClip_t>(find("_guDrawTriangleWithClip@12"));
    raster::SetDrawThreads(int(bench.range(0)));
    grGlideInit();
    // The last two numbers ask for 2 colour buffers and 1 auxiliary buffer; the W-buffering below
    // needs the auxiliary one.
    if (!grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1)) {
        bench.SkipWithError("no screen");
        return;
    }
    Page page;
    GrTexInfo info{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_P_8, page.texels.data()};
    grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, page.palette);
    // Names the same address 0 and the same info as the download, so that drawing samples the page
    // just loaded.
    grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_ITERATED,
                   GR_COMBINE_OTHER_TEXTURE, FXFALSE);
    grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    grDepthBufferFunction(GR_CMP_LEQUAL);
    grDepthMask(FXTRUE);
    grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                   GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
    grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_POINT_SAMPLED);
    // The fog table and colour are taken from GameState, so a change there reaches this benchmark
    // too. The combine, depth, blend and filter calls repeat its settings by hand and have to be
    // kept in step with it.
    const raster::State same = GameState(page, 640, 480, raster::Filter::Point);
    GrFog_t fog[GR_FOG_TABLE_SIZE];
    for (int i = 0; i < GR_FOG_TABLE_SIZE; ++i) fog[i] = same.fogTable[i];
    grFogTable(fog);
    grFogColorValue(same.fogColour);
    grFogMode(GR_FOG_WITH_TABLE);
    std::vector<GrVertex> vertices;
    for (const raster::Vertex& v : SmallTriangles()) {
        GrVertex g{};
        g.x = v.x;
        g.y = v.y;
        g.r = v.r;
        g.g = v.g;
        g.b = v.b;
        g.a = v.a;
        g.oow = v.oow;
        // sow and tow already hold the coordinates divided by w, as Glide expects, so they are
        // copied as they are.
        g.tmuvtx[0] = {v.sow, v.tow, v.oow};
        vertices.push_back(g);
    }
    int64_t triangles = 0;
    for (auto _ : bench) {
        for (size_t i = 0; i < vertices.size(); i += 3)
            guDrawTriangleWithClip(&vertices[i], &vertices[i + 1], &vertices[i + 2]);
        // Waiting inside the loop charges the drawing of the queued triangles to the iteration
        // that sent them.
        grSstIdle();
        triangles += int64_t(vertices.size() / 3);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(triangles);
    grSstWinClose();
    grGlideShutdown();
    raster::SetDrawThreads(0);
}
BENCHMARK(SmallGlideTriangles)->ArgName("threads")->Arg(1)->Arg(0)->UseRealTime();

}  // namespace
