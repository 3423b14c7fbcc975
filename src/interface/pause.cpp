// The pause state and the engine that runs a page: entering and leaving the pause, the page the
// game's type and result call for, navigation by key hits and the drawing of a page.
#include "interface/pause.h"

#include <cstdio>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "frontend/highscores.h"
#include "frontend/rungame.h"
#include "interface/Director.h"
#include "interface/overmap.h"
#include "interface/DirectorStorage.h"
#include "interface/pause_tables.h"
#include "missions/modes.h"
#include "platform/cdaudio.h"
#include "platform/gameloop.h"
#include "platform/gamestart.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/text.h"
#include "world/textures.h"

// One current page and focus index, PauseMenu and PauseMenuIndex, are shared by the tick, the item
// handlers and the drawing. RequestPause stores a wish that UpdatePauseState later carries out;
// Pause then picks a page from the mission's result. From there HandlePauseMenu turns key hits
// into a new index, a handler call or a step back, and a step back with no parent page drops the
// page and leaves the menu. An active director mode suspends both the menu's tick and its drawing.
constexpr uint32_t SCAN_ESCAPE = 0x01;
constexpr uint32_t SCAN_RETURN = 0x1c;
constexpr uint32_t SCAN_UP = 0xc8;
constexpr uint32_t SCAN_LEFT = 0xcb;
constexpr uint32_t SCAN_RIGHT = 0xcd;
constexpr uint32_t SCAN_DOWN = 0xd0;
constexpr uint8_t KEY_HELD = 0x80;

// Index into DirectorState.words; a non-zero word there makes Pause end the game instead of
// opening the menu.
constexpr int DIRECTOR_QUIT_ON_PAUSE_WORD = 19;
constexpr int32_t DEMO_DIRECTOR_MODE = 15;
constexpr int32_t NO_MAP_CITY = 6;
constexpr int PAUSE_PALETTE = 24;
constexpr int PAUSE_FONT = 0;
// These line numbers also identify the items to grey in IsHiddenItem, so a page that changes the
// text of such an item must change the number here too.
constexpr int32_t TEXT_VIEW_REPLAY = 165;
constexpr int32_t TEXT_MAP = 167;
constexpr int32_t SLIDER_FIRST_DELAY = 40;
constexpr int32_t SLIDER_NEXT_DELAY = 3;

int32_t PauseRequest, PauseRequestRepeated;
int32_t GamePaused;
int32_t FullscreenMapShown;
PAUSE_MENU_ITEM* PauseMenu;
// Item 0 of a page is its title, so the focus starts at 1.
int32_t PauseMenuIndex = 1;
// One level of return: GoBack clears it after use, and a null parent there means leaving the menu.
PAUSE_MENU_ITEM* PauseParentMenu;
int32_t PauseParentIndex;
int32_t PauseMessageShown;
PAUSE_MENU_ITEM* PauseMessageReturnMenu;
int32_t PauseMessageReturnIndex;
int32_t PauseEndMenu;
int32_t HideViewReplayItem, HideMapItem;
int32_t PauseInputLock;
int32_t SliderRepeatTicks, SliderRepeatDelay = SLIDER_FIRST_DELAY;
const TEXTURE_DETAIL* SliderFillTexture;
const TEXTURE_DETAIL* SliderBarTexture;
MISSION_STATE SavedMissionState;
GAME_SELECTION SavedGameSelection;

// A single slot, so BeginOverlay2D and EndOverlay2D must be paired and cannot be nested.
static int32_t SavedDepthMask;

static bool DirectorModeActive() { return GetDirectorMode() != 0; }
static bool IsHeld(uint32_t key) { return (KeyState[key & 0xff] & KEY_HELD) != 0; }

// The comparison is with the last request, not with GamePaused, so two equal requests within one
// tick also count as a repeat.
void RequestPause(int32_t pause) {
    if (pause == PauseRequest) PauseRequestRepeated = 1;
    PauseRequest = pause;
}

void UpdatePauseState() {
    if (PauseRequest == 1 && (GamePaused == 0 || PauseRequestRepeated)) Pause();
    else if (PauseRequest == 0 && (GamePaused == 1 || PauseRequestRepeated)) Unpause();
    // Cleared whether or not a branch ran, so a repeated request re-enters its state once and not
    // on the ticks that follow.
    PauseRequestRepeated = 0;
}

