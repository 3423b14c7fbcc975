// The Glide entry points over one Direct3D device: render state mapped to render and texture
// stage states, Glide vertices turned into transformed-and-lit ones with a depth from oow, and
// triangles gathered in one batch per texture page until the state is about to change.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Engine/d3d/d3d.h"

// Triangles reach the device late but state changes reach it at once, so setters such as
// grAlphaBlendFunction call FlushD3DBatches before they touch the device. AppendTriangle converts
// vertices on submission and stores them in the batch named by CurrentBatch, which grTexSource and
// grColorCombine choose. Drawing needs an open scene: grBufferSwap closes and reopens it around
// the presentation, while grLfbLock closes it and leaves grLfbUnlock to reopen it. The cached
// values suppress repeated state calls, so they must match the device and ResetD3DRenderState has
// to void them for a new one. FillD3DInterface publishes the functions through RenderInterface.
D3DTLVERTEX TriangleBatches[BATCH_COUNT][BATCH_VERTEX_LIMIT];
int32_t BatchCounts[BATCH_COUNT];
int32_t CurrentBatch = UNTEXTURED_BATCH;
// The page grColorCombine returns to when texturing is switched back on without a new grTexSource
// call.
int32_t RememberedTexturePage;
// Added to a vertex's distance at conversion; exactly zero selects the plain depth formula
// instead.
float D3DDepthBias;
float D3DDepthScale = 1.0f;
// Kept at 64 times D3DDepthScale by SetD3DDepthScale, so the two must change together.
float D3DDepthScale64 = 64.0f;
DWORD D3DColourOperation = D3DTOP_MODULATE;
PALETTEENTRY D3DPaletteScratch[256];

// The caches: the value last applied, -1 before the first.
static int32_t CachedBlendSource = -1, CachedBlendDestination = -1;
static int32_t CachedAlphaLocal = -1, CachedAlphaOther = -1;
static int32_t CachedAlphaTest = -1;
// The alpha function last asked for, kept apart from the device's own because SetShadowBlend
// overrides the latter and UndoShadowBlend has to put this one back.
static DWORD D3DAlphaFunction = D3DCMP_ALWAYS;
static int32_t CachedDepthFunction = -1;
static int32_t CachedDepthMode = -1;
static int32_t CachedColourOther = -1;
// The first two only gate the fills in grBufferClear; ShadowBlendActive marks overrides that are
// still to be undone, and FrameBufferLocked a surface lock that is still to be released.
static int32_t ColourWritesOff, DepthWritesOff, ShadowBlendActive, FrameBufferLocked;
static int32_t SceneOpen;
// Stands in for the frame buffer after a failed lock. With a pitch of 0 all rows fall on the same
// bytes, so it has to hold a single row: 4096 bytes are 2048 pixels of 16 bits.
static uint8_t LockScratch[4096];

constexpr DWORD DRAW_FLAGS = D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;
constexpr float NEGATIVE_BIAS_SCALE = 0.03846f;
constexpr int FILL_TRIES = 100;

// Sets memory only and makes no device call. A cache of -1 matches no Glide value, so the first
// call of each cached setter goes through. Triangles still waiting are dropped, not drawn. The
// depth bias, the depth scale and SceneOpen keep their values.
void ResetD3DRenderState() {
    CachedBlendSource = CachedBlendDestination = -1;
    CachedAlphaLocal = CachedAlphaOther = -1;
    CachedAlphaTest = -1;
    D3DAlphaFunction = D3DCMP_ALWAYS;
    CachedDepthFunction = CachedDepthMode = CachedColourOther = -1;
    ColourWritesOff = DepthWritesOff = ShadowBlendActive = FrameBufferLocked = 0;
    for (int32_t& count : BatchCounts) count = 0;
    CurrentBatch = UNTEXTURED_BATCH;
    RememberedTexturePage = 0;
    D3DColourOperation = D3DTOP_MODULATE;
}

int IsD3DFrameBufferLocked() { return FrameBufferLocked; }

void BeginD3DScene() {
    if (!D3DDevice || SceneOpen) return;
    // The flag is set only on success, so after a failed BeginScene the next call tries again and
    // EndD3DScene has nothing to close.
    if (!FAILED(D3DDevice->BeginScene())) SceneOpen = 1;
}

void EndD3DScene() {
    if (!D3DDevice || !SceneOpen) return;
    D3DDevice->EndScene();
    SceneOpen = 0;
}

