// The four font slots, filled from textures named after their character codes, and the text
// drawer: one textured quad per glyph, or a copy into the front end's frame buffer while the 2D
// front end runs.
#include <cstdio>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/frontend.h"
#include "platform/draw2d.h"
#include "platform/text.h"
#include "platform/texttrace.h"
#include "world/textures.h"

// LoadFont looks up one texture per character code and records its page and texel rectangle in a
// slot of FontTable. DrawText works from the shared text state: it shifts TextPosition for the
// alignment, then walks the string while DrawGlyph draws each glyph and moves the position on.
// Measuring and drawing both use GlyphAdvance, which keeps aligned text in step with its measured
// width. After DrawText the position stands at the end of the text and TextFont at the last slot
// switched to, so callers set them again when the next text starts elsewhere.
BITMAP_FONT FontTable[FONT_SLOT_COUNT];
// The page of slot 0's glyphs; -1 until SetUpFonts has run, or when none of them was found.
int32_t FontTexturePage = -1;
float TexelInset = 0.5f;

TEXT_RGB TextColour = {255, 255, 255};
TEXT_VECTOR TextScale = {1.0f, 1.0f};
TEXT_VECTOR TextPosition;
int32_t TextFont;
uint8_t TextFlags;

// A slot out of range reads as slot 0, so that no caller indexes past the table.
static BITMAP_FONT& FontIn(int slot) { return FontTable[slot >= 0 && slot < FONT_SLOT_COUNT ? slot : 0]; }

static void SetGlyph(GLYPH& glyph, const TEXTURE_DETAIL* texture) {
    glyph.present = 1;
    glyph.page = texture->page;
    glyph.u = texture->u;
    glyph.v = texture->v;
    // A width or height of 0 in the texture detail is taken as 255.
    glyph.width = texture->width ? texture->width : 255;
    glyph.height = texture->height ? texture->height : 255;
}

// The texture name is the prefix and the decimal code, so "FONT" with code 65 looks for "FONT65".
// Returns the page of the last glyph found, or -1 when there was none.
int LoadFont(const char* prefix, int slot, int spacing, int missingWidth, int palette) {
    BITMAP_FONT& font = FontIn(slot);
    int page = -1;
    for (int code = 0; code < GLYPH_COUNT; code++) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d", prefix, code);
        GLYPH& glyph = font.glyphs[code];
        const TEXTURE_DETAIL* texture = FindTexture(name);
        // Only this flag is reset for a code without a texture; the other fields may hold values
        // from an earlier load and count only while it is set.
        glyph.present = texture ? 1 : 0;
        if (!texture) continue;
        SetGlyph(glyph, texture);
        page = glyph.page;
    }
    font.spacing = int16_t(spacing);
    font.missingWidth = int16_t(missingWidth);
    font.palette = int16_t(palette);
    return page;
}

void SetUpFonts() {
    FontTexturePage = LoadFont("FONT", 0, -1, 5, 24);
    LoadFont("BIG", 1, -1, 5, 24);
    // Must follow the load of slot 1, which would otherwise overwrite the copied digits.
    MapDigitGlyphs(1);
}

void MapDigitGlyphs(int slot) {
    BITMAP_FONT& font = FontIn(slot);
    // The glyph of code 7 is copied to code 55, the character '7', replacing what was loaded
    // there. A missing source makes the digit missing too.
    for (int digit = 0; digit < 10; digit++) font.glyphs['0' + digit] = font.glyphs[digit];
}

// The first glyph present stands for the whole slot; an empty slot has height 0.
int GetFontHeight(int slot) {
    for (const GLYPH& glyph : FontIn(slot).glyphs)
        if (glyph.present) return glyph.height;
    return 0;
}

// With the spacing of -1 from SetUpFonts, a glyph 12 wide advances 11. A code without a glyph
// advances by missingWidth, 5 there.
static int GlyphAdvance(const BITMAP_FONT& font, uint8_t code) {
    const GLYPH& glyph = font.glyphs[code];
    return glyph.present ? glyph.width + font.spacing : font.missingWidth;
}

// The width is unscaled and each byte counts as a glyph, inline font switches included;
// MeasureSwitchedText is the one that follows switches and the scale.
float MeasureTextInFont(const char* text, int slot) {
    const BITMAP_FONT& font = FontIn(slot);
    float width = 0.0f;
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    for (const char* p = text; *p; p++) width += float(GlyphAdvance(font, uint8_t(*p)));
    return width;
}

