// The pause menu's pages and what their items do: the game and end-of-game pages, the
// confirmation and message pages, and the replay save slots with their name entry.
#include <cstring>
#include <iterator>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "frontend/keytables.h"
#include "frontend/rungame.h"
#include "interface/Director.h"
#include "interface/overlay.h"
#include "interface/pause.h"
#include "interface/pause_tables.h"
#include "interface/recording.h"
#include "platform/gamestart.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/text.h"

// Defines pause menu pages as tables of linked records, and the handlers that their items run.
// PauseMenu and PauseMenuIndex name the page and record in use, and handlers change page by
// writing them. A choice made through AskToConfirm stores its code in GameExitCode and opens the
// confirmation page; ConfirmPauseChoice then clears GameRunning and releases the pause, while
// CancelPauseChoice puts the earlier code back. Saving a replay goes from the slots page through
// StartNameEntry and HandleNameEntry to SaveReplayToSlot, which all work on the shared
// ReplaySlotNames buffers.
constexpr int32_t DEMO_DIRECTOR_MODE = 15;
constexpr int DIRECTOR_REPLAY_LENGTH_WORD = 2;
constexpr uint32_t REPLAY_LEAD_IN_TICKS = 4;
constexpr int32_t TEXT_EMPTY_SLOT = 13;
constexpr int32_t DEMO_TRAINING_SCRIPT = 200;

// ---- Page tables ----------------------------------------------------------------------------

// Game pages: title at (320, 120), the items centred below it, up and down round the ring.
constexpr int16_t GAME_ITEM_Y = 170;
constexpr int16_t GAME_ITEM_STEP = 30;

// Links are record numbers and the title is record 0, so item k is record k + 1. Left and right
// link to the item itself; up and down wrap. With count 5, item 0 links up to 5 and down to 2, and
// item 4 up to 4 and down to 1. The count must match the items on the page, or the ring skips
// items or runs onto the end record.
static constexpr PAUSE_MENU_ITEM GameItem(int k, int count, int32_t text, PauseHandler handler) {
    const uint8_t self = uint8_t(k + 1);
    return MakePauseItem(320, int16_t(GAME_ITEM_Y + GAME_ITEM_STEP * k), PAUSE_ALIGN_CENTRE,
                         PAUSE_TEXT_NUMBER | PAUSE_SELECTABLE, text, handler, self, self,
                         uint8_t(k == 0 ? count : k), uint8_t(k == count - 1 ? 1 : k + 2));
}

static constexpr PAUSE_MENU_ITEM GameTitle(int32_t text) { return MakePauseTitle(320, 120, text); }

#define G(k, n, text, handler) GameItem(k, n, text, handler)

