// The view spans: for each of 256 camera headings, the map cells of the 31 x 31 window around
// the camera's cell that the map drawer visits. The main table and the mirror's (cut to a
// circle) are derived from the frustum table of "FRUSTRUM.DAT" through a cell mask.
#pragma once

#include <cstdint>

#include "world/sidefiles.h"

// One byte per cell of the window, row z offset + 15, column x offset + 15; 1 in view.
constexpr int32_t SPAN_MASK_CELLS = VIEW_SPAN_SIDE * VIEW_SPAN_SIDE;

// The frustum table as read; null while no "FRUSTRUM.DAT" was read.
extern VIEW_SPAN_TABLE* FrustumSpans;
// Built by BuildDrawSpans and InitMirror; null until then, or when memory was short.
extern VIEW_SPAN_TABLE* MainSpanTable;
extern VIEW_SPAN_TABLE* MirrorSpanTable;
// The table the map drawer reads; the drawer falls back on FrustumSpans while it is null.
extern VIEW_SPAN_TABLE* ActiveSpanTable;

// The cells of a record's runs. 0 (and an empty mask) for a record whose rows or runs leave
// the window, so a damaged record never writes past the mask.
int DecodeViewSpans(const VIEW_SPANS* record, uint8_t mask[SPAN_MASK_CELLS]);
// Clears every cell farther than radius cells from the centre.
void CutSpanMaskToCircle(uint8_t mask[SPAN_MASK_CELLS], float radius);
// The runs of a mask: each row's run starts at its first set cell and counts the set cells
// from there to the row's end.
void EncodeViewSpans(VIEW_SPANS* out, const uint8_t mask[SPAN_MASK_CELLS]);
// Every record of from through its mask (cut to the circle when radius is not negative); the
// number of damaged records, which are left empty.
int BuildSpanTable(VIEW_SPAN_TABLE* out, const VIEW_SPAN_TABLE* from, float radius);

// The main table from the frustum table; allocated once per level.
void BuildDrawSpans();
// The mirror's table, the frustum table cut to radius cells; 0 and the mirror switched off when
// it cannot be allocated, 0 without a frustum table.
int InitMirror(float radius);
void FreeMirror();
// A record's runs on the screen for looking at a table: each row's run as one white rectangle,
// 10 x 10 pixels per cell, the window's top-left cell at (x, y). Runs that leave the window are
// not drawn. The game does not call it.
void DrawViewSpansDebug(const VIEW_SPANS* record, int x, int y);
