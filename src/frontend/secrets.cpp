// Secret codes and the options they unlock.
#include "frontend/secrets.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "frontend/config.h"
#include "frontend/credits.h"
#include "frontend/frontend.h"
#include "frontend/gameselect.h"
#include "frontend/gvars.h"
#include "frontend/keytables.h"
#include "frontend/menus.h"
#include "frontend/rungame.h"
#include "frontend/screens.h"
#include "interface/replays.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/text.h"

// Turns typed names into unlocks and offers the unlocked extras as a menu. EnterName edits a name
// key by key and passes the result to CheckSecretCodes, which sets flags in SecretUnlocks.
// BuildSecretOptions turns the flags that are set into rows, and RunSecretOptions runs them; the
// handlers find their row through RowOrder, so the list must be built before the menu starts.
int32_t CheatSkipInterview;

// The null code at the end stops the loops over the table. The entries need not follow the order
// of the unlock indices: the tenth code sets unlock 5.
const SECRET_CODE SecretCodes[SECRET_CODE_COUNT + 1] = {
    {"QRT516043", &SecretUnlocks[0]}, {"HPL938265", &SecretUnlocks[1]}, {"KET7M", &SecretUnlocks[2]},
    {"F5PV8Ck", &SecretUnlocks[3]},   {"T6MB2eG", &SecretUnlocks[4]},   {"H8q615d", &SecretUnlocks[6]},
    {"K4mmqBv", &SecretUnlocks[7]},   {"X5R8G6", &SecretUnlocks[8]},    {"BVN471925", &SecretUnlocks[9]},
    {"Go7ttkbn", &SecretUnlocks[5]},  {"PEXF82547", &SecretUnlocks[10]}, {nullptr, nullptr},
};

// The comparison is exact, including upper and lower case. A match only sets a flag, and the
// configuration is written even when nothing matched.
void CheckSecretCodes(const char* name) {
    for (const SECRET_CODE* code = SecretCodes; code->code; code++)
        if (std::strcmp(code->code, name) == 0) *code->unlock = 1;
    WriteConfig();
}

void UnlockAllSecrets() {
    for (const SECRET_CODE* code = SecretCodes; code->code; code++) *code->unlock = 1;
    WriteConfig();
}

// ---- Name entry ------------------------------------------------------------------------------

int ApplyNameKey(char* name, int maxLength, int key) {
    // Key -3 ends the entry whatever was typed, -2 only when the name has a character, and -1
    // removes the last one. With maxLength 8, a ninth character is dropped without ending the
    // entry, so the terminator lands at index 8 at most.
    const size_t length = std::strlen(name);
    if (key == -3) return 1;
    if (key == -2) return length > 0;
    if (key == -1) {
        if (length > 0) name[length - 1] = 0;
        return 0;
    }
    if (key > 0 && int(length) < maxLength) {
        name[length] = char(key);
        name[length + 1] = 0;
    }
    return 0;
}

namespace {

constexpr int CURSOR_STEPS = 10;
MENU_TEXT NameTexts[4];
// One character and its terminator. The cursor's text line points here, so changing the first byte
// is enough to blink it.
char CursorText[2];

// 1 once the entry ends; a closed window ends it too.
int StepNameEntry(char* name, int maxLength, int* countdown) {
    ProcessWindowMessages();
    if (!FrontEndWindowOpen()) return 1;
    PollInput();
    const int key = GetTypedChar();
    if (key != 0) PlayMenuSample0();
    if (ApplyNameKey(name, maxLength, key)) return 1;
    // Starting from 10, the count falls below zero on the eleventh step, so the cursor switches
    // every 11 steps.
    if (--*countdown < 0) {
        *countdown = CURSOR_STEPS;
        CursorText[0] = CursorText[0] ? 0 : '_';
    }
    // The name is centred on 320, so its right end lies half its width further on. A name 50 wide
    // puts the cursor at 321 + 25 = 346.
    NameTexts[2].x = int16_t(321 + int(MeasureTextInFont(name, 2) / 2.0f));
    DrawMenuFrame();
    return 0;
}

}  // namespace