// Without a device the value is lost although the calling setter has already cached it, which is
// one more reason the caches must be reset when a device is made.
static void SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (D3DDevice) D3DDevice->SetRenderState(state, value);
}

static void SetStageState(D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    if (D3DDevice) D3DDevice->SetTextureStageState(0, state, value);
}

// Records the operation as well as sending it, because an untextured batch overwrites it on the
// device and FlushD3DBatches restores it from the record.
static void SetColourOperation(DWORD operation) {
    D3DColourOperation = operation;
    SetStageState(D3DTSS_COLOROP, operation);
}

// ---- Vertices -------------------------------------------------------------------------------------

// The depth buffer holds 0 (near) to 1 (far). Geometry nearer than the 2D plane (oow 1/64),
// and a bias that carries a depth past the camera, stay at the nearest depth rather than
// leaving the range, where the device would clamp or wrap them unpredictably.
static float LimitDepth(float sz) {
    // Written as a negated comparison because every comparison with NaN is false; testing sz <= 0
    // would let NaN through.
    if (!(sz > 0.0f)) return 0.0f;  // NaN included
    return sz < 1.0f ? sz : 1.0f;
}

static float BiasedDepth(float denominator) {
    // A bias can bring the denominator to zero or below, where the division would give infinity or
    // a depth beyond the far end; such a vertex is placed at the nearest depth instead.
    if (!(denominator > 0.0f)) return 0.0f;
    return LimitDepth(1.0f - D3DDepthScale64 / denominator);
}

// Truncates, so 127.9 gives 127, and clamps to 0..255. Without the clamp a value such as 256 would
// spill into the neighbouring channel when ConvertCommon packs the colour.
static DWORD ToChannel(float value) {
    if (!(value > 0.0f)) return 0;
    return value < 255.0f ? DWORD(value) : 255;
}

static void ConvertCommon(const GrVertex* vertex, D3DTLVERTEX* out) {
    out->sx = vertex->x;
    out->sy = vertex->y;
    out->rhw = vertex->oow;
    // Packed as 0x00RRGGBB; the top byte, the diffuse alpha, stays 0.
    out->color = (ToChannel(vertex->r) << 16) | (ToChannel(vertex->g) << 8) | ToChannel(vertex->b);
    out->specular = 0;
    // Glide passes texture coordinates already multiplied by oow and on a scale of 256, while
    // Direct3D wants them plain and from 0 to 1. With oow 0.5 and sow 64, w is 2 and tu is 64 /
    // 256 * 2 = 0.5. An oow of 0 gives coordinates of 0 instead of a division by zero.
    const float w = vertex->oow != 0.0f ? 1.0f / vertex->oow : 0.0f;
    out->tu = vertex->tmuvtx[0].sow * (1.0f / 256.0f) * w;
    out->tv = vertex->tmuvtx[0].tow * (1.0f / 256.0f) * w;
}

void ConvertVertex(const GrVertex* vertex, D3DTLVERTEX* out) {
    ConvertCommon(vertex, out);
    if (D3DDepthBias == 0.0f) {
        // An oow of 1/64 gives depth 0 and 1/128 gives 0.5; as oow falls towards 0 the depth
        // approaches 1.
        out->sz = LimitDepth(1.0f - 64.0f * vertex->oow);
        return;
    }
    // The bias is added to the distance, not to the finished depth. With scale 1 and oow 1/128 the
    // distance is 128; a bias of 128 makes it 256 and the depth 1 - 64 / 256 = 0.75, farther than
    // the unbiased 0.5. An oow of 0 counts as infinitely far and ends at depth 1.
    const float distance = vertex->oow != 0.0f ? D3DDepthScale / vertex->oow : HUGE_VALF;
    out->sz = BiasedDepth(distance + D3DDepthBias);
}

// Differs from ConvertVertex only when a bias is set: the bias is then added to oow itself,
// without taking the reciprocal first.
void ConvertVertexExt(const GrVertex* vertex, D3DTLVERTEX* out) {
    ConvertCommon(vertex, out);
    out->sz = D3DDepthBias == 0.0f ? LimitDepth(1.0f - 64.0f * vertex->oow) : BiasedDepth(vertex->oow + D3DDepthBias);
}

void SetD3DDepthScale(float scale) {
    D3DDepthScale = scale;
    D3DDepthScale64 = 64.0f * scale;
}

// ---- Batches ---------------------------------------------------------------------------------------

using CONVERT_FUNCTION = void (*)(const GrVertex*, D3DTLVERTEX*);

