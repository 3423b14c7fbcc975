// The controls screen and the binding screens.
#include "frontend/controls.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "frontend/config.h"
#include "frontend/frontend.h"
#include "frontend/keytables.h"
#include "frontend/motel.h"
#include "frontend/screens.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/text.h"
#include "world/level.h"

// Lets the player pick an input device, set the joystick options and rebind keys or buttons. The
// controls screen is a table of rows, each with a function for its value text and one for its
// activation, run by RunOptionScreen. Both binding screens share one engine: RunBindingScreen
// points Binding at a BINDING_SCREEN, builds the texts and menu items from it and loops until the
// player leaves without a clash. Binding must therefore be set before any of the row functions
// run, and only one binding screen can be active at a time.
constexpr uint8_t KEY_ESCAPE_CODE = 0x01;

// Compares each pair in slots 4..17 once and ignores the other slots. There is no exemption for an
// empty value, unlike in JoystickMapClashes, so two slots that both hold 0 count as a clash.
int KeyBindingsClash(const uint8_t* bindings) {
    for (int a = BOUND_KEY_FIRST; a < BOUND_KEY_FIRST + BOUND_KEY_COUNT; a++)
        for (int b = a + 1; b < BOUND_KEY_FIRST + BOUND_KEY_COUNT; b++)
            if (bindings[a] == bindings[b]) return 1;
    return 0;
}

int JoystickMapClashes(const uint8_t* map) {
    for (int a = 0; a < JOYSTICK_MAP_COUNT; a++)
        for (int b = a + 1; b < JOYSTICK_MAP_COUNT; b++)
            if (map[a] == map[b] && map[a] != JOY_CONTROL_NONE) return 1;
    return 0;
}

// ---- The controls screen ---------------------------------------------------------------------

static bool JoystickChosen() { return InputDevice == INPUT_DEVICE_JOYSTICK && JoystickCount > 0; }

// With two joysticks the steps are keyboard, index 0, index 1, and then index 2, which
// SelectJoystick turns down, so the choice falls back to the keyboard. If the setting says
// joystick but none is connected, JoystickChosen is false and the search starts at 0 again.
void SelectNextInputDevice() {
    const int next = JoystickChosen() ? GetSelectedJoystick() + 1 : 0;
    if (SelectJoystick(uint32_t(next))) {
        InputDevice = INPUT_DEVICE_JOYSTICK;
        // Only ever switches the setting off, for a stick without force feedback. A player who had
        // it off keeps it off on a stick that supports it.
        if (ForceFeedbackEnabled) ForceFeedbackEnabled = JoystickForceFeedback ? 1 : 0;
    } else {
        InputDevice = INPUT_DEVICE_KEYBOARD;
    }
}

namespace {

const char* DeviceText() {
    // Static because the caller keeps the pointer after the return; the next call overwrites the
    // text. The joystick index counts from 0 and is shown from 1, so index 0 reads J1.
    static char text[JOYSTICK_NAME_SIZE + 16];
    if (!JoystickChosen()) return Caption(64);
    const int stick = GetSelectedJoystick();
    std::snprintf(text, sizeof text, "%s (J%d)", JoystickNames[stick], stick + 1);
    return text;
}

const char* NoValue() { return ""; }
void OpenKeyboardKeys() { RunKeyboardKeys(); }
void OpenJoystickButtons() {
    if (JoystickChosen()) RunJoystickButtons();
}

const char* AnalogueText() { return JoystickChosen() ? OnOffText(AnalogueSteeringOption) : Caption(12); }
void ToggleAnalogue() {
    if (JoystickChosen()) AnalogueSteeringOption = !AnalogueSteeringOption;
}

const char* DeadZoneText() {
    static const char* const zones[5] = {"10%", "20%", "30%", "40%", "50%"};
    // A value outside the five zones shows as the first one instead of reading past the table.
    return JoystickChosen() ? zones[JoystickDeadZone < 5 ? JoystickDeadZone : 0] : Caption(12);
}
void StepDeadZone() {
    if (!JoystickChosen()) return;
    JoystickDeadZone++;
    SetJoystickDeadZone();
    if (JoystickDeadZone >= 5) JoystickDeadZone = 0;
}

const char* FeedbackText() { return JoystickChosen() ? OnOffText(ForceFeedbackEnabled) : Caption(12); }
void ToggleFeedback() {
    if (!JoystickChosen()) return;
    // A stick without force feedback forces the setting to 0, so the row cannot be switched on for
    // it.
    ForceFeedbackEnabled = JoystickForceFeedback ? !ForceFeedbackEnabled : 0;
}

// Rows differ only in height, caption, value text and activation; the fields shared by all of them
// are filled in here.
#define CONTROL_ROW(y, caption, value, activate) {60, 580, y, caption, value, activate, nullptr, nullptr, 0, 0}
const OPTION_ROW ControlRows[6] = {
    CONTROL_ROW(200, 59, DeviceText, SelectNextInputDevice),
    CONTROL_ROW(265, 62, NoValue, OpenKeyboardKeys),
    CONTROL_ROW(290, 308, NoValue, OpenJoystickButtons),
    CONTROL_ROW(315, 309, AnalogueText, ToggleAnalogue),
    CONTROL_ROW(340, 310, DeadZoneText, StepDeadZone),
    CONTROL_ROW(365, 63, FeedbackText, ToggleFeedback),
};
#undef CONTROL_ROW

}  // namespace