PAUSE_MENU_ITEM PausePageGame[] = {
    GameTitle(150),
    G(0, 8, 161, SelectPauseContinue),      G(1, 8, 162, SelectPauseRestart),
    G(2, 8, 168, OpenSoundOptions),         G(3, 8, 169, OpenDisplayOptions),
    G(4, 8, 166, SelectPauseEditReplay),    G(5, 8, 165, SelectPauseViewReplay),
    G(6, 8, 167, ShowFullscreenMap),        G(7, 8, 163, SelectPauseQuit),
    MakePauseEnd(),
};
PAUSE_MENU_ITEM PausePageShort[] = {
    GameTitle(150),
    G(0, 5, 161, SelectPauseContinue), G(1, 5, 162, SelectPauseRestart), G(2, 5, 168, OpenSoundOptions),
    G(3, 5, 169, OpenDisplayOptions),  G(4, 5, 163, SelectPauseQuit),    MakePauseEnd(),
};
PAUSE_MENU_ITEM PausePageTraining[] = {
    GameTitle(150),
    G(0, 5, 161, SelectPauseContinue), G(1, 5, 174, SelectPauseTryIt), G(2, 5, 168, OpenSoundOptions),
    G(3, 5, 169, OpenDisplayOptions),  G(4, 5, 163, SelectPauseQuit),  MakePauseEnd(),
};
PAUSE_MENU_ITEM PausePageInterview[] = {
    GameTitle(150),
    G(0, 7, 161, SelectPauseContinue),   G(1, 7, 162, SelectPauseRestart),    G(2, 7, 168, OpenSoundOptions),
    G(3, 7, 169, OpenDisplayOptions),    G(4, 7, 166, SelectPauseEditReplay), G(5, 7, 165, SelectPauseViewReplay),
    G(6, 7, 163, SelectPauseQuit),       MakePauseEnd(),
};
// Continue on this page runs SelectPauseEndContinue, which ends the game with EXIT_CONTINUE, where
// the same text 161 on the game pages resumes play.
PAUSE_MENU_ITEM PausePagePassed[] = {
    GameTitle(151),
    G(0, 5, 166, SelectPauseEditReplay), G(1, 5, 165, SelectPauseViewReplay), G(2, 5, 164, SelectPauseSaveReplay),
    G(3, 5, 161, SelectPauseEndContinue), G(4, 5, 163, SelectPauseQuit),      MakePauseEnd(),
};
PAUSE_MENU_ITEM PausePageFailed[] = {
    GameTitle(152),
    G(0, 5, 166, SelectPauseEditReplay), G(1, 5, 165, SelectPauseViewReplay), G(2, 5, 164, SelectPauseSaveReplay),
    G(3, 5, 162, SelectPauseRestart),    G(4, 5, 163, SelectPauseQuit),       MakePauseEnd(),
};
PAUSE_MENU_ITEM PausePageFailedGoOn[] = {
    GameTitle(152),
    G(0, 5, 166, SelectPauseEditReplay), G(1, 5, 165, SelectPauseViewReplay), G(2, 5, 164, SelectPauseSaveReplay),
    G(3, 5, 161, SelectPauseEndContinue), G(4, 5, 163, SelectPauseQuit),      MakePauseEnd(),
};
PAUSE_MENU_ITEM PausePageOver[] = {
    GameTitle(153),
    G(0, 5, 166, SelectPauseEditReplay), G(1, 5, 165, SelectPauseViewReplay), G(2, 5, 164, SelectPauseSaveReplay),
    G(3, 5, 162, SelectPauseRestart),    G(4, 5, 163, SelectPauseQuit),       MakePauseEnd(),
};
PAUSE_MENU_ITEM PausePageOverScore[] = {
    GameTitle(153),
    G(0, 6, 166, SelectPauseEditReplay), G(1, 6, 165, SelectPauseViewReplay),   G(2, 6, 164, SelectPauseSaveReplay),
    G(3, 6, 162, SelectPauseRestart),    G(4, 6, 246, SelectPauseQuitToScores), G(5, 6, 163, SelectPauseQuit),
    MakePauseEnd(),
};
PAUSE_MENU_ITEM PausePageOverShort[] = {
    GameTitle(153), G(0, 2, 162, SelectPauseRestart), G(1, 2, 163, SelectPauseQuit), MakePauseEnd(),
};
PAUSE_MENU_ITEM PausePageTrainingEndA[] = {
    GameTitle(159),
    G(0, 3, 173, SelectPauseNextTraining), G(1, 3, 174, SelectPauseTryIt), G(2, 3, 163, SelectPauseQuit),
    MakePauseEnd(),
};
PAUSE_MENU_ITEM PausePageTrainingEndB[] = {
    GameTitle(159),
    G(0, 4, 173, SelectPauseNextTraining), G(1, 4, 174, SelectPauseTryIt), G(2, 4, 26, SelectPauseNextScript),
    G(3, 4, 163, SelectPauseQuit),         MakePauseEnd(),
};
PAUSE_MENU_ITEM PausePageTrainingEndC[] = {
    GameTitle(160),
    G(0, 3, 173, SelectPauseNextTraining), G(1, 3, 174, SelectPauseTryIt), G(2, 3, 163, SelectPauseQuit),
    MakePauseEnd(),
};
PAUSE_MENU_ITEM PausePageTrainingEndD[] = {
    GameTitle(160),
    G(0, 4, 173, SelectPauseNextTraining), G(1, 4, 174, SelectPauseTryIt), G(2, 4, 26, SelectPauseNextScript),
    G(3, 4, 163, SelectPauseQuit),         MakePauseEnd(),
};
PAUSE_MENU_ITEM PausePageSavedReplay[] = {
    GameTitle(295),
    G(0, 3, 166, SelectPauseEditReplay), G(1, 3, 164, SelectPauseSaveReplay), G(2, 3, 163, SelectPauseQuit),
    MakePauseEnd(),
};

#undef G

// Record 1 confirms and record 2 cancels; left and right swap them, and up and down stay put.
// AskToConfirm selects record 2 by number, so the order matters.
PAUSE_MENU_ITEM PausePageConfirm[] = {
    MakePauseTitle(320, 150, 170),
    MakePauseItem(310, 200, PAUSE_ALIGN_RIGHT, PAUSE_TEXT_NUMBER | PAUSE_SELECTABLE, 171, ConfirmPauseChoice, 2, 2, 1,
                  1),
    MakePauseItem(330, 200, PAUSE_ALIGN_LEFT, PAUSE_TEXT_NUMBER | PAUSE_SELECTABLE, 172, CancelPauseChoice, 1, 1, 2, 2),
    MakePauseEnd(),
};