// A full batch is drawn before it would overflow; the triangles already in the others go with
// it, all under the state they were submitted in.
static void AppendTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c, CONVERT_FUNCTION convert) {
    if (!D3DDisplayOpen || !a || !b || !c) return;
    if (CurrentBatch < 0 || CurrentBatch >= BATCH_COUNT) CurrentBatch = UNTEXTURED_BATCH;
    // The limit of 4500 is a multiple of 3, so a batch fills exactly with 1500 triangles. The
    // flush sets the count to 0, and the slot must therefore be computed after it.
    if (BatchCounts[CurrentBatch] + 3 > BATCH_VERTEX_LIMIT) FlushD3DBatches();
    D3DTLVERTEX* slot = &TriangleBatches[CurrentBatch][BatchCounts[CurrentBatch]];
    convert(a, &slot[0]);
    convert(b, &slot[1]);
    convert(c, &slot[2]);
    BatchCounts[CurrentBatch] += 3;
}

static void DrawBatch(int batch) {
    if (batch == UNTEXTURED_BATCH) {
        // Changes the device but not D3DColourOperation. The untextured batch has the highest
        // index and is drawn last in a flush, so this setting cannot reach a textured batch of the
        // same flush; FlushD3DBatches undoes it afterwards.
        D3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        D3DDevice->SetTexture(0, nullptr);
    } else if (D3DTexturePages[batch].emulated) {
        SelectEmulatedTexture(batch);
    } else {
        D3DDevice->SetTexture(0, D3DTexturePages[batch].texture);
    }
    D3DDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, TriangleBatches[batch], DWORD(BatchCounts[batch]),
                             DRAW_FLAGS);
}

// Batches are drawn in index order, not in order of submission; only triangles within one batch
// keep their order. CurrentBatch is left alone, so later triangles go on into the same batch.
void FlushD3DBatches() {
    if (!D3DDevice) {
        for (int32_t& count : BatchCounts) count = 0;
        return;
    }
    // Drawing binds other textures and may select other emulated copies, so the current selection
    // is saved here and put back, in the variables and on the device, once the batches are drawn.
    IDirect3DTexture2* savedTexture = D3DCurrentTexture;
    const int32_t savedEmulatedPage = CurrentEmulatedPage;
    const int32_t savedPaletteNumber = CurrentPaletteNumber;
    const DWORD savedOperation = D3DColourOperation;
    bool drew = false;
    for (int batch = 0; batch < BATCH_COUNT; batch++) {
        if (!BatchCounts[batch]) continue;
        DrawBatch(batch);
        BatchCounts[batch] = 0;
        drew = true;
    }
    // With nothing drawn the device was not touched, so the frequent flushes before state changes
    // cost no device calls when no triangle waits.
    if (!drew) return;
    D3DCurrentTexture = savedTexture;
    CurrentEmulatedPage = savedEmulatedPage;
    CurrentPaletteNumber = savedPaletteNumber;
    D3DDevice->SetTexture(0, savedTexture);
    D3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, savedOperation);
}

// ---- Clearing -------------------------------------------------------------------------------------

static uint32_t ShiftTo(uint32_t channel, int right, int left) { return right >= 32 ? 0 : (channel >> right) << left; }

// The colour is packed for the render surface it fills.
int FillRenderSurface(IDirectDrawSurface4* surface, GrColor_t colour) {
    if (!surface) return 0;
    // For a channel of five bits at bit 10, right is 3 and left is 10: 255 becomes 31, then 31 <<
    // 10 = 0x7c00. ShiftTo answers 0 for a right shift of 32 or more, which C++ leaves undefined.
    const CHANNEL_SHIFTS& s = ScreenShifts;
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = ShiftTo((colour >> 16) & 0xff, s.redRight, s.redLeft) |
                     ShiftTo((colour >> 8) & 0xff, s.greenRight, s.greenLeft) | ShiftTo(colour & 0xff, s.blueRight, s.blueLeft);
    // The fill covers the rectangle last set by grClipWindow, not necessarily the whole surface.
    const RECT rect = {D3DViewportRect.x, D3DViewportRect.y, D3DViewportRect.x + D3DViewportRect.width,
                       D3DViewportRect.y + D3DViewportRect.height};
    // Any failure is retried, up to 100 times in all, but surfaces are restored only when the
    // result says they were lost. The bound keeps a lasting failure from hanging the game; the
    // function then answers 0.
    for (int attempt = 0; attempt < FILL_TRIES; attempt++) {
        const HRESULT result = surface->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        if (!FAILED(result)) return 1;
        if (result == DDERR_SURFACELOST) RestoreLostSurfaces();
    }
    return 0;
}