// ---- Entering and leaving -----------------------------------------------------------------

// A replay's pause shows the outcome of the game it replays; the director's own replay greys
// its view-replay item.
static void SetHiddenItems() {
    HideViewReplayItem = 0;
    HideMapItem = 0;
    if (!DemoMission && (GameMode == GAME_MODE_WATCHING || GameMode == GAME_MODE_DIRECTOR)) {
        // Overwrites the live state, so this has to come before RecordTimedGameEnd and
        // ChoosePausePage, which read both structures.
        MissionState = SavedMissionState;
        GameSelection = SavedGameSelection;
        if (GameMode == GAME_MODE_DIRECTOR) HideViewReplayItem = 1;
    }
    if (CurrentCity == NO_MAP_CITY) HideMapItem = 1;
}

// The timed games end by running out of time: their failure is their result.
static void RecordTimedGameEnd() {
    const uint32_t type = GameSelection.type;
    if (MissionState.Objective != OBJECTIVE_FAILED) return;
    if (type != 1 && type != 3 && type != GAME_TYPE_NO_DAMAGE) return;
    // Type 1 keeps the resultTime it already holds; the other two take the mission timer.
    if (type != 1) GameSelection.resultTime = MissionTimer;
    GameSelection.resultValid = 1;
    // Sends ChoosePausePage to the ended pages instead of the failed ones. It also makes a second
    // Pause return early above, so the recorded time is not taken again.
    MissionState.Objective = OBJECTIVE_ENDED;
}

void Pause() {
    // Returns before GamePaused is set: the game ends without a menu having been opened.
    if (DirectorState.words[DIRECTOR_QUIT_ON_PAUSE_WORD]) {
        FreeDirectorCameras();
        FreeWaypoints();
        GameExitCode = EXIT_QUIT;
        GameRunning = 0;
        return;
    }
    GamePaused = 1;
    MenuInputMode = 1;
    PauseMessageShown = 0;
    // The game now counts as paused, but no page is chosen and the sound is left alone. Unpause
    // makes the same test before it undoes the rest.
    if (DirectorModeActive()) return;
    SetHiddenItems();
    FadeOutSound();
    if (CdMusicEnabled) PauseCDTrack();
    // NavigateMenu ignores keys for this many calls, so a key hit while the menu opens does not
    // choose an item at once.
    PauseInputLock = PAUSE_INPUT_LOCK_TICKS;
    SliderFillTexture = FindTexture("SLIDERB+");
    SliderBarTexture = FindTexture("SLIDERBR");
    PauseParentMenu = nullptr;
    PauseMenuIndex = 1;
    SlotNameEntry = 0;
    FullscreenMapShown = 0;
    RecordTimedGameEnd();
    PauseMenu = ChoosePausePage();
}

void Unpause() {
    GamePaused = 0;
    MenuInputMode = 0;
    if (DirectorModeActive()) return;
    PauseMenu = nullptr;
    FullscreenMapShown = 0;
    // A game that goes on gets its sound and track back; one that has ended must stop them, since
    // Pause merely faded and paused them.
    if (GameRunning) {
        RestoreSound();
        if (CdMusicEnabled) ResumeCDTrack();
    } else {
        StopAllVoices();
        if (CdMusicEnabled) StopCDTrack();
    }
    // The option handlers change settings without saving them; they are written here once, and not
    // when leaving a replay.
    if (UseFrontEnd && GameMode == GAME_MODE_PLAYING) WriteConfig();
}

// ---- The page for the game's state ----------------------------------------------------------

static void LogInvalidGameType() { WriteDebugLog("Pause: Invalid game type, defaulting..."); }

// Two questions give four pages: whether this mission is DemoScript, and whether another script
// follows, -1 meaning none.
static PAUSE_MENU_ITEM* ChooseTrainingEndPage() {
    if (MissionNumber == DemoScript) return NextScript == -1 ? PausePageTrainingEndA : PausePageTrainingEndB;
    return NextScript == -1 ? PausePageTrainingEndC : PausePageTrainingEndD;
}

// Unknown types are logged and still get a page, so the menu has something to show whatever the
// type holds.
static PAUSE_MENU_ITEM* ChooseFailedPage(uint32_t type) {
    if (type == GAME_TYPE_LAPS) return PausePageOverShort;
    if (type == GAME_TYPE_CAREER) return MissionState.CanBeFailed ? PausePageFailedGoOn : PausePageFailed;
    if (type == GAME_TYPE_TRAINING) return ChooseTrainingEndPage();
    if (type >= GAME_TYPE_COUNT) LogInvalidGameType();
    return PausePageOver;
}

