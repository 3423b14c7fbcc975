// The credits roll's pictures, drawn from the kit's glyph font: role cards with a large initial
// over a night-blue ground and the role beneath it, and the logos as lettering.
#include "datakit/credits_pictures.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datakit/city_textures.h"
#include "datakit/frontend_data.h"
#include "datakit/glyphs.h"

namespace {

constexpr int CARD_W = 128, CARD_H = 112;
constexpr int LOGO_W = 240, LOGO_H = 60;
constexpr int SLOT_PAGE = 24, LOGO_PAGE = 25, FIRST_CARD_PAGE = 26;

// Palette 31: 0 black, then ramps of 64 from dark to full: grey from 1, amber from 64, night
// blue from 128.
constexpr uint8_t GREY = 1, AMBER = 64, BLUE = 128;
constexpr int RAMP = 63;

struct ROLE_CARD {
    char initial;
    const char* role;
};

// The roles of the team, in the order the roll shows them.
const ROLE_CARD RoleCards[CREDITS_CARD_COUNT] = {
    {'D', "Design"}, {'S', "Streets"}, {'C', "Cars"},   {'M', "Missions"},
    {'R', "Replays"}, {'F', "Front end"}, {'A', "Sound"}, {'T', "Testing"},
};

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
uint32_t Ramp(uint32_t from, uint32_t to, int t) {
    auto channel = [&](int shift) {
        const int a = int(from >> shift & 0xff), b = int(to >> shift & 0xff);
        return a + (b - a) * t / RAMP;
    };
    return Rgb(channel(16), channel(8), channel(0));
}

CITY_PALETTE MakeCreditsPalette() {
    CITY_PALETTE palette{};
    palette.slot = CREDITS_PALETTE_SLOT;
    for (int t = 0; t <= RAMP; t++) {
        if (GREY + t < AMBER) palette.colours[GREY + t] = Ramp(Rgb(0, 0, 0), Rgb(255, 255, 255), t);
        palette.colours[AMBER + t] = Ramp(Rgb(40, 24, 0), Rgb(255, 204, 0), t);
        palette.colours[BLUE + t] = Ramp(Rgb(8, 14, 40), Rgb(60, 110, 200), t);
    }
    return palette;
}

// A line of text as one coverage image, the glyph cells side by side.
GLYPH_IMAGE RenderLine(const std::string& text, int pixels) {
    std::vector<int> codes(text.begin(), text.end());
    std::vector<GLYPH_IMAGE> glyphs;
    GLYPH_IMAGE line{0, 0, 0, {}};
    if (!RenderGlyphs(GLYPH_FONT_FILE, pixels, 0, codes, &glyphs) || glyphs.empty()) return line;
    for (const GLYPH_IMAGE& g : glyphs) {
        line.width += g.width;
        line.height = line.height > g.height ? line.height : g.height;
    }
    line.coverage.assign(size_t(line.width) * size_t(line.height), 0);
    int x0 = 0;
    for (const GLYPH_IMAGE& g : glyphs) {
        for (int y = 0; y < g.height; y++)
            for (int x = 0; x < g.width; x++) line.coverage[size_t(y) * size_t(line.width) + size_t(x0 + x)] = g.At(x, y);
        x0 += g.width;
    }
    return line;
}

// Puts the text centred on the column cx with its top at y; the painter turns coverage into a texel.
template <typename PUT>
void PlaceLine(const GLYPH_IMAGE& line, int cx, int y, PUT put) {
    const int x0 = cx - line.width / 2;
    for (int j = 0; j < line.height; j++)
        for (int i = 0; i < line.width; i++) {
            const uint8_t c = line.At(i, j);
            if (c) put(x0 + i, y + j, c);
        }
}

void AddName(const char* name, uint8_t page, int u, int v, int w, int h) {
    TEXTURE_DETAIL detail{};
    std::memcpy(detail.name, name, std::strlen(name) < TEXTURE_NAME_LENGTH ? std::strlen(name) : TEXTURE_NAME_LENGTH);
    detail.page = page, detail.u = uint8_t(u), detail.v = uint8_t(v), detail.width = uint8_t(w), detail.height = uint8_t(h);
    CityTextureNames.push_back(detail);
}

// A card at (u, v) of an 8-bit page: the ground darkens downward, the initial in amber, the
// role in white beneath, a thin amber rule between them.
void PaintCard(std::vector<uint8_t>& page, int u, int v, const ROLE_CARD& card) {
    auto at = [&](int x, int y) -> uint8_t& { return page[size_t(v + y) * CITY_PAGE_SIDE + size_t(u + x)]; };
    for (int y = 0; y < CARD_H; y++)
        for (int x = 0; x < CARD_W; x++) at(x, y) = uint8_t(BLUE + RAMP - y * RAMP / CARD_H / 2 - (x + y) % 3);
    for (int x = 16; x < CARD_W - 16; x++) at(x, 80) = AMBER + RAMP;
    const GLYPH_IMAGE initial = RenderLine(std::string(1, card.initial), 60);
    PlaceLine(initial, CARD_W / 2, 6, [&](int x, int y, uint8_t c) {
        if (x >= 0 && x < CARD_W && y >= 0 && y < 80) at(x, y) = uint8_t(AMBER + c * RAMP / 255);
    });
    const GLYPH_IMAGE role = RenderLine(card.role, 15);
    PlaceLine(role, CARD_W / 2, 86, [&](int x, int y, uint8_t c) {
        if (x >= 0 && x < CARD_W && y >= 0 && y < CARD_H) at(x, y) = uint8_t(GREY + c * (AMBER - GREY - 1) / 255);
    });
}

// Lettering on black in amber, the small line beneath it in white.
void PaintLogo(std::vector<uint8_t>& page, int v, const char* top, const char* bottom) {
    const GLYPH_IMAGE big = RenderLine(top, bottom ? 30 : 44);
    const int bigTop = bottom ? v + 2 : v + (LOGO_H - big.height) / 2;
    auto put = [&](int x, int y, uint8_t index) {
        if (x >= 0 && x < LOGO_W && y >= v && y < v + LOGO_H) page[size_t(y) * CITY_PAGE_SIDE + size_t(x)] = index;
    };
    PlaceLine(big, LOGO_W / 2, bigTop, [&](int x, int y, uint8_t c) { put(x, y, uint8_t(AMBER + c * RAMP / 255)); });
    if (!bottom) return;
    const GLYPH_IMAGE small = RenderLine(bottom, 15);
    PlaceLine(small, LOGO_W / 2, v + 40, [&](int x, int y, uint8_t c) { put(x, y, uint8_t(GREY + c * (AMBER - GREY - 1) / 255)); });
}

CITY_PAGE_ENTRY* FindFreePair(int page) {
    for (CITY_PAGE_ENTRY& entry : CityPages)
        if (entry.page == page && entry.flags == PAGE_ENTRY_PAIR) return &entry;
    return nullptr;
}

}  // namespace