void ClearDepthBuffer(const D3D_RECT& viewport, float depth) {
    if (!D3DViewport) return;
    // Direct3D takes corners here, not a size. Only the depth flag is given, so the colour and
    // stencil arguments have no effect.
    const D3DRECT rect = {viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height};
    D3DViewport->Clear2(1, &rect, D3DCLEAR_ZBUFFER, 0, depth, 0);
}

// ---- The window copy ------------------------------------------------------------------------------

// 1:1: a wider client area shows the surface centred, a narrower one its left (top) part.
static void PlaceCopy(int32_t client, int32_t surface, int32_t* destination, int32_t* length) {
    *destination = client > surface ? (client - surface) / 2 : 0;
    *length = std::min(client, surface);
}

static void CopyRenderSurfaceToWindow() {
    RECT client{};
    if (!GetClientRect(D3DWindow, &client)) return;
    int32_t x = 0, y = 0, width = 0, height = 0;
    // A client width of 800 and a surface of 640 give x 80 and width 640; a client width of 500
    // gives x 0 and width 500. Source and destination sizes stay equal, so nothing is stretched.
    PlaceCopy(client.right - client.left, D3DModeWidth, &x, &width);
    PlaceCopy(client.bottom - client.top, D3DModeHeight, &y, &height);
    POINT topLeft = {x, y}, bottomRight = {x + width, y + height};
    // The primary surface is the whole desktop, so the destination has to be in screen
    // coordinates, and the clipper keeps the copy off windows that overlap this one.
    ClientToScreen(D3DWindow, &topLeft);
    ClientToScreen(D3DWindow, &bottomRight);
    if (D3DClipper) D3DClipper->SetHWnd(0, D3DWindow);
    const RECT destination = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    const RECT source = {0, 0, width, height};
    // After a failure the surfaces are restored but this frame is not copied again.
    if (FAILED(D3DPrimarySurface->Blt(&destination, D3DRenderSurface, &source, DDBLT_WAIT, nullptr)))
        RestoreLostSurfaces();
}

// ---- The entry points -----------------------------------------------------------------------------

namespace D3DGlide {

void grGlideInit() {
    // A grey ramp, entry i holding i in all three channels. PC_NOCOLLAPSE asks for an entry of its
    // own rather than a match with an existing system colour.
    for (int i = 0; i < 256; i++) D3DPaletteScratch[i] = {uint8_t(i), uint8_t(i), uint8_t(i), PC_NOCOLLAPSE};
    D3DDepthBias = 0.0f;
}

void grGlideShutdown() { CloseD3DDisplay(); }

FxBool grSstQueryHardware(GrHwConfiguration* config) {
    if (!config) return FXFALSE;
    std::memset(config, 0, sizeof *config);
    // The answers are fixed and no device is asked: one board with one texture unit. The structure
    // is zeroed first, so every field not set here reads as 0.
    config->num_sst = 1;
    GrVoodooConfig& board = config->SSTs[0].voodooConfig;
    config->SSTs[0].type = GrEnum(GR_SSTTYPE_VOODOO);
    board.fbRam = 2;
    board.fbiRev = 2;
    board.nTexelfx = 1;
    board.sliDetect = FXFALSE;
    board.tmuConfig[0].tmuRev = 1;
    board.tmuConfig[0].tmuRam = 2;
    return FXTRUE;
}

FxBool grSstQueryBoards(GrHwConfiguration* config) { return HWQueryHardware(config); }

FxBool grSstWinOpen(uintptr_t window, GrEnum resolution, GrEnum refresh, GrEnum colourFormat, GrEnum origin,
                    int colourBuffers, int auxBuffers) {
    return OpenD3DDisplay(window, resolution, refresh, colourFormat, origin, colourBuffers, auxBuffers);
}

void grSstWinClose() { CloseD3DDisplay(); }

FxBool grSstControl(FxU32) { return FXTRUE; }

FxU32 grSstScreenWidth() { return FxU32(D3DModeWidth); }

FxU32 grSstScreenHeight() { return FxU32(D3DModeHeight); }

void grGlideGetVersion(char* version) {
    // The caller's buffer must hold at least 13 bytes, the terminating zero included.
    if (version) std::strcpy(version, "2.43 ( D3D )");
}

static void UndoShadowBlend() {
    if (!ShadowBlendActive) return;
    SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DAlphaFunction);
    SetStageState(D3DTSS_COLORARG1, D3DTA_TEXTURE);
    ShadowBlendActive = 0;
}

