// Denting: a car's copy is rebuilt from the clean shape at every dent and bent toward the
// damaged shape by its zones' damage, so dents never add up beyond what the zones say. The
// player's damage textures are painted into a page of its own, so that the other models on the
// level's page keep their clean texels.
#include <cmath>
#include <cstring>

#include "Engine/3dfx/texture_cache.h"
#include "host/win32.h"
#include "platform/general.h"
#include "platform/startup.h"
#include "vehicles/car_models.h"
#include "vehicles/cosmetics.h"

// Turns the damage numbers of a car's zones into its visible shape, surface and health. DentCar
// handles one car in a fixed order: zone damage is gathered per vertex in DentAccumulator and
// bends CarVertices, the planes are computed from the bent vertices, and then the player's
// textures are repainted or another car's polygons exchanged. Painting depends on
// InitDamageTextures having found both a source page and an unused page; until then, or after a
// failure, the two page numbers are -1 and the texture steps do nothing. ProcessCarDents empties
// the queue of waiting cars.
const TEXTURE_DETAIL* DamageTextures[DAMAGE_GROUP_COUNT][DAMAGE_STAGE_COUNT];
uint8_t* DamagePage;
// The stage, 0 to 5, last painted for each zone, so that a zone is repainted only when its stage
// changes. Zeros go with a page freshly copied from the clean one.
int32_t DamageStage[DENT_ZONE_COUNT];
int32_t DamageSourcePage = -1, DamageOwnPage = -1;

constexpr int32_t WRECKED_DAMAGE = 3264;
constexpr int32_t FRONT_REAR_SWAP_DAMAGE = 1323;
constexpr int32_t SIDE_SWAP_DAMAGE = 1000;

// The first number is the stage and the second the group counted from 1: type 0, group 2, stage 3
// gives "3BD3".
static const char* const DamageTextureFamilies[PLAYER_CAR_TYPE_COUNT] = {
    "%iBD%i",  "%iTRUCK%i", "%iRED%i", "%iFAR%i", "%iCAM%i", "%iMER%i", "%iNOV%i", "%iCAD%i",  "%iPON%i",
    "%iCHE%i", "%iPOL%i",   "%iGP%i",  "%iTLT%i", "%iTAX%i", "%iCA%i",  "%iJAG%i", "%iFER%i", "%iTHU%i"};

// The groups that show each zone, -1 ending a list; types 0 and 1 differ in zones 3 and 4.
using ZONE_GROUPS = int32_t[DENT_ZONE_COUNT][3];
// Zones may share a group: 0 and 7 belong to both zone 0 and zone 1, so such a group shows the
// stage of whichever zone was painted last.
static const ZONE_GROUPS CommonZoneGroups = {{0, 4, 7}, {0, 7, 10}, {9, -1, -1}, {1, 2, 8}, {1, 2, 6}, {5, -1, -1}};
static const ZONE_GROUPS Type0ZoneGroups = {{0, 4, 7}, {0, 7, 10}, {9, -1, -1}, {1, 3, 8}, {1, 3, 6}, {5, -1, -1}};
static const ZONE_GROUPS Type1ZoneGroups = {{0, 4, 7}, {0, 7, 10}, {9, -1, -1}, {1, 8, -1}, {1, 6, -1}, {5, -1, -1}};

static const ZONE_GROUPS& ZoneGroupsOf(int type) {
    return type == 0 ? Type0ZoneGroups : type == 1 ? Type1ZoneGroups : CommonZoneGroups;
}

static int PlayerType() { return PlayerCarType >= 0 && PlayerCarType < PLAYER_CAR_TYPE_COUNT ? PlayerCarType : 0; }

// ---- The damage page ---------------------------------------------------------------------

static void DisableDamageTextures(const char* why) {
    // The block in DamagePage stays allocated here; FreeDamageTexturePage releases it later.
    WriteDebugLog(why);
    DamageSourcePage = DamageOwnPage = -1;
}

// A page no texture of the level names and nothing is loaded into.
static int FindUnusedPage() {
    for (int p = NO_TEXTURE_PAGE - 1; p >= 0; p--) {
        const TEXTURE_PAGE& page = TexturePages[p];
        if (!page.pixels && page.slot == NO_TEXTURE_SLOT && page.flags == 0) return p;
    }
    return -1;
}

