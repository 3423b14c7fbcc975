// The texture-set reader. The file is read whole and every count, offset, palette slot and name
// index is checked against the bytes really there and the tables it fills; a damaged set is
// refused as a whole, so the front end never runs on half a set.
#include "frontend/texturesets.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Engine/3dfx/texture_cache.h"
#include "platform/file.h"
#include "platform/general.h"
#include "world/level.h"
#include "world/textures.h"

namespace {

// Loads a texture set from one file into the palette, page and detail tables. LoadTextureSet drops
// the old set, reads the file into memory and moves a bounds-checked cursor through header,
// palettes and pages. The pages are passed over twice: CountRects checks the records and adds up
// their rectangles, then InstallPages allocates to that total and copies names, rectangles and
// pixels. Every refusal is logged and returned as false, upon which LoadTextureSet releases what
// was installed.
struct TSD_READER {
    const uint8_t* bytes;
    size_t length;
    // Next unread byte. It must not pass length, or the subtraction in Take would wrap.
    size_t at;
    const char* path;
};

void LogRefusal(const TSD_READER& reader, const char* why) {
    char line[320];
    std::snprintf(line, sizeof line, "LoadTextureSet: %s refused: %s", reader.path, why);
    WriteDebugLog(line);
}

// Compares with the bytes left instead of adding to the cursor, so a huge count cannot overflow. A
// null out skips the bytes, and a refused read leaves the cursor where it was.
bool Take(TSD_READER& reader, void* out, size_t count) {
    if (count > reader.length - reader.at) return false;
    if (out) std::memcpy(out, reader.bytes + reader.at, count);
    reader.at += count;
    return true;
}

template <typename T>
bool TakeValue(TSD_READER& reader, T* value) {
    return Take(reader, value, sizeof(T));
}

struct TSD_HEADER {
    float version;
    int16_t pageSize;
    int16_t pageCount;
};

bool ReadHeader(TSD_READER& reader, TSD_HEADER* header) {
    char magic[4];
    int16_t unused[2];
    // LogRefusal returns nothing, so the comma operator supplies the false after the logging, here
    // and in the checks below.
    if (!Take(reader, magic, 4) || std::memcmp(magic, TSD_MAGIC, 4) != 0) return LogRefusal(reader, "not a TSD file"), false;
    if (!TakeValue(reader, &header->version) || !Take(reader, unused, sizeof unused) ||
        !TakeValue(reader, &header->pageSize) || !TakeValue(reader, &header->pageCount))
        return LogRefusal(reader, "the header is cut short"), false;
    if (header->pageSize != TSD_PAGE_SIZE) return LogRefusal(reader, "the page size is not 256"), false;
    // InstallPages uses the page number as an index into TexturePages, so the count is limited
    // before any page is read.
    if (header->pageCount < 0 || header->pageCount > TEXTURE_PAGE_COUNT)
        return LogRefusal(reader, "the page count is out of range"), false;
    return true;
}

// The slot comes from the file in later versions, so it is checked before it indexes the table.
// The top byte of each entry is cleared, turning 0xff102030 into 0x00102030, and the slot is
// marked present only once it is complete.
bool ReadPalette(TSD_READER& reader, int slot) {
    if (slot < 0 || slot >= PALETTE_COUNT) return LogRefusal(reader, "a palette slot is out of range"), false;
    if (!Take(reader, PaletteTable[slot], TSD_PALETTE_BYTES)) return LogRefusal(reader, "a palette is cut short"), false;
    for (uint32_t& entry : PaletteTable[slot]) entry &= 0x00ffffffu;
    PalettePresent[slot] = 1;
    return true;
}

bool ReadPalettes(TSD_READER& reader, float version) {
    // Version 1.0 stores no count or slot numbers, just two palettes with slot 1 first. Swapping
    // the calls would swap the palettes.
    if (version == 1.0f) return ReadPalette(reader, 1) && ReadPalette(reader, 0);
    int16_t count = 0;
    if (!TakeValue(reader, &count) || count < 0) return LogRefusal(reader, "the palette count is bad"), false;
    for (int i = 0; i < count; i++) {
        int16_t unused = 0, slot = 0;
        if (!TakeValue(reader, &unused) || !TakeValue(reader, &slot))
            return LogRefusal(reader, "a palette entry is cut short"), false;
        if (!ReadPalette(reader, slot)) return false;
    }
    return true;
}

// One page record, checked: where its header, names, rectangles and pixels lie in the file.
struct TSD_PAGE {
    TSD_PAGE_HEADER header;
    const uint8_t* data;  // the header's first byte
    const uint8_t* rects;
    const uint8_t* pixels;
    size_t nameBytes;  // the name block: from the end of the header to the rectangle table
};

bool ReadTexturePage(TSD_READER& reader, float version, TSD_PAGE* page) {
    if (version > 1.0f && !Take(reader, nullptr, TSD_PAGE_SPARE_BYTES))
        return LogRefusal(reader, "a page record is cut short"), false;
    // Offsets in the page header count from this byte, after any spare bytes.
    page->data = reader.bytes + reader.at;
    const size_t left = reader.length - reader.at;
    if (!TakeValue(reader, &page->header)) return LogRefusal(reader, "a page header is cut short"), false;
    const TSD_PAGE_HEADER& h = page->header;
    // A negative count is taken as 0 here, since converting it to size_t would give a huge number;
    // it is refused below.
    const size_t rectEnd = size_t(h.rectOffset) + size_t(std::max<int16_t>(h.rectCount, 0)) * sizeof(TSD_RECT);
    if (h.size > left || h.size < sizeof(TSD_PAGE_HEADER)) return LogRefusal(reader, "a page size is out of range"), false;
    if (h.rectCount < 0) return LogRefusal(reader, "a rectangle count is negative"), false;
    if (h.rectOffset < sizeof(TSD_PAGE_HEADER) || rectEnd > h.size)
        return LogRefusal(reader, "a rectangle table lies outside its page"), false;
    if (h.pixelOffset < sizeof(TSD_PAGE_HEADER) || size_t(h.pixelOffset) + TSD_PAGE_BYTES > h.size)
        return LogRefusal(reader, "the pixels lie outside their page"), false;
    page->rects = page->data + h.rectOffset;
    page->pixels = page->data + h.pixelOffset;
    page->nameBytes = h.rectOffset - sizeof(TSD_PAGE_HEADER);
    // The page size includes the header, which is already consumed. Taking it off leaves the
    // cursor exactly size bytes past data, at the next record.
    reader.at += h.size - sizeof(TSD_PAGE_HEADER);
    return true;
}

// The index-th NUL-terminated string of the name block, or null when the block has no such
// string.
const char* FindRectName(const TSD_PAGE& page, int index) {
    // Walks the block string by string, as names have no offset table. For the bytes A, 0, B, C, 0
    // and index 1, the first string ends at 1, the search resumes at 2 and BC is returned. A
    // negative index matches nothing and gives null, as does a string without its terminator.
    const char* names = reinterpret_cast<const char*>(page.data + sizeof(TSD_PAGE_HEADER));
    size_t at = 0;
    for (int i = 0; at < page.nameBytes; i++) {
        const void* end = std::memchr(names + at, 0, page.nameBytes - at);
        if (!end) return nullptr;
        if (i == index) return names + at;
        at = size_t(static_cast<const char*>(end) - names) + 1;
    }
    return nullptr;
}

// Upper case, cut at the first "." and at 8 characters.
void NormaliseName(const char* name, char out[TEXTURE_NAME_LENGTH]) {
    // Short names are padded with zeros, so road12.bmp becomes ROAD12 and two zeros. A name that
    // fills all the characters has no terminator, so readers must stop at TEXTURE_NAME_LENGTH.
    std::memset(out, 0, TEXTURE_NAME_LENGTH);
    for (int i = 0; i < TEXTURE_NAME_LENGTH && name[i] && name[i] != '.'; i++)
        out[i] = char(std::toupper(uint8_t(name[i])));
}

bool AddTextureDetails(TSD_READER& reader, const TSD_PAGE& page, int pageIndex, TEXTURE_DETAIL* details) {
    for (int r = 0; r < page.header.rectCount; r++) {
        TSD_RECT rect;
        // Copied out because the table may start at an offset that is not aligned for TSD_RECT.
        std::memcpy(&rect, page.rects + size_t(r) * sizeof rect, sizeof rect);
        const char* name = FindRectName(page, rect.nameIndex);
        if (!name) return LogRefusal(reader, "a rectangle's name index is out of range"), false;
        TEXTURE_DETAIL& detail = details[r];
        detail = {};
        NormaliseName(name, detail.name);
        detail.page = uint8_t(pageIndex);
        detail.u = rect.x;
        detail.v = rect.y;
        detail.width = rect.w;
        detail.height = rect.h;
    }
    return true;
}

// The first pass: every page record checked, the rectangles counted.
bool CountRects(TSD_READER reader, const TSD_HEADER& header, int32_t* count) {
    *count = 0;
    // Works on its own copy of the reader, so the caller's cursor stays at the first page for
    // InstallPages.
    for (int i = 0; i < header.pageCount; i++) {
        TSD_PAGE page;
        if (!ReadTexturePage(reader, header.version, &page)) return false;
        *count += page.header.rectCount;
    }
    return true;
}

// Rounds the buffer's start up to a multiple of 0x10000: a base of 0x12345678 gives 0x12350000 for
// page 0. The extra 0xffff bytes in the allocation make room for this shift.
uint8_t* PageStart(int index) {
    auto* base = static_cast<uint8_t*>(RamPageBuffer);
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(base) + 0xffff) & ~uintptr_t(0xffff);
    return reinterpret_cast<uint8_t*>(aligned) + size_t(index) * TSD_PAGE_BYTES;
}

