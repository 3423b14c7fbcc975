// The menu engine: navigation one 20 ms step at a time, drawing only when a tick has passed,
// the fades, the menu samples, the idle timer and the front end's screen.
#include "frontend/menus.h"

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/framebuffer.h"
#include "frontend/motel.h"
#include "host/dinput.h"
#include "host/win32.h"
#include "host/winmm.h"
#include "platform/cdaudio.h"
#include "platform/gameloop.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/text.h"
#include "platform/timers.h"
#include "world/level.h"

// Both point at arrays owned by the screen that called SetMenuScreen. They are not cleared when
// that screen ends, so a list on a stack must not be drawn after its function has returned.
MENU_STATIC* MenuStatics;
MENU_TEXT* MenuTexts;
// MenuFrameCountdown is lowered by each DrawMenuFrame call, and a frame is drawn once it reaches
// zero. MenuFadeStep runs from 0, open, to MENU_FADE_STEPS, closed.
int32_t MenuFading, MenuFadeStep, MenuFrameCountdown;
int32_t MenuBlinkCount = MENU_BLINK_STEPS, MenuBlinkOn, MenuSliderMode;
int32_t MenuRepeatCountdown, MenuRepeatDelay = MENU_REPEAT_FIRST;
std::atomic<int32_t> IdleSeconds;

// -1 means that no timer is running.
static int IdleTimerSlot = -1;
constexpr DWORD INACTIVE_WAIT_MS = 20;
constexpr uint8_t KEY_HELD = 0x80;

int FrontEndWindowOpen() { return IsWindow(MainWindow) ? 1 : 0; }

// ---- Samples and the idle timer --------------------------------------------------------------

static void PlayMenuSample(int sample) { PlaySample(sample, MENU_SAMPLE_VOICE, 0); }
void PlayMenuSample0() { PlayMenuSample(0); }
void PlayMenuSample1() { PlayMenuSample(1); }
void PlayMenuSample2() { PlayMenuSample(2); }

// A single atomic addition, so a reset from the main thread cannot be overwritten by a stale
// count.
static void CountIdleSecond() { IdleSeconds.fetch_add(1); }

// Stopping first leaves at most one timer running and starts the count from zero.
void StartIdleTimer() {
    StopIdleTimer();
    IdleTimerSlot = StartTimer(1000, TIME_PERIODIC, CountIdleSecond);
}

// Can be called with no timer running; the count is still reset.
void StopIdleTimer() {
    if (IdleTimerSlot >= 0) StopTimer(IdleTimerSlot);
    IdleTimerSlot = -1;
    IdleSeconds.store(0);
}

// ---- Navigation ------------------------------------------------------------------------------

// In the motel the items are told with phase 2, which colours their rows instead.
void InitMenu(MENU_ITEM* items, int start) {
    // Each item is blurred before the start item is focused, which clears highlights left from an
    // earlier visit. The start index must name a real item, as it is not checked.
    const int phase = MotelActive ? 2 : 0;
    for (MENU_ITEM* item = items; item->on_activate; item++) item->on_blur(phase);
    items[start].on_focus(phase);
}

// The state flips every 20 steps, but the handler is called on every step, so focus and blur
// handlers must stand being repeated with phase 1.
static void StepBlink(MENU_ITEM& item) {
    if (--MenuBlinkCount < 1) {
        MenuBlinkCount = MENU_BLINK_STEPS;
        MenuBlinkOn = !MenuBlinkOn;
    }
    if (MenuBlinkOn)
        item.on_focus(1);
    else
        item.on_blur(1);
}

// A held Left or Right steps a slider at once, again after 40 steps, then every step.
static void StepSlider(MENU_ITEM* items, int current) {
    const bool left = KeyState[DIK_LEFT] & KEY_HELD, right = KeyState[DIK_RIGHT] & KEY_HELD;
    // Releasing the keys clears the wait, so the next press acts at once.
    if (!left && !right) {
        MenuRepeatCountdown = 0;
        MenuRepeatDelay = MENU_REPEAT_FIRST;
        return;
    }
    if (MenuRepeatCountdown > 0) {
        MenuRepeatCountdown--;
        return;
    }
    // The cursor stays where it is: in slider mode the neighbours' focus handlers serve as the
    // "less" and "more" actions. Left wins if both keys are held.
    items[left ? items[current].left : items[current].right].on_focus(0);
    // A press acting at step 0 loads 40, which takes 40 steps to count down, so the next action
    // comes at step 41. After that the delay of 1 passes over one step between actions: 43, 45 and
    // so on.
    MenuRepeatCountdown = MenuRepeatDelay;
    MenuRepeatDelay = 1;
    PlayMenuSample0();
}