static bool IsRamPage16(int page) {
    return page >= 0 && page < TEXTURE_PAGE_COUNT && TexturePages[page].pixels && !(TexturePages[page].flags & PAGE_PAIRED);
}

// Walks the player's own polygon copy and moves every textured polygon from the source page to the
// own page, the page number being byte 2 of a polygon. A second call changes nothing, since no
// polygon names the source page any more. Without an own page the polygons stay as they are.
void RetargetPlayerPolygons() {
    if (DamageOwnPage < 0) return;
    const MODEL* clean = CleanModels[0];
    if (!clean) return;
    uint8_t* p = CarPolygons[0];
    for (int i = 0, at = 0; i < clean->polygonCount && at < PolygonBytes[0]; i++) {
        const uint8_t type = p[at];
        if ((type & POLY_TEXTURED) && p[at + 2] == DamageSourcePage) p[at + 2] = uint8_t(DamageOwnPage);
        at += PolygonSizeTable[type % MODEL_TYPE_COUNT];
    }
}

static void FindDamageTextures() {
    const int type = PlayerType();
    char name[16];
    for (int g = 0; g < DAMAGE_GROUP_COUNT; g++)
        for (int t = 0; t < DAMAGE_STAGE_COUNT; t++) {
            std::snprintf(name, sizeof name, DamageTextureFamilies[type], t, g + 1);
            DamageTextures[g][t] = FindTexture(name);
        }
}

void InitDamageTextures() {
    FindDamageTextures();
    // Must come before the allocation, which overwrites the only pointer to the previous block.
    FreeDamageTexturePage();
    std::memset(DamageStage, 0, sizeof DamageStage);
    DamagePage = static_cast<uint8_t*>(AllocateMemory(DAMAGE_PAGE_BYTES, "denting", __LINE__));
    if (!DamagePage) {
        MessageBoxA(MainWindow, "Could not malloc space for temporary damage tpage", "ERROR", MB_OK);
        return DisableDamageTextures("InitDamageTextures: no damage page, damage textures are off");
    }
    const TEXTURE_DETAIL* first = DamageTextures[0][0];
    if (!first) return DisableDamageTextures("InitDamageTextures: no damage texture, damage textures are off");
    if (!IsRamPage16(first->page))
        return DisableDamageTextures("InitDamageTextures: the damage textures' page is not in RAM, damage textures are off");
    const int own = FindUnusedPage();
    if (own < 0) return DisableDamageTextures("InitDamageTextures: no free texture page, damage textures are off");
    DamageSourcePage = first->page;
    DamageOwnPage = own;
    CopyTexPage(TexturePages[DamageSourcePage].pixels, DamagePage);
    TexturePages[own].flags = PAGE_PINNED;
    TexturePages[own].pixels = DamagePage;
    LoadTexturePage16(own, DamagePage);
}

// The own page's texture memory is given back with the block, so that nothing downloads from it.
static void ForgetOwnPage(TEXTURE_PAGE& page) {
    if (page.slot < TEXTURE_SLOT_COUNT) {
        for (int s = page.slot; s < page.slot + 2 && s < TEXTURE_SLOT_COUNT; s++) {
            TextureSlots[s].flags &= SLOT_UNUSABLE;
            TextureSlots[s].page = NO_TEXTURE_PAGE;
            TextureSlots[s].info.data = nullptr;
        }
    }
    page = TEXTURE_PAGE{0, NO_TEXTURE_SLOT, nullptr, NO_TEXTURE_ADDRESS, nullptr};
}

void FreeDamageTexturePage() {
    // The page entry is reset only if it still points at this block, so an entry since given other
    // pixels is left alone. It happens before the free, so that the entry never points at released
    // memory.
    if (DamageOwnPage >= 0 && TexturePages[DamageOwnPage].pixels == DamagePage) ForgetOwnPage(TexturePages[DamageOwnPage]);
    FreeMemory(DamagePage);
    DamagePage = nullptr;
    DamageSourcePage = DamageOwnPage = -1;
}

