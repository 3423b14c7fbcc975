// The replay director's state and mode switch, the live camera kept while a camera is built,
// and the icon bar's top-level commands.
#include "interface/Director.h"

#include <cstdio>

#include "interface/DirectorAuto.h"
#include "interface/DirectorEdit.h"
#include "interface/DirectorIcons.h"
#include "interface/DirectorPlay.h"
#include "interface/DirectorStorage.h"
#include "interface/pause.h"
#include "frontend/gvars.h"
#include "frontend/rungame.h"
#include "platform/gamestart.h"
#include "platform/startup.h"
#include "platform/general.h"
#include "platform/sound.h"
#include "vehicles/cameras.h"

static const char TEMP_CAMS_FILE[] = "REPLAYDATA\\USER\\$TEMP$.CAMS";

DIRECTOR_CAMERA SavedLiveCamera;

DIRECTOR_STATE DirectorState;
int32_t MenuInputMode;

// ---- The director's own random numbers ----
//
// The automatic cameras draw from a generator of their own, seeded from the replay frame at
// every mode change: the same replay watched with the same keys gets the same cameras, and the
// simulation's generators (traffic, effects) are never drawn from or reseeded by the director.
static uint32_t DirectorRandomState = 1;
constexpr uint32_t DIRECTOR_SEED = 0x5eed1e57u;

void SeedDirectorRandom(uint32_t seed) { DirectorRandomState = seed ? seed : 1; }

int32_t DirectorRandom() {
    DirectorRandomState = DirectorRandomState * 1103515245u + 12345u;
    return int32_t((DirectorRandomState >> 16) & 0x7fff);
}

// ---- Modes ----

uint32_t& DirectorWord(int word) { return DirectorState.words[word]; }

static int32_t CurrentDirectorFrame() { return int32_t(DirectorWord(DIRECTOR_FRAME_WORD)); }

// Frames remain while the current frame lies before the replay's last.
static bool ReplayHasEnded() { return CurrentDirectorFrame() >= GetReplayLength() - 1; }

// The settings every mode change starts from.
static void ResetModeSettings(int mode) {
    OverlayHidden = 0;
    DirectorWord(DIRECTOR_FLASHING_WORD) = 0;
    DirectorWord(DIRECTOR_FLASH_PHASE_WORD) = 0;
    DirectorWord(DIRECTOR_MENU_KEYS_WORD) = 1;
    MenuInputMode = 0;
    if (mode == MODE_MENU) FadeOutSound();
    SeedDirectorRandom(DIRECTOR_SEED ^ uint32_t(CurrentDirectorFrame()) * 2654435761u);
}

static void SetRunning(int running) { DirectorWord(DIRECTOR_RUNNING_WORD) = uint32_t(running); }
static void SetTimeline(int on) { DirectorWord(DIRECTOR_TIMELINE_WORD) = uint32_t(on); }

static void LoadRouteWhenMissing() {
    if (GetWaypointCount() == 0) LoadWaypoints();
}

// The menu modes: the replay stands still under the icon bar.
static void EnterMenuMode(int option, bool bar) {
    RequestPause(1);
    SetRunning(0);
    CurrentIconTable = bar ? DirectorBarIcons : nullptr;
    SetTimeline(1);
    if (bar) SetSelectedIcon(option == -1 ? 1 : option);
    MenuInputMode = 1;
}

// The playing modes with the pause icon.
static void EnterPlayMode(bool loadRoute) {
    RequestPause(0);
    SetRunning(1);
    CurrentIconTable = DirectorPauseIcons;
    SetSelectedIcon(ICON_PAUSE);
    SetTimeline(1);
    if (loadRoute) LoadRouteWhenMissing();
    MenuInputMode = 0;
    RestoreSound();
}

// The demos and the watched replays: no icons, and the game runs.
static void EnterShowMode(int quitOnPause, uint32_t indicatorPlace) {
    RequestPause(0);
    SetRunning(1);
    CurrentIconTable = nullptr;
    SetTimeline(0);
    DirectorWord(DIRECTOR_QUIT_WORD) = uint32_t(quitOnPause);
    DirectorWord(DIRECTOR_INDICATOR_PLACE_WORD) = indicatorPlace;
    MenuInputMode = 0;
    RestoreSound();
}

static void EnterEditMode() {
    EnterMenuMode(GetSelectedIcon(), true);
    DirectorWord(DIRECTOR_SELECT_LATCH_WORD) = 1;
    DirectorWord(DIRECTOR_MENU_KEYS_WORD) = 0;
    DirectorWord(DIRECTOR_FLASHING_WORD) = 1;
}

static void LeaveDirector(int option) {
    if (option != 1) {
        FreeDirectorCameras();
        FreeWaypoints();
    }
    SetRunning(1);
    CurrentIconTable = nullptr;
    SetTimeline(0);
    DirectorWord(DIRECTOR_QUIT_WORD) = 0;
    if (option != 1) {
        RequestPause(0);
        MenuInputMode = 0;
        RestoreSound();
    }
}