// The title has text number -1 but still takes up record 0, which keeps the only item at record 1,
// where OpenConfirmMenu puts the selection.
PAUSE_MENU_ITEM PausePageMessage[] = {
    MakePauseTitle(320, 120, -1),
    MakePauseItem(320, 200, PAUSE_ALIGN_CENTRE, PAUSE_TEXT_NUMBER | PAUSE_SELECTABLE, TEXT_REPLAY_NOT_SAVED, MenuBack,
                  1, 1, 1, 1),
    MakePauseEnd(),
};

// The page's name records point straight at these buffers and name entry edits them in place, so
// each must stay terminated after every change.
char ReplaySlotNames[REPLAY_SLOT_NAMES][SLOT_NAME_SIZE];
// 1 when the slot's file gave a name. An unused slot's buffer holds a label instead, so the text
// alone can't tell the two apart.
uint8_t ReplaySlotUsed[REPLAY_SLOT_NAMES];
// SlotNameLength is the position of the terminator in the slot being edited; the two must change
// together.
int32_t SlotNameEntry, SlotNameEntrySlot, SlotNameLength;
int32_t SlotBlinkCount, SlotBlinkOn;

// Row k: its number (item 1 + 2k), then its name (item 2 + 2k).
static constexpr PAUSE_MENU_ITEM SlotNumber(int k, const char* label) {
    // Only the number records can be selected, so up and down step by two. Row 3 is record 7 and
    // links to 5 and 9; row 0 goes up to 15 and row 7 down to 1.
    return MakePauseString(190, int16_t(160 + 25 * k), PAUSE_SELECTABLE, label, StartNameEntry, uint8_t(1 + 2 * k),
                           uint8_t(1 + 2 * k), uint8_t(k == 0 ? 15 : 2 * k - 1), uint8_t(k == 7 ? 1 : 2 * k + 3));
}

static constexpr PAUSE_MENU_ITEM SlotName(int k) {
    const uint8_t self = uint8_t(2 + 2 * k);
    // Holds the buffer's address, not its text, so a change to the name needs no change to the
    // page.
    return MakePauseString(230, int16_t(160 + 25 * k), 0, ReplaySlotNames[k], nullptr, self, self, self, self);
}

// Number and name must alternate from record 1 on, since StartNameEntry works out the slot from
// the record number.
PAUSE_MENU_ITEM PausePageSlots[] = {
    MakePauseTitle(320, 110, 158),
    SlotNumber(0, "1."), SlotName(0), SlotNumber(1, "2."), SlotName(1), SlotNumber(2, "3."), SlotName(2),
    SlotNumber(3, "4."), SlotName(3), SlotNumber(4, "5."), SlotName(4), SlotNumber(5, "6."), SlotName(5),
    SlotNumber(6, "7."), SlotName(6), SlotNumber(7, "8."), SlotName(7), MakePauseEnd(),
};

// ---- Page sizes -----------------------------------------------------------------------------

struct PAUSE_PAGE_SIZE {
    const PAUSE_MENU_ITEM* table;
    int32_t records;
};

// Needs a real array, as std::size rejects a pointer. The sound and display pages give their
// counts through constants instead.
#define PAGE(p) {p, int32_t(std::size(p))}

// Finds the page by address, as a pointer no longer carries its array's size. A page that isn't
// listed counts as 0 records, so a new page needs an entry here.
static int32_t FindPageRecords(const PAUSE_MENU_ITEM* table) {
    const PAUSE_PAGE_SIZE pages[] = {
        PAGE(PausePageGame),         PAGE(PausePageShort),        PAGE(PausePageTraining),
        PAGE(PausePageInterview),    PAGE(PausePagePassed),       PAGE(PausePageFailed),
        PAGE(PausePageFailedGoOn),   PAGE(PausePageOver),         PAGE(PausePageOverScore),
        PAGE(PausePageOverShort),    PAGE(PausePageTrainingEndA), PAGE(PausePageTrainingEndB),
        PAGE(PausePageTrainingEndC), PAGE(PausePageTrainingEndD), PAGE(PausePageSavedReplay),
        PAGE(PausePageConfirm),      PAGE(PausePageMessage),      PAGE(PausePageSlots),
        {PausePageSound, SoundPageRecords}, {PausePageDisplay, DisplayPageRecords},
    };
    for (const PAUSE_PAGE_SIZE& page : pages)
        if (page.table == table) return page.records;
    return 0;
}

#undef PAGE

