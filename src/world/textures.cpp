#include "world/textures.h"

#include <cstring>

const TEXTURE_DETAIL* TextureDetails;
int32_t TextureDetailCount;

// A name shorter than 8 characters must end where the record's name ends.
static bool NameMatches(const TEXTURE_DETAIL& detail, const char* name) {
    return std::strncmp(detail.name, name, TEXTURE_NAME_LENGTH) == 0;
}

const TEXTURE_DETAIL* FindTexture(const char* name) {
    if (!name || !name[0] || !TextureDetails) return nullptr;
    for (int32_t i = 0; i < TextureDetailCount; i++)
        if (NameMatches(TextureDetails[i], name)) return &TextureDetails[i];
    return nullptr;
}
