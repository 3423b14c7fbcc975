/*
 * Turns levels and their side files into bytes and saves them. Most encoders grow a buffer through
 * Append and AppendWord; AddLump collects finished buffers, EncodeLevelFile joins them and
 * WriteBytesFile saves the result. The view table is computed first: BuildFrustumTable calls
 * SpansOfHeading for each heading, which tests the window's cells with CellInView, and
 * EncodeFrustumTable then makes it bytes. Several structures are copied just as they lie in
 * memory, so a change to their layout changes the file format too.
 */
#include "datakit/level_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/file.h"
#include "vehicles/denting.h"
#include "world/level.h"
#include "world/level_pages.h"
#include "world/regions.h"

static void Append(LUMP_BYTES& out, const void* data, size_t bytes) {
    // An empty vector may hand over a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (bytes == 0) return;
    const size_t at = out.size();
    out.resize(at + bytes);
    std::memcpy(out.data() + at, data, bytes);
}
// The game reads its files as raw little-endian words, as this machine writes them.
template <typename T>
static void AppendWord(LUMP_BYTES& out, T value) {
    // The type of the argument sets the width in the file, which is why callers cast:
    // int32_t(size) adds four bytes, where a bare size_t could add eight.
    Append(out, &value, sizeof value);
}

void AddLump(LEVEL_WRITER* level, int32_t id, LUMP_BYTES bytes) { level->lumps.push_back({id, std::move(bytes)}); }

LUMP_BYTES EncodeLevelFile(const LEVEL_WRITER& level) {
    LUMP_BYTES out;
    AppendWord(out, int32_t(level.lumps.size()));
    for (const LEVEL_WRITER::LUMP& lump : level.lumps) {
        AppendWord(out, lump.id);
        AppendWord(out, int32_t(lump.bytes.size()));
        Append(out, lump.bytes.data(), lump.bytes.size());
    }
    return out;
}

int WriteBytesFile(const char* path, const LUMP_BYTES& bytes) {
    return SaveFile(path, bytes.data(), int32_t(bytes.size()));
}

int WriteLevelFile(const LEVEL_WRITER& level, const char* path) { return WriteBytesFile(path, EncodeLevelFile(level)); }

LUMP_BYTES EncodeTexturePages(const std::vector<PALETTE_SPEC>& palettes, const std::vector<PAGE_ENTRY_SPEC>& pages) {
    LUMP_BYTES out;
    AppendWord(out, int16_t(palettes.size()));
    for (const PALETTE_SPEC& palette : palettes) {
        AppendWord(out, palette.slot);
        Append(out, palette.colours.data(), sizeof palette.colours);
    }
    int32_t count = 0;
    // The file counts pages, not entries, so a pair adds two.
    for (const PAGE_ENTRY_SPEC& page : pages) count += (page.flags & PAGE_ENTRY_PAIR) ? 2 : 1;
    AppendWord(out, count);
    for (const PAGE_ENTRY_SPEC& page : pages) {
        AppendWord(out, page.flags);
        AppendWord(out, page.id);
        if (!(page.flags & PAGE_ENTRY_PAIR)) {
            Append(out, page.pixels.data(), page.pixels.size());
            continue;
        }
        // A pair is written as two pages, each with the same flags and id in front of its own half
        // of the pixels. The entry must hold at least PAGE8_BYTES, or the subtraction below would
        // wrap round.
        Append(out, page.pixels.data(), PAGE8_BYTES);
        AppendWord(out, page.flags);
        AppendWord(out, page.id);
        Append(out, page.pixels.data() + PAGE8_BYTES, page.pixels.size() - PAGE8_BYTES);
    }
    return out;
}

PAGE_ENTRY_SPEC PairEntry(int16_t flags, int16_t id, uint8_t first, uint8_t second) {
    PAGE_ENTRY_SPEC entry{int16_t(flags | PAGE_ENTRY_PAIR), id, LUMP_BYTES(2 * PAGE8_BYTES, first)};
    std::memset(entry.pixels.data() + PAGE8_BYTES, second, PAGE8_BYTES);
    return entry;
}

PAGE_ENTRY_SPEC Page16Entry(int16_t flags, int16_t id, uint16_t texel) {
    PAGE_ENTRY_SPEC entry{int16_t(flags & ~PAGE_ENTRY_PAIR), id, {}};
    for (int i = 0; i < PAGE16_BYTES / 2; i++) AppendWord(entry.pixels, texel);
    return entry;
}

LUMP_BYTES EncodeLump4(int32_t records) { return LUMP_BYTES(size_t(records) * LUMP4_RECORD_BYTES, 0); }

LUMP_BYTES EncodeTextureTable(const std::vector<TEXTURE_DETAIL>& records) {
    LUMP_BYTES out;
    AppendWord(out, int32_t(records.size()));
    Append(out, records.data(), records.size() * sizeof(TEXTURE_DETAIL));
    return out;
}

