// The main screen with its quit question, the submenus that route to the career, the option
// screens and the replays, and the load screens of saved careers and replays. The screens they
// open (records, secret options, the option screens, the driving games) live in their own files.
#include "frontend/mainmenu.h"

#include <cstdio>
#include <cstring>

#include "frontend/config.h"
#include "frontend/controls.h"
#include "frontend/detailscreen.h"
#include "frontend/frontend.h"
#include "frontend/gameoptions.h"
#include "frontend/gameselect.h"
#include "frontend/highscores.h"
#include "frontend/rungame.h"
#include "frontend/screens.h"
#include "frontend/secrets.h"
#include "platform/text.h"

// ---- The main screen -------------------------------------------------------------------------

enum MAIN_STATIC { BOX, FLAG, TANR, RUSH, CONE, TYRE, PCAR, MCAR, STATIC_COUNT };

// Rows must stand in MAIN_STATIC order, because the icon handlers find a picture by its place and
// overwrite its name. The first row has no STATIC_TEXTURE flag, so it is filled as a box 192 by
// 142 at (223, 140).
MENU_STATIC MainMenuStatics[] = {
    {223, 140, nullptr, 0, 192, 142, 0, 0, 0},
    {145, 107, "FLAGICO1", STATIC_TEXTURE, 0, 0, 0, 0, 0},
    {215, 69, "TANRICO1", STATIC_TEXTURE, 0, 0, 0, 0, 0},
    {366, 132, "RUSHICO1", STATIC_TEXTURE, 0, 0, 0, 0, 0},
    {402, 189, "CONEICO1", STATIC_TEXTURE, 0, 0, 0, 0, 0},
    {310, 260, "TYREICO1", STATIC_TEXTURE, 0, 0, 0, 0, 0},
    {304, 218, "PCARICO1", STATIC_TEXTURE, 0, 0, 0, 0, 0},
    {109, 193, "MCARICO1", STATIC_TEXTURE, 0, 0, 0, 0, 0},
    {0, 0, nullptr, STATIC_END, 0, 0, 0, 0, 0},
};
// The extra one is the STATIC_END row. A picture added to the list without its MAIN_STATIC name,
// or the reverse, fails to compile.
static_assert(sizeof MainMenuStatics / sizeof MainMenuStatics[0] == STATIC_COUNT + 1);

// Indexes into MainMenuTexts, so both must keep the same order.
enum MAIN_TEXT { CAPTION, QUIT_NO, QUIT_YES };

// The caption starts as "" and not as null, because a null text ends the list. The two null rows
// after it keep the quit choices hidden until OpenQuitQuestion gives them text.
MENU_TEXT MainMenuTexts[] = {
    {320, 395, 1, 1, "", 255, 255, 255},
    {330, 235, 0, 2, nullptr, 255, 255, 255},
    {345, 235, 0, 0, nullptr, 255, 255, 255},
    {0, 0, 0, 0, nullptr, 0, 0, 0},
};

int MainMenuCursor;
int QuitMenuCursor;

// One stop of the ring: the picture it highlights, the two textures it swaps there, its caption
// and the screen it opens.
struct MAIN_ICON {
    int place;  // MAIN_STATIC
    const char* normal;
    const char* focused;
    int caption;
    int (*open)();
};

// The row number is the item number in MainMenuItems. Items 2 and 3 share the MCAR picture and
// differ in the focused texture, so moving between them depends on the old item being blurred
// before the new one is focused.
static const MAIN_ICON MainIcons[MAIN_ITEM_COUNT] = {
    {TANR, "TANRICO1", "TANRICO2", 14, RunCareerMenu},    {FLAG, "FLAGICO1", "FLAGICO2", 15, RunRecordsMenu},
    {MCAR, "MCARICO1", "MCARICO3", 16, RunOptionsMenu},   {MCAR, "MCARICO1", "MCARICO2", 17, RunTakeARide},
    {TYRE, "TYREICO1", "TYREICO2", 18, RunDrivingGamesMenu}, {PCAR, "PCARICO1", "PCARICO2", 19, RunSecretOptions},
    {CONE, "CONEICO1", "CONEICO2", 20, RunTraining},      {RUSH, "RUSHICO1", "RUSHICO2", 21, RunReplaysMenu},
};