int32_t GetPageRecordCount(const PAUSE_MENU_ITEM* table) { return table ? FindPageRecords(table) : 0; }

// Counts the title and the end record but nothing after it: PausePageOverShort, with two items,
// gives 4. Returns 0 for null or an unlisted page.
int32_t GetPageItemCount(const PAUSE_MENU_ITEM* table) {
    const int32_t records = GetPageRecordCount(table);
    for (int32_t i = 0; i < records; i++)
        if (table[i].flags & PAUSE_END) return i + 1;
    return 0;
}

// ---- Handlers -------------------------------------------------------------------------------

// The exit code a question was asked with is taken back when the answer is no.
static int32_t ExitCodeBeforeQuestion = EXIT_QUIT;

// In a demo mission the pause isn't released here; the director mode is changed instead.
void SelectPauseContinue() {
    if (DemoMission)
        SetDirectorMode(DEMO_DIRECTOR_MODE, 0, 0);
    else
        RequestPause(0);
}

void SelectPauseEndContinue() {
    GameExitCode = EXIT_CONTINUE;
    GameRunning = 0;
    RequestPause(0);
}

// The page and the exit code must be saved before they are overwritten, or cancelling would have
// nothing to go back to. The selection starts on record 2, the cancel item, so confirming takes a
// move first.
static void AskToConfirm(int32_t exitCode) {
    PauseParentMenu = PauseMenu;
    PauseParentIndex = PauseMenuIndex;
    PauseMenu = PausePageConfirm;
    PauseMenuIndex = 2;
    ExitCodeBeforeQuestion = GameExitCode;
    GameExitCode = exitCode;
}

void ForgetPauseChoice() { GameExitCode = ExitCodeBeforeQuestion; }

void SelectPauseRestart() { AskToConfirm(EXIT_RESTART); }

static void AskToQuit(uint32_t offerScores) {
    AskToConfirm(EXIT_QUIT);
    if (!PauseEndMenu) GameSelection.resultValid = 0;
    // Written by both quit items, so a 1 left by an earlier choice can't carry over into a plain
    // quit.
    OfferHighScore = offerScores;
}

void SelectPauseQuit() { AskToQuit(0); }
void SelectPauseQuitToScores() { AskToQuit(1); }
void SelectPauseEditReplay() { AskToConfirm(EXIT_DIRECTOR); }

void SelectPauseViewReplay() {
    // With the item hidden the choice does nothing and the page stays as it is.
    if (!HideViewReplayItem) AskToConfirm(EXIT_WATCH_REPLAY);
}

void SelectPauseNextTraining() {
    AskToConfirm(EXIT_NEXT_TRAINING);
    // The three training items share one exit code, and only the script number stored here tells
    // them apart. Mission 0 of a demo uses script 200; otherwise the current DemoScript is used
    // again.
    NextTrainingScript = DemoMission && MissionNumber == 0 ? DEMO_TRAINING_SCRIPT : DemoScript;
}

void SelectPauseTryIt() {
    AskToConfirm(EXIT_NEXT_TRAINING);
    NextTrainingScript = TryItScript;
}

void SelectPauseNextScript() {
    AskToConfirm(EXIT_NEXT_TRAINING);
    NextTrainingScript = NextScript;
}

// A replay of this game follows: it ends where the game stands, and its pause menu shows the
// game's outcome, a failure unless the game ended.
void ConfirmPauseChoice() {
    if (GameExitCode == EXIT_WATCH_REPLAY || GameExitCode == EXIT_DIRECTOR) {
        // Only a game being played sets the length: at tick 1000 it becomes 996. In other modes
        // the stored length is kept.
        if (GameMode == GAME_MODE_PLAYING)
            DirectorState.words[DIRECTOR_REPLAY_LENGTH_WORD] = TickCounter - REPLAY_LEAD_IN_TICKS;
        // Must come before the copy below, so that the saved state already carries the outcome. An
        // objective that has ended keeps its result.
        if (!(MissionState.Objective & OBJECTIVE_ENDED)) MissionState.Objective = OBJECTIVE_FAILED;
        SavedMissionState = MissionState;
        SavedGameSelection = GameSelection;
    }
    // The exit code was set when the question was asked, so all that remains is to stop the game
    // and release the pause.
    GameRunning = 0;
    RequestPause(0);
}

void CancelPauseChoice() {
    ForgetPauseChoice();
    PauseMenuIndex = -1;
}

// -1 names no record, and StartNameEntry refuses it.
void MenuBack() { PauseMenuIndex = -1; }

void ShowFullscreenMap() {
    // Without map pixels there is nothing to show, so the flag stays unchanged. Otherwise each
    // choice flips it.
    if (HideMapItem || !OverheadMapPixels) return;
    FullscreenMapShown ^= 1;
}