TEXTURE_DETAIL TextureRecord(const char* name, uint8_t page, uint8_t u, uint8_t v, uint8_t w, uint8_t h) {
    TEXTURE_DETAIL record{};
    // The record starts zeroed, so a short name is padded with zeros; a longer one is cut at
    // TEXTURE_NAME_LENGTH characters.
    std::memcpy(record.name, name, std::min(std::strlen(name), size_t(TEXTURE_NAME_LENGTH)));
    record.page = page;
    record.u = u;
    record.v = v;
    record.width = w;
    record.height = h;
    return record;
}

LUMP_BYTES EncodeModelNames(const std::vector<std::string>& names) {
    LUMP_BYTES out;
    // The extra byte is the closing zero, the one thing that separates names, as no count or
    // length is written.
    for (const std::string& name : names) Append(out, name.c_str(), name.size() + 1);
    return out;
}

LUMP_BYTES EncodePageLists(const std::vector<std::vector<uint8_t>>& pages) {
    // Each region has a slot of fixed size, filled with end marks first. The list {0, 2} thus
    // becomes 0, 2 and end marks, while a list that fills its slot has no end mark. Regions and
    // pages beyond the limits are dropped.
    LUMP_BYTES out(size_t(MAP_REGION_LIMIT) * REGION_PAGE_LIST_BYTES, REGION_PAGE_LIST_END);
    for (size_t r = 0; r < pages.size() && r < size_t(MAP_REGION_LIMIT); r++)
        for (size_t i = 0; i < pages[r].size() && i < size_t(REGION_PAGE_LIST_BYTES); i++)
            out[r * REGION_PAGE_LIST_BYTES + i] = pages[r][i];
    return out;
}

LUMP_BYTES EncodePagePalettes(const std::vector<PAGE_PALETTE_SPEC>& entries) {
    LUMP_BYTES out;
    AppendWord(out, int32_t(entries.size()));
    for (const PAGE_PALETTE_SPEC& entry : entries) {
        AppendWord(out, entry.page);
        AppendWord(out, int32_t(entry.slots.size()));
        for (int32_t slot : entry.slots) AppendWord(out, slot);
    }
    return out;
}

// Taking the array by reference keeps sizeof at the whole table; a pointer parameter would give
// the size of a pointer.
LUMP_BYTES EncodeCosmetics(const CAR_COSMETICS (&records)[COSMETICS_COUNT]) {
    LUMP_BYTES out;
    Append(out, records, sizeof records);
    return out;
}

LUMP_BYTES EncodeDenting(const uint8_t* vertexLists, const uint8_t* shineCodes, const uint8_t* damageCodes) {
    LUMP_BYTES out;
    // The lengths come from the game's own tables, so each pointer must lead to at least that many
    // bytes.
    Append(out, vertexLists, sizeof DentVertexTable);
    Append(out, shineCodes, sizeof ShineCodes);
    Append(out, damageCodes, sizeof DamageCodes);
    return out;
}

// A cell is in view when its centre lies within 55 degrees of the heading, or next to the
// camera's cell; each row's run spans its first to its last cell in view.
static bool CellInView(int dx, int dz, double heading) {
    if (std::abs(dx) <= 1 && std::abs(dz) <= 1) return true;
    const double angle = std::atan2(double(dx), double(dz)) - heading;
    // Comparing cosines makes the wrap at a full turn harmless: a cell at 10 degrees seen from
    // heading 350 differs by -340, whose cosine is that of 20 degrees, so it is in view.
    return std::cos(angle) >= std::cos(55.0 * M_PI / 180.0);
}

static VIEW_SPANS SpansOfHeading(double heading) {
    VIEW_SPANS spans{-1, 0, {}};
    for (int k = 0; k < VIEW_SPAN_SIDE; k++) {
        int first = -1, last = -1;
        for (int j = 0; j < VIEW_SPAN_SIDE; j++)
            if (CellInView(j - 15, k - 15, heading)) {
                if (first < 0) first = j;
                last = j;
            }
        // A row with no cell in view is stored as start -1, length 0; one in view from column 12
        // to 18 is stored as 12, 7.
        spans.rows[k] = {int16_t(first), int16_t(first < 0 ? 0 : last - first + 1)};
        if (first < 0) continue;
        if (spans.firstRow < 0) spans.firstRow = int16_t(k);
        spans.rowCount = int16_t(k - spans.firstRow + 1);
    }
    return spans;
}

VIEW_SPAN_TABLE BuildFrustumTable() {
    VIEW_SPAN_TABLE table{};
    // Each entry covers 16 of the 4096 units in a turn and is worked out at its middle: entry 0 at
    // 8 units, about 0.7 degrees, and entry 1 at 24, about 2.1.
    for (int d = 0; d < VIEW_HEADING_COUNT; d++)
        table.headings[d] = SpansOfHeading((16.0 * d + 8.0) * 2.0 * M_PI / 4096.0);
    return table;
}

LUMP_BYTES EncodeFrustumTable(const VIEW_SPAN_TABLE& table) {
    LUMP_BYTES out;
    // A zero word goes in front, so the table itself starts at byte 4.
    AppendWord(out, int32_t(0));
    Append(out, &table, sizeof table);
    return out;
}