float MeasureText(const char* text) { return MeasureTextInFont(text, TextFont); }

// ---- Drawing state ---------------------------------------------------------------------------

void ResetTextState() {
    TextFlags = 0;
    TextFont = 0;
    TextColour = {255, 255, 255};
    TextPosition = {0.0f, 0.0f};
    TextScale = {1.0f, 1.0f};
}

void SetTextColour(int r, int g, int b) { TextColour = {uint8_t(r), uint8_t(g), uint8_t(b)}; }

void SetTextScale(float x, float y) { TextScale = {x, y}; }

// The slot is stored unchecked, since FontIn turns one out of range into slot 0 when it is used.
void SetTextPosition(float x, float y, int slot, int flags) {
    TextPosition = {x, y};
    TextFont = slot;
    TextFlags = uint8_t(flags);
}

void SetTextFont(int slot) { TextFont = slot; }

// ---- The text drawer -------------------------------------------------------------------------

constexpr int FONT_SWITCH_LENGTH = 3;

// The slot named by an inline switch at p, or -1. Only "^^0" to "^^3" switch: the texts come
// from data files, and any other byte after the carets would name a slot that does not exist
// (or, at the end of the string, step past it).
static int ReadFontSwitch(const char* p) {
    // Each byte is read only after the one before it proved to be a caret, so the reads stop at
    // the terminator. "^^2" gives 2; "^^7" gives -1 and is drawn as ordinary characters.
    if (p[0] != '^' || p[1] != '^') return -1;
    const int slot = p[2] - '0';
    return slot >= 0 && slot < FONT_SLOT_COUNT ? slot : -1;
}

static float MeasureSwitchedText(const char* text) {
    // A local slot follows the switches, so measuring leaves TextFont as the drawing needs it.
    int slot = TextFont;
    float width = 0.0f;
    for (const char* p = text; *p; p++) {
        const int next = ReadFontSwitch(p);
        if (next >= 0) {
            slot = next;
            // Skips two of the three bytes; the loop's own increment skips the third.
            p += FONT_SWITCH_LENGTH - 1;
            continue;
        }
        width += float(GlyphAdvance(FontIn(slot), uint8_t(*p))) * TextScale.x;
    }
    return width;
}

// For a text 100 wide at x 200, right alignment starts it at 100 and centring at 150. Right wins
// when both flags are set.
static void AlignText(const char* text) {
    if (TextFlags & TEXT_RIGHT)
        TextPosition.x -= MeasureSwitchedText(text);
    else if (TextFlags & TEXT_CENTRED)
        TextPosition.x -= MeasureSwitchedText(text) / 2.0f;
}

// The height is not scaled: the top stands that many pixels above the position.
static float TextTop() {
    if (!(TextFlags & TEXT_BOTTOM)) return TextPosition.y;
    return TextPosition.y - float(GetFontHeight(TextFont));
}

// A missing glyph draws nothing but still moves the position.
static void DrawGlyph(uint8_t code, float y) {
    const BITMAP_FONT& font = FontIn(TextFont);
    const GLYPH& glyph = font.glyphs[code];
    if (glyph.present)
        DrawGlyphQuad(TextPosition.x, y, TextScale.x, TextScale.y, glyph.u, glyph.v, glyph.width, glyph.height,
                      glyph.page, TextColour);
    TextPosition.x += float(GlyphAdvance(font, code)) * TextScale.x;
}

static void DrawTextGlyphs(const char* text) {
    float y = TextTop();
    for (const char* p = text; *p; p++) {
        const int next = ReadFontSwitch(p);
        if (next < 0) {
            DrawGlyph(uint8_t(*p), y);
            continue;
        }
        TextFont = next;
        // Slots can differ in height, so bottom-aligned text needs a new top: at y 100, a switch
        // from height 16 to height 24 moves it from 84 to 76.
        y = TextTop();
        p += FONT_SWITCH_LENGTH - 1;
    }
}

void DrawText(const char* text) {
    if (!text) return;
    int depthMask = 0;
    if (!FrontEnd2D) {
        // The palette is chosen once, from the slot in force at the start; inline switches do not
        // select another.
        SelectPalette(FontIn(TextFont).palette);
        depthMask = SetDepthMask(0);
    }
    AlignText(text);
    // Taken after the alignment and before the drawing, which moves TextPosition.x and may change
    // TextFont.
    const float left = TextPosition.x, top = TextTop();
    DrawTextGlyphs(text);
    TraceDrawnText(text, left, top, TextPosition.x, top + float(GetFontHeight(TextFont)) * TextScale.y);
    if (!FrontEnd2D) SetDepthMask(depthMask);
}

