// What the Glide and Direct3D picture tests share: the colours they read back, vertices in the
// form the game passes, and the drawing of their scenes through a table of Glide-shaped entry
// points — the Glide library as the game loads it (`Glide`), or the render interface with the
// Direct3D back-end installed (`RENDER_INTERFACE`). Both draw the same scenes with these.
#pragma once

#include <cstdint>

#include "host/glide.h"

namespace scene_kit {

constexpr uint16_t kRed = 0xf800;
constexpr uint16_t kGreen = 0x07e0;
constexpr uint16_t kBlue = 0x001f;
constexpr uint16_t kBlack = 0x0000;
constexpr uint16_t kWhite = 0xffff;
constexpr uint16_t kGrey = 0x8410;  // 0x808080; reads back as 132, 130, 132
constexpr GrEnum kLocalNone = GR_COMBINE_LOCAL_CONSTANT;

// 8-bit channels truncated into 5-6-5, as the rasterizer stores them.
constexpr uint16_t Rgb565(int r, int g, int b) { return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

inline GrVertex SceneVertex(float x, float y, uint32_t rgb, float alpha, float oow) {
    GrVertex v{};
    v.x = x;
    v.y = y;
    v.r = float((rgb >> 16) & 0xff);
    v.g = float((rgb >> 8) & 0xff);
    v.b = float(rgb & 0xff);
    v.a = alpha;
    v.oow = oow;
    return v;
}

// Texel coordinates (0..256 across a page) in the perspective-divided form the game passes.
inline GrVertex Mapped(GrVertex v, float s, float t) {
    v.tmuvtx[0].sow = s * v.oow;
    v.tmuvtx[0].tow = t * v.oow;
    return v;
}

// GR is any table with the Glide entry points as members; flatOow is the 1/w of 2-D drawing.
template <class GR>
struct SceneDrawer {
    GR* gr;
    float flatOow;

    // The state every scene starts from: iterated colour and alpha, no blending, no depth test,
    // colour writes on, and a cleared frame, so that no test inherits another's drawing state.
    void ResetDrawState() {
        gr->grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                           GR_COMBINE_OTHER_NONE, FXFALSE);
        gr->grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                           GR_COMBINE_OTHER_NONE, FXFALSE);
        gr->grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
        gr->grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
        gr->grColorMask(FXTRUE, FXFALSE);
        gr->grDepthMask(FXTRUE);
        gr->grBufferClear(0, 0, 0xffff);
    }

    void Rectangle(float x0, float y0, float x1, float y1, uint32_t rgb, float alpha, float oow) {
        const GrVertex quad[4] = {SceneVertex(x0, y0, rgb, alpha, oow), SceneVertex(x1, y0, rgb, alpha, oow),
                                  SceneVertex(x1, y1, rgb, alpha, oow), SceneVertex(x0, y1, rgb, alpha, oow)};
        gr->grDrawPolygonVertexList(4, quad);
    }

    void TextureOnly() {
        gr->grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, kLocalNone,
                           GR_COMBINE_OTHER_TEXTURE, FXFALSE);
    }

    // A page of 256 x 256 texels at address 0, selected as the texture source, point-sampled.
    void LoadPage(GrEnum format, void* texels) {
        GrTexInfo info{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, format, texels};
        gr->grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
        gr->grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
        gr->grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_POINT_SAMPLED);
    }

    void TexturedSquare(float x0, float y0, float x1, float y1, uint32_t rgb = 0xffffff) {
        const GrVertex quad[4] = {Mapped(SceneVertex(x0, y0, rgb, 255, flatOow), 0, 0),
                                  Mapped(SceneVertex(x1, y0, rgb, 255, flatOow), 256, 0),
                                  Mapped(SceneVertex(x1, y1, rgb, 255, flatOow), 256, 256),
                                  Mapped(SceneVertex(x0, y1, rgb, 255, flatOow), 0, 256)};
        gr->grDrawPolygonVertexList(4, quad);
    }
};

}  // namespace scene_kit