// Asks with the second argument 1, then 0. A place in either is enough, and the row found is
// dropped because the page choice needs just yes or no.
static int FindsHighScorePlace() {
    int row;
    return CheckHighScore(&row, 1) || CheckHighScore(&row, 0);
}

static PAUSE_MENU_ITEM* ChooseEndedPage(uint32_t type) {
    if (type == 0 || type == GAME_TYPE_CAREER) {
        // MNext takes the snapshot when the mission was really played; passing it in a replay
        // leaves MNext as it was.
        if (GameMode == GAME_MODE_PLAYING) MNext = PlayerSnapshot;
        return PausePagePassed;
    }
    if (type == GAME_TYPE_LAPS) return PausePageOver;
    if (type == GAME_TYPE_TRAINING) return ChooseTrainingEndPage();
    // Free drive has no ended page of its own, so it is handled like an unknown type.
    if (type == GAME_TYPE_FREE_DRIVE || type >= GAME_TYPE_COUNT) {
        LogInvalidGameType();
        return PausePageOver;
    }
    return FindsHighScorePlace() ? PausePageOverScore : PausePageOver;
}

static PAUSE_MENU_ITEM* ChooseRunningPage(uint32_t type) {
    // Undoes the 1 set by ChoosePausePage, so that Escape can close the first page of a game still
    // running.
    PauseEndMenu = 0;
    if (InterviewActive && !DemoMission && MissionNumber == 0) return PausePageInterview;
    if (type == GAME_TYPE_LAPS || type == GAME_TYPE_BEST_LAP) return PausePageShort;
    if (type == GAME_TYPE_TRAINING) return PausePageTraining;
    if (type >= GAME_TYPE_COUNT) LogInvalidGameType();
    return PausePageGame;
}

PAUSE_MENU_ITEM* ChoosePausePage() {
    const uint32_t type = GameSelection.type;
    // Stays 1 for finished games and saved replays: NavigateMenu then ignores Escape on the first
    // page and the player has to pick an item.
    PauseEndMenu = 1;
    if (WatchingSavedReplay) return PausePageSavedReplay;
    // Failure is compared as a whole value and tested first; the ended test looks at bits, so
    // other bits set beside them do not hide it.
    if (MissionState.Objective == OBJECTIVE_FAILED) return ChooseFailedPage(type);
    if (MissionState.Objective & OBJECTIVE_ENDED) return ChooseEndedPage(type);
    return ChooseRunningPage(type);
}

// ---- One tick of the menu -------------------------------------------------------------------

static void LeaveMenu() {
    // A demo mission goes to a director mode and makes no request to end the pause.
    if (DemoMission)
        SetDirectorMode(DEMO_DIRECTOR_MODE, 0, 0);
    else
        RequestPause(0);
}

static void GoBack() {
    // A choice waiting for confirmation must be dropped, as backing out of its page means no.
    if (PauseMenu == PausePageConfirm) ForgetPauseChoice();
    // A message returns to the page it covered and leaves the parent link alone, so the next step
    // back still works from there.
    if (PauseMessageShown) {
        PauseMenu = PauseMessageReturnMenu;
        PauseMenuIndex = PauseMessageReturnIndex;
        PauseMessageShown = 0;
        return;
    }
    PauseMenu = PauseParentMenu;
    PauseMenuIndex = PauseParentIndex;
    if (!PauseParentMenu) {
        PauseMenuIndex = 1;
        LeaveMenu();
    }
    PauseParentMenu = nullptr;
}

void HandlePauseMenu() {
    if (GetPageItemCount(PauseMenu) == 0 || DirectorModeActive()) return;
    // The map and then the name entry take the keys before the menu does. Without these returns
    // the Escape that closes the map would also step back a page.
    if (FullscreenMapShown) {
        if (IsKeyHit(SCAN_ESCAPE) || IsKeyHit(SCAN_RETURN)) FullscreenMapShown = 0;
        return;
    }
    if (SlotNameEntry) {
        HandleNameEntry();
        return;
    }
    // A handler run inside may already have switched PauseMenu and PauseMenuIndex; NavigateMenu
    // returns the new index, so this assignment keeps it.
    PauseMenuIndex = NavigateMenu(PauseMenu, PauseMenuIndex);
    if (PauseMenuIndex == -1) GoBack();
}

