// The sky models and the weather's sky textures.
#include "world/sky.h"

#include <cstring>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/gvars.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "world/level.h"
#include "world/map.h"
#include "world/models.h"
#include "world/textures.h"

// Fits the sky to the level's city and weather, then draws it around the camera. SetupSky enlarges
// the sky models and copies the weather's texels over the day textures in the pages' memory
// copies, so the models keep their texture coordinates and only the changed pages are uploaded
// again. DrawSky later picks the palette from the same variant number. SetupSky must run once per
// loaded set of models and textures, because a second run would multiply the scale again.
const char* const SkyTextureNames[SKY_TEXTURE_NAMES] = {
    "PCSKY",    "", "MIANIGHT", "", "MIAMRAIN", "", "MIANIGHT", "", "MIAMDAWN", "",
    "SFRANSKY", "SFRANSK+", "NIGHTSKY", "NIGHTSK+", "SF_RAIN", "SF_RAIN+", "NIGHTSKY", "NIGHTSK+", "SF_DAWN", "SF_DAWN+",
    "", "", "", "", "", "", "", "", "", "",
    "NY_SKY",   "", "NY_NIGHT", "", "NY_RAIN",  "", "NY_NIGHT", "", "NY_DUSK",  "",
};

namespace {

constexpr int32_t SKY_VARIANT_TWILIGHT = 4;
constexpr int32_t PAGE_SIDE = 256;
constexpr int32_t DAY_PALETTE = 2;
// Indexed by variant; night and rain at night share a palette.
constexpr int32_t SkyPalettes[SKY_VARIANT_COUNT] = {2, 20, 21, 20, 22};
// The sky's place before the camera's turn: a little below and ahead of the eye.
constexpr float SKY_OFFSET[3] = {0.0f, 40.0f, 36.0f};

bool HasOwnSkyPalettes(int32_t city) { return city == 0 || city == 1 || city == 3; }

// Width and height are stored one less than the texel count: u 192 with width 63 ends exactly at
// 256 and fits, width 64 does not.
bool RectFitsPage(const TEXTURE_DETAIL* t) {
    return int32_t(t->u) + t->width + 1 <= PAGE_SIDE && int32_t(t->v) + t->height + 1 <= PAGE_SIDE;
}

// The w + 1 by h + 1 texels of from over to's place, in the pages' RAM copies; 0 when either
// page has no RAM copy or a rectangle leaves its page.
int CopySkyRect(const TEXTURE_DETAIL* to, const TEXTURE_DETAIL* from) {
    const uint8_t* source = static_cast<const uint8_t*>(TexturePages[from->page].pixels);
    uint8_t* target = static_cast<uint8_t*>(TexturePages[to->page].pixels);
    if (!source || !target || !RectFitsPage(to) || !RectFitsPage(from)) {
        WriteDebugLog("SetupSky: a sky texture lies outside its page's copy in memory; the sky keeps it");
        return 0;
    }
    const size_t texel = SkyPageIs16Bit ? 2 : 1;
    const size_t rowBytes = (size_t(from->width) + 1) * texel;
    // Rows and bytes are both cut to the smaller rectangle, so a larger weather texture cannot
    // spill over the day texture's neighbours on the page.
    const int32_t rows = from->height + 1 < to->height + 1 ? from->height + 1 : to->height + 1;
    const size_t bytes = rowBytes < (size_t(to->width) + 1) * texel ? rowBytes : (size_t(to->width) + 1) * texel;
    for (int32_t row = 0; row < rows; row++) {
        // Byte offset of the row's first texel: v 2, u 10 on a 16-bit page gives (2 * 256 + 10) *
        // 2 = 1044.
        const size_t at = (size_t(to->v + row) * PAGE_SIDE + to->u) * texel;
        const size_t from0 = (size_t(from->v + row) * PAGE_SIDE + from->u) * texel;
        // Both textures may lie on the same page, where memmove allows the bytes to overlap.
        std::memmove(target + at, source + from0, bytes);
    }
    return 1;
}

MODEL* SkyModel(int32_t i) { return i < ModelCount ? ModelTable[i] : nullptr; }

void ScaleSkyModels() {
    for (int32_t i = 0; i < SKY_MODEL_COUNT; i++) {
        MODEL* model = SkyModel(i);
        // A model that borrows another's geometry is skipped, or the shared vertices would be
        // scaled more than once.
        if (!model || model->sharedModel != OWN_GEOMETRY) continue;
        ScaleModelVertices(model, SKY_SCALE, SKY_SCALE, SKY_SCALE);
        // The planes have to follow the vertices, or they would no longer match the enlarged
        // faces.
        ScaleModelPlanes(model, SKY_SCALE);
    }
}

}  // namespace