bool InstallPages(TSD_READER& reader, const TSD_HEADER& header, int32_t rectCount) {
    // Keeps the address as allocated, not the rounded one, because FreeTextureSet passes it to
    // FreeMemory.
    RamPageBuffer = static_cast<uint8_t*>(AllocateMemory(header.pageCount * TSD_PAGE_BYTES + 0xffff, __FILE__, __LINE__));
    // At least one entry is requested, so a set without rectangles does not ask for zero bytes.
    auto* details = static_cast<TEXTURE_DETAIL*>(
        AllocateMemory(std::max<int32_t>(rectCount, 1) * int32_t(sizeof(TEXTURE_DETAIL)), __FILE__, __LINE__));
    // Stored before it is filled, so that FreeTextureSet can release it if a later page is
    // refused.
    TextureDetails = details;
    TextureDetailCount = 0;
    if (!RamPageBuffer || !details) return LogRefusal(reader, "no memory for the pages"), false;
    for (int i = 0; i < header.pageCount; i++) {
        TSD_PAGE page;
        // Rectangle names are looked up only in this pass, so a bad name index can still refuse
        // the set after earlier pages were installed.
        if (!ReadTexturePage(reader, header.version, &page) ||
            !AddTextureDetails(reader, page, i, details + TextureDetailCount))
            return false;
        TextureDetailCount += page.header.rectCount;
        std::memcpy(PageStart(i), page.pixels, TSD_PAGE_BYTES);
        TexturePages[i].pixels = PageStart(i);
    }
    return true;
}

}  // namespace