void AddCreditsPictures() {
    CITY_PAGE_ENTRY* shown = FindFreePair(SLOT_PAGE);
    CITY_PAGE_ENTRY* cards = FindFreePair(FIRST_CARD_PAGE);
    if (!shown || !cards) return;
    CityPalettes.push_back(MakeCreditsPalette());
    shown->flags = PAGE_ENTRY_PAIR | PAGE_ENTRY_RESIDENT;
    cards->flags = PAGE_ENTRY_PAIR | PAGE_ENTRY_RAM;
    for (const char* slot : {"PERSON1", "PERSON2", "PERSON3"}) AddName(slot, SLOT_PAGE, 0, 0, CARD_W, CARD_H);
    std::vector<uint8_t>& logos = shown->pixels8[LOGO_PAGE - SLOT_PAGE];
    PaintLogo(logos, 0, "VARNIX", nullptr);
    PaintLogo(logos, LOGO_H, "Varnix team", "writes and drives it");
    PaintLogo(logos, 2 * LOGO_H, "Varnix kit", "draws and plays it");
    AddName("VLOGO", LOGO_PAGE, 0, 0, LOGO_W, LOGO_H);
    AddName("BRIMVA", LOGO_PAGE, 0, LOGO_H, LOGO_W, LOGO_H);
    AddName("VQ", LOGO_PAGE, 0, 2 * LOGO_H, LOGO_W, LOGO_H);
    // Four cards to a page: a card shown keeps the three others of its page in the slot's page.
    for (int card = 0; card < CREDITS_CARD_COUNT; card++) {
        const int page = FIRST_CARD_PAGE + card / CREDITS_CARDS_PER_PAGE;
        const int u = card % 2 * 128, v = card / 2 % 2 * 128;
        PaintCard(cards->pixels8[page - FIRST_CARD_PAGE], u, v, RoleCards[card]);
        char name[16];
        std::snprintf(name, sizeof name, "CRED%02d", card);
        AddName(name, uint8_t(page), u, v, CARD_W, CARD_H);
    }
}
