// The commands of the ADDCAM and EDITCAM submenus: an in-car, chase or fixed camera built on
// the edit camera (which the live camera shows meanwhile), its target chosen among the cop cars
// near the player, and the camera kept at the current frame, retimed or deleted; and which
// icons may be chosen as the replay goes on.
#include "interface/DirectorEdit.h"

#include <cmath>
#include <initializer_list>

#include "interface/Director.h"
#include "interface/DirectorAuto.h"
#include "interface/DirectorIcons.h"
#include "interface/DirectorPlay.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"

// Turns an icon id from the two camera submenus into a change of EditCamera, the stored camera
// list or the director's mode. AddCamera and ChangeCamera find the icon's column and call builders
// they largely share; these work on EditCamera, and the list changes only on OK or delete. Moving,
// turning and retiming are handed to edit modes through SetDirectorMode. RefreshDirectorIcons
// works from the live camera's type, the frame and the cop cars nearby, and the chase builder
// relies on the flags it sets when it picks the next icon.
enum : int32_t {
    ADD_IN_CAR = 9, ADD_CHASE = 10, ADD_FIXED = 11, ADD_OK = 12,
    EDIT_IN_CAR = 13, EDIT_CHASE = 14, EDIT_FIXED = 15, EDIT_CLOCK = 16, EDIT_DELETE = 17, EDIT_OK = 18,
    ADD_MOVE = 19, ADD_LOOK = 20, ADD_AIM = 21, ADD_LENS = 22,
    EDIT_MOVE = 23, EDIT_LOOK = 24, EDIT_AIM = 25, EDIT_LENS = 26,
    ADD_CHOOSE_CAR = 28, EDIT_CHOOSE_CAR = 29,
    ADD_CHASE_CAR = 30, ADD_CHASE_MOVE = 31, EDIT_CHASE_CAR = 34, EDIT_CHASE_MOVE = 35,
};

static int32_t CurrentFrame() { return int32_t(DirectorWord(DIRECTOR_FRAME_WORD)); }

// The submenu column an icon belongs to: the column icon itself or the icon it hangs from.
static int32_t ColumnOf(int32_t id, int32_t first, int32_t last) {
    // The range test comes first because a column icon's own parent is not a column. For any other
    // icon the parent must be one: 19 to 22 have to hang from 11 for AddCamera to reach
    // AddTripodCamera. An unknown id gives 0, which the callers log.
    if (id >= first && id <= last) return id;
    const DIRECTOR_ICON* icon = FindDirectorIcon(id);
    return icon ? icon->parent : 0;
}

static bool IsDisabledIcon(int32_t id) {
    const DIRECTOR_ICON* icon = FindDirectorIcon(id);
    return !icon || (icon->flags & ICON_DISABLED);
}

static void SelectRightOf(int32_t id) {
    if (const DIRECTOR_ICON* icon = FindDirectorIcon(id)) SetSelectedIcon(icon->right);
}

static bool AreCopsNear() { return CountNearbyCars() > 0; }

// ---- The in-car column ----

static void BuildInCarCamera(int32_t id) {
    EditCamera.zoom = 0;
    EditCamera.type = CAMERA_IN_CAR;
    // With cops near, the car is still to be chosen, so the target stays as it was and the live
    // camera is not touched yet.
    if (AreCopsNear()) {
        SelectRightOf(id);
        return;
    }
    EditCamera.targetCar = PLAYER_CAR;
    ApplyCamera(&EditCamera);
    // Read back after applying, so that EditCamera holds the view as the live camera took it.
    ReadBackCamera(&EditCamera);
}

// ---- The chase column ----

static void BuildChaseCamera(int32_t id, bool keepLiveChase) {
    EditCamera.zoom = 0;
    const bool cops = AreCopsNear();
    // With no cop to choose, a target left from an earlier choice must not survive.
    if (!cops) EditCamera.targetCar = PLAYER_CAR;
    // When editing with cops near and a chase already showing, the camera keeps its own settings
    // instead of being rebuilt. Adding passes false and starts afresh each time.
    if (!(keepLiveChase && cops && CameraMode == CAMERA_CHASE)) MakeChaseCamera(&EditCamera);
    if (cops) ApplyCamera(&EditCamera);
    const DIRECTOR_ICON* icon = FindDirectorIcon(id);
    if (!icon) return;
    const DIRECTOR_ICON* chooser = FindDirectorIcon(icon->right);
    // RefreshDirectorIcons disables the car choosers when no cops are near, so the selection steps
    // past a disabled one. The null test must stay: IsDisabledIcon also answers true for an id
    // with no icon.
    SetSelectedIcon(chooser && IsDisabledIcon(icon->right) ? chooser->right : icon->right);
}

static void ChooseChaseCar() {
    // Each press moves on from the present target. After the last cop car the search gives 0, and
    // the next press starts from the first again.
    EditCamera.targetCar = FindNearbyCar(EditCamera.targetCar);
    MakeChaseCamera(&EditCamera);
}

// ---- The fixed column ----

