// The frame benchmark's two halves: a recorded frame drawn by our rasterizer and by Mesa's
// llvmpipe, each timed in processor time (every thread of the process) and wall time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../../src/host/raster/record.h"

struct Timing {
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

// A drawn frame as 8-bit red, green and blue, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Draws the recording repeats times from cleared buffers (colour 0, depth 0xffff) and keeps the
// last picture; the timing is of the drawing alone, per frame.
// Paced: before each drawing the rasterizer is told that its caller slept on a clock, as the
// game with its frame lock on does, so that no thread waits awake for the next frame.
Timing ReplayOurs(const host::raster::Recording& recording, int threads, int repeats, Picture& picture,
                  bool paced = false);

// The same through EGL (surfaceless) and OpenGL ES 3 into 5-6-5 colour and 16-bit depth.
// False, with the reason, when there is no llvmpipe to draw with.
bool ReplayLlvmpipe(const host::raster::Recording& recording, int repeats, Picture& picture, Timing& timing,
                    std::string& why);

// The size of the frame: that of its first drawing's target.
bool FrameSize(const host::raster::Recording& recording, int& width, int& height);

double ProcessSeconds();
double WallSeconds();