static void SetBlend(DWORD source, DWORD destination) {
    SetRenderState(D3DRENDERSTATE_SRCBLEND, source);
    SetRenderState(D3DRENDERSTATE_DESTBLEND, destination);
    SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
}

// The vertex colour darkens the destination where the texture is opaque.
static void SetShadowBlend() {
    SetStageState(D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // Sent past D3DAlphaFunction on purpose, so that the function the game asked for is still
    // there for UndoShadowBlend.
    SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_LESS);
    ShadowBlendActive = 1;
    SetBlend(D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR);
}

static void MapBlendPair(GrEnum source, GrEnum destination) {
    // With this capability the destination factor is ignored and ONE is used. Without it DST_COLOR
    // is treated as ONE and goes through the cases below, so DST_COLOR with ZERO turns blending
    // off and DST_COLOR with ONE becomes additive if the device can do that.
    if (source == GR_BLEND_DST_COLOR && (D3DBlendCaps & BLEND_CAP_DESTCOLOR_SOURCE)) {
        SetBlend(D3DBLEND_DESTCOLOR, D3DBLEND_ONE);
        return;
    }
    if (source == GR_BLEND_DST_COLOR) source = GR_BLEND_ONE;
    if (source == GR_BLEND_ONE && destination == GR_BLEND_ZERO) {
        SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    } else if (source == GR_BLEND_ONE && destination == GR_BLEND_ONE) {
        if (D3DBlendCaps & BLEND_CAP_ONE_DEST)
            SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
        else
            SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    } else if (source == GR_BLEND_ZERO && destination == GR_BLEND_ONE_MINUS_SRC_ALPHA) {
        if (D3DBlendCaps & BLEND_CAP_SRCALPHA_DEST)
            SetShadowBlend();
        else
            SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    } else if (source == GR_BLEND_ZERO) {
        // Without the INVSRCCOLOR capability the pair ZERO and ONE leaves the destination as it
        // is, so the triangles do not show in colour.
        SetBlend(D3DBLEND_ZERO, (D3DBlendCaps & BLEND_CAP_INVSRCCOLOR_DEST) ? D3DBLEND_INVSRCCOLOR : D3DBLEND_ONE);
    }
}

void grAlphaBlendFunction(GrEnum rgbSource, GrEnum rgbDestination, GrEnum, GrEnum) {
    if (rgbSource == CachedBlendSource && rgbDestination == CachedBlendDestination) return;
    CachedBlendSource = rgbSource;
    CachedBlendDestination = rgbDestination;
    // The order matters: waiting triangles must be drawn under the old blend, and the shadow
    // overrides must be gone before MapBlendPair possibly sets them again. The two alpha factors
    // are ignored.
    FlushD3DBatches();
    UndoShadowBlend();
    MapBlendPair(rgbSource, rgbDestination);
}

void grAlphaCombine(GrEnum, GrEnum, GrEnum local, GrEnum other, FxBool) {
    if (local == CachedAlphaLocal && other == CachedAlphaOther) return;
    CachedAlphaLocal = local;
    CachedAlphaOther = other;
    FlushD3DBatches();
    // Alpha testing is on unless the other input is the constant colour, which carries no texture
    // alpha to test.
    SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, other != GR_COMBINE_OTHER_CONSTANT ? 1 : 0);
}

// The game inverts texture alpha under Glide and keeps what is greater than the reference;
// here the alpha is not inverted and what is less passes, which keeps the same texels.
void grAlphaTestFunction(GrEnum function) {
    if (function == CachedAlphaTest) return;
    CachedAlphaTest = function;
    FlushD3DBatches();
    // Any function except ALWAYS becomes LESS.
    D3DAlphaFunction = function == GR_CMP_ALWAYS ? D3DCMP_ALWAYS : D3DCMP_LESS;
    SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DAlphaFunction);
}

void grAlphaTestReferenceValue(GrAlpha_t value) { SetRenderState(D3DRENDERSTATE_ALPHAREF, value & 0xff); }

