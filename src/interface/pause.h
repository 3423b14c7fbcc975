// The pause menu: the pause state, the pages of items, their navigation and drawing, the
// confirmation and message pages, the replay save slots and the option pages.
#pragma once

#include <cstdint>

#include "frontend/gameselect.h"
#include "missions/MScript.h"

struct TEXTURE_DETAIL;

using PauseHandler = void (*)();

constexpr uint8_t PAUSE_TEXT_NUMBER = 0x01;  // text is an interface line
constexpr uint8_t PAUSE_TEXT_STRING = 0x02;  // string points at the text
constexpr uint8_t PAUSE_SELECTABLE = 0x04;
constexpr uint8_t PAUSE_SLIDER = 0x08;
constexpr uint8_t PAUSE_END = 0x10;

constexpr uint8_t PAUSE_ALIGN_LEFT = 0;
constexpr uint8_t PAUSE_ALIGN_CENTRE = 1;
constexpr uint8_t PAUSE_ALIGN_RIGHT = 2;

// Holds a handler and a string pointer, so it lives in natural form; the tables never leave
// memory. The links are item indices of the same table; a slider's left and right name the two
// records after the end record, whose handlers lower and raise its value.
struct PAUSE_MENU_ITEM {
    int16_t x, y;
    uint8_t align;
    uint8_t flags;
    uint16_t zero;
    int32_t text;  // interface line, -1 none
    const char* string;
    PauseHandler handler;
    uint8_t left, right, up, down;
};

constexpr int REPLAY_SLOT_NAMES = 8;
constexpr int SLOT_NAME_SIZE = 17;  // 16 characters and the terminator
constexpr int SLOT_NAME_TYPED_LIMIT = 15;
constexpr int PAUSE_INPUT_LOCK_TICKS = 10;

extern int32_t PauseRequest, PauseRequestRepeated;
extern int32_t GamePaused;
// 1 while the pause menu shows the full-screen map.
extern int32_t FullscreenMapShown;
extern PAUSE_MENU_ITEM* PauseMenu;
extern int32_t PauseMenuIndex;
extern PAUSE_MENU_ITEM* PauseParentMenu;
extern int32_t PauseParentIndex;
extern int32_t PauseMessageShown;
extern PAUSE_MENU_ITEM* PauseMessageReturnMenu;
extern int32_t PauseMessageReturnIndex;
extern int32_t PauseEndMenu;
extern int32_t HideViewReplayItem, HideMapItem;
extern int32_t PauseInputLock;
extern int32_t SliderRepeatTicks, SliderRepeatDelay;
extern const TEXTURE_DETAIL* SliderFillTexture;
extern const TEXTURE_DETAIL* SliderBarTexture;
extern char ReplaySlotNames[REPLAY_SLOT_NAMES][SLOT_NAME_SIZE];
extern uint8_t ReplaySlotUsed[REPLAY_SLOT_NAMES];
extern int32_t SlotNameEntry, SlotNameEntrySlot, SlotNameLength;
extern int32_t SlotBlinkCount, SlotBlinkOn;
extern MISSION_STATE SavedMissionState;
extern GAME_SELECTION SavedGameSelection;

extern PAUSE_MENU_ITEM PausePageGame[], PausePageShort[], PausePageTraining[], PausePageInterview[];
extern PAUSE_MENU_ITEM PausePagePassed[], PausePageFailed[], PausePageFailedGoOn[], PausePageOver[];
extern PAUSE_MENU_ITEM PausePageOverScore[], PausePageOverShort[];
extern PAUSE_MENU_ITEM PausePageTrainingEndA[], PausePageTrainingEndB[], PausePageTrainingEndC[];
extern PAUSE_MENU_ITEM PausePageTrainingEndD[], PausePageSavedReplay[];
extern PAUSE_MENU_ITEM PausePageConfirm[], PausePageMessage[], PausePageSlots[];
extern PAUSE_MENU_ITEM PausePageSound[], PausePageDisplay[];

// Stores the request; asking for what is already asked makes the next UpdatePauseState enter
// that state again (a mission that ends while paused switches to its end page).
void RequestPause(int32_t pause);
// The last step of a tick: enters or leaves the pause as requested.
void UpdatePauseState();
void Pause();
void Unpause();
// The page the pause opens with; sets PauseEndMenu.
PAUSE_MENU_ITEM* ChoosePausePage();
// One tick of the open menu.
void HandlePauseMenu();
// The new index, or -1 to go back.
int32_t NavigateMenu(PAUSE_MENU_ITEM* table, int32_t index);
void DrawMenu(const PAUSE_MENU_ITEM* table);
void DrawPauseMenu();
void BeginOverlay2D();
void EndOverlay2D();
// Records of a known page up to and including its end record, and those after it; 0 when the
// table is no page.
int32_t GetPageItemCount(const PAUSE_MENU_ITEM* table);
int32_t GetPageRecordCount(const PAUSE_MENU_ITEM* table);
// The message page, returning to the page shown now.
void OpenConfirmMenu();

void SelectPauseContinue();
void SelectPauseEndContinue();
void SelectPauseRestart();
void SelectPauseQuit();
void SelectPauseQuitToScores();
void SelectPauseEditReplay();
void SelectPauseViewReplay();
void SelectPauseSaveReplay();
void SelectPauseNextTraining();
void SelectPauseTryIt();
void SelectPauseNextScript();
void ConfirmPauseChoice();
void CancelPauseChoice();
void MenuBack();
void ShowFullscreenMap();
void OpenSoundOptions();
void OpenDisplayOptions();

void ReadReplaySlotNames();
void StartNameEntry();
void HandleNameEntry();
void SaveReplayToSlot();

// The option pages.
void RefreshSoundMenu();
void ToggleSoundEffects();
void ToggleCDMusic();
void ToggleDoppler();
void ToggleSampleBits();
void ToggleSampleRate();
void CycleSpeakerMode();
void RaiseEffectsVolume();
void LowerEffectsVolume();
void RaiseMusicVolume();
void LowerMusicVolume();
void ClampDisplaySettings();
void RefreshDisplayMenu();
void CycleDetailPreset();
void RaiseDrawDistance();
void LowerDrawDistance();
void RaiseMirrorDistance();
void LowerMirrorDistance();
// The sliders of the page shown, when it has any.
void DrawPauseSliders(const PAUSE_MENU_ITEM* table, int32_t current);
void DrawSliderBar(float x, float y, const TEXTURE_DETAIL* texture, uint8_t r, uint8_t g, uint8_t b, uint8_t mirrored,
                   uint8_t blend);
void DrawSliderFill(float x, float y, float across, float down, const TEXTURE_DETAIL* texture, uint8_t r, uint8_t g,
                    uint8_t b, uint8_t blend);