// The sample sounds even if the neighbour is the item itself and the cursor does not move.
static int MoveCursor(uint8_t to) {
    PlayMenuSample0();
    return to;
}

// Returns -1 for Escape, an activated item's own result, or 0 to stay. An item returning -1 cannot
// be told from Escape.
int UpdateMenu(MENU_ITEM* items, int* current) {
    if (IsKeyHit(DIK_ESCAPE)) {
        items[*current].on_blur(0);
        return -1;
    }
    // Blinking comes before navigation, so the phase 0 calls below have the last word on how an
    // item looks.
    StepBlink(items[*current]);
    int next = *current, result = 0;
    if (MenuSliderMode)
        StepSlider(items, *current);
    else if (IsKeyHit(DIK_LEFT))
        next = MoveCursor(items[next].left);
    else if (IsKeyHit(DIK_RIGHT))
        next = MoveCursor(items[next].right);
    // Left and Right take precedence; the other keys are looked at only if the cursor has not
    // moved in this step.
    if (next == *current) {
        if (IsKeyHit(DIK_UP))
            next = MoveCursor(items[next].up);
        else if (IsKeyHit(DIK_DOWN))
            next = MoveCursor(items[next].down);
        else if (IsKeyHit(DIK_RETURN)) {
            PlayMenuSample0();
            // May run a whole other screen before it returns, which can replace MenuStatics and
            // MenuTexts.
            result = items[*current].on_activate();
        }
    }
    if (next != *current) {
        // The old item is blurred first because two items may share one picture, and the reverse
        // order would wipe out the new highlight.
        items[*current].on_blur(0);
        *current = next;
        items[next].on_focus(0);
    }
    return result;
}

// ---- Drawing ---------------------------------------------------------------------------------

static const char* const BackgroundTiles[6] = {"BKGRND1A", "BKGRND1B", "BKGRND1C",
                                               "BKGRND1D", "BKGRND1E", "BKGRND1F"};

static void DrawStatics() {
    // Six tiles in two rows of three; tile 4, for example, lands at x 256, y 304.
    for (int i = 0; i < 6; i++) DrawFrontTexture((i % 3) * 256, MENU_BAND_TOP + (i / 3) * 256, BackgroundTiles[i]);
    // With a null list only the background is drawn. The STATIC_END entry itself is not drawn.
    for (const MENU_STATIC* s = MenuStatics; s && !(s->flags & STATIC_END); s++) {
        if (s->flags & STATIC_DOUBLE_SIZE) continue;
        if (s->flags & STATIC_TEXTURE)
            DrawFrontTexture(s->x, s->y, s->name);
        else
            FillFrameRect(s->x, s->y, s->w, s->h);
    }
}

static void DrawTexts() {
    for (const MENU_TEXT* t = MenuTexts; t && t->text; t++) {
        SetTextColour(t->r, t->g, t->b);
        // The line is raised by 1 for fonts 0 and 1 and by 3 for the others, so y 200 becomes 199
        // or 197.
        SetTextPosition(t->x, t->y - (t->font < 2 ? 1 : 3), t->font, t->flags);
        DrawText(t->text);
    }
}

static void DrawFadeBars() {
    // The band is 384 high, and 5 steps of 38.4 give 192, so at the last step the two bars meet at
    // y 240.
    const int height = int(MenuFadeStep * MENU_FADE_BAR_STEP);
    FillFrameRect(0, MENU_BAND_TOP, FRAME_BUFFER_WIDTH, height);
    FillFrameRect(0, MENU_BAND_BOTTOM - height, FRAME_BUFFER_WIDTH, height + 1);
}

void WaitWhileInactive() {
    while (!AppActive && FrontEndWindowOpen()) {
        ProcessWindowMessages();
        Sleep(INACTIVE_WAIT_MS);
    }
}

