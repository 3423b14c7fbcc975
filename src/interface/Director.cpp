// The replay director's state and mode switch.
#include "interface/Director.h"

#include <cstdlib>
#include <ctime>

#include "interface/DirectorAuto.h"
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

constexpr int QUIT_ON_PAUSE_WORD = 19;
constexpr int CURRENT_FRAME_WORD = 3;
constexpr int MENU_KEYS_WORD = 16;
constexpr int TIMELINE_WORD = 20;
constexpr int FLASHING_WORD = 17;
constexpr int LIVE_SAVED_WORD = 21;
static const char TEMP_CAMS_FILE[] = "REPLAYDATA\\USER\\$TEMP$.CAMS";

DIRECTOR_CAMERA SavedLiveCamera;

DIRECTOR_STATE DirectorState;
int32_t MenuInputMode;

// The icon table, the timeline and the way keys are read, by mode.
static void SetModeIcons(int mode, int option) {
    OverlayHidden = 0;
    DirectorState.words[MENU_KEYS_WORD] = 1;
    const bool bar = mode == 1 || mode == 12 || mode == 8 || mode == 9 || mode == 10;
    const bool pause = mode == 3 || mode == 4 || mode == 6;
    CurrentIconTable = bar ? DirectorBarIcons : pause ? DirectorPauseIcons : nullptr;
    DirectorState.words[TIMELINE_WORD] = (mode >= 1 && mode <= 6) || (mode >= 8 && mode <= 10) || mode == 12;
    if (mode == 1 || mode == 12) SetSelectedIcon(option == -1 ? 1 : option);
    if (pause) SetSelectedIcon(ICON_PAUSE);
    if (mode == 8 || mode == 9 || mode == 10) DirectorState.words[MENU_KEYS_WORD] = 0;
    DirectorState.words[FLASHING_WORD] = mode == 8 || mode == 9 || mode == 10;
    if (pause) DirectorState.words[DIRECTOR_RUNNING_WORD] = 1;
    if (bar || mode == 2 || mode == 5) DirectorState.words[DIRECTOR_RUNNING_WORD] = 0;
}

int SetDirectorMode(int mode, int option, int value) {
    (void)value;
    std::srand(unsigned(std::time(nullptr)));
    if (mode < 0 || mode >= DIRECTOR_MODE_COUNT) {
        WriteDebugLog("SetDirectorMode: Illegal mode identifier provided, function failed.\n");
        return int(DirectorState.words[DIRECTOR_MODE_WORD]);
    }
    int previous = int(DirectorState.words[DIRECTOR_MODE_WORD]);
    if (mode == 0) {
        if (option != 1) {
            FreeDirectorCameras();
            FreeWaypoints();
            MenuInputMode = 0;
            RestoreSound();
        }
        DirectorState.words[DIRECTOR_RUNNING_WORD] = 1;
        DirectorState.words[QUIT_ON_PAUSE_WORD] = 0;
    }
    // The replays that simply play: frames advance; the demos end at a pause request.
    if (mode == 7 || mode == 11 || mode == 13 || mode == 14 || mode == 15) DirectorState.words[DIRECTOR_RUNNING_WORD] = 1;
    if (mode == 7 || mode == 14 || mode == 15) DirectorState.words[QUIT_ON_PAUSE_WORD] = mode == 14 ? 0 : 1;
    SetModeIcons(mode, option);
    DirectorState.words[DIRECTOR_MODE_WORD] = uint32_t(mode);
    return previous;
}

// ---- The live camera kept while a camera is built in a submenu ----

void SaveLiveCamera() {
    if (DirectorState.words[LIVE_SAVED_WORD]) return;
    ReadBackCamera(&SavedLiveCamera);
    ReadBackCamera(&EditCamera);
    DirectorState.words[LIVE_SAVED_WORD] = 1;
}

void RestoreLiveCamera() {
    ApplyCamera(&SavedLiveCamera);
    DirectorState.words[LIVE_SAVED_WORD] = 0;
}

void DropLiveCamera() { DirectorState.words[LIVE_SAVED_WORD] = 0; }

// ---- Icon commands ----

static int32_t TopLevelIcon(int32_t id) {
    const DIRECTOR_ICON* icon = FindDirectorIcon(id);
    for (int step = 0; icon && icon->parent != 0 && step < 64; step++) icon = FindDirectorIcon(icon->parent);
    return icon ? int32_t(icon->id) : 0;
}

// The in-car columns: with cops near, the camera goes in a cop car chosen next.
static void ChooseInCarCamera(int32_t id, int32_t chooser) {
    if (id == chooser) {
        EditCamera.targetCar = FindNearbyCar(EditCamera.targetCar);
        return;
    }
    EditCamera.zoom = 0;
    EditCamera.type = 2;
    if (FindNearbyCar(0) != 0) {
        SetSelectedIcon(FindDirectorIcon(id)->right);
        return;
    }
    EditCamera.targetCar = 0;
    ApplyCamera(&EditCamera);
    ReadBackCamera(&EditCamera);
}

static void KeepEditedCamera(int32_t frame) {
    DropLiveCamera();
    if (DIRECTOR_CAMERA* old = FindCameraAtFrame(frame)) DeleteCamera(old->id);
    AddDirectorCamera(&EditCamera, frame);
    if (DIRECTOR_CAMERA* inForce = CameraForFrame(frame)) EditCamera = *inForce;
}

void AddCamera(int32_t id) {
    const int32_t frame = int32_t(DirectorState.words[CURRENT_FRAME_WORD]);
    if (id == 9 || id == 28) ChooseInCarCamera(id, 28);
    else if (id == 12) {
        KeepEditedCamera(frame);
        SetSelectedIcon(6);
    } else WriteDebugLog("AddCamera: Unknown command id.\n");
}

void ChangeCamera(int32_t id) {
    const int32_t frame = int32_t(DirectorState.words[CURRENT_FRAME_WORD]);
    DIRECTOR_CAMERA* inForce = CameraForFrame(frame);
    if (id == 13 || id == 29) ChooseInCarCamera(id, 29);
    else if (id == 16) SetDirectorMode(9, 0, 0);
    else if (id == 17) {
        if (inForce) DeleteCamera(inForce->id);
        SetSelectedIcon(CameraForFrame(frame) ? 7 : 6);
    } else if (id == 18) {
        DropLiveCamera();
        if (inForce) {
            ReadBackCamera(inForce);
            RenumberCameras();
            EditCamera = *inForce;
        }
        SetSelectedIcon(7);
    } else WriteDebugLog("ChangeCamera: Unknown command id.");
}

void DoDirectorMenuItem(int32_t id) {
    const int32_t frame = int32_t(DirectorState.words[CURRENT_FRAME_WORD]);
    const int32_t top = TopLevelIcon(id);
    const DIRECTOR_ICON* icon = FindDirectorIcon(id);
    switch (top) {
        case 1: SetDirectorMode(4, 0, 0); break;
        case 2: SetDirectorMode(3, 0, 0); break;
        case 3: SetDirectorMode(6, 0, 0); break;
        case 4: SetDirectorMode(5, 0, 0); break;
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
            SetDirectorMode(0, 1, 0);
            RequestPause(1);
            break;
        case ICON_PAUSE: {
            const uint32_t mode = DirectorState.words[DIRECTOR_MODE_WORD];
            SetDirectorMode(1, mode == 3 ? 2 : mode == 6 ? 3 : 1, 0);
            break;
        }
        default:
            break;
    }
    if (EditCamera.type != 17) EditCamera.zoom = 0;
}