// The engine's handlers receive a phase and no item, so the item number is built into each handler
// as a template argument.
template <int N>
static void FocusMainIcon(int phase) {
    MainMenuStatics[MainIcons[N].place].name = MainIcons[N].focused;
    MainMenuTexts[CAPTION].text = Caption(MainIcons[N].caption);
    // The blink calls this handler with phase 1 on step after step. Resetting the idle count there
    // would keep it from ever growing, so a real change of focus alone resets it.
    if (phase == 0) IdleSeconds.store(0);
}

// The main icons do not blink: the "off" half leaves the highlight.
template <int N>
static void BlurMainIcon(int phase) {
    if (phase == 0) MainMenuStatics[MainIcons[N].place].name = MainIcons[N].normal;
}

// A screen that gives 0 brings the main screen back at once; any other value goes to the main
// loop, which fades the main screen in. -1 is kept for Escape on the main screen itself.
template <int N>
static int OpenMainIcon() {
    // The fade also stops the idle timer; ShowMainMenu starts it again through SetMenuScreen.
    FadeOutMenu();
    const int result = MainIcons[N].open();
    if (result == 0) {
        ShowMainMenu();
        return 0;
    }
    // A submenu left with Escape gives -1. Turning it into 1 keeps the main loop from taking it
    // for Escape on the main screen.
    return 1;
}

// Up and down name the item itself, so those keys never move the ring.
#define MAIN_ITEM(n, left, right) {FocusMainIcon<n>, BlurMainIcon<n>, OpenMainIcon<n>, left, right, n, n}
// The empty last item has no activation handler, which is where InitMenu stops.
MENU_ITEM MainMenuItems[MAIN_ITEM_COUNT + 1] = {
    MAIN_ITEM(0, 1, 7), MAIN_ITEM(1, 2, 0), MAIN_ITEM(2, 3, 1), MAIN_ITEM(3, 4, 2),
    MAIN_ITEM(4, 5, 3), MAIN_ITEM(5, 6, 4), MAIN_ITEM(6, 7, 5), MAIN_ITEM(7, 0, 6),
    {},
};
#undef MAIN_ITEM

void ShowMainMenu() { SetMenuScreen(MainMenuStatics, MainMenuTexts); }

// ---- The quit question -----------------------------------------------------------------------

template <int N>
static void FocusQuitChoice(int phase) {
    // Font 1 marks the focused answer and font 0 the other. The blink's "off" half leaves the font
    // alone, so the answer stays marked.
    MainMenuTexts[QUIT_NO + N].font = 1;
    if (phase == 0) IdleSeconds.store(0);
}

template <int N>
static void BlurQuitChoice(int phase) {
    if (phase == 0) MainMenuTexts[QUIT_NO + N].font = 0;
}

// The same value UpdateMenu gives for Escape, so refusing and backing out look alike to the
// caller.
static int ChooseNo() { return -1; }
static int ChooseYes() { return 1; }

// With two answers, left and right both lead to the other one.
MENU_ITEM QuitMenuItems[3] = {
    {FocusQuitChoice<0>, BlurQuitChoice<0>, ChooseNo, 1, 1, 0, 0},
    {FocusQuitChoice<1>, BlurQuitChoice<1>, ChooseYes, 0, 0, 1, 1},
    {},
};

// Both answers get their text, then InitMenu sets them to font 0 and focuses the first, so the
// question opens on No. MainMenuCursor is left alone for CloseQuitQuestion to return to.
void OpenQuitQuestion() {
    PlayMenuSample0();
    MainMenuTexts[QUIT_NO].text = Caption(3);
    MainMenuTexts[QUIT_YES].text = Caption(4);
    QuitMenuCursor = 0;
    InitMenu(QuitMenuItems, 0);
}

