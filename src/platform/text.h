// Language texts, the bitmap fonts whose glyphs are textures of the texture set, and the text
// drawn with them on the screen and on the 640 x 480 virtual screen.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int LANGUAGE_COUNT = 6;
constexpr int TEXT_LINE_COUNT = 350;

extern int32_t LanguageIndex;
extern const char* const LanguageCodes[LANGUAGE_COUNT];
extern const char* InterfaceText[TEXT_LINE_COUNT];
extern const char* MissionText[TEXT_LINE_COUNT];

// Interface line shown when the configuration or the graphics cannot be started.
constexpr int TEXT_CANT_START = 306;
// Shown by the pause menu when a replay could not be written to its slot.
constexpr int TEXT_REPLAY_NOT_SAVED = 330;
// Shown under the motel's save slots when the career could not be saved.
constexpr int TEXT_CAREER_NOT_SAVED = 331;

int LoadLanguage();
int LoadTextFile(const char* name, int which);
void FreeLanguage();

// ---- Bitmap fonts ----------------------------------------------------------------------------

constexpr int FONT_SLOT_COUNT = 4;
constexpr int GLYPH_COUNT = 256;

// A glyph that is not present keeps whatever else its record held.
struct GLYPH {
    uint16_t present;  // 0 or 1
    uint16_t page;     // texture page 0..255
    uint8_t u, v;      // top-left texel on the page
    uint8_t width, height;
};
static_assert(sizeof(GLYPH) == 8);

struct BITMAP_FONT {
    int16_t palette;       // selected before the font's glyphs are drawn
    int16_t spacing;       // added to every glyph's width when advancing
    int16_t missingWidth;  // the advance of an absent glyph, such as the space
    GLYPH glyphs[GLYPH_COUNT];
};
static_assert(sizeof(BITMAP_FONT) == 6 + GLYPH_COUNT * sizeof(GLYPH));
static_assert(offsetof(BITMAP_FONT, glyphs) == 6);

extern BITMAP_FONT FontTable[FONT_SLOT_COUNT];
extern int32_t FontTexturePage;  // the page of the "FONT" font, for the HUD
// Trims glyph and texture-rectangle quads by this much of a texel: 0.5, and 0 while the 2D
// front end runs.
extern float TexelInset;

// Returns the page of the highest present code, -1 when no glyph was found.
int LoadFont(const char* prefix, int slot, int spacing, int missingWidth, int palette);
void SetUpFonts();
void MapDigitGlyphs(int slot);
int GetFontHeight(int slot);
// Unscaled widths in TextFont or a slot; the inline font switch is not interpreted here.
float MeasureText(const char* text);
float MeasureTextInFont(const char* text, int slot);

// ---- Drawing text ----------------------------------------------------------------------------

// TextFlags.
constexpr uint8_t TEXT_CENTRED = 0x01;      // ignored when TEXT_RIGHT is set
constexpr uint8_t TEXT_RIGHT = 0x02;
constexpr uint8_t TEXT_ADDITIVE = 0x04;     // wins over the other two blends
constexpr uint8_t TEXT_TRANSLUCENT = 0x08;  // wins over darkening
constexpr uint8_t TEXT_DARKEN = 0x10;       // for shadows
constexpr uint8_t TEXT_BOTTOM = 0x20;       // the position is the bottom: the top is raised by the font height

struct TEXT_RGB {
    uint8_t r, g, b;
};

struct TEXT_VECTOR {
    float x, y;
};

extern TEXT_RGB TextColour;
extern TEXT_VECTOR TextScale;
extern TEXT_VECTOR TextPosition;  // screen pixels; x advances as text is drawn
extern int32_t TextFont;
extern uint8_t TextFlags;

void ResetTextState();
void SetTextColour(int r, int g, int b);
void SetTextScale(float x, float y);
void SetTextPosition(float x, float y, int slot, int flags);
void SetTextFont(int slot);
// Leaves TextPosition x at the end of the text and TextFont at the last font switched to.
// Within a string, "^^" and a digit 0..3 switch to that slot; any other caret is drawn.
void DrawText(const char* text);
void DrawGlyphQuad(float x, float y, float scaleX, float scaleY, float u, float v, float width, float height, int page,
                   TEXT_RGB colour);
// The same quad, always opaque.
void DrawTextureRect(float x, float y, float scaleX, float scaleY, float u, float v, float width, float height,
                     int page, TEXT_RGB colour);

// ---- Printing on the 640 x 480 virtual screen ------------------------------------------------

struct TEXT_COLOUR_FADE {
    TEXT_RGB target;
    int32_t frames;
    int32_t step;
};

extern TEXT_RGB PrintColour;
extern TEXT_COLOUR_FADE PrintColourFade;

float ScaleX(float x);
float ScaleY(float y);
void PrintString(float x, float y, const char* text, int slot, int flags);
// Mode -1 darkens (a shadow), 1 adds, any other is opaque.
void PrintStringBlend(float x, float y, const char* text, int slot, int mode);
void PrintCentredLine(float y, const char* text, int slot, int mode);
// Leaves PrintColour at (r, g, b).
void PrintStringShadowed(int x, int y, const char* text, int slot, int flags, int r, int g, int b);
// Screen-pixel positions, drawn toward the centre with the view window.
void PrintStringScaled(float x, float y, float scaleX, float scaleY, const char* text);
void PrintCentredScaled(float y, float scaleX, float scaleY, const char* text);
void SetPrintColour(int r, int g, int b);
void StartTextColourFade(int r, int g, int b, int frames);
// Once per frame; 1 when the target is reached.
int StepTextColourFade();
