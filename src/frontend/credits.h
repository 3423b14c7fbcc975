// The credits roll, drawn over the credits replay: lines, logos and framed photographs scrolling
// up the right half of the screen between a top band with the product logo and a bottom band.
#pragma once

#include <cstdint>

struct TEXTURE_DETAIL;

enum CREDITS_KIND : uint8_t {
    CREDIT_LOGO = 0,
    CREDIT_TEXT_SMALL = 1,
    CREDIT_LINE_SMALL = 2,
    CREDIT_TEXT_MEDIUM = 3,
    CREDIT_LINE_MEDIUM = 4,
    CREDIT_TEXT_LARGE = 5,
    CREDIT_LINE_LARGE = 6,
    CREDIT_PHOTO = 7,
    CREDIT_END = 8,
};

// Holds a text pointer, so it lives in natural 64-bit form; it never crosses a file.
struct CREDITS_LINE {
    uint8_t kind;
    uint8_t param;  // logo: 1 the publisher's; text: colour 0..3; photograph: photo number
    uint16_t slot;  // photograph: the photo slot it was last loaded into
    int32_t y;      // place in the roll
    const char* text;  // literal texts
    int32_t line;      // InterfaceText line of the kinds 2, 4, 6 (-1 nothing)
};

constexpr int CREDITS_PHOTO_SLOTS = 3;
constexpr int CREDITS_PHOTO_COUNT = 28;

struct CREDITS_PHOTO_SLOT {
    int32_t photo;  // -1 none
    int32_t page;   // the page of the slot's texture "PERSON%d", -1 when it is missing
    const TEXTURE_DETAIL* texture;
};

extern int32_t CreditsActive;
extern int32_t CreditsScroll;
extern CREDITS_LINE CreditsLines[];
extern CREDITS_PHOTO_SLOT CreditsPhotoSlots[CREDITS_PHOTO_SLOTS];
extern int32_t CreditsPhotoNext;

void InitCredits();
// Scrolls the credits by one pixel; once per tick.
void AdvanceCredits();
void DrawCredits();
// The height a line of this kind takes in the roll.
int CreditsLineHeight(uint8_t kind);
// Makes sure the photograph is in a slot; the slot, or -1 when its texture is missing.
int LoadCreditsPhoto(CREDITS_LINE* line);

void DrawScreenRect(float x, float y, float w, float h, uint32_t rgb);
void DrawGradientRect(float x, float y, float w, float h, uint32_t top, uint32_t bottom);
void DrawScreenSprite(float x, float y, float w, float h, const TEXTURE_DETAIL* texture, int page);
