// The effects at level start, in every tick and in every drawn view.
#include <cstring>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/polygon/polygons.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/chases.h"
#include "interface/pause.h"
#include "platform/maths.h"
#include "vehicles/car_models.h"
#include "vehicles/traffic.h"
#include "world/car_lights.h"
#include "world/effects.h"
#include "world/effects_ground.h"
#include "world/effects_pools.h"
#include "world/flares.h"
#include "world/light_sprites.h"
#include "world/litter.h"
#include "world/sprites.h"

// Prepares the effects for a level, moves them in the tick and draws them in a view, mostly by
// calling the pools and lists in a fixed order. InitEffects finds the textures and builds the
// shape tables once; a texture pointer stays null where the level lacks that texture, so its users
// have to test it. UpdateEffects then moves the pooled pieces on even ticks, and DrawEffects draws
// their current state without moving the pools itself. ResetEffectLists empties the sprite, lamp
// and glow lists so that they can be filled afresh.
const EFFECT_TEXTURE* DebrisTexture;
const EFFECT_TEXTURE* SparkTexture;
const EFFECT_TEXTURE* SmokeTexture;
const EFFECT_TEXTURE* BirdTextures[2];
const EFFECT_TEXTURE* LitterTextures[4];
const EFFECT_TEXTURE* LightTexture;
const EFFECT_TEXTURE* CarLytTexture;
const EFFECT_TEXTURE* SpotlightTexture;
const EFFECT_TEXTURE* LeafTexture;
const EFFECT_TEXTURE* CarLightTexture;
const EFFECT_TEXTURE* GlowTexture;
const EFFECT_TEXTURE* SunTexture;
const EFFECT_TEXTURE* CopFlareTexture;

// Filled by BuildShapeTables: row k holds the three corners of a triangle in orientation k.
SHAPE_TABLE SmallDebrisShapes, LargeDebrisShapes, LitterShapes, LeafShapes;

// ---- Effect textures -----------------------------------------------------------------------

enum EFFECT_TEXTURE_NAME {
    // The four litter names must stay consecutive, because LoadEffectTextures counts upward from
    // TEX_LITTER1.
    TEX_DEBRIS, TEX_SPARK, TEX_SMOKE, TEX_BIRD1, TEX_BIRD2, TEX_LITTER1, TEX_LITTER2, TEX_LITTER3, TEX_LITTER4,
    TEX_LIGHT, TEX_CARLYT, TEX_SPOTL, TEX_YLEAF, TEX_CARLIGHT, TEX_SUN, TEX_COPFLARE, EFFECT_TEXTURE_COUNT
};

// In the order of EFFECT_TEXTURE_NAME.
static constexpr const char* EffectTextureNames[EFFECT_TEXTURE_COUNT] = {
    "DEBRIS", "SPARK", "SMOKE", "SWBIRD1", "SWBIRD2", "JLITTER1", "JLITTER2", "JLITTER3", "JLITTER4",
    "LIGHT", "CARLYT", "SPOTL", "YLEAF", "CARLIGHT", "SUN2", "COPFLARE",
};

// The adjusted copies; the level's own table is never written.
static EFFECT_TEXTURE EffectTextures[EFFECT_TEXTURE_COUNT];

// A copy whose rectangle runs from one texel in at the left and top to the right and bottom
// texel edges; null when the level has no such texture.
static const EFFECT_TEXTURE* AdjustTexture(int which) {
    const TEXTURE_DETAIL* t = FindTexture(EffectTextureNames[which]);
    if (!t) return nullptr;
    EFFECT_TEXTURE& e = EffectTextures[which];
    const int32_t u = t->u + 1, v = t->v + 1;
    e.page = t->page;
    e.u = float(u);
    e.v = float(v);
    // In the copy w and h are the right and bottom edges, not a width and a height. A texture at u
    // 64 with width 32 gives u 65 and w 96.
    e.w = float(t->width + u - 1);
    e.h = float(t->height + v - 1);
    return &e;
}