void grColorCombine(GrEnum, GrEnum, GrEnum, GrEnum other, FxBool) {
    if (!D3DDisplayOpen || other == CachedColourOther) return;
    CachedColourOther = other;
    FlushD3DBatches();
    if (other == GR_COMBINE_OTHER_TEXTURE) {
        SetColourOperation(D3DTOP_MODULATE);
        // Going from page 5 to untextured and back resumes batch 5, since the game may not name
        // its texture again.
        CurrentBatch = RememberedTexturePage;
        return;
    }
    SetColourOperation(D3DTOP_DISABLE);
    // The test keeps UNTEXTURED_BATCH from being remembered as if it were a page.
    if (CurrentBatch != UNTEXTURED_BATCH) RememberedTexturePage = CurrentBatch;
    CurrentBatch = UNTEXTURED_BATCH;
}

void grColorMask(FxBool rgb, FxBool) { ColourWritesOff = rgb != FXTRUE; }

void grCullMode(GrEnum mode) {
    if (!D3DDisplayOpen) return;
    switch (mode) {
    case GR_CULL_DISABLE: SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE); break;
    case GR_CULL_NEGATIVE: SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW); break;
    case GR_CULL_POSITIVE: SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW); break;
    default: break;
    }
}

// No flush is needed, as waiting vertices already carry the bias they were submitted with.
// Positive levels count as they are; negative ones are scaled down, so -26 becomes about -1.
void grDepthBiasLevel(FxI16 level) {
    if (level == 0) {
        D3DDepthBias = 0.0f;
        return;
    }
    D3DDepthBias = level < 0 ? float(level) * NEGATIVE_BIAS_SCALE : float(level);
}

void grDepthBufferFunction(GrEnum function) {
    if (function == CachedDepthFunction) return;
    CachedDepthFunction = function;
    FlushD3DBatches();
    // Both sets list the comparisons in the same order, Glide from 0 and Direct3D from 1, so
    // GR_CMP_NEVER, 0, becomes D3DCMP_NEVER, 1. A value outside the range leaves the device's
    // function unchanged.
    if (function >= GR_CMP_NEVER && function <= GR_CMP_ALWAYS) SetRenderState(D3DRENDERSTATE_ZFUNC, DWORD(function + 1));
}

void grDepthBufferMode(GrEnum mode) {
    if (mode == CachedDepthMode) return;
    CachedDepthMode = mode;
    FlushD3DBatches();
    SetRenderState(D3DRENDERSTATE_ZENABLE, mode != GR_DEPTHBUFFER_DISABLE ? D3DZB_TRUE : D3DZB_FALSE);
}

// Not cached, so every call flushes. DepthWritesOff also makes grBufferClear leave the depth
// buffer alone.
void grDepthMask(FxBool enable) {
    FlushD3DBatches();
    SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, enable == FXTRUE ? 1 : 0);
    DepthWritesOff = enable != FXTRUE;
}

void grClipWindow(FxU32 minX, FxU32 minY, FxU32 maxX, FxU32 maxY) {
    if (!D3DDisplayOpen) return;
    FlushD3DBatches();
    // The maxima are exclusive: 0 to 640 is a width of 640. They must not be below the minima,
    // because the unsigned difference would wrap. Later clears are confined to this rectangle too.
    D3DViewportRect = {int32_t(minX), int32_t(minY), int32_t(maxX - minX), int32_t(maxY - minY)};
    D3DVIEWPORT2 viewport{};
    viewport.dwSize = sizeof viewport;
    viewport.dwX = minX;
    viewport.dwY = minY;
    viewport.dwWidth = maxX - minX;
    viewport.dwHeight = maxY - minY;
    viewport.dvClipWidth = float(viewport.dwWidth);
    viewport.dvClipHeight = float(viewport.dwHeight);
    viewport.dvMaxZ = 1.0f;
    if (D3DViewport) D3DViewport->SetViewport2(&viewport);
}

void grTexFilterMode(GrChipID_t, GrEnum minify, GrEnum magnify) {
    FlushD3DBatches();
    SetStageState(D3DTSS_MINFILTER, minify ? D3DTFN_LINEAR : D3DTFN_POINT);
    SetStageState(D3DTSS_MAGFILTER, magnify ? D3DTFG_LINEAR : D3DTFG_POINT);
}