static void BuildWatchCamera(int32_t id) {
    DIRECTOR_CAMERA& c = EditCamera;
    // A camera that is already fixed keeps its place, aim and target; only the selection moves on.
    if (c.type != CAMERA_FIXED && c.type != CAMERA_FIXED_LOOKING) {
        c.targetCar = PLAYER_CAR;
        // An in-car view is first built and placed as a chase camera, to get a position to stand
        // at. The type is set after both calls, so it ends as a watching camera.
        if (c.type == CAMERA_IN_CAR) {
            MakeChaseCamera(&c);
            PlaceChaseCamera(&c);
        }
        c.type = CAMERA_FIXED_LOOKING;
        for (int k = 0; k < 4; k++) c.holdPosition[k] = c.position[k];
    }
    SelectRightOf(id);
}

static void HoldWhereItStands(DIRECTOR_CAMERA* c) {
    for (int k = 0; k < 4; k++) c->holdPosition[k] = c->position[k];
}

// A static camera where the camera stands, aimed at the car (its height too when asked).
static void AimStaticCamera(int32_t car, bool pitchToo) {
    DIRECTOR_CAMERA& c = EditCamera;
    const CAR_STATE& target = Cars[GetCameraCar(car)];
    HoldWhereItStands(&c);
    const int32_t dx = target.position[0] - c.position[0], dz = target.position[2] - c.position[2];
    // The minus applies before the mask: with 4096 steps to the turn, an angle of 1024 becomes
    // 3072. The yaw goes into three fields, which EditCameraAngles also keeps equal.
    c.yaw = c.yawOffset = -ArcTan2(dx, dz) & ANGLE_MASK;
    c.angles[1] = int16_t(c.yaw);
    c.pitch = 0;
    c.angles[0] = 0;
    if (pitchToo) {
        const int32_t h = int32_t(std::lround(std::sqrt(double(dx) * dx + double(dz) * dz)));
        // The car's height is negated because cameras count height the other way. The distance
        // beneath it is worked out in doubles, so large squares do not overflow.
        c.pitch = ArcTan2(-target.position[1] - c.position[1], h);
        c.angles[0] = int16_t(c.pitch);
    }
    c.type = CAMERA_FIXED;
}

// The row beside a fixed column: move, watch the car, aim, zoom. The aim of the editing row
// takes the camera's own car and its height.
static void RunTripodCommand(int32_t command, bool editing) {
    DIRECTOR_CAMERA& c = EditCamera;
    switch (command) {
        case 0:
            // Only a camera with a standing place of its own can be moved from this row; chase
            // cameras have their own move icons.
            if (c.type == CAMERA_FIXED || c.type == CAMERA_FIXED_LOOKING) SetDirectorMode(MODE_MOVE_CAMERA, 0, 0);
            break;
        case 1:
            if (c.type != CAMERA_IN_CAR) {
                c.type = CAMERA_FIXED_LOOKING;
                HoldWhereItStands(&c);
            }
            break;
        case 2:
            if (c.type == CAMERA_IN_CAR) break;
            // The first press aims at the car and makes the camera static; a second press finds it
            // static and opens the turning mode.
            if (c.type == CAMERA_FIXED) SetDirectorMode(MODE_TURN_CAMERA, 0, 0);
            else AimStaticCamera(editing ? c.targetCar : PLAYER_CAR, editing);
            break;
        case 3:
            // Zoom belongs to the watching camera alone; DoDirectorMenuItem clears it for other
            // types after each command.
            if (c.type == CAMERA_FIXED_LOOKING) c.zoom = !c.zoom;
            break;
        default:
            break;
    }
}

void AddTripodCamera(int32_t id) {
    EditCamera.targetCar = PLAYER_CAR;
    if (id < ADD_MOVE || id > ADD_LENS) {
        WriteDebugLog("AddTripodCamera: Unknown command id.");
        return;
    }
    // The four ids must stay consecutive and in the order of the command switch: ADD_AIM is 21, so
    // 21 - 19 gives command 2. The editing row, 23 to 26, follows the same rule.
    RunTripodCommand(id - ADD_MOVE, false);
}

void ChangeTripodCamera(int32_t id) {
    if (id < EDIT_MOVE || id > EDIT_LENS) {
        WriteDebugLog("ChangeTripodCamera: Unknown command id.");
        return;
    }
    RunTripodCommand(id - EDIT_MOVE, true);
}

// ---- Keeping, deleting ----

static void KeepEditedCamera(int32_t frame) {
    DropLiveCamera();
    // Whatever starts at this frame is removed first, so that no two cameras share a start frame.
    if (DIRECTOR_CAMERA* old = FindCameraAtFrame(frame)) DeleteCamera(old->id);
    AddDirectorCamera(&EditCamera, frame);
    // Taken again from the list, so that EditCamera matches the stored camera, its id included.
    if (DIRECTOR_CAMERA* inForce = CameraForFrame(frame)) EditCamera = *inForce;
}

