// The replay director during a game: in a live game it records the route; while a replay is
// watched or edited it follows the cameras stored for it (making new ones at the route's points
// in the automatic modes), runs the icon bar and the edit modes, and ends the replay at its
// length.
#include "interface/DirectorPlay.h"

#include <cstdio>

#include "frontend/gvars.h"
#include "frontend/rungame.h"
#include "host/files.h"
#include "interface/Director.h"
#include "interface/DirectorAuto.h"
#include "interface/DirectorEdit.h"
#include "interface/DirectorStorage.h"
#include "interface/pause.h"
#include "platform/gamestart.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "vehicles/cameras.h"

// No camera followed yet (id -1): the checks leave it alone until it holds one of the list.
static DIRECTOR_CAMERA MakeNoCamera() {
    DIRECTOR_CAMERA camera{};
    camera.id = -1;
    return camera;
}
DIRECTOR_CAMERA EditCamera = MakeNoCamera();

static const char TEMP_CAMS_FILE[] = "REPLAYDATA\\USER\\$TEMP$.CAMS";
constexpr uint32_t HIGHLIGHT_YELLOW = 0xffff00;
constexpr uint32_t KEY_FULL_STOP = 52, KEY_ESC = 1;

// The camera last reported in the log, so that a camera standing at a paused frame is
// reported once.
static int32_t ReportedFrame = -1, ReportedCamera = -1;

void ResetDirector() {
    WaypointsWritten = WaypointsRecorded = 0;
    DirectorWord(DIRECTOR_FRAME_WORD) = 0;
    DirectorWord(DIRECTOR_CAMERA_ID_WORD) = 0;
    EditCamera = MakeNoCamera();
    CurrentDirectorCamera = nullptr;
    DirectorWord(DIRECTOR_HIGHLIGHT_WORD) = HIGHLIGHT_YELLOW;
    DirectorWord(DIRECTOR_SELECTED_ICON_WORD) = 1;
    DirectorWord(DIRECTOR_INDICATOR_PLACE_WORD) = 4;
    ReportedFrame = ReportedCamera = -1;
    if (GameMode == GAME_MODE_WATCHING || GameMode == GAME_MODE_DIRECTOR) return;
    RemoveWaypointFile();
    RemoveGameFile(TEMP_CAMS_FILE);
}

static void MoveListenerTo(const DIRECTOR_CAMERA* camera) {
    SetListenerPosition(float(camera->position[0]), float(camera->position[1]), float(camera->position[2]));
}

// The camera in force follows the replay; it is shown from its start frame (step 5 below).
static void FollowCameraForFrame(int32_t frame) {
    DIRECTOR_CAMERA* camera = CameraForFrame(frame);
    if (!camera) return;
    CurrentDirectorCamera = camera;
    EditCamera = *camera;
    if (uint32_t(camera->id) != DirectorWord(DIRECTOR_CAMERA_ID_WORD)) {
        DirectorWord(DIRECTOR_CAMERA_ID_WORD) = uint32_t(camera->id);
        MoveListenerTo(camera);
    }
}

static bool ReplayAtEnd(int32_t frame) { return frame >= GetReplayLength() || IsKeyHit(KEY_ESC); }

static void EndWatchedReplay() {
    SaveDirector(TEMP_CAMS_FILE);
    SetDirectorMode(MODE_LIVE, 0, 0);
    RequestPause(1);
}

static void EndDemoReplay() {
    FreeDirectorCameras();
    FreeWaypoints();
    SetDirectorMode(MODE_LIVE, 0, 0);
    GameExitCode = 1;
    GameRunning = 0;
    RequestPause(0);
}

// The selected icon blinks between yellow and orange; in the edit modes it flashes smoothly.
static void StepHighlight(int32_t selectedBefore) {
    uint32_t& counter = DirectorWord(DIRECTOR_INDICATOR_COUNTER_WORD);
    uint32_t& blink = DirectorWord(DIRECTOR_BLINK_WORD);
    counter = (counter + 1) % 64;
    blink = (blink + 1) % 32;
    uint32_t& colour = DirectorWord(DIRECTOR_HIGHLIGHT_WORD);
    if (DirectorWord(DIRECTOR_FLASHING_WORD)) {
        uint32_t& phase = DirectorWord(DIRECTOR_FLASH_PHASE_WORD);
        phase = (phase + 5) & 0xff;
        colour = (phase & 0x80) ? (phase & 0x7f) * 0x010100 + 0x808000 : 0xffff00 - phase * 0x010100;
    } else {
        colour = blink > 15 ? 0xff8b00 : HIGHLIGHT_YELLOW;
    }
    if (GetSelectedIcon() != selectedBefore) blink = 0;
}

// The menu keys and the check that a cop camera still has its cop.
static void ReadMenuAndCheckCar(uint32_t flags) {
    ReplayMenuHandler(flags);
    CheckCameraCar(&EditCamera);
}