// ---- Navigation -----------------------------------------------------------------------------

static bool IsItemIndex(const PAUSE_MENU_ITEM* table, int32_t index) {
    // The count includes the end record, hence the 1 taken off: a count of 18 allows 0 to 16.
    return index >= 0 && index < GetPageItemCount(table) - 1;
}

// A link that leads outside the page leaves the focus where it is.
static int32_t FollowLink(const PAUSE_MENU_ITEM* table, int32_t index, uint8_t link) {
    return IsItemIndex(table, link) ? int32_t(link) : index;
}

static bool IsHiddenItem(const PAUSE_MENU_ITEM& item) {
    return (HideViewReplayItem && item.text == TEXT_VIEW_REPLAY) || (HideMapItem && item.text == TEXT_MAP);
}

// Greyed items are passed over, however many stand in a row: going up from the quit item with
// both the map and the view-replay item greyed lands on the director, not on a greyed item.
static int32_t StepVertically(const PAUSE_MENU_ITEM* table, int32_t index, bool up) {
    auto next = [&](int32_t from) { return FollowLink(table, from, up ? table[from].up : table[from].down); };
    int32_t reached = next(index);
    // The limit on passes ends the walk when the links lead round greyed items alone; the item
    // returned is then a greyed one.
    for (int32_t passed = 0; IsHiddenItem(table[reached]) && passed < GetPageItemCount(table); passed++)
        reached = next(reached);
    return reached;
}

static void RunSliderStep(const PAUSE_MENU_ITEM* table, uint8_t link) {
    // Checked against the record count, not the item count, because slider steps lie at and beyond
    // the end record, where FollowLink would refuse them.
    if (link >= GetPageRecordCount(table) || !table[link].handler) return;
    table[link].handler();
    SliderRepeatTicks = SliderRepeatDelay;
    SliderRepeatDelay = SLIDER_NEXT_DELAY;
}

// A held key steps once at once, once more after the first delay and then at the short one.
static void RepeatSlider(const PAUSE_MENU_ITEM& item, const PAUSE_MENU_ITEM* table) {
    // A key held from tick 0 steps at ticks 0, 41, 45 and 49: the wait counts down from 40, later
    // from 3, and the step falls on the tick after it reaches 0. With both keys held, left wins.
    const bool left = IsHeld(SCAN_LEFT), right = IsHeld(SCAN_RIGHT);
    if (!left && !right) {
        SliderRepeatTicks = 0;
        SliderRepeatDelay = SLIDER_FIRST_DELAY;
        return;
    }
    if (SliderRepeatTicks > 0) {
        SliderRepeatTicks--;
        return;
    }
    RunSliderStep(table, left ? item.left : item.right);
}

int32_t NavigateMenu(PAUSE_MENU_ITEM* table, int32_t index) {
    if (PauseInputLock > 0) {
        PauseInputLock--;
        return index;
    }
    // Tested before the index is checked, so -1 is returned even from a page whose focus is out of
    // range.
    if (IsKeyHit(SCAN_ESCAPE) && (!PauseEndMenu || PauseParentMenu)) return -1;
    if (!IsItemIndex(table, index)) return IsItemIndex(table, 1) ? 1 : 0;
    const PAUSE_MENU_ITEM& item = table[index];
    if (item.flags & PAUSE_SLIDER) {
        RepeatSlider(item, table);
    } else {
        // Both links come from the item focused at the start, so with both keys hit a valid right
        // link wins. Up, Down and Return below work from the index reached here.
        if (IsKeyHit(SCAN_LEFT)) index = FollowLink(table, index, item.left);
        if (IsKeyHit(SCAN_RIGHT)) index = FollowLink(table, index, item.right);
    }
    if (IsKeyHit(SCAN_UP)) return StepVertically(table, index, true);
    if (IsKeyHit(SCAN_DOWN)) return StepVertically(table, index, false);
    if (!IsKeyHit(SCAN_RETURN)) return index;
    // The handler may open another page and set its focus. Storing the index first and returning
    // the global afterwards lets that change survive; returning index would undo it.
    PauseMenuIndex = index;
    const PAUSE_MENU_ITEM& chosen = table[index];
    if ((chosen.flags & PAUSE_SELECTABLE) && chosen.handler) chosen.handler();
    return PauseMenuIndex;
}