// The text line keeps pointing at the caller's buffer, so typed characters show without rebuilding
// the screen, and the buffer must stay valid while the entry runs.
int EnterName(char* name, int maxLength) {
    name[0] = 0;
    CursorText[0] = '_';
    CursorText[1] = 0;
    NameTexts[0] = {40, 150, 0, 0, Caption(120), 255, 255, 255};
    NameTexts[1] = {320, 200, 2, TEXT_CENTRED, name, 255, 255, 255};
    NameTexts[2] = {321, 200, 2, 0, CursorText, 255, 255, 255};
    NameTexts[3] = {};
    SetMenuScreen(nullptr, NameTexts);
    int countdown = CURSOR_STEPS;
    while (!StepNameEntry(name, maxLength, &countdown)) {
    }
    FadeOutMenu();
    // A closed window or key -3 can leave the name empty. The language line is tried first, then a
    // fixed word, because Caption gives an empty text when the line is not loaded.
    if (!name[0]) std::snprintf(name, size_t(maxLength) + 1, "%s", Caption(307));
    if (!name[0]) std::snprintf(name, size_t(maxLength) + 1, "Player");
    CheckSecretCodes(name);
    return 0;
}

// ---- The secret-options screen ---------------------------------------------------------------

namespace {

enum SECRET_ACTION { TOGGLE, ALL_CITIES, SECRET_MISSION, CREDITS };

// The toggle pointer must be set for TOGGLE rows, which are read and written through it; the other
// actions leave it null.
struct SECRET_ROW {
    int unlock;  // index into SecretUnlocks
    int caption;
    SECRET_ACTION action;
    int32_t* toggle;
};

// The order here is the order on the screen and differs from the unlock indices: entry 5 depends
// on unlock 7.
const SECRET_ROW SecretRowTable[SECRET_ROW_COUNT] = {
    {0, 241, TOGGLE, &OptionToggles.CheatFastCar},
    {1, 242, TOGGLE, &OptionToggles.CheatNoFelony},
    {2, 243, TOGGLE, &OptionToggles.CheatInvincible},
    {3, 244, TOGGLE, &OptionToggles.CheatNoCrashDamage},
    {4, 245, TOGGLE, &OptionToggles.CheatOverheadView},
    {7, 175, TOGGLE, &CheatSkipInterview},
    {10, 271, TOGGLE, &OptionToggles.CheatMaxFelony},
    {6, 100, ALL_CITIES, nullptr},
    {8, 176, SECRET_MISSION, nullptr},
    {9, 177, CREDITS, nullptr},
};

constexpr int32_t SECRET_MISSION_NUMBER = 261;
constexpr int NOTHING_UNLOCKED_CAPTION = 211;

// Maps a screen row to its entry in SecretRowTable. With only unlocks 1 and 7 set it starts 1, 5
// and RowCount is 2.
int RowOrder[SECRET_ROW_COUNT];
int RowCount;
// The title, a label and a value for each row, and the end marker.
MENU_TEXT SecretTexts[1 + 2 * SECRET_ROW_COUNT + 1];
MENU_ITEM SecretItems[SECRET_ROW_COUNT + 1];

void SetRowFont(int row, uint8_t font) {
    SecretTexts[1 + 2 * row].font = font;
    SecretTexts[2 + 2 * row].font = font;
}

template <int N>
void FocusSecretRow(int) {
    SetRowFont(N, 3);
}

template <int N>
void BlurSecretRow(int phase) {
    // Other phases leave the focus font alone.
    if (phase == 0) SetRowFont(N, 2);
}

// Fades out itself, because RunSecretOptions does so only for Escape.
int LeaveEmptyScreen() {
    FadeOutMenu();
    return 1;
}

// Returning 0 after the fade makes RunSecretOptions bring its screen back, whereas PlayCredits
// returns 1 and leaves it.
int PlaySecretMission() {
    FadeOutMenu();
    MissionNumber = SECRET_MISSION_NUMBER;
    GameSelection.type = GAME_TYPE_FREE_DRIVE;
    PlayGame(1, 0);
    return 0;
}

int PlayCredits() {
    FadeOutMenu();
    CreditsActive = 1;
    DemoReplay = 1;
    if (LoadReplayConfig("CREDITS"))
        PlayGame(1, 1);
    else
        WriteDebugLog("RunSecretOptions: the replay CREDITS cannot be loaded; the credits are skipped");
    DemoReplay = 0;
    CreditsActive = 0;
    return 1;
}

int ActivateSecretRow(int n) {
    // Must come before the lookup: with nothing unlocked, the single line shown has no entry in
    // RowOrder.
    if (!RowCount) return LeaveEmptyScreen();
    const SECRET_ROW& row = SecretRowTable[RowOrder[n]];
    switch (row.action) {
    case TOGGLE:
        *row.toggle = !*row.toggle;
        ShowCheatStates();
        return 0;
    case ALL_CITIES: CitiesUnlocked = 4; return 0;
    case SECRET_MISSION: return PlaySecretMission();
    case CREDITS: return PlayCredits();
    }
    return 0;
}

template <int N>
int ActivateSecret() {
    return ActivateSecretRow(N);
}

// Each handler has its row number compiled in, so the full set is made once and the first count
// are copied. Up and Down wrap around: with 3 rows, Up from row 0 gives (0 + 3 - 1) % 3 = 2.
template <size_t... N>
void BuildSecretItems(int count, std::index_sequence<N...>) {
    constexpr MENU_ITEM all[] = {{FocusSecretRow<N>, BlurSecretRow<N>, ActivateSecret<N>, 0, 0, 0, 0}...};
    for (int n = 0; n < count; n++) {
        SecretItems[n] = all[n];
        SecretItems[n].left = SecretItems[n].right = uint8_t(n);
        SecretItems[n].up = uint8_t((n + count - 1) % count);
        SecretItems[n].down = uint8_t((n + 1) % count);
    }
    SecretItems[count] = {};
}

}  // namespace

