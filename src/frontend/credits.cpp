// The credits roll.
#include "frontend/credits.h"

#include <cstdio>

#include "Engine/3dfx/texture_cache.h"
#include "platform/draw2d.h"
#include "platform/text.h"
#include "world/textures.h"

// Rolls the credits up the right half of the screen. InitCredits must run first: it gives every
// entry of CreditsLines a fixed height on one long strip and finds the texture pages the
// photographs may use. AdvanceCredits then only raises CreditsScroll, and DrawCredits subtracts it
// from each entry's place to see what is in view. Photographs are fetched when they are about to
// be drawn and take turns in CreditsPhotoSlots, so a slot's picture lasts only until its turn
// comes round again.
int32_t CreditsActive;
int32_t CreditsScroll;
CREDITS_PHOTO_SLOT CreditsPhotoSlots[CREDITS_PHOTO_SLOTS];
// The slot filled last, not the next free one; LoadCreditsPhoto steps it on before using it.
int32_t CreditsPhotoNext;

namespace {

constexpr float ROLL_LEFT = 320.0f, ROLL_WIDTH = 320.0f, ROLL_CENTRE = 480.0f;
// The strip starts below the visible bottom, so the roll opens empty: the first entry, at 480, is
// first drawn when the scroll reaches 25.
constexpr int32_t ROLL_TOP = 96, ROLL_BOTTOM = 455, ROLL_START = 480;
constexpr uint32_t BLACK = 0x000000, WHITE = 0xffffff;
constexpr int PHOTO_PALETTE = 31;

constexpr CREDITS_LINE Logo(uint8_t which) { return {CREDIT_LOGO, which, 0, 0, nullptr, -1}; }
constexpr CREDITS_LINE Text(uint8_t kind, uint8_t colour, const char* text) { return {kind, colour, 0, 0, text, -1}; }
// Takes an index into InterfaceText instead of a literal. With -1 nothing is printed but the
// height still counts, which makes the entry a spacer.
constexpr CREDITS_LINE Line(uint8_t kind, uint8_t colour, int32_t line) { return {kind, colour, 0, 0, nullptr, line}; }
constexpr CREDITS_LINE Photo(uint8_t number) { return {CREDIT_PHOTO, number, 0, 0, nullptr, -1}; }

const char* const PhotoNames[CREDITS_PHOTO_COUNT] = {
    "CRED00", "CRED01", "CRED02", "CRED03", "CRED04", "CRED05", "CRED06", "CRED07", "CRED08", "CRED09",
    "CRED10", "CRED11", "CRED12", "CRED13", "CRED14", "CRED15", "CRED16", "CRED17", "CRED18", "CRED19",
    "CRED20", "CRED21", "CRED22", "CRED23", "CRED24", "CRED25", "CRED26", "CRED27",
};

}  // namespace

// The roll: a card for every role of the team, headings in amber, what each role made in
// white, the small print in grey. The cards come four to a texture page and are shown through
// one page, so the fifth card follows the fourth only after the fourth has left the roll.
CREDITS_LINE CreditsLines[] = {
    Logo(0),
    Text(CREDIT_TEXT_SMALL, 3, "a night in four cities"),
    Line(CREDIT_LINE_SMALL, 0, -1),
    Text(CREDIT_TEXT_MEDIUM, 1, "Design"),
    Text(CREDIT_TEXT_SMALL, 0, "The Varnix developers"),
    Photo(0),
    Line(CREDIT_LINE_SMALL, 0, -1),
    Text(CREDIT_TEXT_MEDIUM, 1, "Streets and lamps"),
    Text(CREDIT_TEXT_SMALL, 0, "Cities, roads, lights and weather"),
    Photo(1),
    Line(CREDIT_LINE_SMALL, 0, -1),
    Text(CREDIT_TEXT_MEDIUM, 1, "Cars, cops and chases"),
    Text(CREDIT_TEXT_SMALL, 0, "Handling, traffic and pursuit"),
    Photo(2),
    Line(CREDIT_LINE_SMALL, 0, -1),
    Text(CREDIT_TEXT_MEDIUM, 1, "Missions"),
    Text(CREDIT_TEXT_SMALL, 0, "Scripts, targets and the ladder"),
    Photo(3),
    Line(CREDIT_LINE_SMALL, 0, -1),
    Text(CREDIT_TEXT_MEDIUM, 1, "Sample data"),
    Text(CREDIT_TEXT_SMALL, 0, "Drawn and synthesised by the data kit"),
    Line(CREDIT_LINE_MEDIUM, 1, 177),
    Line(CREDIT_LINE_LARGE, 0, -1),
    Line(CREDIT_LINE_LARGE, 0, -1),
    Line(CREDIT_LINE_LARGE, 0, -1),
    Text(CREDIT_TEXT_MEDIUM, 1, "Replays"),
    Text(CREDIT_TEXT_SMALL, 0, "Pads, chases and the director"),
    Photo(4),
    Line(CREDIT_LINE_SMALL, 0, -1),
    Text(CREDIT_TEXT_MEDIUM, 1, "Menus and motel"),
    Text(CREDIT_TEXT_SMALL, 0, "Every screen before the streets"),
    Photo(5),
    Line(CREDIT_LINE_SMALL, 0, -1),
    Text(CREDIT_TEXT_MEDIUM, 1, "Sound"),
    Text(CREDIT_TEXT_SMALL, 0, "Engines, sirens and the mix"),
    Photo(6),
    Line(CREDIT_LINE_SMALL, 0, -1),
    Text(CREDIT_TEXT_MEDIUM, 1, "Testing"),
    Text(CREDIT_TEXT_SMALL, 0, "Every drive, every picture"),
    Photo(7),
    Line(CREDIT_LINE_SMALL, 0, -1),
    Text(CREDIT_TEXT_MEDIUM, 1, "Thanks"),
    Text(CREDIT_TEXT_SMALL, 0, "Everyone who drove it first"),
    Text(CREDIT_TEXT_SMALL, 2, "No cars were harmed"),
    Logo(1),
    {CREDIT_END, 0, 0, 0, nullptr, -1},
};