// The view shows the camera that now takes over, not the one deleted.
static void DeleteCameraInForce(int32_t frame) {
    if (DIRECTOR_CAMERA* inForce = CameraForFrame(frame)) DeleteCamera(inForce->id);
    // Looked up afresh, since the camera found above is gone after the delete.
    const DIRECTOR_CAMERA* next = CameraForFrame(frame);
    DropLiveCamera();
    if (next) {
        EditCamera = *next;
        ApplyCamera(next);
    }
    // Icon 7 needs a camera in force, as RefreshDirectorIcons has it, so with none left the
    // selection goes to 6.
    SetSelectedIcon(next ? 7 : 6);
}

static void StoreLiveCameraInForce(int32_t frame) {
    DropLiveCamera();
    if (DIRECTOR_CAMERA* inForce = CameraForFrame(frame)) {
        // The stored camera is overwritten in place from the live view, not from EditCamera, which
        // is refreshed only after the renumbering.
        ReadBackCamera(inForce);
        RenumberCameras();
        EditCamera = *inForce;
    }
    SetSelectedIcon(7);
}

void AddCamera(int32_t id) {
    switch (ColumnOf(id, ADD_IN_CAR, ADD_OK)) {
        case ADD_IN_CAR:
            // The column icon itself builds the camera, and the icons hanging from it refine it.
            // The same pattern holds for the columns below and in ChangeCamera.
            if (id == ADD_IN_CAR) BuildInCarCamera(id);
            else if (id == ADD_CHOOSE_CAR) EditCamera.targetCar = FindNearbyCar(EditCamera.targetCar);
            return;
        case ADD_CHASE:
            if (id == ADD_CHASE) BuildChaseCamera(id, false);
            else if (id == ADD_CHASE_CAR) ChooseChaseCar();
            else if (id == ADD_CHASE_MOVE) SetDirectorMode(MODE_MOVE_CAMERA, 0, 0);
            return;
        case ADD_FIXED:
            if (id == ADD_FIXED) BuildWatchCamera(id);
            else AddTripodCamera(id);
            return;
        case ADD_OK:
            KeepEditedCamera(CurrentFrame());
            SetSelectedIcon(6);
            return;
        default:
            WriteDebugLog("AddCamera: Unknown command id.\n");
            return;
    }
}

void ChangeCamera(int32_t id) {
    const int32_t frame = CurrentFrame();
    switch (ColumnOf(id, EDIT_IN_CAR, EDIT_OK)) {
        case EDIT_IN_CAR:
            if (id == EDIT_IN_CAR) BuildInCarCamera(id);
            else if (id == EDIT_CHOOSE_CAR) EditCamera.targetCar = FindNearbyCar(EditCamera.targetCar);
            return;
        case EDIT_CHASE:
            if (id == EDIT_CHASE) BuildChaseCamera(id, true);
            else if (id == EDIT_CHASE_CAR) ChooseChaseCar();
            else if (id == EDIT_CHASE_MOVE) SetDirectorMode(MODE_MOVE_CAMERA, 0, 0);
            return;
        case EDIT_FIXED:
            if (id == EDIT_FIXED) BuildWatchCamera(id);
            else ChangeTripodCamera(id);
            return;
        case EDIT_CLOCK: SetDirectorMode(MODE_CLOCK, 0, 0); return;
        case EDIT_DELETE: DeleteCameraInForce(frame); return;
        case EDIT_OK: StoreLiveCameraInForce(frame); return;
        default:
            WriteDebugLog("ChangeCamera: Unknown command id.");
            return;
    }
}

// ---- Which icons may be chosen ----

static void DisableIcons(std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) EnableDirectorIcon(id, 0);
}

void RefreshDirectorIcons() {
    if (CurrentIconTable != DirectorBarIcons) return;
    const int32_t frame = CurrentFrame();
    // Everything is enabled first and the tests below only take away, so their order matters
    // little and nothing stays disabled from an earlier frame.
    for (int32_t id = 1; id <= 35; id++) EnableDirectorIcon(id, 1);
    if (frame < 3) EnableDirectorIcon(5, 0);
    if (frame >= GetReplayLength()) {
        DisableIcons({1, 2, 3, 4, 6, 7});
        const int32_t selected = GetSelectedIcon();
        // The selection must not rest on a disabled icon. Below frame 3 icon 5 is disabled as
        // well, which leaves 8.
        if (selected != 5 && selected != 8) SetSelectedIcon(frame < 3 ? 8 : 5);
    }
    if (CameraMode == CAMERA_IN_CAR) DisableIcons({ADD_LOOK, ADD_LENS, EDIT_LOOK, EDIT_LENS});
    if (!AreCopsNear()) DisableIcons({ADD_CHOOSE_CAR, EDIT_CHOOSE_CAR, ADD_CHASE_CAR, EDIT_CHASE_CAR});
    // CameraMode is the live camera's type, so the lens icons open up only while a watching camera
    // is showing.
    if (CameraMode != CAMERA_FIXED_LOOKING) DisableIcons({ADD_LENS, EDIT_LENS});
    if (!CameraForFrame(frame)) EnableDirectorIcon(7, 0);
}
