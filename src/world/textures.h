// The texture table the engine and the 2D drawing look names up in: the level's, or the front
// end's texture set while it runs.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int TEXTURE_NAME_LENGTH = 8;

struct TEXTURE_DETAIL {
    char name[TEXTURE_NAME_LENGTH];  // NUL-padded; not terminated when 8 characters long
    uint8_t page;
    uint8_t u, v;           // top-left texel
    uint8_t width, height;  // in texels
    uint8_t pad[3];
};
static_assert(sizeof(TEXTURE_DETAIL) == 16);

// NULL while no table is loaded.
extern const TEXTURE_DETAIL* TextureDetails;
extern int32_t TextureDetailCount;

// The first record whose name equals the first 8 characters of name, or NULL; an empty name
// or an empty table finds nothing.
const TEXTURE_DETAIL* FindTexture(const char* name);
// Releases the table's tracked block and forgets it.
void FreeTextureDetails();

// The level file's lump 5; see world/level.h.
int LoadTextureNames(FILE* file, int32_t size);