// Indexed by the CREDIT_ kind, so the table has to follow the order of those constants. An unknown
// kind takes no space, and the next entry would land on the same place.
int CreditsLineHeight(uint8_t kind) {
    static const int heights[8] = {74, 27, 27, 54, 54, 78, 78, 140};
    return kind < 8 ? heights[kind] : 0;
}

// Each entry begins where the one before it ends, which keeps y ascending; DrawCredits relies on
// that to stop early. The end marker gets no place.
void InitCredits() {
    int32_t y = ROLL_START;
    for (CREDITS_LINE* line = CreditsLines; line->kind != CREDIT_END; line++) {
        line->y = y;
        y += CreditsLineHeight(line->kind);
    }
    for (int s = 0; s < CREDITS_PHOTO_SLOTS; s++) {
        char name[16];
        std::snprintf(name, sizeof name, "PERSON%d", s + 1);
        const TEXTURE_DETAIL* texture = FindTexture(name);
        // Photo -1 matches no entry, because param is an unsigned byte, so each slot starts empty.
        // Page -1 records that no page was found to load pictures into.
        CreditsPhotoSlots[s] = {-1, texture ? int32_t(texture->page) : -1, nullptr};
    }
    CreditsPhotoNext = 0;
    CreditsScroll = 0;
}

void AdvanceCredits() { CreditsScroll++; }

// ---- Drawing ---------------------------------------------------------------------------------

void DrawScreenRect(float x, float y, float w, float h, uint32_t rgb) {
    if (y < -512.0f) return;
    DrawCornerColourRectScaled(x, y, w, h, rgb, rgb, rgb, rgb);
}

void DrawGradientRect(float x, float y, float w, float h, uint32_t top, uint32_t bottom) {
    if (y < -512.0f) return;
    DrawCornerColourRectScaled(x, y, w, h, top, top, bottom, bottom, BLEND_DARKEN_COLOUR);
}

// A size of 256 does not fit in a byte and is stored as 0.
static int TextureSize(uint8_t size) { return size ? size : 256; }

// The texture's texels drawn over the rectangle; page -1 keeps the texture's own page.
void DrawScreenSprite(float x, float y, float w, float h, const TEXTURE_DETAIL* texture, int page) {
    if (y < -512.0f || !texture) return;
    // Works on a copy, so that the changed page does not reach the shared texture record.
    TEXTURE_DETAIL drawn = *texture;
    if (page >= 0) drawn.page = uint8_t(page);
    const float left = ScaleX(x), top = ScaleY(y);
    // DrawSprite is given a scale per texel, so the width on screen is divided by the texture's
    // width: 128 pixels for a 64-texel texture gives 2. Scaling both edges and subtracting lets
    // neighbouring rectangles meet without a gap.
    DrawSprite(left, top, (ScaleX(x + w) - left) / float(TextureSize(texture->width)),
               (ScaleY(y + h) - top) / float(TextureSize(texture->height)), &drawn, 255, 255, 255, BLEND_OPAQUE);
}

// Returns the slot that holds the entry's photograph, or -1 when its texture does not exist. A
// photograph already in a slot costs no upload, which matters because this runs for each
// photograph on every draw.
int LoadCreditsPhoto(CREDITS_LINE* line) {
    for (int s = 0; s < CREDITS_PHOTO_SLOTS; s++)
        if (CreditsPhotoSlots[s].photo == line->param) {
            line->slot = uint16_t(s);
            return CreditsPhotoSlots[s].texture ? s : -1;
        }
    CreditsPhotoNext = (CreditsPhotoNext + 1) % CREDITS_PHOTO_SLOTS;
    CREDITS_PHOTO_SLOT& slot = CreditsPhotoSlots[CreditsPhotoNext];
    // Noted even if the texture turns out to be missing, so later draws find the slot and return
    // -1 without searching again.
    slot.photo = line->param;
    slot.texture = line->param < CREDITS_PHOTO_COUNT ? FindTexture(PhotoNames[line->param]) : nullptr;
    line->slot = uint16_t(CreditsPhotoNext);
    if (!slot.texture) return -1;
    // The whole page is replaced, so the photograph keeps its position within the page and only
    // the page number changes when it is drawn. Without a page of its own the slot is still
    // returned, and page -1 makes DrawScreenSprite use the texture's own.
    if (slot.page >= 0) RefreshTexturePage(slot.page, TexturePages[slot.texture->page].pixels);
    return CreditsPhotoNext;
}