void grTexSource(GrChipID_t, FxU32 address, FxU32, GrTexInfo* info) {
    if (!D3DDisplayOpen || !info) return;
    // A page covers 64 KB, so an 8-bit texture at 0x30000 is on page 3. A 16-bit texture takes two
    // pages and is known by the even one: 0x30000 gives (0x30000 >> 17) << 1 = 2.
    const FxU32 page = info->format == GR_TEXFMT_P_8 ? address >> 16 : (address >> 17) << 1;
    if (page >= FxU32(D3D_PAGE_COUNT)) {
        D3DLog("ERROR: Invalid texture source address");
        return;
    }
    // No flush is needed for a new texture, since each page has its own batch and DrawBatch binds
    // the page's texture when it draws.
    CurrentBatch = int32_t(page);
    RememberedTexturePage = int32_t(page);
    D3DCurrentTexture = D3DTexturePages[page].texture;
}

FxU32 grTexMinAddress(GrChipID_t) { return 0; }

// The highest address still falls on page 31, the last one: 0x1ffff8 >> 16 = 31. Units other than
// the first report no memory.
FxU32 grTexMaxAddress(GrChipID_t tmu) { return tmu == GR_TMU0 ? 0x1ffff8 : 0; }

void grDrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c) { AppendTriangle(a, b, c, ConvertVertex); }

void guDrawTriangleWithClip(const GrVertex* a, const GrVertex* b, const GrVertex* c) { grDrawTriangle(a, b, c); }

void grDrawTriangleExt(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
    AppendTriangle(a, b, c, ConvertVertexExt);
}

void guDrawTriangleWithClipExt(const GrVertex* a, const GrVertex* b, const GrVertex* c) { grDrawTriangleExt(a, b, c); }

// The callers pass quads; a shorter list is drawn as what it holds rather than read past.
static void AppendQuad(int count, const GrVertex* v, CONVERT_FUNCTION convert) {
    if (!v || count < 3) return;
    // A quad is split as a fan around its first vertex, into 0, 1, 2 and 0, 2, 3, which keeps the
    // winding of both triangles alike.
    AppendTriangle(&v[0], &v[1], &v[2], convert);
    if (count >= 4) AppendTriangle(&v[0], &v[2], &v[3], convert);
}

void grDrawPolygonVertexList(int count, const GrVertex* vertices) { AppendQuad(count, vertices, ConvertVertex); }

void grDrawPolygonVertexListExt(int count, const GrVertex* vertices) { AppendQuad(count, vertices, ConvertVertexExt); }

static void DrawLine(const GrVertex* a, const GrVertex* b, CONVERT_FUNCTION convert) {
    if (!D3DDisplayOpen || !a || !b || !D3DDevice) return;
    D3DTLVERTEX line[2];
    convert(a, &line[0]);
    convert(b, &line[1]);
    // Lines are not batched; they go straight to the device under the states it has at that
    // moment.
    D3DDevice->DrawPrimitive(D3DPT_LINELIST, D3DFVF_TLVERTEX, line, 2, DRAW_FLAGS);
}

void grDrawLine(const GrVertex* a, const GrVertex* b) { DrawLine(a, b, ConvertVertex); }

void grDrawLineExt(const GrVertex* a, const GrVertex* b) { DrawLine(a, b, ConvertVertexExt); }

// Triangles still waiting were submitted before the clear, so they are drawn before it.
void grBufferClear(GrColor_t colour, GrAlpha_t, FxU16 depth) {
    if (!D3DDisplayOpen) return;
    FlushD3DBatches();
    if (!ColourWritesOff) FillRenderSurface(D3DRenderSurface, colour);
    // The depth value is not scaled: 0xffff and 0 both clear to 1, the farthest depth, and any
    // other value clears to 0.
    if (!DepthWritesOff) ClearDepthBuffer(D3DViewportRect, depth == 0xffff || depth == 0 ? 1.0f : 0.0f);
}

void grBufferSwap(int swapInterval) {
    if (!D3DDisplayOpen) return;
    // The waiting triangles belong to this frame and need the scene still open, so the flush comes
    // before EndD3DScene, and the surface is presented only once the scene is closed.
    FlushD3DBatches();
    EndD3DScene();
    if (D3DFullScreen) {
        // Only an interval of 0 changes the flip, by not waiting for the vertical retrace.
        const DWORD flags = DDFLIP_WAIT | (swapInterval == 0 ? DDFLIP_NOVSYNC : 0);
        if (D3DPrimarySurface->Flip(nullptr, flags) == DDERR_SURFACELOST) RestoreLostSurfaces();
    } else {
        CopyRenderSurfaceToWindow();
    }
    BeginD3DScene();
}

static IDirectDrawSurface4* LockableSurface(GrEnum buffer) {
    if (buffer == GR_BUFFER_FRONTBUFFER) return D3DPrimarySurface;
    if (buffer == GR_BUFFER_BACKBUFFER) return D3DRenderSurface;
    return nullptr;
}