void DrawMenuFrame() {
    WaitWhileInactive();
    // Calls that come before the countdown has run out return here without drawing.
    if (--MenuFrameCountdown > 0) return;
    if (CdMusicEnabled && !CDPlaying) PlayCDTrack(2);
    UpdateSound();
    SilenceVoices();
    ClearScreen();
    DrawStatics();
    DrawTexts();
    // Drawn last, so the bars cover pictures and texts alike.
    if (MenuFading) DrawFadeBars();
    DrawFrontFrameRate();
    PresentFrameBuffer();
    SwapScreen();
    MenuFrameCountdown = WaitFrameTicks(0);
}

// Both ends are drawn, so a fade from 5 to 0 takes six frames. It blocks until done, or until the
// window closes.
static void RunFade(int from, int to) {
    MenuFading = 1;
    const int direction = to > from ? 1 : -1;
    for (int step = from; FrontEndWindowOpen(); step += direction) {
        ProcessWindowMessages();
        PollInput();
        MenuFadeStep = step;
        // Each step of a fade is drawn, whatever the clock says.
        MenuFrameCountdown = 1;
        DrawMenuFrame();
        if (step == to) break;
    }
    MenuFading = 0;
}

void SetMenuScreen(MENU_STATIC* statics, MENU_TEXT* texts) {
    // The lists are set before the fade, which already draws the new screen between the opening
    // bars.
    MenuStatics = statics;
    MenuTexts = texts;
    // The motel's screens open without a fade, over the room.
    if (MotelActive) {
        MenuFadeStep = 0;
        return;
    }
    RunFade(MENU_FADE_STEPS, 0);
    // Started after the fade, so the time it takes does not count as idle.
    StartIdleTimer();
}

void FadeOutMenu() {
    // The motel changes its light instead, and no idle timer is started for its screens.
    if (MotelActive) return;
    StopIdleTimer();
    PlayMenuSample1();
    RunFade(0, MENU_FADE_STEPS);
}

int RunMenuStep(MENU_ITEM* items, int* current) {
    ProcessWindowMessages();
    // Tested after the messages are pumped, since handling them may have closed the window.
    if (!FrontEndWindowOpen()) return -1;
    PollInput();
    if (!AppActive) {
        // Time spent away from the application does not count as idle.
        IdleSeconds.store(0);
        WaitFrameTicks(0);
        return 0;
    }
    if (MotelActive) {
        // UpdateMenu3D returns the new cursor and not a result, so in the motel a step gives only
        // 0 or -1; an item's own return value does not end the loop.
        const int next = UpdateMenu3D(items, *current);
        if (next < 0) return -1;
        *current = next;
        DrawMotelFrame(MenuTexts, MotelScreenOverlay);
        return 0;
    }
    // Kept before navigation, so that a change of lists during an activation can be noticed.
    MENU_STATIC* statics = MenuStatics;
    MENU_TEXT* texts = MenuTexts;
    const int result = UpdateMenu(items, current);
    // A screen that is leaving, or whose item ran another screen, is not drawn: its lists may
    // belong to a screen that has ended.
    if (result == 0 && statics == MenuStatics && texts == MenuTexts) DrawMenuFrame();
    return result;
}

// Does not focus anything itself, so InitMenu should have set up the items and the cursor.
int RunMenuScreen(MENU_ITEM* items, int* current) {
    for (;;)
        if (const int result = RunMenuStep(items, current)) return result;
}

// ---- The screen ------------------------------------------------------------------------------

void ClearAllBuffers(int count) {
    if (!RenderInterfaceReady) return;
    // A Glide clear is limited to the clip window, so it is opened to the full screen first.
    RenderInterface.grClipWindow(0, 0, ScreenWidth, ScreenHeight);
    for (int i = 0; i < count; i++) {
        // Each pass clears the back buffer and swaps it forward, so count passes reach that many
        // buffers in turn.
        RenderInterface.grBufferClear(0, 0, 0xffff);
        RenderInterface.grBufferSwap(0);
    }
}

// The size is set before OpenScreen is called. Nonzero means that the screen opened.
static int ReopenScreen(int width, int height) {
    CloseScreen();
    ScreenWidth = width;
    ScreenHeight = height;
    return OpenScreen(MainWindow, FullScreen, 0);
}

void SetScreenSize(int width, int height) {
    // ReopenScreen overwrites both globals and closes the old screen before it can fail, so the
    // old size is kept here for the way back.
    const int oldWidth = ScreenWidth, oldHeight = ScreenHeight;
    if (ReopenScreen(width, height)) return;
    if (ReopenScreen(oldWidth, oldHeight)) return;
    FatalError("FATAL: Can't allocate 3D hardware");
}