// Only the stage textures of a group whose clean texture lies on the source page can be painted
// over it; their own page must be a 16-bit page in RAM.
static void PaintGroupStage(int g, int stage) {
    // The target is always the clean texture's place, whatever the stage. Stage 0 therefore
    // restores the clean texels, which the source page still holds.
    const TEXTURE_DETAIL* clean = DamageTextures[g][0];
    const TEXTURE_DETAIL* shown = DamageTextures[g][stage];
    if (!clean || !shown || clean->page != DamageSourcePage || !IsRamPage16(shown->page)) return;
    CopyTexRect16(TexturePages[shown->page].pixels, shown->u, shown->v, shown->width, shown->height, DamagePage,
                  clean->u, clean->v);
}

static void ApplyPlayerDamageTextures() {
    if (DamageOwnPage < 0 || !DamagePage) return;
    const ZONE_GROUPS& groups = ZoneGroupsOf(PlayerType());
    bool changed = false;
    // Runs downward so that the lower zone wins a shared group: if zones 0 and 1 both change,
    // group 7 ends with the stage of zone 0.
    for (int z = DENT_ZONE_COUNT - 1; z >= 0; z--) {
        const int32_t damage = Cars[0].damageZones[z] < 0 ? 0 : Cars[0].damageZones[z];
        // Six equal steps over 4096: damage 682 gives stage 0, 683 gives 1 and 2100 gives 3. At
        // 4096 the result would be 6, hence the cap at 5.
        int32_t stage = (damage * 6) >> 12;
        if (stage > 5) stage = 5;
        if (stage == DamageStage[z]) continue;
        for (int32_t g : groups[z]) {
            if (g < 0) break;
            PaintGroupStage(g, stage);
        }
        DamageStage[z] = stage;
        changed = true;
    }
    if (changed) RefreshTexturePage(DamageOwnPage, DamagePage);
}

// ---- Traffic cars' damaged polygons ------------------------------------------------------

static bool SwapConditionHolds(int code, const int32_t zones[DENT_ZONE_COUNT]) {
    // The limits are exclusive, so 1323 in zone 0 swaps nothing and 1324 does. For the paired
    // zones one of the two is enough; a code outside 1 to 6 never swaps.
    switch (code) {
        case 1:
        case 2: return zones[0] > FRONT_REAR_SWAP_DAMAGE || zones[1] > FRONT_REAR_SWAP_DAMAGE;
        case 3: return zones[2] > SIDE_SWAP_DAMAGE;
        case 4:
        case 5: return zones[3] > FRONT_REAR_SWAP_DAMAGE || zones[4] > FRONT_REAR_SWAP_DAMAGE;
        case 6: return zones[5] > SIDE_SWAP_DAMAGE;
        default: return false;
    }
}

static void SwapDamagedPolygons(int c, int m) {
    const MODEL* clean = CleanModels[m];
    const MODEL* damaged = DamagedModels[m];
    if (!clean || !damaged || damaged->polygonCount != clean->polygonCount) return;
    const uint8_t* from = damaged->polygons;
    uint8_t* to = CarPolygons[c];
    for (int i = 0, at = 0; i < clean->polygonCount; i++) {
        const uint8_t type = to[at];
        const int32_t size = PolygonSizeTable[type % MODEL_TYPE_COUNT];
        // Both lists are walked with one offset, which works only while their polygon types agree.
        // At the first difference the walk ends, because later offsets could fall inside a
        // polygon.
        if (from[at] != type || size <= 0 || at + size > PolygonBytes[m]) return;
        if (SwapConditionHolds(DamageCodes[m][i], Cars[c].damageZones)) std::memcpy(to + at, from + at, size_t(size));
        at += size;
    }
}

static void ApplyDamageTextures(int c, int m) {
    if (c == 0)
        ApplyPlayerDamageTextures();
    else
        SwapDamagedPolygons(c, m);
}

// ---- Dents -------------------------------------------------------------------------------

static void AccumulateZones(int c, int m, int vertexCount, int32_t* largest) {
    std::memset(DentAccumulator, 0, sizeof DentAccumulator);
    *largest = 0;
    for (int z = 0; z < DENT_ZONE_COUNT; z++) {
        const int32_t d = Cars[c].damageZones[z];
        // Health follows the worst single zone, taken before any averaging between zones.
        if (d > *largest) *largest = d;
        for (int k = 0; k < DENT_ZONE_VERTICES; k++) {
            const uint8_t v = DentVertexTable[m][z][k];
            if (v == DENT_LIST_END) break;
            if (v >= vertexCount) continue;
            float& a = DentAccumulator[v];
            // The first zone sets the vertex and each later one is averaged in: 3000, then 1000,
            // then 500 gives 3000, 2000, 1250. Zero counts as untouched, so the order matters: 0
            // then 1000 gives 1000, but 1000 then 0 gives 500.
            a = a == 0.0f ? float(d) : float((int32_t(a) + d) >> 1);
            if (a > 4096.0f) a = 4096.0f;
        }
    }
}

