// Texture memory (4 MB on the one texture unit), downloads into it, the texture source that
// drawing samples from it, and the palette of 8-bit textures.
#include <algorithm>
#include <cstring>
#include <optional>

#include "internal.h"

namespace host::glide {
namespace {

constexpr int kSmallestLod = GR_LOD_1;

// What grTexCombineFunction gives instead of the texel when the function does not pass it
// on: a single 16-bit texel, black and transparent or white and opaque.
constexpr uint8_t kBlackTexel[2] = {0x00, 0x00};
constexpr uint8_t kWhiteTexel[2] = {0xff, 0xff};

struct Level {
    int widthLog2, heightLog2;
};

// The long side of LOD n is 256 >> n; the aspect ratio shortens the other side.
Level LevelOf(int lod, GrEnum aspect) {
    const int longSide = 8 - lod;
    const int shorter[] = {3, 2, 1, 0, 1, 2, 3};
    const int shortSide = std::max(longSide - shorter[aspect], 0);
    return aspect <= GR_ASPECT_1x1 ? Level{longSide, shortSide} : Level{shortSide, longSide};
}

int BytesPerTexel(GrEnum format) { return format >= GR_TEXFMT_16BIT ? 2 : 1; }

std::optional<raster::TextureFormat> SampledFormat(GrEnum format) {
    if (format == GR_TEXFMT_P_8) return raster::TextureFormat::Palette8;
    if (format == GR_TEXFMT_ARGB_1555) return raster::TextureFormat::Argb1555;
    return std::nullopt;
}

bool LevelPresent(int lod, FxU32 evenOdd) {
    return (evenOdd & ((lod & 1) ? GR_MIPMAPLEVELMASK_ODD : GR_MIPMAPLEVELMASK_EVEN)) != 0;
}

uint32_t LevelBytes(int lod, GrEnum aspect, GrEnum format) {
    const Level level = LevelOf(lod, aspect);
    return uint32_t(BytesPerTexel(format)) << (level.widthLog2 + level.heightLog2);
}

bool IsValid(const GrTexInfo& info) {
    return info.largeLod >= GR_LOD_256 && info.largeLod <= info.smallLod && info.smallLod <= kSmallestLod &&
           info.aspectRatio >= GR_ASPECT_8x1 && info.aspectRatio <= GR_ASPECT_1x8 && info.format >= 0 &&
           info.format <= 0xf;
}

// The levels in memory run from the largest down, only those that evenOdd names.
std::optional<TextureLayout> LayoutOf(const GrTexInfo& info, FxU32 evenOdd) {
    if (!IsValid(info)) return std::nullopt;
    TextureLayout layout;
    layout.bytesPerTexel = BytesPerTexel(info.format);
    for (int lod = info.largeLod; lod <= info.smallLod; ++lod) {
        if (!LevelPresent(lod, evenOdd)) continue;
        if (layout.bytes == 0) {
            const Level level = LevelOf(lod, info.aspectRatio);
            layout.largeLod = lod;
            layout.widthLog2 = level.widthLog2;
            layout.heightLog2 = level.heightLog2;
        }
        layout.bytes += LevelBytes(lod, info.aspectRatio, info.format);
    }
    if (layout.bytes == 0) return std::nullopt;
    const auto format = SampledFormat(info.format);
    layout.valid = format.has_value();
    if (format) layout.format = *format;
    return layout;
}

bool FitsInMemory(uint32_t address, uint32_t bytes) {
    return address <= kTextureMemoryBytes && bytes <= kTextureMemoryBytes - address;
}

}  // namespace

void ApplyTexture(Board& board) {
    board.stateChanged = true;
    raster::Texture& texture = board.state.texture;
    if (board.textureFunction == GR_TEXTURECOMBINE_ZERO || board.textureFunction == GR_TEXTURECOMBINE_ONE) {
        texture = {board.textureFunction == GR_TEXTURECOMBINE_ONE ? kWhiteTexel : kBlackTexel,
                   raster::TextureFormat::Argb1555, 0, 0};
        board.textureScale = 0.0f;
        return;
    }
    const TextureLayout& source = board.source;
    if (!source.valid) {
        texture = {};
        board.textureScale = 0.0f;
        return;
    }
    texture = {board.textureMemory.data() + board.sourceAddress, source.format, uint8_t(source.widthLog2),
               uint8_t(source.heightLog2)};
    // Coordinates run 0..256 along the long side of the largest level.
    board.textureScale = float(1 << std::max(source.widthLog2, source.heightLog2)) / 256.0f;
}

namespace {

// A slot no queued drawing reads. The game changes palettes several times a frame; drawing the
// queue at each change would cost a wake of the drawing threads every time. The slots are taken
// in turn, and a slot serves again once what was queued while it was current is drawn; the
// queue goes on across frames while they are drawn as fast as they can be.
uint32_t* TakePaletteSlot(Board& board) {
    if (!raster::IsAnythingQueued()) {
        board.paletteSlot = 0;
    } else {
        board.paletteLeftAt[size_t(board.paletteSlot)] = raster::MarkQueued();
        board.paletteSlot = (board.paletteSlot + 1) % kMostPalettes;
        if (!raster::IsDrawnUpTo(board.paletteLeftAt[size_t(board.paletteSlot)])) {
            DrawQueued(board);
            board.paletteSlot = 0;
        }
    }
    if (board.paletteSlot == int(board.palettes.size())) board.palettes.emplace_back();
    return board.palettes[size_t(board.paletteSlot)].data();
}

}  // namespace

FxU32 grTexMinAddress(GrChipID_t) { return 0; }

FxU32 grTexMaxAddress(GrChipID_t tmu) { return tmu == GR_TMU0 ? kTextureMaxAddress : 0; }

void grTexDownloadMipMap(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info) {
    if (tmu != GR_TMU0 || !info || !info->data) return;
    const auto layout = LayoutOf(*info, evenOdd);
    if (!layout || !FitsInMemory(address, layout->bytes)) return;
    // The data holds every level from the largest down; levels not named are skipped.
    const auto* from = static_cast<const uint8_t*>(info->data);
    DrawQueued(GetBoard());
    uint8_t* to = GetBoard().textureMemory.data() + address;
    for (int lod = info->largeLod; lod <= info->smallLod; ++lod) {
        const uint32_t bytes = LevelBytes(lod, info->aspectRatio, info->format);
        if (LevelPresent(lod, evenOdd)) {
            std::memcpy(to, from, bytes);
            to += bytes;
        }
        from += bytes;
    }
}

void grTexSource(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info) {
    if (tmu != GR_TMU0 || !info) return;
    const auto layout = LayoutOf(*info, evenOdd);
    if (!layout || !FitsInMemory(address, layout->bytes)) return;
    Board& board = GetBoard();
    board.sourceAddress = address;
    board.source = *layout;
    ApplyTexture(board);
}

void grTexDownloadTable(GrChipID_t tmu, GrEnum type, void* data) {
    if (tmu != GR_TMU0 || type != GR_TEXTABLE_PALETTE || !data) return;
    Board& board = GetBoard();
    uint32_t* palette = TakePaletteSlot(board);
    std::memcpy(palette, data, 256 * sizeof(uint32_t));
    for (int i = 0; i < 256; ++i) palette[i] &= 0xffffff;
    board.palette = palette;
    board.state.palette = palette;
    board.stateChanged = true;
}

void grTexFilterMode(GrChipID_t tmu, GrEnum minify, GrEnum magnify) {
    if (tmu != GR_TMU0) return;
    Board& board = GetBoard();
    board.stateChanged = true;
    board.state.filter = minify == GR_TEXTUREFILTER_BILINEAR || magnify == GR_TEXTUREFILTER_BILINEAR
                             ? raster::Filter::Bilinear
                             : raster::Filter::Point;
}

// With one texture unit there is nothing upstream to combine with: ZERO and ONE replace the
// texel, every other function passes it on.
void grTexCombineFunction(GrChipID_t tmu, GrEnum function) {
    if (tmu != GR_TMU0) return;
    Board& board = GetBoard();
    board.textureFunction = function;
    ApplyTexture(board);
}

}  // namespace host::glide
