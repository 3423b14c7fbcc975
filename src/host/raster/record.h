// A recording of queued drawing: every primitive and fill drawn between two calls, with the
// states they were drawn with and the texels and palettes those read, written to a file so that
// a frame of the game can be drawn again elsewhere (the frame benchmark replays it into this
// rasterizer and into another). Writes through a frame-buffer lock are not drawing and are not
// kept. The file is little-endian, field by field: "VXRF", a version, then records of one kind
// byte each: 'T' texels, 'P' palette, 'S' state, 'D' drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

namespace host::raster {

// Starts keeping what DrawQueued draws; StopRecording writes it to the path (through a
// temporary file renamed into place) and reports whether that worked.
void StartRecording(const std::string& path);
bool StopRecording();
bool IsRecording();
enum class RecordedKind : uint8_t { Triangle, Line, Point, Fill };

struct RecordedDraw {
    RecordedKind kind = RecordedKind::Triangle;
    uint32_t state = 0;  // index into states (unused by fills)
    int width = 0, height = 0;  // of the target
    Vertex v[3] = {};
    Rect rect;  // fills
    uint16_t colour = 0, depth = 0;
    bool writeColour = false, writeDepth = false;
};

// Called by DrawQueued for what it is about to draw: a batch begins, then each drawing comes
// with its pipeline (null for fills), whose state and the texels and palette it reads are kept.
void BeginRecordedBatch();
void RecordDraw(RecordedDraw draw, const Pipeline* pipeline);

// A recording read back. Every state's texture and palette point into the recording's own
// texels and palettes.
struct Recording {
    std::vector<std::vector<uint8_t>> texels;
    std::vector<std::vector<uint32_t>> palettes;
    std::vector<State> states;
    std::vector<RecordedDraw> draws;
};

// Reads a recording; false (with the reason in error) when the file is missing or damaged.
bool ReadRecording(const std::string& path, Recording& recording, std::string& error);

}  // namespace host::raster
