// Queued drawing against immediate drawing: triangles, lines, points and fills in a mix of
// states (depth tests that let the coarse depth skip hidden rows, and writes that make it find
// its bounds again), drawn through the queue on one thread and on four, give the bytes and
// counts of drawing each call at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <string>
#include <vector>

#include "../../src/host/raster/raster.h"

namespace raster = host::raster;

namespace {

constexpr int kWidth = 157, kHeight = 83;

uint32_t Next(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

float Uniform(uint32_t& seed, float low, float high) { return low + (high - low) * float(Next(seed) & 0xffff) / 65535.0f; }

struct Frame {
    std::vector<uint16_t> colour = std::vector<uint16_t>(kWidth * kHeight, 0);
    std::vector<uint16_t> depth = std::vector<uint16_t>(kWidth * kHeight, 0xffff);
    raster::Counters counters;
    raster::Target Target() { return {colour.data(), depth.data(), kWidth, kHeight, kWidth}; }
};

std::vector<raster::Pipeline> Pipelines(const std::vector<uint8_t>& texels, const uint32_t* palette) {
    std::vector<raster::Pipeline> pipelines;
    const raster::Compare tests[] = {raster::Compare::LessEqual, raster::Compare::Less, raster::Compare::Always,
                                     raster::Compare::Greater};
    for (int i = 0; i < 8; ++i) {
        raster::State s;
        s.clip = {i == 5 ? 20 : 0, 0, kWidth, i == 6 ? 60 : kHeight};
        s.colour = {raster::CombineFunction::ScaleOther, raster::CombineFactor::Local, raster::CombineSource::Iterated,
                    raster::CombineSource::Texture, false};
        s.texture = {texels.data(), raster::TextureFormat::Palette8, 5, 5};
        s.palette = palette;
        s.filter = i % 2 ? raster::Filter::Bilinear : raster::Filter::Point;
        s.depth = i == 7 ? raster::DepthSource::Z : raster::DepthSource::W;
        s.depthTest = tests[i % 4];
        s.depthWrite = i != 3;
        s.depthBias = int16_t(i == 4 ? -40 : 0);
        pipelines.push_back(raster::Prepare(s));
    }
    return pipelines;
}

raster::Vertex RandomVertex(uint32_t& seed, float oowLow, float oowHigh) {
    const float oow = Uniform(seed, oowLow, oowHigh);
    return {Uniform(seed, -30.0f, kWidth + 30.0f), Uniform(seed, -30.0f, kHeight + 30.0f), Uniform(seed, 0.0f, 65535.0f),
            oow, Uniform(seed, 0.0f, 255.0f), Uniform(seed, 0.0f, 255.0f), Uniform(seed, 0.0f, 255.0f), 255.0f,
            Uniform(seed, 0.0f, 64.0f) * oow, Uniform(seed, 0.0f, 64.0f) * oow};
}

// The same calls, queued or drawn at once.
// Queued drawing is left queued when not finished.
void DrawScene(Frame& frame, bool queued, const std::vector<raster::Pipeline>& pipelines, bool finish = true) {
    uint32_t seed = 2024;
    const raster::Target target = frame.Target();
    // A wall at one depth over the whole target, drawn again over itself: a less-or-equal test
    // passes everywhere, a less test nowhere.
    for (int pass = 0; pass < 3; ++pass) {
        const float w = float(kWidth), h = float(kHeight), shade = 60.0f * float(pass);
        const raster::Vertex corners[4] = {{0, 0, 30000, 0.01f, shade, 90, 200, 255, 0, 0},
                                           {w, 0, 30000, 0.01f, 200, shade, 90, 255, 0.3f, 0},
                                           {w, h, 30000, 0.01f, 90, 200, shade, 255, 0.3f, 0.3f},
                                           {0, h, 30000, 0.01f, shade, shade, shade, 255, 0, 0.3f}};
        const raster::Pipeline& p = pipelines[pass == 2 ? 1 : 0];
        for (int half = 0; half < 2; ++half) {
            const raster::Vertex &a = corners[0], &b = corners[1 + half], &c = corners[2 + half];
            queued ? raster::QueueTriangle(target, p, a, b, c) : raster::DrawTriangle(target, p, a, b, c, &frame.counters);
        }
    }
    for (int i = 0; i < 400; ++i) {
        const raster::Pipeline& p = pipelines[Next(seed) % pipelines.size()];
        // Near triangles first, then far ones mostly hidden behind them, as a sky is.
        const float nearLow = i < 200 ? 0.05f : 0.0005f, nearHigh = i < 200 ? 0.9f : 0.004f;
        const raster::Vertex a = RandomVertex(seed, nearLow, nearHigh), b = RandomVertex(seed, nearLow, nearHigh);
        const raster::Vertex c = RandomVertex(seed, nearLow, nearHigh);
        const uint32_t kind = Next(seed) % 40;
        if (kind == 0) {
            const raster::Rect rect{int(Next(seed) % kWidth), int(Next(seed) % kHeight), kWidth, int(Next(seed) % kHeight) + 10};
            if (queued)
                raster::QueueFill(target, rect, 0x1234, uint16_t(Next(seed)), true, true);
            else
                raster::Fill(target, rect, 0x1234, uint16_t(Next(seed)), true, true);
        } else if (kind == 1) {
            queued ? raster::QueueLine(target, p, a, b) : raster::DrawLine(target, p, a, b, &frame.counters);
        } else if (kind == 2) {
            queued ? raster::QueuePoint(target, p, a) : raster::DrawPoint(target, p, a, &frame.counters);
        } else {
            queued ? raster::QueueTriangle(target, p, a, b, c) : raster::DrawTriangle(target, p, a, b, c, &frame.counters);
        }
    }
    if (queued && finish) raster::DrawQueued(&frame.counters);
}

// Texels and a palette of noise, drawn from the seed (which goes on from there).
void FillWithNoise(std::vector<uint8_t>& texels, uint32_t (&palette)[256], uint32_t& seed) {
    for (uint8_t& t : texels) t = uint8_t(Next(seed));
    for (uint32_t& entry : palette) entry = Next(seed) & 0xffffff;
}

TEST(RasterBands, QueuedDrawingOnAnyThreadsGivesTheBytesAndCountsOfImmediateDrawing) {
    std::vector<uint8_t> texels(32 * 32);
    uint32_t palette[256];
    uint32_t seed = 5;
    FillWithNoise(texels, palette, seed);
    const std::vector<raster::Pipeline> pipelines = Pipelines(texels, palette);
    Frame immediate;
    DrawScene(immediate, false, pipelines);
    EXPECT_GT(immediate.counters.depthFailed, 20000u) << "the far triangles are mostly hidden";
    EXPECT_GT(immediate.counters.pixelsOut, 20000u);
    // Eager first (handed over batch by batch as the queue fills), then paced by a clock the
    // caller sleeps on (handed over when drawn).
    for (bool paced : {false, true}) {
        for (int threads : {1, 3, 4}) {
            raster::SetDrawThreads(threads);
            if (paced) raster::NoteCallerSlept();
            Frame queued;
            DrawScene(queued, true, pipelines);
            const std::string label = std::to_string(threads) + (paced ? " threads, paced" : " threads");
            EXPECT_EQ(queued.colour, immediate.colour) << label;
            EXPECT_EQ(queued.depth, immediate.depth) << label;
            EXPECT_EQ(queued.counters.pixelsIn, immediate.counters.pixelsIn) << label;
            EXPECT_EQ(queued.counters.depthFailed, immediate.counters.depthFailed) << label;
            EXPECT_EQ(queued.counters.pixelsOut, immediate.counters.pixelsOut) << label;
        }
    }
    raster::SetDrawThreads(0);
    EXPECT_FALSE(raster::IsAnythingQueued());
}

// The threads start drawing a queue as it fills; a queue dropped undrawn leaves them nothing,
// neither drawing nor counts, for the next one.
TEST(RasterBands, ADroppedQueueLeavesNothingBehindForTheNext) {
    std::vector<uint8_t> texels(32 * 32, 3);
    uint32_t palette[256] = {};
    palette[3] = 0x406080;
    const std::vector<raster::Pipeline> pipelines = Pipelines(texels, palette);
    for (int threads : {1, 4}) {
        raster::SetDrawThreads(threads);
        // The threads given the time to draw what was handed over before it is dropped.
        Frame dropped;
        for (int i = 0; i < 4; ++i) DrawScene(dropped, true, pipelines, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ASSERT_TRUE(raster::IsAnythingQueued());
        raster::DropQueued();
        EXPECT_FALSE(raster::IsAnythingQueued());
        Frame immediate = dropped, queued = dropped;
        DrawScene(immediate, false, pipelines);
        DrawScene(queued, true, pipelines);
        EXPECT_EQ(queued.colour, immediate.colour) << threads << " threads";
        EXPECT_EQ(queued.depth, immediate.depth) << threads << " threads";
        EXPECT_EQ(queued.counters.pixelsIn, immediate.counters.pixelsIn) << threads << " threads";
        EXPECT_EQ(queued.counters.pixelsOut, immediate.counters.pixelsOut) << threads << " threads";
    }
    raster::SetDrawThreads(0);
}

// A queue longer than the room kept for it is drawn in parts as it goes, with the bytes and the
// counts of drawing at once.
TEST(RasterBands, AQueueLongerThanItsRoomDrawsAlike) {
    std::vector<uint8_t> texels(32 * 32);
    uint32_t palette[256];
    uint32_t seed = 11;
    FillWithNoise(texels, palette, seed);
    const raster::Pipeline pipeline = Pipelines(texels, palette)[0];
    raster::SetDrawThreads(4);
    Frame immediate, queued;
    for (int i = 0; i < 300000; ++i) {
        const float x = Uniform(seed, 0.0f, kWidth), y = Uniform(seed, 0.0f, kHeight);
        const float oow = Uniform(seed, 0.01f, 0.9f);
        const raster::Vertex a = {x, y, 0, oow, 200, 100, 50, 255, 3 * oow, 5 * oow};
        const raster::Vertex b = {x + 3.0f, y + 0.5f, 0, oow, 20, 10, 250, 255, 9 * oow, 7 * oow};
        const raster::Vertex c = {x + 1.0f, y + 2.5f, 0, oow, 90, 230, 5, 255, 1 * oow, 1 * oow};
        raster::DrawTriangle(immediate.Target(), pipeline, a, b, c, &immediate.counters);
        raster::QueueTriangle(queued.Target(), pipeline, a, b, c);
    }
    raster::DrawQueued(&queued.counters);
    EXPECT_EQ(queued.colour, immediate.colour);
    EXPECT_EQ(queued.depth, immediate.depth);
    EXPECT_EQ(queued.counters.pixelsIn, immediate.counters.pixelsIn);
    EXPECT_EQ(queued.counters.depthFailed, immediate.counters.depthFailed);
    EXPECT_EQ(queued.counters.pixelsOut, immediate.counters.pixelsOut);
    EXPECT_GT(immediate.counters.depthFailed, 100000u);
    raster::SetDrawThreads(0);
}

}  // namespace