void FreeTextureSet() {
    FreeMemory(RamPageBuffer);
    RamPageBuffer = nullptr;
    FreeMemory(const_cast<TEXTURE_DETAIL*>(TextureDetails));
    TextureDetails = nullptr;
    TextureDetailCount = 0;
    // These pointers lead into the buffer just released.
    for (TEXTURE_PAGE& page : TexturePages) page.pixels = nullptr;
}

int LoadTextureSet(const char* path) {
    std::fill(std::begin(PalettePresent), std::end(PalettePresent), 0);
    FreeTextureSet();
    int32_t length = 0;
    auto* bytes = static_cast<uint8_t*>(LoadFileWithLength(path, &length));
    TSD_READER reader{bytes, bytes ? size_t(length) : 0, 0, path};
    if (!bytes) {
        LogRefusal(reader, "the file cannot be read");
        return 0;
    }
    TSD_HEADER header{};
    int32_t rectCount = 0;
    // Each step needs the cursor where the previous one left it, and the first failure skips the
    // rest.
    bool ok = ReadHeader(reader, &header) && ReadPalettes(reader, header.version) &&
              CountRects(reader, header, &rectCount) && InstallPages(reader, header, rectCount);
    // Palettes, details and pixels have been copied out by now, so nothing installed points into
    // the file's bytes.
    FreeMemory(bytes);
    if (!ok) {
        FreeTextureSet();
        std::fill(std::begin(PalettePresent), std::end(PalettePresent), 0);
    }
    return ok ? 1 : 0;
}
