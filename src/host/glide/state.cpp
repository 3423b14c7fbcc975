// Render state: Glide's enumerations turned into the rasterizer's terms. A value outside an
// enumeration leaves the state as it was.
#include <algorithm>
#include <cmath>
#include <optional>

#include "../raster/raster.h"
#include "internal.h"

namespace host::glide {
namespace {

using raster::BlendFactor;
using raster::CombineFactor;
using raster::CombineFunction;
using raster::CombineSource;
using raster::Compare;

// Translates by listing each code rather than casting, so the rasterizer's enumeration may be
// ordered freely. An unlisted code gives nullopt, which makes ToCombine refuse the whole combine.
std::optional<CombineFunction> ToFunction(GrEnum function) {
    switch (function) {
    case GR_COMBINE_FUNCTION_ZERO: return CombineFunction::Zero;
    case GR_COMBINE_FUNCTION_LOCAL: return CombineFunction::Local;
    case GR_COMBINE_FUNCTION_LOCAL_ALPHA: return CombineFunction::LocalAlpha;
    case GR_COMBINE_FUNCTION_SCALE_OTHER: return CombineFunction::ScaleOther;
    case GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL: return CombineFunction::ScaleOtherAddLocal;
    case GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA: return CombineFunction::ScaleOtherAddLocalAlpha;
    case GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL: return CombineFunction::ScaleOtherMinusLocal;
    case GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL: return CombineFunction::ScaleOtherMinusLocalAddLocal;
    case GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL_ALPHA:
        return CombineFunction::ScaleOtherMinusLocalAddLocalAlpha;
    case GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL: return CombineFunction::ScaleMinusLocalAddLocal;
    case GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL_ALPHA: return CombineFunction::ScaleMinusLocalAddLocalAlpha;
    default: return std::nullopt;
    }
}

// The two factors of the level-of-detail fraction are 0x5 and 0xd; without mip-mapping the
// fraction is 0.
std::optional<CombineFactor> ToFactor(GrEnum factor) {
    switch (factor) {
    case GR_COMBINE_FACTOR_ZERO: return CombineFactor::Zero;
    case GR_COMBINE_FACTOR_LOCAL: return CombineFactor::Local;
    case GR_COMBINE_FACTOR_OTHER_ALPHA: return CombineFactor::OtherAlpha;
    case GR_COMBINE_FACTOR_LOCAL_ALPHA: return CombineFactor::LocalAlpha;
    case GR_COMBINE_FACTOR_TEXTURE_ALPHA: return CombineFactor::TextureAlpha;
    // The factor is the fraction itself, 0, hence Zero; 0xd below is its complement, 1 - 0 = 1,
    // hence One.
    case 0x5: return CombineFactor::Zero;
    case GR_COMBINE_FACTOR_ONE: return CombineFactor::One;
    case GR_COMBINE_FACTOR_ONE_MINUS_LOCAL: return CombineFactor::OneMinusLocal;
    case GR_COMBINE_FACTOR_ONE_MINUS_OTHER_ALPHA: return CombineFactor::OneMinusOtherAlpha;
    case GR_COMBINE_FACTOR_ONE_MINUS_LOCAL_ALPHA: return CombineFactor::OneMinusLocalAlpha;
    case GR_COMBINE_FACTOR_ONE_MINUS_TEXTURE_ALPHA: return CombineFactor::OneMinusTextureAlpha;
    case 0xd: return CombineFactor::One;
    default: return std::nullopt;
    }
}

// The depth as a local alpha is not iterated here; the iterated alpha stands in for it.
std::optional<CombineSource> ToLocal(GrEnum local) {
    switch (local) {
    case GR_COMBINE_LOCAL_ITERATED: return CombineSource::Iterated;
    case GR_COMBINE_LOCAL_CONSTANT: return CombineSource::Constant;
    case GR_COMBINE_LOCAL_DEPTH: return CombineSource::Iterated;
    default: return std::nullopt;
    }
}

std::optional<CombineSource> ToOther(GrEnum other) {
    switch (other) {
    case GR_COMBINE_OTHER_ITERATED: return CombineSource::Iterated;
    case GR_COMBINE_OTHER_TEXTURE: return CombineSource::Texture;
    case GR_COMBINE_OTHER_CONSTANT: return CombineSource::Constant;
    default: return std::nullopt;
    }
}

// Shared by the colour and the alpha combine, which take the same five arguments. Any nonzero
// invert counts as true.
std::optional<raster::Combine> ToCombine(GrEnum function, GrEnum factor, GrEnum local, GrEnum other,
                                         FxBool invert) {
    const auto f = ToFunction(function);
    const auto k = ToFactor(factor);
    const auto l = ToLocal(local);
    const auto o = ToOther(other);
    // All four codes must translate before a Combine is built. One unknown code therefore rejects
    // the call as a whole, and the old combine never ends up mixed with parts of the new one.
    if (!f || !k || !l || !o) return std::nullopt;
    return raster::Combine{*f, *k, *l, *o, invert != FXFALSE};
}

std::optional<Compare> ToCompare(GrEnum function) {
    // The cast below has no check of its own, so this range test is what keeps a code outside the
    // enumeration from becoming a Compare. The cast also relies on raster::Compare having the same
    // numbering as the GR_CMP codes; reordering either would silently change both the depth and
    // the alpha test.
    if (function < GR_CMP_NEVER || function > GR_CMP_ALWAYS) return std::nullopt;
    return Compare(function);  // the same order
}

// The colour factors of the source and of the destination share codes with different
// meanings: 0x2 and 0x6 name the destination colour as a source factor and the source colour
// as a destination factor.
std::optional<BlendFactor> ToBlend(GrEnum factor, bool source) {
    switch (factor) {
    case GR_BLEND_ZERO: return BlendFactor::Zero;
    case GR_BLEND_SRC_ALPHA: return BlendFactor::SourceAlpha;
    case GR_BLEND_SRC_COLOR: return source ? BlendFactor::DestinationColour : BlendFactor::SourceColour;
    case GR_BLEND_DST_ALPHA: return BlendFactor::DestinationAlpha;
    case GR_BLEND_ONE: return BlendFactor::One;
    case GR_BLEND_ONE_MINUS_SRC_ALPHA: return BlendFactor::OneMinusSourceAlpha;
    case GR_BLEND_ONE_MINUS_SRC_COLOR:
        return source ? BlendFactor::OneMinusDestinationColour : BlendFactor::OneMinusSourceColour;
    case GR_BLEND_ONE_MINUS_DST_ALPHA: return BlendFactor::OneMinusDestinationAlpha;
    // As a destination factor this code is the colour before fog; fog is applied after the
    // combine here, so the source colour is the nearest thing.
    case GR_BLEND_ALPHA_SATURATE: return source ? BlendFactor::SourceAlphaSaturate : BlendFactor::SourceColour;
    default: return std::nullopt;
    }
}

// The setters here reach the state through this function, because the flag is what makes
// CurrentPipeline prepare again. A write to board.state that leaves the flag unset would go unseen
// until some other change sets it. The new value is not compared with the old, so setting the same
// value again also costs a preparation.
raster::State& Changing(Board& board) {
    board.stateChanged = true;
    return board.state;
}

}  // namespace

// Puts the drawing state back to its defaults while the palette last downloaded stays in force.
// The steps are ordered: the state is cleared first, then filled in, and the texture part is
// derived last.
void ResetRenderState(Board& board) {
    raster::State& state = Changing(board);
    state = raster::State{};
    state.clip = {0, 0, board.screen.width, board.screen.height};
    // Other scaled by one, with the iterated value as other, is 1 * iterated: the interpolated
    // vertex colour passes through unchanged and no texture enters. The alpha below uses the same
    // combine.
    state.colour = {CombineFunction::ScaleOther, CombineFactor::One, CombineSource::Iterated, CombineSource::Iterated,
                    false};
    state.alpha = state.colour;
    state.constant = 0;
    // The assignment of a fresh State above dropped this pointer; the board keeps its own copy so
    // that it can be put back.
    state.palette = board.palette;
    board.textureFunction = GR_TEXTURECOMBINE_DECAL;
    board.sourceAddress = 0;
    board.source = {};
    // Has to come after the texture function and source are set, since it works out state.texture
    // and the coordinate scale from them.
    ApplyTexture(board);
}

// Prepares the pipeline when it is asked for, not at each setter: ten state calls followed by one
// draw cost one Prepare. The reference is to the board's own pipeline, so its contents are
// replaced by the first call after a further change.
const raster::Pipeline& CurrentPipeline(Board& board) {
    if (board.stateChanged) {
        board.pipeline = raster::Prepare(board.state);
        board.stateChanged = false;
    }
    return board.pipeline;
}

void grColorCombine(GrEnum function, GrEnum factor, GrEnum local, GrEnum other, FxBool invert) {
    // Changing is reached when the codes are valid, so a refused call does not mark the state
    // changed either.
    if (const auto combine = ToCombine(function, factor, local, other, invert)) Changing(GetBoard()).colour = *combine;
}

void grAlphaCombine(GrEnum function, GrEnum factor, GrEnum local, GrEnum other, FxBool invert) {
    if (const auto combine = ToCombine(function, factor, local, other, invert)) Changing(GetBoard()).alpha = *combine;
}

void grConstantColorValue(GrColor_t value) {
    Board& board = GetBoard();
    Changing(board).constant = ToArgb(board, value);
}

// The alpha factors would weigh a destination alpha buffer, which this board has not.
void grAlphaBlendFunction(GrEnum rgbSource, GrEnum rgbDestination, GrEnum, GrEnum) {
    // The flag picks the meaning of the shared codes: GR_BLEND_SRC_COLOR passed for both becomes
    // DestinationColour here and SourceColour on the next line.
    const auto source = ToBlend(rgbSource, true);
    const auto destination = ToBlend(rgbDestination, false);
    // Both factors are checked before either is stored, so a bad one cannot leave a new source
    // paired with an old destination.
    if (!source || !destination) return;
    raster::State& state = Changing(GetBoard());
    state.source = *source;
    state.destination = *destination;
}

void grAlphaTestFunction(GrEnum function) {
    if (const auto compare = ToCompare(function)) Changing(GetBoard()).alphaTest = *compare;
}

void grAlphaTestReferenceValue(GrAlpha_t value) { Changing(GetBoard()).alphaReference = value; }

void grDepthBufferMode(GrEnum mode) {
    raster::State& state = Changing(GetBoard());
    // The mode chooses which depth value is used, or none; the comparison, the write mask and the
    // bias are set by their own calls and survive a change of mode.
    switch (mode) {
    case GR_DEPTHBUFFER_DISABLE: state.depth = raster::DepthSource::None; break;
    case GR_DEPTHBUFFER_ZBUFFER:
    case GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS: state.depth = raster::DepthSource::Z; break;
    case GR_DEPTHBUFFER_WBUFFER:
    case GR_DEPTHBUFFER_WBUFFER_COMPARE_TO_BIAS: state.depth = raster::DepthSource::W; break;
    default: break;
    }
}

void grDepthBufferFunction(GrEnum function) {
    if (const auto compare = ToCompare(function)) Changing(GetBoard()).depthTest = *compare;
}

void grDepthMask(FxBool enable) { Changing(GetBoard()).depthWrite = enable != FXFALSE; }

void grDepthBiasLevel(FxI16 level) { Changing(GetBoard()).depthBias = level; }

void grColorMask(FxBool rgb, FxBool) { Changing(GetBoard()).colourWrite = rgb != FXFALSE; }

void grCullMode(GrEnum mode) {
    raster::State& state = Changing(GetBoard());
    switch (mode) {
    case GR_CULL_DISABLE: state.cull = raster::Cull::None; break;
    case GR_CULL_NEGATIVE: state.cull = raster::Cull::Negative; break;
    case GR_CULL_POSITIVE: state.cull = raster::Cull::Positive; break;
    default: break;
    }
}

// The window is x in [minX, maxX), y in [minY, maxY), within the screen.
void grClipWindow(FxU32 minX, FxU32 minY, FxU32 maxX, FxU32 maxY) {
    Board& board = GetBoard();
    // The minimum is taken while the value is still unsigned. On a screen 640 wide, 0xffffffff
    // becomes 640; converted to int first it would be -1 and pass as the smaller.
    const auto limit = [](FxU32 value, int size) { return int(std::min<FxU32>(value, FxU32(size))); };
    const int width = board.screen.width, height = board.screen.height;
    Changing(board).clip = {limit(minX, width), limit(minY, height), limit(maxX, width), limit(maxY, height)};
}

// Only table fog is drawn; fog by iterated alpha, and the flags in the upper bits, are not.
void grFogMode(GrEnum mode) { Changing(GetBoard()).fog = (mode & 0xff) == GR_FOG_WITH_TABLE; }

void grFogColorValue(GrColor_t value) {
    Board& board = GetBoard();
    // Drops the top byte and keeps the 24 colour bits: 0xff102030 is stored as 0x102030.
    Changing(board).fogColour = ToArgb(board, value) & 0xffffff;
}

void grFogTable(const GrFog_t* table) {
    if (!table) return;
    // The entries are copied, so the caller may reuse or free its table afterwards. Exactly
    // GR_FOG_TABLE_SIZE entries are read.
    std::copy(table, table + GR_FOG_TABLE_SIZE, Changing(GetBoard()).fogTable);
}

float guFogTableIndexToW(int index) { return raster::FogTableW(index); }

// Fills the caller's table and touches no render state; the fog changes once the table is handed
// to grFogTable. Taking each entry's w from the rasterizer's FogTableW, as guFogTableIndexToW
// does, keeps the curve aligned with the table's indices.
void guFogGenerateExp(GrFog_t* table, float density) {
    if (!table) return;
    for (int i = 0; i < GR_FOG_TABLE_SIZE; ++i) {
        // Fog grows from 0 towards 255 with distance. With density 0.01, an entry at w = 100 gets
        // 255 * (1 - e^-1), about 161.2, stored as 161; density 0 gives 0 throughout.
        const double amount = 255.0 * (1.0 - std::exp(-double(density) * double(raster::FogTableW(i))));
        // A negative density makes the exponential exceed 1 and the amount negative; the clamp
        // turns that into 0 before the narrowing cast. The bounds are long because lround returns
        // long and std::clamp needs one type.
        table[i] = GrFog_t(std::clamp(std::lround(amount), 0L, 255L));
    }
}

}  // namespace host::glide