// A failed lock still answers 1, pointing the caller at a scratch area with a pitch of 0
// whose writes are lost; GetD3DPixelFormat tells the two apart.
FxBool grLfbLock(GrEnum, GrEnum buffer, GrEnum, GrEnum, FxBool, GrLfbInfo_t* info) {
    IDirectDrawSurface4* surface = LockableSurface(buffer);
    if (!D3DDisplayOpen || !surface || !info) return FXFALSE;
    // The caller must find the triangles submitted so far in the pixels, and the surface is locked
    // outside a scene. The scene stays closed until grLfbUnlock, after a failed lock as well.
    FlushD3DBatches();
    EndD3DScene();
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (!FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
        info->lfbPtr = desc.lpSurface;
        info->strideInBytes = FxU32(desc.lPitch);
        FrameBufferLocked = 1;
    } else {
        info->lfbPtr = LockScratch;
        info->strideInBytes = 0;
    }
    // The caller states its structure's size, and these two fields are written only if it reaches
    // past origin, so a shorter structure is not overrun.
    if (size_t(info->size) >= offsetof(GrLfbInfo_t, origin) + sizeof(GrEnum)) {
        info->writeMode = GR_LFBWRITEMODE_555;
        info->origin = GR_ORIGIN_UPPER_LEFT;
    }
    return FXTRUE;
}

FxBool grLfbUnlock(GrEnum, GrEnum buffer) {
    if (!D3DDisplayOpen) return FXFALSE;
    IDirectDrawSurface4* surface = LockableSurface(buffer);
    // After a failed lock the flag is 0, so no surface is unlocked and only the scene is reopened.
    // The buffer must be the one that was locked; one that names no surface is refused with the
    // lock still held.
    if (FrameBufferLocked) {
        if (!surface) return FXFALSE;
        surface->Unlock(nullptr);
        FrameBufferLocked = 0;
    }
    BeginD3DScene();
    return FXTRUE;
}

FxBool grLfbWriteRegion(GrEnum, FxU32, FxU32, GrEnum, FxU32, FxU32, FxI32, void*) { return FXTRUE; }

}  // namespace D3DGlide

// ---- The table -------------------------------------------------------------------------------------

// An entry point the game never calls does nothing and answers 0.
template <typename F>
struct INERT_ENTRY;
template <typename R, typename... A>
struct INERT_ENTRY<R (*)(A...)> {
    // R() is 0 for numbers, null for pointers, and also valid where R is void, so one body serves
    // every signature.
    static R Call(A...) { return R(); }
};

// A stand-in name for every entry point: qualified lookup of D3DGlide::name finds the working
// function where the namespace declares one, and this null constant where it does not.
namespace D3DGlideStubs {
#define D3D_STUB_NAME(ret, name, bytes, params) [[maybe_unused]] constexpr std::nullptr_t name = nullptr;
GLIDE_ENTRY_POINTS(D3D_STUB_NAME)
#undef D3D_STUB_NAME
}  // namespace D3DGlideStubs
namespace D3DGlide {
using namespace D3DGlideStubs;
}

// The caller names F explicitly. A real function fits this overload alone, while the null constant
// is an exact match for the other, which then supplies the inert entry. A function whose signature
// differs from its slot fits neither and fails to compile.
template <typename F>
static F EntryOrStub(F function) {
    return function;
}

template <typename F>
static F EntryOrStub(std::nullptr_t) {
    return &INERT_ENTRY<F>::Call;
}

// The macro makes one assignment per listed entry point, so a function newly declared in D3DGlide
// under a listed name replaces its stub with no change here. The four extension slots are assigned
// by name after the list.
void FillD3DInterface() {
#define D3D_FILL_SLOT(ret, name, bytes, params) RenderInterface.name = EntryOrStub<name##_t>(D3DGlide::name);
    GLIDE_ENTRY_POINTS(D3D_FILL_SLOT)
#undef D3D_FILL_SLOT
    RenderInterface.grDrawLineExt = D3DGlide::grDrawLineExt;
    RenderInterface.grDrawPolygonVertexListExt = D3DGlide::grDrawPolygonVertexListExt;
    RenderInterface.grDrawTriangleExt = D3DGlide::grDrawTriangleExt;
    RenderInterface.guDrawTriangleWithClipExt = D3DGlide::guDrawTriangleWithClipExt;
}