// ---- Glyph quads -----------------------------------------------------------------------------

static void CopyGlyphToFrontEnd(float x, float y, float u, float v, float width, float height, int page,
                                bool blended) {
    if (blended)
        BlitTextureRectBlended(int(x), int(y), page, int(u), int(v), int(width), int(height));
    else
        BlitTextureRect(int(x), int(y), page, int(u), int(v), int(width), int(height));
}

// The alpha is the vertex alpha scaled by the constant alpha, so that translucency comes from
// the constant colour the screen set.
static void UseTranslucentBlend() {
    RenderInterface.grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE,
                                         GR_BLEND_ZERO);
    RenderInterface.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_ITERATED,
                                   GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    // The calls above set Glide directly, so the tracked modes are marked as foreign instead of
    // naming a mode no longer in force.
    CurrentBlendMode = BLEND_MODE_FOREIGN;
    CurrentAlphaMode = BLEND_MODE_FOREIGN;
}

// The first matching flag wins: additive, then translucent, then darken.
static void UseTextBlend(uint8_t flags) {
    if (flags & TEXT_ADDITIVE)
        UseBlendMode(BLEND_ADDITIVE);
    else if (flags & TEXT_TRANSLUCENT)
        UseTranslucentBlend();
    else if (flags & TEXT_DARKEN)
        UseBlendMode(BLEND_DARKEN_COLOUR);
    else
        UseBlendMode(BLEND_OPAQUE);
}

static GrVertex MakeGlyphVertex(float x, float y, float s, float t, TEXT_RGB colour) {
    const float k = Get2DVertexW();
    GrVertex vertex{};
    vertex.x = x;
    vertex.y = y;
    vertex.r = colour.r;
    vertex.g = colour.g;
    vertex.b = colour.b;
    vertex.a = 255.0f;
    vertex.oow = k;
    // Glide takes texture coordinates already multiplied by 1/w. All four corners share the same
    // k, so the texture is mapped without perspective.
    vertex.tmuvtx[0].sow = s * k;
    vertex.tmuvtx[0].tow = t * k;
    return vertex;
}

static void DrawTexturedQuad(float x, float y, float scaleX, float scaleY, float u, float v, float width,
                             float height, int page, TEXT_RGB colour, uint8_t flags) {
    if (!RenderInterfaceReady || !UseTexturePage(page)) return;
    UseColourCombine(COMBINE_TEXTURE_TIMES_VERTEX);
    UseTextBlend(flags);
    const float i = TexelInset;
    // The quad shrinks by the same inset that its texture coordinates skip. With width 16, scale
    // 2, x 100 and inset 0.5, right is 131: 31 pixels for 15.5 texels, exactly the scale.
    const float right = x + (width - i) * scaleX, bottom = y + (height - i) * scaleY;
    const GrVertex quad[4] = {
        MakeGlyphVertex(x, y, u + i, v + i, colour),
        MakeGlyphVertex(right, y, u + width, v + i, colour),
        MakeGlyphVertex(right, bottom, u + width, v + height, colour),
        MakeGlyphVertex(x, bottom, u + i, v + height, colour),
    };
    RenderInterface.grDrawPolygonVertexList(4, quad);
}

void DrawGlyphQuad(float x, float y, float scaleX, float scaleY, float u, float v, float width, float height, int page,
                   TEXT_RGB colour) {
    // The frame-buffer copy takes neither scale nor colour, and of the flags only the translucent
    // one matters to it.
    if (FrontEnd2D)
        CopyGlyphToFrontEnd(x, y, u, v, width, height, page, TextFlags & TEXT_TRANSLUCENT);
    else
        DrawTexturedQuad(x, y, scaleX, scaleY, u, v, width, height, page, colour, TextFlags);
}

// Passes no flags to the quad, so it is drawn with the opaque blend whatever TextFlags holds; in
// the 2D front end the translucent flag still applies.
void DrawTextureRect(float x, float y, float scaleX, float scaleY, float u, float v, float width, float height,
                     int page, TEXT_RGB colour) {
    if (FrontEnd2D)
        CopyGlyphToFrontEnd(x, y, u, v, width, height, page, TextFlags & TEXT_TRANSLUCENT);
    else
        DrawTexturedQuad(x, y, scaleX, scaleY, u, v, width, height, page, colour, 0);
}