// Uses its own return variables, not the parent pair, so a message over the slots page leaves that
// page's parent intact.
void OpenConfirmMenu() {
    PauseMessageReturnMenu = PauseMenu;
    PauseMessageReturnIndex = PauseMenuIndex;
    PauseMessageShown = 1;
    PauseMenu = PausePageMessage;
    PauseMenuIndex = 1;
}

// The parent pair holds one level: opening a page from a child page replaces the earlier parent.
void OpenPausePage(PAUSE_MENU_ITEM* page) {
    PauseParentMenu = PauseMenu;
    PauseParentIndex = PauseMenuIndex;
    PauseMenu = page;
    PauseMenuIndex = 1;
}

void SelectPauseSaveReplay() {
    OpenPausePage(PausePageSlots);
    // Reads the files each time the page opens, so the rows show the present slots and no leftover
    // text.
    ReadReplaySlotNames();
}

// ---- Replay save slots ----------------------------------------------------------------------

static void SetSlotName(int slot, const char* name) {
    const char* text = name ? name : "";
    // Stops one short of the buffer, which leaves room for the terminator; longer names are cut. A
    // null name becomes an empty row.
    const size_t length = strnlen(text, SLOT_NAME_SIZE - 1);
    std::memcpy(ReplaySlotNames[slot], text, length);
    ReplaySlotNames[slot][length] = '\0';
}

// A name in a file may be longer than a row holds: only its first 16 characters are shown.
void ReadReplaySlotNames() {
    for (int slot = 0; slot < REPLAY_SLOT_NAMES; slot++) {
        char stored[REPLAY_NAME_LENGTH] = {};
        // Any result other than 1 makes the slot count as unused.
        const bool used = ReadReplayName(slot, stored) == 1;
        SetSlotName(slot, used ? stored : InterfaceText[TEXT_EMPTY_SLOT]);
        ReplaySlotUsed[slot] = used ? 1 : 0;
    }
}

void StartNameEntry() {
    // Undoes the numbering of SlotNumber: record 7 gives slot 3.
    const int32_t slot = (PauseMenuIndex - 1) / 2;
    // The index needs its own test, because record 0 would give (0 - 1) / 2, which truncates to 0
    // and would pass for the first slot.
    if (PauseMenuIndex < 1 || slot >= REPLAY_SLOT_NAMES) return;
    SlotNameEntry = 1;
    SlotNameEntrySlot = slot;
    // Removes the empty-slot label so that typing starts from nothing. A used slot keeps its name,
    // and editing goes on from its end.
    if (!ReplaySlotUsed[slot]) ReplaySlotNames[slot][0] = '\0';
    SlotNameLength = int32_t(strnlen(ReplaySlotNames[slot], SLOT_NAME_SIZE - 1));
}

void HandleNameEntry() {
    const int32_t slot = SlotNameEntrySlot;
    if (slot < 0 || slot >= REPLAY_SLOT_NAMES) {
        SlotNameEntry = 0;
        return;
    }
    char* name = ReplaySlotNames[slot];
    // The language's layout and shifted characters, as every name entry of the game types.
    const int key = GetTypedChar();
    // Abandons the entry. Reading the names again throws away what was typed, since the edits were
    // made in the displayed buffer.
    if (key == -3) {
        SlotNameEntry = 0;
        ReadReplaySlotNames();
    } else if (key == -2) {
        // An empty name isn't accepted, and the entry stays open.
        if (SlotNameLength > 0) SaveReplayToSlot();
    } else if (key == -1) {
        if (SlotNameLength > 0) name[--SlotNameLength] = '\0';
    } else if (key > 0 && SlotNameLength < SLOT_NAME_TYPED_LIMIT) {
        // The typed limit must stay below SLOT_NAME_SIZE, so that the terminator written next
        // still fits. A name already at the limit takes only deletions.
        name[SlotNameLength++] = char(key);
        name[SlotNameLength] = '\0';
    }
}

void SaveReplayToSlot() {
    SlotNameEntry = 0;
    const int32_t slot = SlotNameEntrySlot;
    if (slot < 0 || slot >= REPLAY_SLOT_NAMES) return;
    // For a game being played, SaveReplayTemp must run before SaveReplay.
    if (GameMode == GAME_MODE_PLAYING) SaveReplayTemp();
    if (!SaveReplay(slot, ReplaySlotNames[slot])) OpenConfirmMenu();
    // Runs after a failure too, so the rows and used flags follow the files and a name that wasn't
    // saved disappears.
    ReadReplaySlotNames();
}
