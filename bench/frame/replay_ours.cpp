// The recorded frame through our rasterizer's queue, as the Glide stand-in draws it.
#include <algorithm>
#include <cstdio>

#include "replay.h"

namespace raster = host::raster;

namespace {

// Prepares a pipeline for each state, then clears the buffers, queues the drawings in recorded
// order and lets DrawQueued draw them, once untimed and then repeats times. The target points into
// buffers owned by ReplayOurs, so the queue must be drawn before they are cleared again or freed.
// The last frame is widened from 5-6-5 to bytes.
int Expand(int value, int bits) { return (value << (8 - bits)) | (value >> (2 * bits - 8)); }

}  // namespace

Timing ReplayOurs(const raster::Recording& recording, int threads, int repeats, Picture& picture, bool paced) {
    int width = 0, height = 0;
    // An empty recording gives zero times and leaves the picture and the thread setting alone.
    if (!FrameSize(recording, width, height)) return {};
    std::vector<raster::Pipeline> pipelines;
    // Drawings name their state by index, so the pipelines must keep the order of the states.
    for (const raster::State& state : recording.states) pipelines.push_back(raster::Prepare(state));
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<uint16_t> colour(pixels), depth(pixels);
    raster::SetDrawThreads(threads);
    Timing total;
    // A first drawing, not timed, as the other half has one.
    for (int r = -1; r < repeats; ++r) {
        std::fill(colour.begin(), colour.end(), uint16_t(0));
        std::fill(depth.begin(), depth.end(), uint16_t(0xffff));
        const raster::Target target{colour.data(), depth.data(), width, height, width};
        if (paced) raster::NoteCallerSlept();
        const double cpu = ProcessSeconds(), wall = WallSeconds();
        for (const raster::RecordedDraw& draw : recording.draws) {
            const raster::Pipeline& pipeline = pipelines[draw.state];
            switch (draw.kind) {
            case raster::RecordedKind::Triangle:
                raster::QueueTriangle(target, pipeline, draw.v[0], draw.v[1], draw.v[2]);
                break;
            case raster::RecordedKind::Line: raster::QueueLine(target, pipeline, draw.v[0], draw.v[1]); break;
            case raster::RecordedKind::Point: raster::QueuePoint(target, pipeline, draw.v[0]); break;
            case raster::RecordedKind::Fill:
                raster::QueueFill(target, draw.rect, draw.colour, draw.depth, draw.writeColour, draw.writeDepth);
                break;
            }
        }
        raster::Counters counters;
        // Must come before the clocks are read, or the time would cover little more than the
        // queueing.
        raster::DrawQueued(&counters);
        if (r < 0) {
            if (threads == 1)
                std::printf("pixels: %u in, %u failed the depth test, %u the alpha test, %u written\n", counters.pixelsIn,
                            counters.depthFailed, counters.alphaFailed, counters.pixelsOut);
            continue;
        }
        total.cpuSeconds += ProcessSeconds() - cpu;
        total.wallSeconds += WallSeconds() - wall;
    }
    // Gives the choice of the pool's size back to the rasterizer, so a caller's own setting does
    // not survive this call.
    raster::SetDrawThreads(0);
    picture = {width, height, std::vector<uint8_t>(pixels * 3)};
    for (size_t i = 0; i < pixels; ++i) {
        const uint16_t p = colour[i];
        // Expand repeats the top bits below: 16 of five bits gives 128 | 4 = 132, and 63 of six
        // bits gives 252 | 3 = 255.
        picture.rgb[i * 3] = uint8_t(Expand(p >> 11, 5));
        picture.rgb[i * 3 + 1] = uint8_t(Expand((p >> 5) & 63, 6));
        picture.rgb[i * 3 + 2] = uint8_t(Expand(p & 31, 5));
    }
    total.cpuSeconds /= repeats;
    total.wallSeconds /= repeats;
    return total;
}
