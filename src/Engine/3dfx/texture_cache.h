// The texture-page cache: texture memory cut into 64 slots of 64 KB used in even/odd pairs,
// the 256 pages of the level made resident as the streaming focus changes region, and the 50
// palettes with the one last downloaded.
#pragma once

#include <cstdint>

#include "host/glide.h"

constexpr int TEXTURE_PAGE_COUNT = 256;
constexpr int TEXTURE_SLOT_COUNT = 64;
constexpr int TEXTURE_QUEUE_LIMIT = 64;
constexpr int REGION_PAGES_READ = 64;  // entries of a region's list that count
constexpr FxU32 TEXTURE_SLOT_BYTES = 0x10000;
constexpr uint8_t NO_TEXTURE_SLOT = 255;
constexpr uint8_t NO_TEXTURE_PAGE = 255;
// The address of a page that holds no texture memory: no slot ever has it.
constexpr FxU32 NO_TEXTURE_ADDRESS = 0xffffffffu;

// TEXTURE_PAGE flags.
constexpr uint8_t PAGE_PINNED = 0x02;       // resident for the whole level
constexpr uint8_t PAGE_PAIRED = 0x04;       // 8-bit page travelling with its neighbour
constexpr uint8_t PAGE_PAIR_SECOND = 0x08;  // the second of a pair, with PAGE_PAIRED
constexpr uint8_t PAGE_QUEUED = 0x10;

// TEXTURE_SLOT flags.
constexpr uint8_t SLOT_UNUSABLE = 0x01;  // beyond the texture memory
constexpr uint8_t SLOT_USED = 0x02;      // named by the current region, or just loaded
constexpr uint8_t SLOT_PINNED = 0x04;    // holds a PAGE_PINNED page
constexpr uint8_t SLOT_TAKEN = SLOT_UNUSABLE | SLOT_USED | SLOT_PINNED;

// A page that is not resident has slot NO_TEXTURE_SLOT, address NO_TEXTURE_ADDRESS and no
// info, never the address of a slot that has since taken other texels: a drawer that finds
// no slot draws the polygon untextured.
struct TEXTURE_PAGE {
    uint8_t flags;
    uint8_t slot;
    void* pixels;  // the RAM copy: 65536 bytes for an 8-bit page, 131072 for a 16-bit one
    FxU32 address;
    GrTexInfo* info;  // the holding slot's, for grTexSource
};

struct TEXTURE_SLOT {
    uint8_t flags;
    uint8_t page;  // NO_TEXTURE_PAGE when free
    FxU32 address;
    GrTexInfo info;
};

constexpr int PALETTE_COUNT = 50;
constexpr int PALETTE_ENTRIES = 256;

extern TEXTURE_PAGE TexturePages[TEXTURE_PAGE_COUNT];
extern TEXTURE_SLOT TextureSlots[TEXTURE_SLOT_COUNT];
extern int32_t TextureLoadQueue[TEXTURE_QUEUE_LIMIT];
extern int32_t TextureLoadCount;
extern int32_t LastPageList;  // -1 after a reset
// Little-endian 0x00RRGGBB entries, the layout of a Glide palette table.
extern uint32_t PaletteTable[PALETTE_COUNT][PALETTE_ENTRIES];
extern int32_t PalettePresent[PALETTE_COUNT];
extern int32_t CurrentPalette;  // the palette last downloaded, -1 when none is known

void ResetTextureCache();
// Pixels NULL take the pages' own; a page without texels is not loaded.
void LoadTexturePage8(int page, void* pixels, void* pixels2);
void LoadTexturePage16(int page, void* pixels);
// Sends new texels of a resident page; a page that is not resident keeps everything.
void RefreshTexturePage(int page, void* pixels);
// The first free even slot, or -1.
int FindFreeTextureSlot();
void UpdateTextureResidency();
void RequestTexturePages(int list);
void FlushTextureDownloads();
void LoadQueuedTexturePage(int page);
// Returns the previous CurrentPalette; -1 forgets it, an absent palette is ignored.
int SelectPalette(int slot);
