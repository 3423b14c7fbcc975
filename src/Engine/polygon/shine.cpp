/*
 * Collects finished screen triangles in a fixed array and draws them later in one additive pass.
 * The count, the cursor and the dropped counter are reset together, and the cursor rests just past
 * the last queued entry both after queueing and after a flush. A flush chooses the texture and the
 * blend once, then walks the array in queue order. Because flushing does not empty the queue, a
 * reset must come before the next set of triangles or the old ones are drawn again.
 */
#include "Engine/polygon/shine.h"

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/polygon/polygons.h"

ADDITIVE_TRIANGLE AdditiveTriangles[ADDITIVE_TRIANGLE_LIMIT];
int32_t AdditiveTriangleCount;
ADDITIVE_TRIANGLE* AdditiveTriangleCursor = AdditiveTriangles;
int32_t AdditiveTrianglesDropped;

const TEXTURE_DETAIL* CarShineTexture;
uint8_t ShineMode = 1;
float ShineLevel;
SHINE_TEXCOORD ShineTexCoords[SHINE_TEXCOORD_COUNT];

void ResetAdditiveTriangles() {
    AdditiveTriangleCount = 0;
    AdditiveTriangleCursor = AdditiveTriangles;
    AdditiveTrianglesDropped = 0;
}

void QueueAdditiveTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c, int32_t clip) {
    if (AdditiveTriangleCount >= ADDITIVE_TRIANGLE_LIMIT) {
        AdditiveTrianglesDropped++;
        return;
    }
    // The vertices are copied whole, so the caller may reuse its own vertices for the next
    // triangle.
    ADDITIVE_TRIANGLE* entry = &AdditiveTriangles[AdditiveTriangleCount++];
    entry->clip = clip;
    entry->vertices[0] = *a;
    entry->vertices[1] = *b;
    entry->vertices[2] = *c;
    AdditiveTriangleCursor = entry + 1;
}

// The shine page, unless it is not resident: then the triangles add their grey level alone.
static void SelectShineTexture() {
    const int page = CarShineTexture ? CarShineTexture->page : -1;
    const bool resident = page >= 0 && TexturePages[page].slot != NO_TEXTURE_SLOT;
    SetColorCombine(resident ? COMBINE_TEXTURE_TIMES_COLOUR : COMBINE_VERTEX_COLOUR);
    if (!resident || page == CurrentTexturePage) return;
    CurrentTexturePage = page;
    RenderInterface.grTexSource(GR_TMU0, TexturePages[page].address, GR_MIPMAPLEVELMASK_BOTH, TexturePages[page].info);
}

void FlushAdditiveTriangles() {
    if (AdditiveTriangleCount == 0) return;
    SelectShineTexture();
    // Both factors are one, so a grey of 40 over a pixel of 100 gives 140. Recording the mode
    // keeps CurrentBlendMode in step with the state just set.
    if (CurrentBlendMode != BLEND_ADDITIVE) {
        RenderInterface.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO);
        CurrentBlendMode = BLEND_ADDITIVE;
    }
    const bool glide = IsD3DDevice() == 0;
    const auto clipped = glide ? RenderInterface.guDrawTriangleWithClip : RenderInterface.guDrawTriangleWithClipExt;
    const auto plain = glide ? RenderInterface.grDrawTriangle : RenderInterface.grDrawTriangleExt;
    for (AdditiveTriangleCursor = AdditiveTriangles;
         AdditiveTriangleCursor < AdditiveTriangles + AdditiveTriangleCount; AdditiveTriangleCursor++) {
        const GrVertex* v = AdditiveTriangleCursor->vertices;
        (AdditiveTriangleCursor->clip ? clipped : plain)(&v[0], &v[1], &v[2]);
    }
}