namespace {

const TEXT_RGB TextColours[4] = {{255, 255, 255}, {255, 204, 0}, {80, 80, 80}, {255, 255, 255}};

void DrawLogo(const CREDITS_LINE& line, int y) {
    // A logo 64 high at y 31 ends at 95, just above the roll, so nothing of it would show.
    if (y + 64 < ROLL_TOP) return;
    const TEXTURE_DETAIL* logo = FindTexture(line.param == 1 ? "VQ" : "BRIMVA");
    if (!logo) return;
    const float w = float(TextureSize(logo->width)), h = float(TextureSize(logo->height));
    SelectPalette(PHOTO_PALETTE);
    DrawScreenSprite(ROLL_CENTRE - w / 2.0f, float(y), w, h, logo, -1);
}

void DrawTextLine(const CREDITS_LINE& line, int y) {
    // The line is kept until its full height has passed the top edge; the part above is covered
    // later by DrawCredits.
    if (y < ROLL_TOP - GetFontHeight(0)) return;
    const char* text = line.text;
    // Even kinds take their text from InterfaceText and odd kinds carry it themselves, so a new
    // text kind must respect that parity.
    if (line.kind % 2 == 0) text = line.line >= 0 && line.line < TEXT_LINE_COUNT ? InterfaceText[line.line] : nullptr;
    if (!text) return;
    // The mask keeps the index within the four colours.
    const TEXT_RGB& colour = TextColours[line.param & 3];
    SetPrintColour(colour.r, colour.g, colour.b);
    PrintString(ROLL_CENTRE, float(y), text, 0, TEXT_CENTRED);
}

void DrawPhoto(CREDITS_LINE& line, int y) {
    // A photograph 128 high at y -32 ends at 96, exactly the roll's top. Leaving here also avoids
    // loading a picture that has already gone by.
    if (y < -32) return;
    const int s = LoadCreditsPhoto(&line);
    if (s < 0) return;
    const CREDITS_PHOTO_SLOT& slot = CreditsPhotoSlots[s];
    const float w = float(TextureSize(slot.texture->width)), h = float(TextureSize(slot.texture->height));
    const float x = ROLL_CENTRE - w / 2.0f;
    // The white card is drawn first and shows as a border of 6 on every side: a photograph 64 wide
    // starts at 448, its card at 442 with a width of 76.
    DrawScreenRect(x - 6.0f, float(y) - 6.0f, w + 12.0f, h + 12.0f, WHITE);
    SelectPalette(PHOTO_PALETTE);
    DrawScreenSprite(x, float(y), w, h, slot.texture, slot.page);
}

}  // namespace

// The order of drawing does the clipping. Entries may stick out at the top and bottom, and the
// black rectangles drawn after them cover what lies outside 96..456.
void DrawCredits() {
    DrawScreenRect(ROLL_LEFT, ROLL_TOP, ROLL_WIDTH, 360.0f, BLACK);
    for (CREDITS_LINE* line = CreditsLines; line->kind != CREDIT_END; line++) {
        const int y = line->y - CreditsScroll;
        // Entries ascend in y, so the first one below the edge ends the search. An entry placed at
        // 600 appears when the scroll reaches 145.
        if (y > ROLL_BOTTOM) break;
        if (line->kind == CREDIT_LOGO)
            DrawLogo(*line, y);
        else if (line->kind == CREDIT_PHOTO)
            DrawPhoto(*line, y);
        else
            DrawTextLine(*line, y);
    }
    DrawScreenRect(ROLL_LEFT, 0.0f, ROLL_WIDTH, float(ROLL_TOP), BLACK);
    // The logos are drawn with the photographs' palette, whatever the roll drew last.
    SelectPalette(PHOTO_PALETTE);
    // Has to follow the black rectangle above, which would otherwise paint over it.
    if (const TEXTURE_DETAIL* logo = FindTexture("VLOGO"))
        DrawScreenSprite(ROLL_CENTRE - float(TextureSize(logo->width)) / 2.0f, 10.0f, float(TextureSize(logo->width)),
                         float(TextureSize(logo->height)), logo, -1);
    // Both strips are blended over the finished entries and mirror each other, with white on the
    // outer edge of the roll and black towards its middle.
    DrawGradientRect(ROLL_LEFT, float(ROLL_TOP), ROLL_WIDTH, 32.0f, WHITE, BLACK);
    DrawGradientRect(ROLL_LEFT, 424.0f, ROLL_WIDTH, 32.0f, BLACK, WHITE);
    DrawScreenRect(ROLL_LEFT, 456.0f, ROLL_WIDTH, 24.0f, BLACK);
}
