// Triangles, polygons, lines and points: Glide vertices queued for the rasterizer, into the
// back buffer; the queue is drawn before anything reads the buffers or changes what the queued
// drawing reads (see board.cpp and textures.cpp). The rasterizer scissors to the clip window and
// clips what lies far off screen, so the plain and the clipping triangle calls draw alike.
#include "internal.h"

namespace host::glide {
namespace {

raster::Vertex ToRaster(const GrVertex& v, float textureScale) {
    return {v.x, v.y, v.ooz, v.oow, v.r, v.g, v.b, v.a, v.tmuvtx[0].sow * textureScale,
            v.tmuvtx[0].tow * textureScale};
}

void Triangle(Board& board, const GrVertex& a, const GrVertex& b, const GrVertex& c) {
    const float scale = board.textureScale;
    raster::QueueTriangle(DrawTarget(board), CurrentPipeline(board), ToRaster(a, scale), ToRaster(b, scale),
                          ToRaster(c, scale));
}

}  // namespace

void grDrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
    Board& board = GetBoard();
    if (board.open && a && b && c) Triangle(board, *a, *b, *c);
}

void guDrawTriangleWithClip(const GrVertex* a, const GrVertex* b, const GrVertex* c) { grDrawTriangle(a, b, c); }

// A convex polygon, drawn as a fan from its first vertex.
void grDrawPolygonVertexList(int count, const GrVertex* vertices) {
    Board& board = GetBoard();
    if (!board.open || !vertices) return;
    for (int i = 1; i + 1 < count; ++i) Triangle(board, vertices[0], vertices[i], vertices[i + 1]);
}

void grDrawPolygon(int count, const int* indices, const GrVertex* vertices) {
    Board& board = GetBoard();
    if (!board.open || !indices || !vertices) return;
    for (int i = 1; i + 1 < count; ++i)
        Triangle(board, vertices[indices[0]], vertices[indices[i]], vertices[indices[i + 1]]);
}

void grDrawLine(const GrVertex* a, const GrVertex* b) {
    Board& board = GetBoard();
    if (!board.open || !a || !b) return;
    const float scale = board.textureScale;
    raster::QueueLine(DrawTarget(board), CurrentPipeline(board), ToRaster(*a, scale), ToRaster(*b, scale));
}

void grDrawPoint(const GrVertex* p) {
    Board& board = GetBoard();
    if (!board.open || !p) return;
    raster::QueuePoint(DrawTarget(board), CurrentPipeline(board), ToRaster(*p, board.textureScale));
}

}  // namespace host::glide