// Null texts end the list after the caption again. InitMenu then rebuilds the highlight of the
// icon the player left, which also resets the idle count.
void CloseQuitQuestion() {
    PlayMenuSample0();
    MainMenuTexts[QUIT_NO].text = nullptr;
    MainMenuTexts[QUIT_YES].text = nullptr;
    InitMenu(MainMenuItems, MainMenuCursor);
}

// ---- Submenus --------------------------------------------------------------------------------

constexpr int SUBMENU_MAX_LINES = 5;

// Title at (40, 150), lines centred at x 320 from y 200, 40 apart. Each submenu keeps its lines
// on its own stack, so a screen it opens cannot disturb them.
static int RunSubmenu(int title, int firstCaption, int count, int (*activate)(int)) {
    // Room for the title, up to five lines and the null entry that ends the list; count must not
    // exceed SUBMENU_MAX_LINES.
    MENU_TEXT texts[SUBMENU_MAX_LINES + 2];
    texts[0] = {40, 150, 0, 0, Caption(title), 255, 255, 255};
    for (int n = 0; n < count; n++)
        texts[1 + n] = {320, int16_t(200 + 40 * n), 0, 1, Caption(firstCaption + n), 255, 255, 255};
    texts[1 + count] = {};
    LINE_MENU menu = {nullptr, texts, 1, count, 0, 1, nullptr, activate, 0};
    return RunLineMenu(&menu, 0);
}

static int ActivateCareerLine(int line) {
    if (line == 1) {
        FadeOutMenu();
        return RunCareerLoad();
    }
    GameSelection.type = GAME_TYPE_CAREER;
    StartCareer(0);
    return 1;
}

int RunCareerMenu() { return RunSubmenu(22, 23, 2, ActivateCareerLine); }

static int ActivateOptionsLine(int line) {
    FadeOutMenu();
    // The order matches captions 38 to 41, and the submenu's count of 4 bounds the index.
    static int (*const screens[4])() = {RunDetailScreen, RunSoundOptions, RunControlsMenu, RunGameOptions};
    return screens[line]();
}

int RunOptionsMenu() {
    const int result = RunSubmenu(37, 38, 4, ActivateOptionsLine);
    // Runs however the submenu was left, Escape included, so changes made in any of the four
    // screens are written.
    WriteConfig();
    return result;
}

static int ActivateReplaysLine(int line) {
    if (line == 0) {
        FadeOutMenu();
        return RunReplayLoad();
    }
    PlayDemo(line - 1);
    return 1;
}

int RunReplaysMenu() { return RunSubmenu(104, 105, 5, ActivateReplaysLine); }

// ---- Load screens ----------------------------------------------------------------------------

constexpr int LOAD_SLOT_COUNT = 8;
constexpr int SLOT_NAME_LENGTH = 64;

// Title, message, the slots' names, then their labels "1." .. "8.".
constexpr int FIRST_NAME_LINE = 2;
constexpr int FIRST_LABEL_LINE = FIRST_NAME_LINE + LOAD_SLOT_COUNT;
// Indexes 0 and 1 are title and message, 2 to 9 the names, 10 to 17 the labels, and 18 the null
// entry that ends the list.
static MENU_TEXT LoadTexts[FIRST_LABEL_LINE + LOAD_SLOT_COUNT + 1];
static char SlotNames[LOAD_SLOT_COUNT][SLOT_NAME_LENGTH];
static char SlotLabels[LOAD_SLOT_COUNT][4];
static int SlotPresent[LOAD_SLOT_COUNT];
// Kept outside RunLoadScreen because ReadSlotNames needs it again after a message.
static int LoadingCareers;