static void RunMode(uint32_t mode, int32_t frame, uint32_t flags) {
    const bool atEnd = mode != MODE_LIVE && ReplayAtEnd(frame);
    switch (mode) {
        case MODE_LIVE: RecordWaypoint(frame); break;
        case MODE_MENU:
            if (frame < 2) FollowCameraForFrame(frame);
            // The game's start gives the sound back after the director opened on its bar.
            FadeOutSound();
            SetDirectorMode(MODE_MENU_SETTLED, GetSelectedIcon(), 0);
            break;
        case MODE_STILL: break;
        case MODE_AUTO:
            // Without a route there is nothing to place cameras by: back to the bar. Decided
            // here in the tick, not when the overlay is drawn, since it stops the replay.
            if (atEnd || GetWaypointCount() == 0) {
                SetDirectorMode(MODE_MENU, 2, 0);
                break;
            }
            EditCameraAtFrame(frame);
            ReadMenuAndCheckCar(flags);
            break;
        case MODE_PLAY:
            if (atEnd) {
                SetDirectorMode(MODE_MENU, 1, 0);
                break;
            }
            FollowCameraForFrame(frame);
            ReadMenuAndCheckCar(flags);
            break;
        case MODE_FRAME_ADVANCE:
            FollowCameraForFrame(frame);
            SetDirectorMode(MODE_MENU, 4, 0);
            break;
        case MODE_PLAY_TO_CAMERA: {
            if (atEnd) {
                SetDirectorMode(MODE_MENU, 3, 0);
                break;
            }
            FollowCameraForFrame(frame);
            const DIRECTOR_CAMERA* camera = CameraForFrame(frame);
            if (camera && camera->startFrame == frame) SetDirectorMode(MODE_MENU, 3, 0);
            else ReplayMenuHandler(flags);
            CheckCameraCar(&EditCamera);
            break;
        }
        case MODE_MOVE_CAMERA: MoveFixedCamera(flags); break;
        case MODE_CLOCK: EditCameraClock(flags); break;
        case MODE_TURN_CAMERA: EditCameraAngles(flags); break;
        case MODE_WATCH_REPLAY:
        case MODE_SAVED_REPLAY:
            if (atEnd) {
                EndWatchedReplay();
                break;
            }
            if (mode == MODE_WATCH_REPLAY) EditCameraAtFrame(frame);
            else FollowCameraForFrame(frame);
            ReadMenuAndCheckCar(flags);
            break;
        case MODE_MENU_SETTLED: ReplayMenuHandler(flags); break;
        case MODE_DEMO_MISSION:
            if (atEnd) {
                SetDirectorMode(MODE_LIVE, 1, 0);
                RequestPause(1);
                break;
            }
            FollowCameraForFrame(frame);
            CheckCameraCar(&EditCamera);
            break;
        case MODE_ATTRACT:
        case MODE_CREDITS:
            if (atEnd) {
                EndDemoReplay();
                break;
            }
            FollowCameraForFrame(frame);
            CheckCameraCar(&EditCamera);
            break;
        default:
            WriteDebugLog("HandleDirector: Error! - Unknown control type for replays!");
            break;
    }
}

// A line for whoever checks a replay's camera work: the camera that takes over at a frame.
static void ReportCamera(int32_t frame, const DIRECTOR_CAMERA* c) {
    if (frame == ReportedFrame && c->id == ReportedCamera) return;
    ReportedFrame = frame;
    ReportedCamera = c->id;
    char line[200];
    std::snprintf(line, sizeof line,
                  "Director: frame %d shows camera %d type %d car %d at %d %d %d hold %d %d %d angles %d %d "
                  "distance %d yaw offset %d",
                  int(frame), int(c->id), int(c->type), int(c->targetCar), int(c->position[0]), int(c->position[1]),
                  int(c->position[2]), int(c->holdPosition[0]), int(c->holdPosition[1]), int(c->holdPosition[2]),
                  int(c->angles[0]), int(c->angles[1]), int(c->distance), int(c->yawOffset));
    WriteDebugLog(line);
}

// The edited camera is shown while it is built; otherwise a camera is shown from its start frame.
static void ShowCameraOfFrame(int32_t frame) {
    FixCameraTarget(&EditCamera);
    if (DirectorWord(DIRECTOR_LIVE_SAVED_WORD)) {
        ApplyCamera(&EditCamera);
        return;
    }
    const DIRECTOR_CAMERA* starting = FindCameraAtFrame(frame);
    if (!starting) return;
    ApplyCamera(starting);
    ReadBackCamera(&EditCamera);
    EditCamera.id = starting->id;
    EditCamera.startFrame = starting->startFrame;
    ReportCamera(frame, starting);
}

void HandleDirector() {
    const int32_t frame = int32_t(TickCounter);
    const int32_t selectedBefore = GetSelectedIcon();
    DirectorWord(DIRECTOR_FRAME_WORD) = uint32_t(frame);
    if (IsKeyHit(KEY_FULL_STOP)) OverlayHidden = !OverlayHidden;
    if (DirectorWord(DIRECTOR_LIVE_SAVED_WORD)) ReadBackCamera(&EditCamera);
    const uint32_t flags = GetDirectorControls();
    const uint32_t mode = DirectorWord(DIRECTOR_MODE_WORD);
    RunMode(mode, frame, flags);
    if (mode == MODE_LIVE) return;  // a live game has no cameras and no icons
    StepHighlight(selectedBefore);
    ShowCameraOfFrame(frame);
    RefreshDirectorIcons();
}

void FreeDirectorData() {
    FreeDirectorCameras();
    FreeWaypoints();
}
