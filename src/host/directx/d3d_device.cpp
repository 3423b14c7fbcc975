// The Direct3D device: its descriptions, viewports, render and texture-stage states mapped onto
// the rasterizer's state, and transformed-and-lit triangle and line lists drawn into the
// render surface and its attached depth surface.
#include <algorithm>
#include <cstring>

#include "ddraw_internal.h"

namespace host::directx {
namespace {

using raster::BlendFactor;
using raster::CombineFactor;
using raster::CombineFunction;
using raster::CombineSource;
using raster::Compare;

// These size the state arrays and bound the setters' index checks, so every state used as an index
// below must stay under them.
constexpr DWORD kRenderStateCount = 64;
constexpr DWORD kStageStateCount = 32;

// The test controls take bits out of the report only. ToBlend translates more factors than are
// listed here, and a hidden one still works when set.
D3DPRIMCAPS PrimitiveCaps() {
    D3DPRIMCAPS caps{};
    caps.dwSize = sizeof caps;
    caps.dwSrcBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_DESTCOLOR;
    caps.dwDestBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR |
                           D3DPBLENDCAPS_INVSRCCOLOR | D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA;
    const DIRECTX_TEST_CONTROLS& controls = Controls();
    caps.dwSrcBlendCaps &= ~controls.hiddenSrcBlendCaps;
    caps.dwDestBlendCaps &= ~controls.hiddenDestBlendCaps;
    return caps;
}

// Relies on Compare listing its tests in Direct3D's order, starting from zero: D3DCMP_LESSEQUAL is
// 4 and D3DCMP_NEVER is 1, so it becomes the entry numbered 3. Values outside the range, zero
// included, let everything pass.
Compare ToCompare(DWORD function) {
    return function >= D3DCMP_NEVER && function <= D3DCMP_ALWAYS ? Compare(function - D3DCMP_NEVER) : Compare::Always;
}

BlendFactor ToBlend(DWORD factor) {
    switch (factor) {
    case D3DBLEND_ZERO: return BlendFactor::Zero;
    case D3DBLEND_SRCCOLOR: return BlendFactor::SourceColour;
    case D3DBLEND_INVSRCCOLOR: return BlendFactor::OneMinusSourceColour;
    case D3DBLEND_SRCALPHA: return BlendFactor::SourceAlpha;
    case D3DBLEND_INVSRCALPHA: return BlendFactor::OneMinusSourceAlpha;
    case D3DBLEND_DESTALPHA: return BlendFactor::DestinationAlpha;
    case D3DBLEND_INVDESTALPHA: return BlendFactor::OneMinusDestinationAlpha;
    case D3DBLEND_DESTCOLOR: return BlendFactor::DestinationColour;
    case D3DBLEND_INVDESTCOLOR: return BlendFactor::OneMinusDestinationColour;
    // Takes D3DBLEND_ONE as well as any value not listed.
    default: return BlendFactor::One;
    }
}

// Everything but the texture reads as the vertex colour. That suits stage 0, where the current
// colour is the diffuse one because no stage comes before it.
CombineSource ToSource(DWORD argument) { return argument == D3DTA_TEXTURE ? CombineSource::Texture : CombineSource::Iterated; }

// One texture stage operation as a combine unit: a selection is the local input alone, a
// product is the other input scaled by the local one.
raster::Combine ToCombine(DWORD operation, DWORD argument1, DWORD argument2) {
    switch (operation) {
    case D3DTOP_SELECTARG1:
        return {CombineFunction::Local, CombineFactor::Zero, ToSource(argument1), CombineSource::Iterated, false};
    case D3DTOP_SELECTARG2:
        return {CombineFunction::Local, CombineFactor::Zero, ToSource(argument2), CombineSource::Iterated, false};
    // The second argument becomes the local input and the first the other one; the swap does not
    // matter to a product. With the device's default arguments this is texture times diffuse.
    case D3DTOP_MODULATE:
        return {CombineFunction::ScaleOther, CombineFactor::Local, ToSource(argument2), ToSource(argument1), false};
    default:  // a disabled stage passes the vertex colour on
        return {CombineFunction::Local, CombineFactor::Zero, CombineSource::Iterated, CombineSource::Iterated, false};
    }
}

class Device;

// Carries the rectangle that clips drawing and clearing. The device holds a reference on its
// current viewport while the viewport only points back, so the two do not keep each other alive.
class Viewport final : public IDirect3DViewport3 {
public:
    HRESULT QueryInterface(const GUID&, void** object) override {
        if (object) *object = nullptr;
        return DDERR_NOTFOUND;
    }
    DWORD AddRef() override { return count.AddReference(); }
    DWORD Release() override {
        // The result says only whether references remain, 1 or 0; it is not the count.
        if (!count.DropReference()) return 1;
        delete this;
        return 0;
    }
    HRESULT SetViewport2(const D3DVIEWPORT2* given) override {
        if (!given || given->dwSize != sizeof(D3DVIEWPORT2)) return DDERR_INVALIDPARAMS;
        viewport = *given;
        return DD_OK;
    }
    HRESULT Clear2(DWORD count, const D3DRECT* rects, DWORD flags, DWORD colour, float z, DWORD stencil) override;

