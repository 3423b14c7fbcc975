// Text placed on the 640 x 480 virtual screen, which shrinks toward the screen's centre with the
// 3D view, in the print colour and its fade. Every print starts from a reset drawing state, so
// nothing but the print colour carries from one call to the next.
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "platform/text.h"

TEXT_RGB PrintColour = {255, 255, 255};
TEXT_COLOUR_FADE PrintColourFade;

float ScaleX(float x) {
    const float half = float(ScreenWidth) / 2.0f;
    return half + (x * float(ScreenWidth) / 640.0f - half) * ViewWindowScale;
}

float ScaleY(float y) {
    const float half = float(ScreenHeight) / 2.0f;
    return half + (y * float(ScreenHeight) / 480.0f - half) * ViewWindowScale;
}

static void PrintAt(float x, float y, float scaleX, float scaleY, const char* text, int slot, int flags) {
    ResetTextState();
    SetTextColour(PrintColour.r, PrintColour.g, PrintColour.b);
    SetTextScale(scaleX, scaleY);
    SetTextPosition(x, y, slot, flags);
    DrawText(text);
}

static float VirtualScaleX() { return float(ScreenWidth) / 640.0f * ViewWindowScale; }
static float VirtualScaleY() { return float(ScreenHeight) / 480.0f * ViewWindowScale; }

void PrintString(float x, float y, const char* text, int slot, int flags) {
    PrintAt(ScaleX(x), ScaleY(y), VirtualScaleX(), VirtualScaleY(), text, slot, flags);
}

// Mode -1 is the shadow pass, mode 1 the bright one.
static int BlendFlags(int mode) {
    if (mode == -1) return TEXT_DARKEN;
    return mode == 1 ? TEXT_ADDITIVE : 0;
}

void PrintStringBlend(float x, float y, const char* text, int slot, int mode) {
    PrintString(x, y, text, slot, BlendFlags(mode));
}

void PrintCentredLine(float y, const char* text, int slot, int mode) {
    PrintAt(float(ScreenWidth) / 2.0f, ScaleY(y), VirtualScaleX(), VirtualScaleY(), text, slot,
            BlendFlags(mode) | TEXT_CENTRED);
}

// Two darkening passes, the second offset further in the larger fonts, then the text added.
void PrintStringShadowed(int x, int y, const char* text, int slot, int flags, int r, int g, int b) {
    const int offset = slot == 0 ? 2 : 3;
    SetPrintColour(255, 255, 255);
    PrintString(float(x), float(y), text, slot, flags | TEXT_DARKEN);
    PrintString(float(x + offset), float(y + offset), text, slot, flags | TEXT_DARKEN);
    SetPrintColour(r, g, b);
    PrintString(float(x), float(y), text, slot, flags | TEXT_ADDITIVE);
}

// The halves are whole pixels here, unlike ScaleX and ScaleY.
static float IntegerHalf(int32_t size) { return float(size / 2); }

void PrintStringScaled(float x, float y, float scaleX, float scaleY, const char* text) {
    const float cx = IntegerHalf(ScreenWidth), cy = IntegerHalf(ScreenHeight);
    PrintAt(cx + (x - cx) * ViewWindowScale, cy + (y - cy) * ViewWindowScale, scaleX * ViewWindowScale,
            scaleY * ViewWindowScale, text, 0, TEXT_ADDITIVE);
}

void PrintCentredScaled(float y, float scaleX, float scaleY, const char* text) {
    const float cy = IntegerHalf(ScreenHeight);
    PrintAt(IntegerHalf(ScreenWidth), cy + (y - cy) * ViewWindowScale, scaleX * ViewWindowScale,
            scaleY * ViewWindowScale, text, 0, TEXT_ADDITIVE | TEXT_CENTRED);
}

void SetPrintColour(int r, int g, int b) { PrintColour = {uint8_t(r), uint8_t(g), uint8_t(b)}; }

void StartTextColourFade(int r, int g, int b, int frames) {
    PrintColourFade = {{uint8_t(r), uint8_t(g), uint8_t(b)}, frames, 0};
}

// Each step closes step / frames of the distance left, so the first changes nothing.
static uint8_t FadeComponent(uint8_t component, uint8_t target, int32_t step, int32_t frames) {
    return uint8_t(component + (int(target) - int(component)) * step / frames);
}

int StepTextColourFade() {
    TEXT_COLOUR_FADE& fade = PrintColourFade;
    if (fade.step == fade.frames) {
        PrintColour = fade.target;
        return 1;
    }
    PrintColour.r = FadeComponent(PrintColour.r, fade.target.r, fade.step, fade.frames);
    PrintColour.g = FadeComponent(PrintColour.g, fade.target.g, fade.step, fade.frames);
    PrintColour.b = FadeComponent(PrintColour.b, fade.target.b, fade.step, fade.frames);
    fade.step++;
    return 0;
}