// Refills names and presence flags together. An unreadable slot shows caption 13 and is marked
// absent, so the activation handlers ignore it.
static void ReadSlotNames() {
    for (int s = 0; s < LOAD_SLOT_COUNT; s++) {
        char* name = SlotNames[s];
        std::memset(name, 0, SLOT_NAME_LENGTH);
        SlotPresent[s] = LoadingCareers ? ReadSaveGameName(s, name) : ReadReplayName(s, name);
        if (!SlotPresent[s]) std::snprintf(name, SLOT_NAME_LENGTH, "%s", Caption(13));
        // Ends the name even if the reader filled all 64 bytes.
        name[SLOT_NAME_LENGTH - 1] = 0;
    }
}

static int CloseMessage() { return 1; }
// RunMenuStep calls focus and blur without testing them, so the message's single item needs real
// functions.
static void IgnorePhase(int) {}

// The message replaces the slot rows until Return or Escape; then the names are read again.
static void ShowLoadMessage() {
    LoadTexts[1].text = Caption(0);
    const char* firstRow = LoadTexts[FIRST_NAME_LINE].text;
    // A null text ends the list, so clearing the first name hides all eight names and the labels
    // behind them.
    LoadTexts[FIRST_NAME_LINE].text = nullptr;
    MENU_ITEM items[2] = {{IgnorePhase, IgnorePhase, CloseMessage, 0, 0, 0, 0}, {}};
    int current = 0;
    while (!RunMenuStep(items, &current)) {
    }
    // Back to "" and not null, which would cut off the slot rows that follow.
    LoadTexts[1].text = "";
    LoadTexts[FIRST_NAME_LINE].text = firstRow;
    ReadSlotNames();
}

// Returning 0 keeps the load screen open, for an empty slot as well as after a failed check. The
// career starts only when CheckSaveGame has accepted the slot.
static int ActivateCareerSlot(int slot) {
    if (!SlotPresent[slot]) return 0;
    if (!CheckSaveGame(slot)) {
        ShowLoadMessage();
        return 0;
    }
    StartCareer(1);
    return 1;
}

static int ActivateReplaySlot(int slot) {
    if (!SlotPresent[slot]) return 0;
    // The replay is loaded before the fade, so a failure can still show its message on the open
    // screen.
    if (!LoadReplay(slot)) {
        ShowLoadMessage();
        return 0;
    }
    FadeOutMenu();
    // Set just for the length of this game and cleared afterwards, so later games do not run with
    // it.
    WatchingSavedReplay = 1;
    PlayGame(1, 1);
    WatchingSavedReplay = 0;
    return 1;
}

static int RunLoadScreen(int careers) {
    // Must be set before ReadSlotNames, which chooses between saved careers and replays by it.
    LoadingCareers = careers;
    LoadTexts[0] = {40, 150, 0, 0, Caption(careers ? 118 : 119), 255, 255, 255};
    LoadTexts[1] = {320, 240, 0, 1, "", 255, 255, 255};
    for (int s = 0; s < LOAD_SLOT_COUNT; s++) {
        // Name and label share a row: slot 0 is at y 200 and slot 7 at y 375.
        const int16_t y = int16_t(200 + 25 * s);
        std::snprintf(SlotLabels[s], sizeof SlotLabels[s], "%d.", s + 1);
        LoadTexts[FIRST_NAME_LINE + s] = {230, y, 2, 0, SlotNames[s], 255, 255, 255};
        LoadTexts[FIRST_LABEL_LINE + s] = {190, y, 2, 0, SlotLabels[s], 255, 255, 255};
    }
    LoadTexts[FIRST_LABEL_LINE + LOAD_SLOT_COUNT] = {};
    ReadSlotNames();
    LINE_MENU menu = {nullptr, LoadTexts, FIRST_NAME_LINE, LOAD_SLOT_COUNT, 2, 3, nullptr,
                      careers ? ActivateCareerSlot : ActivateReplaySlot, LOAD_SLOT_COUNT};
    return RunLineMenu(&menu, 0);
}

int RunCareerLoad() { return RunLoadScreen(1); }
int RunReplayLoad() { return RunLoadScreen(0); }