    // Turns origin and size into edges: x 10 with width 100 gives 10 and 110. Until SetViewport2
    // succeeds the area is empty, because the stored viewport starts as zeros.
    raster::Rect Area() const {
        return {int(viewport.dwX), int(viewport.dwY), int(viewport.dwX + viewport.dwWidth),
                int(viewport.dwY + viewport.dwHeight)};
    }

    Device* device = nullptr;  // the device it was added to; not a reference
    D3DVIEWPORT2 viewport{};

private:
    Counted count;
};

class Device final : public IDirect3DDevice3 {
public:
    // Sets the states whose default is not zero; the arrays start cleared, so alpha test and
    // blending begin switched off. Depth testing starts on only if the target already has a depth
    // surface at this moment.
    explicit Device(Surface* renderTarget) : target(renderTarget) {
        target->AddRef();
        renderStates[D3DRENDERSTATE_ZENABLE] = target->depth ? D3DZB_TRUE : D3DZB_FALSE;
        renderStates[D3DRENDERSTATE_ZWRITEENABLE] = 1;
        renderStates[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
        renderStates[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
        renderStates[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
        renderStates[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
        renderStates[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
        stageStates[D3DTSS_COLOROP] = D3DTOP_MODULATE;
        stageStates[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stageStates[D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
        stageStates[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
        stageStates[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stageStates[D3DTSS_ALPHAARG2] = D3DTA_DIFFUSE;
        stageStates[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        stageStates[D3DTSS_MINFILTER] = D3DTFN_POINT;
    }
    ~Device() {
        if (texture) texture->Release();
        if (viewport) viewport->Release();
        target->Release();
    }

    HRESULT QueryInterface(const GUID&, void** object) override {
        if (object) *object = nullptr;
        return DDERR_NOTFOUND;
    }
    DWORD AddRef() override { return count.AddReference(); }
    DWORD Release() override {
        if (!count.DropReference()) return 1;
        delete this;
        return 0;
    }
    HRESULT GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation) override {
        if (hardware) *hardware = HardwareDescription();
        if (emulation) *emulation = EmulationDescription();
        return DD_OK;
    }
    HRESULT EnumTextureFormats(D3DENUMPIXELFORMATSCALLBACK callback, void* context) override {
        if (!callback) return DDERR_INVALIDPARAMS;
        // The callback gets a copy of each format, so writing to it changes nothing here. Any
        // answer other than D3DENUMRET_OK ends the listing, and the call still succeeds.
        for (DDPIXELFORMAT format : TextureFormats())
            if (callback(&format, context) != D3DENUMRET_OK) break;
        return DD_OK;
    }
    HRESULT AddViewport(IDirect3DViewport3* given) override {
        if (!given) return DDERR_INVALIDPARAMS;
        // Only marks the viewport as this device's and takes no reference. SetCurrentViewport and
        // Clear2 refuse a viewport without the mark.
        static_cast<Viewport*>(given)->device = this;
        return DD_OK;
    }
    HRESULT SetCurrentViewport(IDirect3DViewport3* given) override {
        auto* next = static_cast<Viewport*>(given);
        if (!next || next->device != this) return DDERR_INVALIDPARAMS;
        // The new reference is taken before the old one is dropped. If the same viewport is set
        // again and the device holds its last reference, the other order would destroy it in
        // between.
        next->AddRef();
        if (viewport) viewport->Release();
        viewport = next;
        return DD_OK;
    }
    HRESULT BeginScene() override {
        if (inScene) return DDERR_GENERIC;
        inScene = true;
        return DD_OK;
    }
    HRESULT EndScene() override {
        if (!inScene) return DDERR_NOTINSCENE;
        inScene = false;
        return DD_OK;
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        // The cast also turns a negative state into a large number, so one comparison guards the
        // array index.
        if (DWORD(state) >= kRenderStateCount) return DDERR_INVALIDPARAMS;
        if (state == D3DRENDERSTATE_FLUSHBATCH) return DD_OK;  // nothing is held back
        // The old filter states speak for stage 0.
        if (state == D3DRENDERSTATE_TEXTUREMAG || state == D3DRENDERSTATE_TEXTUREMIN)
            return SetTextureStageState(0, state == D3DRENDERSTATE_TEXTUREMAG ? D3DTSS_MAGFILTER : D3DTSS_MINFILTER,
                                        value == D3DFILTER_NEAREST ? D3DTFG_POINT : D3DTFG_LINEAR);
        // Stored untranslated and unchecked. CurrentState gives it a meaning at the next draw,
        // where unknown values fall back to a default.
        renderStates[state] = value;
        return DD_OK;
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override {
        if (stage > 7 || DWORD(state) >= kStageStateCount) return DDERR_INVALIDPARAMS;
        if (stage == 0) stageStates[state] = value;  // one texture unit: the later stages stay disabled
        return DD_OK;
    }
    HRESULT SetTexture(DWORD stage, IDirect3DTexture2* given) override {
        if (stage > 7) return DDERR_INVALIDPARAMS;
        // Later stages succeed without taking a reference, so the texture held is always stage
        // 0's. A null texture there unbinds the old one.
        if (stage != 0) return DD_OK;
        if (given) given->AddRef();
        if (texture) texture->Release();
        texture = static_cast<TextureFace*>(given);
        return DD_OK;
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, void* vertices, DWORD number,
                          DWORD) override {
        // A null vertex pointer is accepted only with a count of zero.
        if (vertexFormat != D3DFVF_TLVERTEX || (!vertices && number)) return DDERR_INVALIDPARAMS;
        if (!inScene) return DDERR_NOTINSCENE;
        // Refused before any pixel pointer is taken, for a lost colour surface as well as a lost
        // depth surface.
        if (target->lost || (target->depth && target->depth->lost)) return DDERR_SURFACELOST;
        const auto* list = static_cast<const D3DTLVERTEX*>(vertices);
        // States are read once for the whole list, so a change made afterwards first shows in the
        // next call.
        const raster::Pipeline pipeline = raster::Prepare(CurrentState());
        const raster::Target buffers = Buffers();
        // Texture coordinates run from 0 to 1 across the texture, and the rasterizer is given
        // texels: a widthLog2 of 6 scales them by 64.
        const float size = float(1 << pipeline.state.texture.widthLog2);
        const auto convert = [&](const D3DTLVERTEX& v) { return ToRaster(v, size, float(1 << pipeline.state.texture.heightLog2)); };
        if (type == D3DPT_TRIANGLELIST) {
            // Left-over vertices are ignored: 7 vertices draw two triangles. Adding to i, instead
            // of taking 2 from the unsigned count, keeps counts of 0 and 1 from wrapping to a huge
            // limit.
            for (DWORD i = 0; i + 2 < number; i += 3)
                raster::DrawTriangle(buffers, pipeline, convert(list[i]), convert(list[i + 1]), convert(list[i + 2]), nullptr);
        } else if (type == D3DPT_LINELIST) {
            // Vertices pair up without sharing: 5 of them draw two separate lines and the last is
            // dropped.
            for (DWORD i = 0; i + 1 < number; i += 2)
                raster::DrawLine(buffers, pipeline, convert(list[i]), convert(list[i + 1]), nullptr);
        } else {
            return DDERR_INVALIDPARAMS;
        }
        // Rises once for each accepted call, even one with no vertices; the refusals above leave
        // it as it was.
        ++target->version;
        return DD_OK;
    }

    // The surface pitch is in bytes and the rasterizer's in 16-bit pixels, hence the halving: 1280
    // bytes become 640 pixels. The depth pointer is null when no depth surface is attached, which
    // callers must allow for.
    raster::Target Buffers() {
        uint16_t* depth = target->depth ? target->depth->Pixels16() : nullptr;
        return {target->Pixels16(), depth, target->width, target->height, target->pitch / 2};
    }

private:
    // Texture coordinates are multiplied by rhw because u/w, unlike u, changes linearly across the
    // screen. With tu 0.5, width 64 and rhw 0.25 the vertex carries 8, and dividing by 0.25 gives
    // back texel 32.
    static raster::Vertex ToRaster(const D3DTLVERTEX& v, float width, float height) {
        // The depth range 0..1 fills the 16-bit buffer; the device clamps what lies outside.
        const float z = std::clamp(v.sz, 0.0f, 1.0f) * 65535.0f;
        // The colour is packed as alpha, red, green, blue from the top byte down and handed over
        // with alpha last: 0x80FF4020 becomes 255, 64, 32, 128.
        const auto channel = [&](int shift) { return float((v.color >> shift) & 0xff); };
        return {v.sx, v.sy, z, v.rhw, channel(16), channel(8), channel(0), channel(24), v.tu * width * v.rhw,
                v.tv * height * v.rhw};
    }

    // Translates the stored Direct3D states into one rasterizer state for each draw. Whatever is
    // switched off is not assigned and keeps the default of raster::State, so those defaults must
    // mean no texture, no depth and no blending.
    raster::State CurrentState() {
        raster::State state;
        // Without a current viewport the whole target may be drawn on.
        state.clip = viewport ? viewport->Area() : raster::Rect{0, 0, target->width, target->height};
        // The state names the winding to drop. With y growing downward, (0,0), (1,0), (0,1) runs
        // clockwise and its edge product 1*1 - 0*0 is positive, so clockwise maps to Positive.
        switch (renderStates[D3DRENDERSTATE_CULLMODE]) {
        case D3DCULL_CW: state.cull = raster::Cull::Positive; break;
        case D3DCULL_CCW: state.cull = raster::Cull::Negative; break;
        default: state.cull = raster::Cull::None; break;
        }
        const DWORD colourOp = stageStates[D3DTSS_COLOROP];
        state.colour = ToCombine(colourOp, stageStates[D3DTSS_COLORARG1], stageStates[D3DTSS_COLORARG2]);
        // Disabling the colour operation ends the whole stage, so alpha then comes from the vertex
        // too, whatever the alpha operation says.
        state.alpha = colourOp == D3DTOP_DISABLE
                          ? ToCombine(D3DTOP_DISABLE, 0, 0)
                          : ToCombine(stageStates[D3DTSS_ALPHAOP], stageStates[D3DTSS_ALPHAARG1],
                                      stageStates[D3DTSS_ALPHAARG2]);
        if (texture && colourOp != D3DTOP_DISABLE) {
            Surface* surface = texture->surface;
            state.texture = surface->DrawnTexture();
            static const uint32_t kBlack[256] = {};
            // A texture surface without a palette gets 256 zero entries. They are static, so the
            // pointer stays valid after this method returns.
            state.palette = surface->palette ? surface->palette->entries : kBlack;
        }
        // The rasterizer has one filter for both directions, so a linear setting for either one
        // makes both bilinear.
        const bool linear = stageStates[D3DTSS_MAGFILTER] == D3DTFG_LINEAR || stageStates[D3DTSS_MINFILTER] == D3DTFN_LINEAR;
        state.filter = linear ? raster::Filter::Bilinear : raster::Filter::Point;
        // A disabled test becomes one that always passes, so a comparison left over from earlier
        // cannot reject pixels.
        state.alphaTest = renderStates[D3DRENDERSTATE_ALPHATESTENABLE] ? ToCompare(renderStates[D3DRENDERSTATE_ALPHAFUNC])
                                                                      : Compare::Always;
        state.alphaReference = uint8_t(renderStates[D3DRENDERSTATE_ALPHAREF] & 0xff);
        // Enabling depth does nothing without a depth surface. Writing depends on the test being
        // enabled as well: with ZENABLE off, ZWRITEENABLE has no effect.
        if (renderStates[D3DRENDERSTATE_ZENABLE] && target->depth) {
            state.depth = raster::DepthSource::Z;
            state.depthTest = ToCompare(renderStates[D3DRENDERSTATE_ZFUNC]);
            state.depthWrite = renderStates[D3DRENDERSTATE_ZWRITEENABLE] != 0;
        }
        if (renderStates[D3DRENDERSTATE_ALPHABLENDENABLE]) {
            state.source = ToBlend(renderStates[D3DRENDERSTATE_SRCBLEND]);
            state.destination = ToBlend(renderStates[D3DRENDERSTATE_DESTBLEND]);
        }
        return state;
    }

    Counted count;
    Surface* target;
    Viewport* viewport = nullptr;
    TextureFace* texture = nullptr;
    bool inScene = false;
    DWORD renderStates[kRenderStateCount] = {};
    DWORD stageStates[kStageStateCount] = {};
};

// Clears just the listed rectangles, so a count of zero changes nothing and still succeeds. It
// needs no open scene, but the viewport must have been added to a device, whose buffers it fills.
HRESULT Viewport::Clear2(DWORD number, const D3DRECT* rects, DWORD flags, DWORD colour, float z, DWORD) {
    if (!device || (number && !rects)) return DDERR_INVALIDPARAMS;
    const raster::Target buffers = device->Buffers();
    const raster::Rect area = Area();
    // Uses the same 65535 scale as ToRaster, so cleared and drawn depths can be compared: 1.0
    // becomes 65535, and 0.5 is cut to 32767.
    const auto depth = uint16_t(std::clamp(z, 0.0f, 1.0f) * 65535.0f);
    const uint16_t pixel = raster::PackRgb565(int((colour >> 16) & 0xff), int((colour >> 8) & 0xff), int(colour & 0xff));
    for (DWORD i = 0; i < number; ++i) {
        // Each rectangle is cut to the viewport: with an area from 0 to 640, one from 600 to 700
        // is filled from 600 to 640.
        const raster::Rect rect = {std::max(area.x0, int(rects[i].x1)), std::max(area.y0, int(rects[i].y1)),
                                   std::min(area.x1, int(rects[i].x2)), std::min(area.y1, int(rects[i].y2))};
        raster::Fill(buffers, rect, pixel, depth, (flags & D3DCLEAR_TARGET) != 0,
                     (flags & D3DCLEAR_ZBUFFER) != 0 && buffers.depth);
    }
    return DD_OK;
}

}  // namespace

// Built again at each call, so a change in the test controls shows in the next description. Lines
// and triangles report the same abilities, and both depths are 16 because Buffers hands out 16-bit
// pixels.
D3DDEVICEDESC HardwareDescription() {
    const DIRECTX_TEST_CONTROLS& controls = Controls();
    D3DDEVICEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = D3DDD_COLORMODEL | D3DDD_DEVCAPS;
    desc.dcmColorModel = controls.softwareColourModel ? D3DCOLOR_MONO : D3DCOLOR_RGB;
    desc.dwDevCaps = (D3DDEVCAPS_FLOATTLVERTEX | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION) &
                     ~controls.hiddenDeviceCaps;
    desc.dpcLineCaps = PrimitiveCaps();
    desc.dpcTriCaps = PrimitiveCaps();
    desc.dwDeviceRenderBitDepth = 16;
    desc.dwDeviceZBufferBitDepth = 16;
    desc.dwMinTextureWidth = desc.dwMinTextureHeight = 1;
    desc.dwMaxTextureWidth = desc.dwMaxTextureHeight = controls.maxTextureSize;
    return desc;
}

// The device is all hardware: nothing is emulated.
D3DDEVICEDESC EmulationDescription() {
    D3DDEVICEDESC desc{};
    desc.dwSize = sizeof desc;
    return desc;
}

HRESULT CreateDirect3DDevice(const GUID& device, IDirectDrawSurface4* target, IDirect3DDevice3** created) {
    if (!created) return DDERR_INVALIDPARAMS;
    *created = nullptr;
    // The result is already null here, so every refusal below leaves the caller with no device.
    // The target must be 16-bit because drawing treats its memory as 16-bit pixels and halves its
    // pitch.
    auto* surface = static_cast<Surface*>(target);
    if (!(device == IID_IDirect3DHALDevice) || !surface || !(surface->caps & DDSCAPS_3DDEVICE) ||
        surface->format.dwRGBBitCount != 16)
        return DDERR_INVALIDPARAMS;
    *created = new Device(surface);
    return DD_OK;
}

// The new viewport belongs to no device and has an empty area. It needs AddViewport before it can
// be made current or cleared, and SetViewport2 before it covers any pixels.
HRESULT CreateDirect3DViewport(IDirect3DViewport3** viewport) {
    if (!viewport) return DDERR_INVALIDPARAMS;
    *viewport = new Viewport;
    return DD_OK;
}

}  // namespace host::directx
