/*
 * Keeps a level's texture records in one block read from a lump and finds them by name with a
 * linear search. LoadTextureNames frees the old block before it reads, so after a failed load
 * FindTexture returns null for every name. Pointers from FindTexture are valid only until the next
 * load or FreeTextureDetails.
 */
#include "world/textures.h"

#include <cstring>

#include "platform/file.h"
#include "platform/general.h"
#include "world/level.h"

const TEXTURE_DETAIL* TextureDetails;
int32_t TextureDetailCount;

// strncmp stops at the record's NUL, so a name shorter than 8 characters must end where the
// record's name ends, and a longer one matches on its first 8.
static bool NameMatches(const TEXTURE_DETAIL& detail, const char* name) {
    return std::strncmp(detail.name, name, TEXTURE_NAME_LENGTH) == 0;
}

const TEXTURE_DETAIL* FindTexture(const char* name) {
    if (!name || !name[0] || !TextureDetails || TextureDetailCount <= 0) return nullptr;
    // Among records with equal names the first one wins.
    for (int32_t i = 0; i < TextureDetailCount; i++)
        if (NameMatches(TextureDetails[i], name)) return &TextureDetails[i];
    return nullptr;
}

void FreeTextureDetails() {
    FreeMemory(const_cast<TEXTURE_DETAIL*>(TextureDetails));
    TextureDetails = nullptr;
    TextureDetailCount = 0;
}

int LoadTextureNames(FILE* file, int32_t size) {
    FreeTextureDetails();
    int32_t count;
    if (size < 4 || !ReadWithProgress(&count, 4, 1, file)) {
        ReportLevelDataError("LoadTextureNames: the lump of %d bytes has no count", int(size));
        return 0;
    }
    const int32_t bytes = size - 4;
    // The product is taken in 64 bits, so a huge count cannot wrap round and pass. A count smaller
    // than the lump has room for is accepted.
    if (count < 0 || int64_t(count) * int64_t(sizeof(TEXTURE_DETAIL)) > bytes) {
        ReportLevelDataError("LoadTextureNames: %d records do not fit the lump's %d bytes", int(count), int(bytes));
        return 0;
    }
    uint8_t* records = ReadLumpBlock(file, bytes, "LoadTextureNames");
    if (!records) return 0;
    // The globals are set only once the block has been read, so a search never sees a count
    // without its records.
    TextureDetails = reinterpret_cast<const TEXTURE_DETAIL*>(records);
    TextureDetailCount = count;
    return 1;
}
