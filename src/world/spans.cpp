// The view-span tables of the main view and the mirror.
#include "world/spans.h"

#include <cstdio>
#include <cstring>

#include "frontend/config.h"
#include "platform/draw2d.h"
#include "platform/general.h"

VIEW_SPAN_TABLE* FrustumSpans;
VIEW_SPAN_TABLE* MainSpanTable;
VIEW_SPAN_TABLE* MirrorSpanTable;
VIEW_SPAN_TABLE* ActiveSpanTable;

// A first of -1 marks a row without a run and passes whatever its count holds. A run may end
// exactly at the window's edge: first 20 with count 11 passes, with count 12 it fails.
static bool RunInWindow(const VIEW_SPAN_RUN& run) {
    return run.first == -1 || (run.first >= 0 && run.count >= 0 && run.first + run.count <= VIEW_SPAN_SIDE);
}

int DecodeViewSpans(const VIEW_SPANS* record, uint8_t mask[SPAN_MASK_CELLS]) {
    std::memset(mask, 0, SPAN_MASK_CELLS);
    if (record->firstRow < -1 || record->firstRow >= VIEW_SPAN_SIDE) return 0;
    const int first = record->firstRow == -1 ? 0 : record->firstRow;
    // All rows from here on are checked before a cell is set, so one bad run leaves the whole mask
    // empty instead of half filled. Rows above firstRow are neither checked nor decoded.
    for (int row = first; row < VIEW_SPAN_SIDE; row++) {
        if (RunInWindow(record->rows[row])) continue;
        return 0;
    }
    for (int row = first; row < VIEW_SPAN_SIDE; row++) {
        const VIEW_SPAN_RUN& run = record->rows[row];
        if (run.first == -1) continue;
        std::memset(mask + row * VIEW_SPAN_SIDE + run.first, 1, size_t(run.count));
    }
    return 1;
}

void CutSpanMaskToCircle(uint8_t mask[SPAN_MASK_CELLS], float radius) {
    const float limit = radius * radius;
    for (int row = 0; row < VIEW_SPAN_SIDE; row++) {
        for (int column = 0; column < VIEW_SPAN_SIDE; column++) {
            const float dx = float(column - VIEW_SPAN_SIDE / 2), dz = float(row - VIEW_SPAN_SIDE / 2);
            // Squares are compared, and a cell exactly on the radius stays: with radius 5, offset
            // (3, 4) gives 25 and is kept, while (4, 4) gives 32 and is cleared.
            if (dx * dx + dz * dz > limit) mask[row * VIEW_SPAN_SIDE + column] = 0;
        }
    }
}

void EncodeViewSpans(VIEW_SPANS* out, const uint8_t mask[SPAN_MASK_CELLS]) {
    out->firstRow = -1;
    out->rowCount = 0;
    for (int row = 0; row < VIEW_SPAN_SIDE; row++) {
        const uint8_t* cells = mask + row * VIEW_SPAN_SIDE;
        VIEW_SPAN_RUN& run = out->rows[row];
        run = {-1, 0};
        int column = 0;
        while (column < VIEW_SPAN_SIDE && !cells[column]) column++;
        if (column == VIEW_SPAN_SIDE) continue;
        if (out->firstRow == -1) out->firstRow = int16_t(row);
        out->rowCount++;
        run.first = int16_t(column);
        // Counting set cells equals the run's length only while the row has no gap: cells 1, 2 and
        // 4 would give first 1, count 3, which decodes as cells 1 to 3. BuildSpanTable's masks
        // have no gaps, since a decoded row is one run and the circle trims it only from its ends.
        for (; column < VIEW_SPAN_SIDE; column++) run.count = int16_t(run.count + (cells[column] ? 1 : 0));
    }
}

int BuildSpanTable(VIEW_SPAN_TABLE* out, const VIEW_SPAN_TABLE* from, float radius) {
    int damaged = 0;
    uint8_t mask[SPAN_MASK_CELLS];
    for (int heading = 0; heading < VIEW_HEADING_COUNT; heading++) {
        // A damaged record leaves the mask cleared, so it is encoded as an empty one and the other
        // headings stay usable.
        if (!DecodeViewSpans(&from->headings[heading], mask)) damaged++;
        // Zero is a real radius that keeps just the centre cell; a negative one skips the cut.
        if (radius >= 0) CutSpanMaskToCircle(mask, radius);
        EncodeViewSpans(&out->headings[heading], mask);
    }
    if (damaged) {
        char line[128];
        std::snprintf(line, sizeof line, "BuildSpanTable: %d view-span records leave the window; they see nothing",
                      damaged);
        WriteDebugLog(line);
    }
    return damaged;
}

static VIEW_SPAN_TABLE* AllocSpanTable() {
    return static_cast<VIEW_SPAN_TABLE*>(AllocateMemory(int32_t(sizeof(VIEW_SPAN_TABLE)), __FILE__, __LINE__));
}

void BuildDrawSpans() {
    if (!FrustumSpans) {
        WriteDebugLog("BuildDrawSpans: no frustum table; the map is drawn without spans");
        return;
    }
    if (!MainSpanTable) MainSpanTable = AllocSpanTable();
    // Without its own table the main view reads the frustum table, which holds the same cells.
    if (!MainSpanTable) {
        WriteDebugLog("BuildDrawSpans: no memory for the view spans; the frustum table is used");
        return;
    }
    BuildSpanTable(MainSpanTable, FrustumSpans, -1.0f);
}

int InitMirror(float radius) {
    // Freeing first lets the mirror be set up again without leaking its table, and leaves
    // MirrorSpanTable null on both failure paths.
    FreeMirror();
    if (!FrustumSpans) {
        WriteDebugLog("InitMirror: no frustum table; the mirror sees nothing");
        return 0;
    }
    MirrorSpanTable = AllocSpanTable();
    if (!MirrorSpanTable) {
        WriteDebugLog("InitMirror: no memory for the mirror's view spans; the mirror is off");
        MirrorEnabled = 0;
        return 0;
    }
    BuildSpanTable(MirrorSpanTable, FrustumSpans, radius);
    return 1;
}

void FreeMirror() {
    // The active pointer is dropped before the memory goes, or the map drawer would read a freed
    // table; with null it falls back on FrustumSpans.
    if (ActiveSpanTable == MirrorSpanTable) ActiveSpanTable = nullptr;
    FreeMemory(MirrorSpanTable);
    MirrorSpanTable = nullptr;
}

constexpr int DEBUG_CELL_PIXELS = 10;
constexpr uint32_t DEBUG_CELL_COLOUR = 0xffffff;

void DrawViewSpansDebug(const VIEW_SPANS* record, int x, int y) {
    if (!record) return;
    for (int row = 0; row < VIEW_SPAN_SIDE; row++) {
        const VIEW_SPAN_RUN& run = record->rows[row];
        // The -1 needs its own test because RunInWindow accepts it.
        if (run.first == -1 || run.count <= 0 || !RunInWindow(run)) continue;
        DrawSolidRect(float(x + run.first * DEBUG_CELL_PIXELS), float(y + row * DEBUG_CELL_PIXELS),
                      float(run.count * DEBUG_CELL_PIXELS), float(DEBUG_CELL_PIXELS), DEBUG_CELL_COLOUR);
    }
}