int32_t SkyVariant() {
    // Dawn and dusk win over rain and night. Otherwise rain counts 2 and night 1, so a rainy night
    // is 3.
    if (Dawn || Dusk) return SKY_VARIANT_TWILIGHT;
    return 2 * (Raining ? 1 : 0) + (Night ? 1 : 0);
}

int32_t SkyPalette(int32_t city, int32_t variant) {
    if (!HasOwnSkyPalettes(city) || variant < 0 || variant >= SKY_VARIANT_COUNT) return DAY_PALETTE;
    return SkyPalettes[variant];
}

void SetupSky() {
    ScaleSkyModels();
    if (CurrentCity < 0 || CurrentCity >= SKY_CITY_COUNT) return;
    // City 1 in rain: base 10, variant 10 + 2 * 2 = 14, so SF_RAIN replaces SFRANSKY and SF_RAIN+
    // replaces SFRANSK+.
    const int32_t base = 10 * CurrentCity, variant = base + 2 * SkyVariant();
    if (variant == base) return;
    // The page changed by each half, -1 for none; two halves on one page are uploaded once.
    int32_t copied[2] = {-1, -1};
    for (int32_t j = 0; j < 2 && SkyTextureNames[variant + j][0]; j++) {
        const TEXTURE_DETAIL* day = FindTexture(SkyTextureNames[base + j]);
        const TEXTURE_DETAIL* weather = FindTexture(SkyTextureNames[variant + j]);
        // A missing weather texture ends the swap, while a missing day texture only skips its
        // half.
        if (!weather) break;
        if (day && CopySkyRect(day, weather)) copied[j] = day->page;
    }
    // What was copied reaches texture memory even when the second half's variant is missing.
    for (int32_t j = 0; j < 2; j++)
        if (copied[j] >= 0 && (j == 0 || copied[1] != copied[0]))
            RefreshTexturePage(copied[j], TexturePages[copied[j]].pixels);
}

void DrawSky() {
    if (!RenderInterfaceReady) return;
    SelectPalette(SkyPalette(CurrentCity, SkyVariant()));
    // The offset is turned into the camera's space, so the sky keeps its place relative to the
    // eye. CurrentMatrix is shared state and is set back straight after.
    VECTOR origin = {SKY_OFFSET[0], SKY_OFFSET[1], SKY_OFFSET[2], 0.0f};
    CurrentMatrix = &CameraMatrixTransposed;
    ApplyMatrixTransposed(&origin);
    CurrentMatrix = &CameraMatrix;
    const float position[3] = {origin.x, origin.y, origin.z};
    MATRIX identity;
    IdentityMatrix(&identity);
    const MATRIX* rotation = RotationTable ? &RotationTable[0].matrix : &identity;
    // With depth writes off the sky leaves no depth behind, so whatever is drawn later can cover
    // it. The mask and bias are restored below.
    const int kept = SetDepthMask(0);
    RenderInterface.grDepthBiasLevel(SKY_DEPTH_BIAS);
    for (int32_t i = 0; i < SKY_MODEL_COUNT; i++)
        if (MODEL* model = SkyModel(i)) DrawModel(model, rotation, position, 1);
    RenderInterface.grDepthBiasLevel(0);
    SetDepthMask(kept);
    CurrentMatrix = &CameraMatrix;
}