// ---- Drawing --------------------------------------------------------------------------------

static const char* GetItemText(const PAUSE_MENU_ITEM& item) {
    // A null result makes DrawMenu skip the item, which is how an option value with text -1 stays
    // blank.
    if (item.flags & PAUSE_TEXT_STRING) return item.string;
    if (!(item.flags & PAUSE_TEXT_NUMBER) || item.text < 0 || item.text >= TEXT_LINE_COUNT) return nullptr;
    return InterfaceText[item.text];
}

static void SetItemColour(const PAUSE_MENU_ITEM* table, int32_t i) {
    if (i == 0)
        SetPrintColour(255, 255, 128);
    else if (i == PauseMenuIndex || (i == PauseMenuIndex + 1 && !(table[i].flags & PAUSE_SELECTABLE)))
        SetPrintColour(255, 0, 0);
    else if (IsHiddenItem(table[i]))
        SetPrintColour(127, 127, 127);
    else
        SetPrintColour(255, 255, 255);
}

void DrawMenu(const PAUSE_MENU_ITEM* table) {
    const int32_t count = GetPageItemCount(table) - 1;
    for (int32_t i = 0; i < count; i++) {
        const PAUSE_MENU_ITEM& item = table[i];
        const char* text = GetItemText(item);
        if (!text) continue;
        const float x = item.x, y = item.y;
        SetPrintColour(255, 255, 255);
        // Both darkening passes go under the coloured one, which is additive: it can just add
        // light and would fade over a bright picture.
        PrintString(x, y, text, PAUSE_FONT, item.align | TEXT_DARKEN);
        PrintString(x + 2, y + 2, text, PAUSE_FONT, item.align | TEXT_DARKEN);
        SetItemColour(table, i);
        PrintString(x, y, text, PAUSE_FONT, item.align | TEXT_ADDITIVE);
    }
}

void BeginOverlay2D() {
    SavedDepthMask = SetDepthMask(0);
    if (RenderInterfaceReady) RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
}

void EndOverlay2D() {
    if (RenderInterfaceReady) RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    SetDepthMask(SavedDepthMask);
    if (RenderInterfaceReady) RenderInterface.grDepthBufferFunction(GR_CMP_LEQUAL);
}

// The slot being named shows a blinking cursor; the stored name is left as it is, so the
// cursor needs room of its own beside a name of the full 16 characters.
static void DrawSlotPage() {
    // Toggles on every eleventh call, as the count runs from 10 down to -1.
    if (--SlotBlinkCount < 0) {
        SlotBlinkCount = 10;
        SlotBlinkOn ^= 1;
    }
    // The title and the label before each name shift the row: slot 3 is named by item 8.
    const int32_t row = 2 + 2 * SlotNameEntrySlot;
    if (!SlotNameEntry || !SlotBlinkOn || SlotNameEntrySlot < 0 || SlotNameEntrySlot >= REPLAY_SLOT_NAMES) {
        DrawMenu(PausePageSlots);
        return;
    }
    // Room for 16 characters, the cursor and the terminator.
    char shown[SLOT_NAME_SIZE + 1];
    std::snprintf(shown, sizeof shown, "%s_", ReplaySlotNames[SlotNameEntrySlot]);
    const char* kept = PausePageSlots[row].string;
    // The table points at a local buffer during this one draw, so the old pointer must be back
    // before the function returns.
    PausePageSlots[row].string = shown;
    DrawMenu(PausePageSlots);
    PausePageSlots[row].string = kept;
}

void DrawPauseMenu() {
    if (!PauseMenu || DirectorModeActive() || GetPageItemCount(PauseMenu) == 0) return;
    BeginOverlay2D();
    if (FullscreenMapShown) {
        DrawFullscreenMap();
        // Selected after the map as well, so both branches leave the same palette behind.
        SelectPalette(PAUSE_PALETTE);
    } else {
        SelectPalette(PAUSE_PALETTE);
        DrawPauseSliders(PauseMenu, PauseMenuIndex);
        if (PauseMenu == PausePageSlots)
            DrawSlotPage();
        else
            DrawMenu(PauseMenu);
    }
    EndOverlay2D();
}
