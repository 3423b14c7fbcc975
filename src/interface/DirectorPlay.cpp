// The replay director during a game: in a live game it records the route; while a replay is
// watched it follows the cameras stored for it (making new ones at the route's points when it
// is watched straight after the game) and ends the replay at its length.
#include "interface/DirectorPlay.h"

#include "frontend/gvars.h"
#include "frontend/rungame.h"
#include "host/files.h"
#include "interface/Director.h"
#include "interface/DirectorAuto.h"
#include "interface/DirectorStorage.h"
#include "interface/pause.h"
#include "platform/gamestart.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/startup.h"

DIRECTOR_CAMERA EditCamera;

static const char TEMP_CAMS_FILE[] = "REPLAYDATA\\USER\\$TEMP$.CAMS";
constexpr int CURRENT_CAMERA_WORD = 1;
constexpr int CURRENT_FRAME_WORD = 3;
constexpr int SELECTED_ICON_WORD = 7;
constexpr int INDICATOR_PLACE_WORD = 9;
constexpr int HIGHLIGHT_COLOUR_WORD = 11;
constexpr uint32_t HIGHLIGHT_YELLOW = 0xffff00;

enum : uint32_t {
    MODE_LIVE = 0,
    MODE_ATTRACT = 7,
    MODE_WATCH = 11,
    MODE_WATCH_STORED = 13,
    MODE_CREDITS = 14,
    MODE_DEMO_MISSION = 15,
};

void ResetDirector() {
    WaypointsWritten = WaypointsRecorded = 0;
    DirectorState.words[CURRENT_FRAME_WORD] = 0;
    DirectorState.words[CURRENT_CAMERA_WORD] = 0;
    EditCamera = DIRECTOR_CAMERA{};
    EditCamera.id = -1;
    CurrentDirectorCamera = nullptr;
    DirectorState.words[HIGHLIGHT_COLOUR_WORD] = HIGHLIGHT_YELLOW;
    DirectorState.words[SELECTED_ICON_WORD] = 1;
    DirectorState.words[INDICATOR_PLACE_WORD] = 4;
    if (GameMode == GAME_MODE_WATCHING || GameMode == GAME_MODE_DIRECTOR) return;
    RemoveWaypointFile();
    RemoveGameFile(TEMP_CAMS_FILE);
}

// The camera in force follows the replay: a camera takes over at its start frame.
static void FollowCameraForFrame(int32_t frame) {
    DIRECTOR_CAMERA* camera = CameraForFrame(frame);
    if (!camera) return;
    if (camera != CurrentDirectorCamera || camera->startFrame == frame) {
        CurrentDirectorCamera = camera;
        DirectorState.words[CURRENT_CAMERA_WORD] = uint32_t(camera->id);
        ApplyCamera(camera);
    }
}

static bool ReplayAtEnd(int32_t frame) { return frame >= GetReplayLength(); }

static void EndWatchedReplay() {
    SaveDirector(TEMP_CAMS_FILE);
    SetDirectorMode(0, 0, 0);
    RequestPause(1);
}

static void EndDemoReplay() {
    FreeDirectorCameras();
    FreeWaypoints();
    SetDirectorMode(0, 0, 0);
    GameExitCode = 1;
    GameRunning = 0;
    RequestPause(0);
}

constexpr int FLASH_PHASE_WORD = 5, BLINK_COUNTER_WORD = 6, INDICATOR_COUNTER_WORD = 8, FLASHING_WORD = 17;
constexpr uint32_t KEY_FULL_STOP = 52, KEY_ESC = 1;