int ListSecretRows(int rows[SECRET_ROW_COUNT]) {
    int count = 0;
    for (int i = 0; i < SECRET_ROW_COUNT; i++)
        if (SecretUnlocks[SecretRowTable[i].unlock]) rows[count++] = i;
    return count;
}

// Replaces only the value texts, so the focused row keeps its font after a toggle. Rows that are
// not toggles show an empty value.
void ShowCheatStates() {
    for (int n = 0; n < RowCount; n++) {
        const SECRET_ROW& row = SecretRowTable[RowOrder[n]];
        SecretTexts[2 + 2 * n].text = row.action == TOGGLE ? Caption(*row.toggle ? 1 : 2) : "";
    }
}

void BuildSecretOptions() {
    RowCount = ListSecretRows(RowOrder);
    SecretTexts[0] = {40, 150, 0, 0, Caption(99), 255, 255, 255};
    // An empty list still gets one line, which says that nothing is unlocked and gives the menu an
    // item to focus.
    const int rows = RowCount ? RowCount : 1;
    for (int n = 0; n < rows; n++) {
        const int16_t y = int16_t(190 + 24 * n);
        const int caption = RowCount ? SecretRowTable[RowOrder[n]].caption : NOTHING_UNLOCKED_CAPTION;
        SecretTexts[1 + 2 * n] = {45, y, 2, 0, Caption(caption), 255, 255, 255};
        SecretTexts[2 + 2 * n] = {595, y, 2, TEXT_RIGHT, "", 255, 255, 255};
    }
    SecretTexts[1 + 2 * rows] = {};
    BuildSecretItems(rows, std::make_index_sequence<SECRET_ROW_COUNT>());
    ShowCheatStates();
}

int RunSecretOptions() {
    BuildSecretOptions();
    int current = 0;
    InitMenu(SecretItems, 0);
    SetMenuScreen(nullptr, SecretTexts);
    int result;
    while (!(result = RunMenuStep(SecretItems, &current))) {
        // A game played from a row comes back to this screen.
        if (MenuFadeStep == MENU_FADE_STEPS && FrontEndWindowOpen()) {
            InitMenu(SecretItems, current);
            SetMenuScreen(nullptr, SecretTexts);
        }
    }
    WriteConfig();
    if (result == -1) {
        FadeOutMenu();
        return 0;
    }
    return result;
}