static void EnterMode(int mode, int option) {
    switch (mode) {
        case MODE_LIVE: LeaveDirector(option); break;
        case MODE_MENU:
        case MODE_MENU_SETTLED: EnterMenuMode(option, true); break;
        case MODE_STILL: EnterMenuMode(option, false); break;
        case MODE_AUTO:
            if (ReplayHasEnded()) SetDirectorMode(MODE_MENU, 2, 0);
            else EnterPlayMode(true);
            break;
        case MODE_PLAY:
            if (ReplayHasEnded()) SetDirectorMode(MODE_MENU, 1, 0);
            else EnterPlayMode(false);
            break;
        case MODE_FRAME_ADVANCE:
            if (ReplayHasEnded()) {
                SetDirectorMode(MODE_MENU, 4, 0);
            } else {
                RequestPause(0);
                SetRunning(0);
                SetTimeline(1);
            }
            break;
        case MODE_PLAY_TO_CAMERA:
            if (!ReplayHasEnded()) EnterPlayMode(false);
            break;
        case MODE_ATTRACT: EnterShowMode(1, 0); break;
        case MODE_MOVE_CAMERA:
        case MODE_CLOCK:
        case MODE_TURN_CAMERA: EnterEditMode(); break;
        case MODE_WATCH_REPLAY:
        case MODE_SAVED_REPLAY:
            if (ReplayHasEnded()) {
                SetDirectorMode(MODE_LIVE, 0, 0);
                RequestPause(1);
                break;
            }
            EnterShowMode(0, DirectorWord(DIRECTOR_INDICATOR_PLACE_WORD));
            SetSelectedIcon(0);
            LoadRouteWhenMissing();
            break;
        case MODE_CREDITS: EnterShowMode(0, 4); break;
        case MODE_DEMO_MISSION: EnterShowMode(1, 2); break;
        default: break;
    }
}

int SetDirectorMode(int mode, int option, int value) {
    (void)value;
    const int previous = int(DirectorWord(DIRECTOR_MODE_WORD));
    ResetModeSettings(mode);
    if (mode < 0 || mode >= DIRECTOR_MODE_COUNT) {
        WriteDebugLog("SetDirectorMode: Illegal mode identifier provided, function failed.\n");
        return previous;
    }
    if (mode != previous) {
        char line[80];
        std::snprintf(line, sizeof line, "Director: mode %d at frame %d", mode, int(CurrentDirectorFrame()));
        WriteDebugLog(line);
    }
    // The mode is stored first: a mode that finds the replay over hands on to another.
    DirectorWord(DIRECTOR_MODE_WORD) = uint32_t(mode);
    EnterMode(mode, option);
    return previous;
}

// ---- The live camera kept while a camera is built in a submenu ----

void SaveLiveCamera() {
    if (DirectorWord(DIRECTOR_LIVE_SAVED_WORD)) return;
    ReadBackCamera(&SavedLiveCamera);
    ReadBackCamera(&EditCamera);
    DirectorWord(DIRECTOR_LIVE_SAVED_WORD) = 1;
}

void RestoreLiveCamera() {
    ApplyCamera(&SavedLiveCamera);
    DirectorWord(DIRECTOR_LIVE_SAVED_WORD) = 0;
}

void DropLiveCamera() { DirectorWord(DIRECTOR_LIVE_SAVED_WORD) = 0; }

// ---- Icon commands ----

static int32_t TopLevelIcon(int32_t id) {
    const DIRECTOR_ICON* icon = FindDirectorIcon(id);
    for (int step = 0; icon && icon->parent != 0 && step < 64; step++) icon = FindDirectorIcon(icon->parent);
    return icon ? int32_t(icon->id) : 0;
}

void DoDirectorMenuItem(int32_t id) {
    const int32_t frame = CurrentDirectorFrame();
    const int32_t top = TopLevelIcon(id);
    const DIRECTOR_ICON* icon = FindDirectorIcon(id);
    switch (top) {
        case 1: SetDirectorMode(MODE_PLAY, 0, 0); break;
        case 2: SetDirectorMode(MODE_AUTO, 0, 0); break;
        case 3: SetDirectorMode(MODE_PLAY_TO_CAMERA, 0, 0); break;
        case 4: SetDirectorMode(MODE_FRAME_ADVANCE, 0, 0); break;
        case 5:
            if (frame >= 3) {
                SaveDirector(TEMP_CAMS_FILE);
                GameExitCode = 5;
                GameRunning = 0;
            }
            break;
        case 6:
        case 7:
            if (id == top) SetSelectedIcon(icon->down);
            else if (top == 6) AddCamera(id);
            else ChangeCamera(id);
            break;
        case 8:
            SaveDirector(TEMP_CAMS_FILE);
            SetDirectorMode(MODE_LIVE, 1, 0);
            RequestPause(1);
            break;
        case ICON_PAUSE: {
            const uint32_t mode = DirectorWord(DIRECTOR_MODE_WORD);
            SetDirectorMode(MODE_MENU, mode == MODE_AUTO ? 2 : mode == MODE_PLAY_TO_CAMERA ? 3 : 1, 0);
            break;
        }
        default:
            break;
    }
    if (EditCamera.type != CAMERA_FIXED_LOOKING) EditCamera.zoom = 0;
}