// The selected icon blinks between yellow and orange; in the edit modes it flashes smoothly.
static void StepHighlight(int32_t selectedBefore) {
    uint32_t* w = DirectorState.words;
    w[INDICATOR_COUNTER_WORD] = (w[INDICATOR_COUNTER_WORD] + 1) % 64;
    w[BLINK_COUNTER_WORD] = (w[BLINK_COUNTER_WORD] + 1) % 32;
    if (w[FLASHING_WORD]) {
        const uint32_t phase = w[FLASH_PHASE_WORD] = (w[FLASH_PHASE_WORD] + 5) & 0xff;
        w[HIGHLIGHT_COLOUR_WORD] = (phase & 0x80) ? (phase & 0x7f) * 0x010100 + 0x808000 : 0xffff00 - phase * 0x010100;
    } else {
        w[HIGHLIGHT_COLOUR_WORD] = w[BLINK_COUNTER_WORD] > 15 ? 0xff8b00 : HIGHLIGHT_YELLOW;
    }
    if (GetSelectedIcon() != selectedBefore) w[BLINK_COUNTER_WORD] = 0;
}

// The menu modes: the icon bar (1 settles into 12), the playing modes with their pause icon.
static bool HandleMenuModes(uint32_t mode, int32_t frame, uint32_t flags) {
    const bool atEnd = ReplayAtEnd(frame) || IsKeyHit(KEY_ESC);
    switch (mode) {
        case 1:
            if (frame < 2) FollowCameraForFrame(frame);
            SetDirectorMode(12, GetSelectedIcon(), 0);
            return true;
        case 12:
            ReplayMenuHandler(flags);
            return true;
        case 3:
            if (atEnd) SetDirectorMode(1, 2, 0);
            else {
                EditCameraAtFrame(frame);
                ReplayMenuHandler(flags);
            }
            return true;
        case 4:
            if (atEnd) SetDirectorMode(1, 1, 0);
            else {
                FollowCameraForFrame(frame);
                ReplayMenuHandler(flags);
            }
            return true;
        case 5:
            FollowCameraForFrame(frame);
            SetDirectorMode(1, 4, 0);
            return true;
        case 6:
            if (atEnd) SetDirectorMode(1, 3, 0);
            else {
                FollowCameraForFrame(frame);
                const DIRECTOR_CAMERA* camera = CameraForFrame(frame);
                if (camera && camera->startFrame == frame) SetDirectorMode(1, 3, 0);
                else ReplayMenuHandler(flags);
            }
            return true;
        default:
            return false;
    }
}

void HandleDirector() {
    const int32_t frame = int32_t(TickCounter);
    const int32_t selectedBefore = GetSelectedIcon();
    DirectorState.words[CURRENT_FRAME_WORD] = uint32_t(frame);
    if (IsKeyHit(KEY_FULL_STOP)) OverlayHidden = !OverlayHidden;
    const uint32_t flags = GetDirectorControls();
    const uint32_t mode = DirectorState.words[DIRECTOR_MODE_WORD];
    if (HandleMenuModes(mode, frame, flags)) {
        StepHighlight(selectedBefore);
        return;
    }
    if (mode != MODE_LIVE) StepHighlight(selectedBefore);
    switch (mode) {
        case MODE_LIVE:
            RecordWaypoint(frame);
            break;
        case MODE_WATCH:
            if (ReplayAtEnd(frame)) {
                EndWatchedReplay();
                break;
            }
            EditCameraAtFrame(frame);
            FollowCameraForFrame(frame);
            break;
        case MODE_WATCH_STORED:
            if (ReplayAtEnd(frame)) EndWatchedReplay();
            else FollowCameraForFrame(frame);
            break;
        case MODE_DEMO_MISSION:
            if (ReplayAtEnd(frame)) {
                SetDirectorMode(0, 1, 0);
                RequestPause(1);
            } else {
                FollowCameraForFrame(frame);
            }
            break;
        case MODE_ATTRACT:
        case MODE_CREDITS:
            if (ReplayAtEnd(frame)) EndDemoReplay();
            else FollowCameraForFrame(frame);
            break;
        default:
            break;
    }
}

void FreeDirectorData() {
    FreeDirectorCameras();
    FreeWaypoints();
}