const OPTION_SCREEN ControlsScreen = {58, ControlRows, 6, nullptr, nullptr, 60, 40, 240};

int RunControlsMenu() { return RunOptionScreen(&ControlsScreen); }

// ---- The binding screens ---------------------------------------------------------------------

namespace {

constexpr int BIND_MAX_ROWS = 14;

// Everything in which the keyboard and joystick screens differ. Row numbers start at 0, and name,
// store and captions must agree on what a row stands for; rows may not exceed BIND_MAX_ROWS.
struct BINDING_SCREEN {
    int rows;        // bindings; the restore row follows them
    int16_t restoreY;
    const char* (*name)(int row);
    int (*capture)();  // the key or control hit this step, -1 none
    void (*store)(int row, int code);
    void (*restore)();
    int (*clashes)();
    int help;  // caption of a help line, -1 none
    const int* captions;  // of the rows' labels
};

const BINDING_SCREEN* Binding;
// Entry 0 is the heading, row n has its label at 1 + 2n and its value at 2 + 2n, then come the
// restore row, the help line and an empty entry that ends the list. With 14 rows that is 1 + 28 +
// 3 = 32, exactly the array's size.
MENU_TEXT BindTexts[2 * BIND_MAX_ROWS + 4];
MENU_ITEM BindItems[BIND_MAX_ROWS + 2];
int Capturing = -1;
// The item with the focus in the motel, where it is shown red in the level's font.
int BindFocused = -1;

int HalfOf(int rows) { return (rows + 1) / 2; }

void ColourBindRow(int item, int focused) {
    ColourMotelText(&BindTexts[1 + 2 * item], focused);
    if (item < Binding->rows) ColourMotelText(&BindTexts[2 + 2 * item], focused);
}

// Rebuilds all texts from the current bindings, so it has to run after every change. Rows fill the
// left column first: with 14 rows, row 7 starts the right column at y 210 and row 13 ends it at
// 360. The font of a label that already exists is carried over, since it marks the focused row
// outside the motel; a new text starts with font 2.
void BuildBindTexts() {
    const int rows = Binding->rows, half = HalfOf(rows);
    BindTexts[0] = {40, 150, 0, 0, Caption(66), 255, 255, 255};
    for (int n = 0; n < rows; n++) {
        const bool right = n >= half;
        const int16_t y = int16_t(210 + 25 * (right ? n - half : n));
        const uint8_t font = BindTexts[1 + 2 * n].text ? BindTexts[1 + 2 * n].font : 2;
        BindTexts[1 + 2 * n] = {int16_t(right ? 325 : 40), y, font, 0, Caption(Binding->captions[n]), 255, 255, 255};
        BindTexts[2 + 2 * n] = {int16_t(right ? 600 : 305), y, font, TEXT_RIGHT, Binding->name(n), 255, 255, 255};
        if (!BindTexts[2 + 2 * n].text) BindTexts[2 + 2 * n].text = "";
    }
    const int restore = 1 + 2 * rows;
    const uint8_t font = BindTexts[restore].text ? BindTexts[restore].font : 2;
    BindTexts[restore] = {320, Binding->restoreY, font, TEXT_CENTRED, Caption(61), 255, 255, 255};
    BindTexts[restore + 1] = {};
    if (Binding->help >= 0) BindTexts[restore + 1] = {320, 395, 2, TEXT_CENTRED, Caption(Binding->help), 255, 255, 255};
    BindTexts[restore + 2] = {};
    if (!MotelActive) return;
    for (MENU_TEXT* text = BindTexts + 1; text->text; text++) text->font = 0;
    // The rebuild has just turned every text white, so the focused row needs its colour again.
    if (BindFocused >= 0) ColourBindRow(BindFocused, 1);
}

void SetBindFont(int item, uint8_t font) {
    BindTexts[1 + 2 * item].font = font;
    if (item < Binding->rows) BindTexts[2 + 2 * item].font = font;
}

// The menu passes its callbacks only a phase, so the item number is compiled in as N. Phase 2
// marks focus by colour, other phases by font 3.
template <int N>
void FocusBind(int phase) {
    if (phase != 2) {
        SetBindFont(N, 3);
        return;
    }
    BindFocused = N;
    ColourBindRow(N, 1);
}
template <int N>
void BlurBind(int phase) {
    if (phase == 0) SetBindFont(N, 2);
    if (phase == 2) ColourBindRow(N, 0);
}

// The value blinks while the screen waits for the key; Escape leaves the binding as it was.
void CaptureBinding(int row) {
    // Whichever way the loop ends, by a hit, Escape or the closing of the window, control reaches
    // the lines below it that clear the waiting state.
    Capturing = row;
    JoystickBindWait = 1;
    int countdown = 10;
    for (;;) {
        ProcessWindowMessages();
        if (!FrontEndWindowOpen()) break;
        PollInput();
        // Tested before the capture, so Escape cancels and is never stored as a binding.
        if (IsKeyHit(KEY_ESCAPE_CODE)) break;
        const int code = Binding->capture();
        if (code >= 0) {
            Binding->store(row, code);
            break;
        }
        // Counting from 10 down past 0 makes the value change on every eleventh step.
        if (--countdown < 0) {
            countdown = 10;
            MENU_TEXT& value = BindTexts[2 + 2 * row];
            // The motel has one font: there the value blinks between red and white.
            if (MotelActive) ColourMotelText(&value, value.g != 0);
            else value.font = value.font == 3 ? 2 : 3;
        }
        if (MotelActive) DrawMotelFrame(BindTexts, nullptr);
        else DrawMenuFrame();
    }
    PlayMenuSample0();
    JoystickBindWait = 0;
    Capturing = -1;
    if (!MotelActive) BindTexts[2 + 2 * row].font = 3;
    // Fetches the new name and gives the value its label's font again, wherever the blinking
    // stopped.
    BuildBindTexts();
}

template <int N>
int ActivateBind() {
    // Item number rows is the restore row: 14 on the keyboard screen, 12 on the joystick screen,
    // so the same instance can serve as a binding on one and as restore on the other.
    if (N < Binding->rows)
        CaptureBinding(N);
    else
        Binding->restore();
    BuildBindTexts();
    return 0;
}

template <size_t... N>
void BuildBindItems(std::index_sequence<N...>) {
    // The instances must exist at compile time, so all 15 are made and only the first rows + 1 are
    // copied.
    constexpr MENU_ITEM all[] = {{FocusBind<N>, BlurBind<N>, ActivateBind<N>, 0, 0, 0, 0}...};
    const int rows = Binding->rows, half = HalfOf(rows), restore = rows;
    for (int n = 0; n <= rows; n++) BindItems[n] = all[n];
    for (int n = 0; n < rows; n++) {
        const bool right = n >= half;
        const int first = right ? half : 0, last = right ? rows - 1 : half - 1;
        const int partner = right ? n - half : n + half;
        // Left and right both jump to the same height in the other column: with 12 rows, row 2
        // leads to 8 and back. With an odd count the last left row has no partner and leads to
        // itself.
        BindItems[n].left = BindItems[n].right = uint8_t(partner < rows ? partner : n);
        BindItems[n].up = uint8_t(n == first ? restore : n - 1);
        BindItems[n].down = uint8_t(n == last ? restore : n + 1);
    }
    BindItems[restore].left = BindItems[restore].right = uint8_t(restore);
    BindItems[restore].up = uint8_t(half - 1);
    BindItems[restore].down = 0;
    BindItems[rows + 1] = {};
}

// Escape is refused while two bindings clash.
int RunBindingScreen(const BINDING_SCREEN* screen) {
    Binding = screen;
    BindFocused = -1;
    // Texts left by the other screen would otherwise pass their fonts on, because BuildBindTexts
    // keeps the font of any entry that has text.
    for (MENU_TEXT& text : BindTexts) text = {};
    BuildBindTexts();
    BuildBindItems(std::make_index_sequence<BIND_MAX_ROWS + 1>());
    int current = 0;
    InitMenu(BindItems, 0);
    SetMenuScreen(nullptr, BindTexts);
    for (;;) {
        const int result = RunMenuStep(BindItems, &current);
        if (result == 0) continue;
        // Once the window is closed a clash no longer holds the player here; otherwise the loop
        // could never end.
        if (FrontEndWindowOpen() && screen->clashes()) {
            PlayMenuSample2();
            InitMenu(BindItems, current);
            continue;
        }
        break;
    }
    FadeOutMenu();
    return 0;
}

const char* KeyRowName(int row) { return GetKeyName(SavedKeyBindings[BOUND_KEY_FIRST + row]); }
void StoreKey(int row, int code) { SavedKeyBindings[BOUND_KEY_FIRST + row] = uint8_t(code); }
// Resets every key slot, including those without a row, and updates the live keys at once. A
// single rebinding reaches KEY_BINDINGS only when the screen closes.
void RestoreKeys() {
    std::memcpy(KEY_BINDINGS, DefaultKeyBindings, sizeof KEY_BINDINGS);
    std::memcpy(SavedKeyBindings, DefaultKeyBindings, sizeof SavedKeyBindings);
}
int KeysClash() { return KeyBindingsClash(SavedKeyBindings); }

const char* ButtonRowName(int row) { return GetJoyControlName(JoystickButtonMap[row]); }
void StoreButton(int row, int code) { JoystickButtonMap[row] = uint8_t(code); }
void RestoreButtons() { std::memcpy(JoystickButtonMap, DefaultJoystickMap, sizeof JoystickButtonMap); }
int ButtonsClash() { return JoystickMapClashes(JoystickButtonMap); }

// Key slots 4..17 and the joystick map bytes 0..11.
const int KeyCaptions[BOUND_KEY_COUNT] = {67, 68, 70, 72, 69, 73, 71, 74, 75, 76, 77, 78, 230, 294};
// The order follows the map bytes, not the keyboard rows: caption 76 is sixth here and tenth
// there. Captions 67 and 68 exist only for keys.
const int ButtonCaptions[JOYSTICK_MAP_COUNT] = {70, 72, 69, 73, 71, 76, 74, 75, 77, 78, 230, 294};

const BINDING_SCREEN KeyboardBinding = {BOUND_KEY_COUNT, 395, KeyRowName, GetBindableKeyHit, StoreKey, RestoreKeys,
                                        KeysClash, -1, KeyCaptions};
// The restore row sits at 370 because the help line takes 395, where the keyboard screen has its
// restore row.
const BINDING_SCREEN JoystickBinding = {JOYSTICK_MAP_COUNT, 370, ButtonRowName, GetJoyControlHit, StoreButton,
                                        RestoreButtons, ButtonsClash, 209, ButtonCaptions};

}  // namespace

int RunKeyboardKeys() {
    RunBindingScreen(&KeyboardBinding);
    std::memcpy(KEY_BINDINGS, SavedKeyBindings, sizeof KEY_BINDINGS);
    return 0;
}

int RunJoystickButtons() { return RunBindingScreen(&JoystickBinding); }
