// The menu engine every 2D screen runs on: items with focus, blur and activation handlers and
// their neighbours, the screen's pictures and lines, the blinking focus, the slider key repeat,
// the fades, the idle-second counter, and the screen the front end draws in.
#pragma once

#include <atomic>
#include <cstdint>

// A screen's items end at the first item without an activation handler.
struct MENU_ITEM {
    void (*on_focus)(int phase);  // 0 focus gained, 1 "on" half of the blink, 2 motel
    void (*on_blur)(int phase);   // 0 focus lost, 1 "off" half of the blink
    int (*on_activate)();         // 0 stays; any other value leaves the screen with it (-1 back)
    uint8_t left, right, up, down;
};

constexpr int16_t STATIC_TEXTURE = 1;
constexpr int16_t STATIC_END = 4;
constexpr int16_t STATIC_DOUBLE_SIZE = 8;  // drawn doubled straight into the presented frame

struct MENU_STATIC {
    int16_t x, y;
    const char* name;
    int16_t flags;
    int16_t w, h;  // of a filled box
    uint8_t r, g, b;
};

// A list of lines ends at the first null text.
struct MENU_TEXT {
    int16_t x, y;
    uint8_t font;   // 0..3
    uint8_t flags;  // for SetTextPosition
    const char* text;
    uint8_t r, g, b;
};

constexpr int MENU_BLINK_STEPS = 20;
constexpr int MENU_REPEAT_FIRST = 40;
constexpr int MENU_FADE_STEPS = 5;
constexpr int32_t IDLE_DEMO_SECONDS = 45;
constexpr int MENU_SAMPLE_VOICE = 9;
constexpr int MENU_BAND_TOP = 48;
constexpr int MENU_BAND_BOTTOM = 432;
constexpr float MENU_FADE_BAR_STEP = 38.4f;

extern MENU_STATIC* MenuStatics;
extern MENU_TEXT* MenuTexts;
extern int32_t MenuFading, MenuFadeStep, MenuFrameCountdown;
extern int32_t MenuBlinkCount, MenuBlinkOn, MenuSliderMode;
extern int32_t MenuRepeatCountdown, MenuRepeatDelay;
// Counted up once a second on the timer thread and reset on the main thread.
extern std::atomic<int32_t> IdleSeconds;

void InitMenu(MENU_ITEM* items, int start);
int UpdateMenu(MENU_ITEM* items, int* current);
void DrawMenuFrame();
// Pumps messages while the application is inactive and its window open.
void WaitWhileInactive();
void SetMenuScreen(MENU_STATIC* statics, MENU_TEXT* texts);
void FadeOutMenu();
void PlayMenuSample0();
void PlayMenuSample1();
void PlayMenuSample2();
void ClearAllBuffers(int count);
void SetScreenSize(int width, int height);
void StartIdleTimer();
void StopIdleTimer();
// 1 while the window is open: every front-end loop ends when the player has closed it.
int FrontEndWindowOpen();
// One step of a screen's loop: messages, input, navigation, drawing. The navigation's result,
// or -1 once the window has closed.
int RunMenuStep(MENU_ITEM* items, int* current);
// A screen's own loop until an item or Escape leaves it.
int RunMenuScreen(MENU_ITEM* items, int* current);