void LoadEffectTextures() {
    DebrisTexture = AdjustTexture(TEX_DEBRIS);
    SparkTexture = AdjustTexture(TEX_SPARK);
    SmokeTexture = AdjustTexture(TEX_SMOKE);
    BirdTextures[0] = AdjustTexture(TEX_BIRD1);
    BirdTextures[1] = AdjustTexture(TEX_BIRD2);
    for (int i = 0; i < 4; i++) LitterTextures[i] = AdjustTexture(TEX_LITTER1 + i);
    LightTexture = AdjustTexture(TEX_LIGHT);
    CarLytTexture = AdjustTexture(TEX_CARLYT);
    SpotlightTexture = AdjustTexture(TEX_SPOTL);
    LeafTexture = AdjustTexture(TEX_YLEAF);
    // Both pointers share one record, so a level without CARLIGHT leaves both null.
    CarLightTexture = GlowTexture = AdjustTexture(TEX_CARLIGHT);
    SunTexture = AdjustTexture(TEX_SUN);
    CopFlareTexture = AdjustTexture(TEX_COPFLARE);
}

// ---- Shape tables --------------------------------------------------------------------------

static void BuildShapeTable(SHAPE_TABLE& table, const SHAPE_VERTEX (&base)[3]) {
    for (int k = 0; k < SHAPE_ORIENTATIONS; k++) {
        // The two angles advance at different rates, so the rows tumble about two axes: row 2 is
        // turned by 32 and 192. The mask wraps the larger products back into one turn.
        const ANGLES angles{int16_t((16 * k) & ANGLE_MASK), int16_t((96 * k) & ANGLE_MASK), 0};
        MATRIX m;
        MatrixFromAngles(&m, &angles);
        // ApplyMatrixTransposed takes no matrix argument and works through CurrentMatrix, so this
        // must be set before the corners are turned.
        CurrentMatrix = &m;
        for (int j = 0; j < 3; j++) {
            VECTOR v{base[j].x, base[j].y, base[j].z, 0.0f};
            ApplyMatrixTransposed(&v);
            table[k][j] = {v.x, v.y, v.z};
        }
    }
}

void BuildShapeTables() {
    // Debris and leaves start upright in the plane z = 0, while the litter triangle starts flat at
    // y = 0.
    BuildShapeTable(SmallDebrisShapes, {{-7, 7, 0}, {0, -7, 0}, {7, 7, 0}});
    BuildShapeTable(LargeDebrisShapes, {{-10, 10, 0}, {0, -10, 0}, {10, 10, 0}});
    BuildShapeTable(LitterShapes, {{-35, 0, 40}, {40, 0, 35}, {-30, 0, -35}});
    BuildShapeTable(LeafShapes, {{-30, 7, 0}, {0, -7, 0}, {30, 7, 0}});
}

// ---- Frame entry points --------------------------------------------------------------------

void InitEffects() {
    ResetKeyFrames();
    SpriteCameraMode = 0;
    // Must come before SetupCarLightTexture, which builds the shadow blob's polygon from
    // CarLightTexture.
    LoadEffectTextures();
    InitEffectSlots();
    BuildShapeTables();
    ResetDebrisPool();
    ClearLitterSources();
    ResetLitterPool();
    ResetSmokePool();
    ClearBirds();
    SetupHeadlightPoolTexture();
    SetupCarLightTexture();
    InitSearchlights();
    ClearLightTrails();
}

void ResetEffectLists() {
    // Dropping the head and zeroing the counts is enough; the old records stay in place until they
    // are overwritten.
    SpriteListHead = nullptr;
    LampSpriteCount = 0;
    GlowCount = 0;
}

void UpdateEffects() {
    if (GamePaused) return;
    // The hubcap moves on every unpaused tick, so it comes before the odd-tick return; the pools
    // below move at half that rate.
    if (DebrisEnabled) HandleHubcap(0);
    if (TickCounter & 1) return;
    CurrentMatrix = &CameraMatrix;
    UpdateSmoke();
    UpdateLitter();
    UpdateBirds();
    UpdateDebris();
    SpinCopLights();
}

// Nothing is drawn while no render device is open.
void DrawEffects() {
    if (!RenderInterfaceReady) return;
    SelectPalette(0);
    SetColorCombine(COMBINE_TEXTURE_TIMES_COLOUR);
    if (DebrisEnabled) HandleHubcap(1);
    // Set again after the hubcap call, so that the draws below start from the camera's matrix
    // whatever that call left here.
    CurrentMatrix = &CameraMatrix;
    DrawLitter();
    DrawBirds();
    DrawDebris();
    BuildSpriteList();
    // Fog applies to the litter, birds and debris above, but not to the sprites and searchlights;
    // it is put back afterwards for whatever is drawn next.
    if (FogOn) RenderInterface.grFogMode(GR_FOG_DISABLE);
    DrawSpriteList();
    DrawSearchlights();
    if (FogOn) RenderInterface.grFogMode(GR_FOG_WITH_TABLE);
}