static void BendVertices(int c, int m, int vertexCount) {
    for (int k = 0; k < vertexCount; k++) {
        // Adds to whatever CarVertices holds, so the clean vertices must have been copied in
        // first. A vertex in no zone has 0 here and does not move.
        const float a = float(int32_t(DentAccumulator[k]));
        VECTOR& p = CarVertices[c][k];
        p.x += a * VertexDeltas[m][k].dx;
        p.y += a * VertexDeltas[m][k].dy;
        p.z += a * VertexDeltas[m][k].dz;
    }
}

static VECTOR Difference(const VECTOR& a, const VECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

static void RebuildPlanes(int c, int m) {
    const MODEL* clean = CleanModels[m];
    const uint8_t* p = clean->polygons;
    const int vertexCount = clean->vertexCount;
    for (int i = 0, at = 0; i < clean->polygonCount; i++) {
        const int32_t* index = PolygonInts(p + at, 8);
        // Moves on before the index test, so that a skipped polygon does not stall the walk.
        at += PolygonSizeTable[p[at] % MODEL_TYPE_COUNT];
        if (index[0] < 0 || index[1] < 0 || index[2] < 0 || index[0] >= vertexCount || index[1] >= vertexCount ||
            index[2] >= vertexCount)
            continue;
        const VECTOR& a = CarVertices[c][index[0]];
        const VECTOR& b = CarVertices[c][index[1]];
        const VECTOR& cc = CarVertices[c][index[2]];
        const VECTOR cb = Difference(cc, b), ab = Difference(a, b);
        VECTOR n = {cb.y * ab.z - cb.z * ab.y, cb.z * ab.x - cb.x * ab.z, cb.x * ab.y - cb.y * ab.x, 0.0f};
        float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A polygon bent flat to a line has no normal; dividing by 1 leaves it a zero normal and
        // avoids a division by zero.
        if (length == 0.0f) length = 1.0f;
        n.x /= length, n.y /= length, n.z /= length;
        CarPlanes[c][i] = {n.x, n.y, n.z, n.x * b.x + n.y * b.y + n.z * b.z};
    }
}

// Each full 64 of damage costs one point: 63 costs nothing, 3263 costs 50, and from 3264 the
// health drops straight to 0.
static int32_t HealthOf(int32_t largest) { return largest >= WRECKED_DAMAGE ? 0 : CAR_HEALTH_WHOLE - (largest >> 6); }

// A slot is the car index less one, so -1 means the player. Returns the new health, or 0 for a
// slot out of range. Without a clean model only the health is updated.
int32_t DentCar(int slot) {
    const int c = slot + 1;
    if (c < 0 || c >= CAR_COUNT) return 0;
    const int m = CarModelOf(c);
    CurrentCarModel[c] = CAR_MODEL_RELOAD;
    const MODEL* clean = CleanModels[m];
    int32_t largest = 0;
    if (clean) {
        std::memcpy(CarVertices[c], clean->vertices, sizeof(VECTOR) * clean->vertexCount);
        AccumulateZones(c, m, clean->vertexCount, &largest);
        BendVertices(c, m, clean->vertexCount);
        RebuildPlanes(c, m);
        ApplyDamageTextures(c, m);
    } else {
        for (int32_t d : Cars[c].damageZones) largest = d > largest ? d : largest;
    }
    CarHealth[c] = HealthOf(largest);
    return CarHealth[c];
}

void ProcessCarDents() {
    // Keeps the first read inside the queue. Cars are then taken from the end, last queued first;
    // one queued twice is rebuilt to the same shape.
    if (DentQueueCount > DENT_QUEUE_SIZE) DentQueueCount = DENT_QUEUE_SIZE;
    while (DentQueueCount > 0) DentCar(DentQueue[--DentQueueCount]);
}
