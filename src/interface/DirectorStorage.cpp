// Director cameras, the recorded route and the director file that stores both.
#include "interface/DirectorStorage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "frontend/gvars.h"
#include "host/files.h"
#include "interface/Director.h"
#include "platform/file.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "platform/startup.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/ground.h"

// Keeps a replay's list of cameras and its sampled route in memory, moves camera records to and
// from the live camera globals, and stores both in a chunked binary format. The camera list is an
// array of separately allocated records, and the code relies on it being in start-frame order with
// each id equal to its index. During play RecordWaypoint appends to a temporary file;
// FinishDirector later loads that route, adds a default camera, sets the replay length, saves and
// frees everything. LoadDirector goes the other way, checking sizes chunk by chunk before it
// replaces the camera list or the route. The counts live in DirectorState, so they must change
// together with the pointers.
DIRECTOR_CAMERA** DirectorCameras;
DIRECTOR_CAMERA* CurrentDirectorCamera;
WAYPOINT* Waypoints;
// WaypointsRecorded is a flag, not a count: RecordWaypoint sets it to 1 even on frames where
// nothing is written, and FinishDirector uses it to choose between loading the route and starting
// empty.
int32_t WaypointsRecorded, WaypointsWritten;

static const char WAYPOINT_FILE[] = "Scripts\\Waypoint.tmp";
// These three are indices into DirectorState.words. Changing one moves the value for whatever else
// uses those words.
constexpr int CAMERA_COUNT_WORD = 0;
constexpr int REPLAY_LENGTH_WORD = 2;
constexpr int WAYPOINT_COUNT_WORD = 4;
constexpr int32_t ROAD_CELL = 1500;
constexpr int32_t NEAREST_CAMERA_SLACK = 500;
constexpr int32_t MAX_CHASE_DISTANCE = 15000;
constexpr int32_t INTERVIEW_CITY = 4;
constexpr uint32_t CHUNK_HEADER_BYTES = 12;
// Fifteen 32-bit words, the record size of a version 1 camera chunk; ConvertOldCamera unpacks it.
constexpr uint32_t OLD_CAMERA_BYTES = 60;

int32_t GetCameraCount() { return int32_t(DirectorState.words[CAMERA_COUNT_WORD]); }
static void SetCameraCount(int32_t n) { DirectorState.words[CAMERA_COUNT_WORD] = uint32_t(n); }
int32_t GetWaypointCount() { return int32_t(DirectorState.words[WAYPOINT_COUNT_WORD]); }
static void SetWaypointCount(int32_t n) { DirectorState.words[WAYPOINT_COUNT_WORD] = uint32_t(n); }
int32_t GetReplayLength() { return int32_t(DirectorState.words[REPLAY_LENGTH_WORD]); }
void SetReplayLength(int32_t frames) { DirectorState.words[REPLAY_LENGTH_WORD] = uint32_t(frames); }

// ---- The list -------------------------------------------------------------------------------

DIRECTOR_CAMERA* GetCamera(int32_t index) {
    // A missing list is checked separately from the count, because the count sits in DirectorState
    // and is not tied to the pointer by anything but this code.
    if (!DirectorCameras || index < 0 || index >= GetCameraCount()) return nullptr;
    return DirectorCameras[index];
}

// Overwrites the whole record, id and startFrame included, and neither sorts nor renumbers
// afterwards. The caller must pass an id equal to the index and a start frame that keeps the list
// in order.
void SetCamera(const DIRECTOR_CAMERA* camera, int32_t index) {
    DIRECTOR_CAMERA* stored = GetCamera(index);
    if (!stored) {
        WriteDebugLog("SetCamera: Cannot set camera contents, illegsl index supplied.");
        return;
    }
    *stored = *camera;
}

// Reads the list without a null check, so a count above zero must always come with a valid list.
DIRECTOR_CAMERA* FindCameraAtFrame(int32_t frame) {
    for (int32_t i = 0; i < GetCameraCount(); i++)
        if (DirectorCameras[i]->startFrame == frame) return DirectorCameras[i];
    return nullptr;
}

// A camera runs from its start frame up to the frame before the next one starts, and the last has
// no end. With starts 2, 300 and 900, frame 450 skips the first camera since 450 is not below 300,
// then returns the second since 450 is below 900. Frame 1 precedes them all and gives null. This
// depends on the list being sorted.
DIRECTOR_CAMERA* CameraForFrame(int32_t frame) {
    const int32_t n = GetCameraCount();
    for (int32_t i = 0; i < n; i++) {
        if (DirectorCameras[i]->startFrame > frame) continue;
        if (i == n - 1 || frame < DirectorCameras[i + 1]->startFrame) return DirectorCameras[i];
    }
    return nullptr;
}

// A camera read from a file may start on any frame: the distance is worked in 64 bits and kept
// within an int.
int32_t FrameDistance(const DIRECTOR_CAMERA* camera, int32_t frame) {
    // For example, a start of 2000000000 against frame -2000000000 is 4000000000 apart, which is
    // returned as 2147483647.
    const int64_t d = int64_t(camera->startFrame) - frame;
    const int64_t distance = d < 0 ? -d : d;
    return distance > INT32_MAX ? INT32_MAX : int32_t(distance);
}

// Returns null when the list is empty or when no camera is closer than the replay length plus 500
// frames. The comparison is strict, so on a tie the earlier camera wins: with starts 100 and 200,
// frame 150 gives the one at 100.
DIRECTOR_CAMERA* FindNearestCamera(int32_t frame) {
    DIRECTOR_CAMERA* nearest = nullptr;
    int32_t best = GetReplayLength() + NEAREST_CAMERA_SLACK;
    for (int32_t i = 0; i < GetCameraCount(); i++) {
        const int32_t d = FrameDistance(DirectorCameras[i], frame);
        if (d < best) {
            best = d;
            nearest = DirectorCameras[i];
        }
    }
    return nearest;
}

// Must run after any change to the order or number of cameras, because AddDirectorCamera hands a
// stored id to DeleteCamera as an index.
void RenumberCameras() {
    for (int32_t i = 0; i < GetCameraCount(); i++) DirectorCameras[i]->id = i;
}

static DIRECTOR_CAMERA** AllocCameraArray(int32_t n) {
    // At least one slot is requested, so the size is never zero. The array is cleared so that
    // unfilled slots hold null.
    const int32_t bytes = int32_t(sizeof(DIRECTOR_CAMERA*)) * (n > 0 ? n : 1);
    auto* list = static_cast<DIRECTOR_CAMERA**>(AllocateMemory(bytes, "DirectorStorage", __LINE__));
    if (list) std::memset(list, 0, size_t(bytes));
    return list;
}

static DIRECTOR_CAMERA* CopyCamera(const DIRECTOR_CAMERA* camera) {
    auto* copy = static_cast<DIRECTOR_CAMERA*>(AllocateMemory(int32_t(sizeof(DIRECTOR_CAMERA)), "DirectorStorage", __LINE__));
    if (copy) *copy = *camera;
    return copy;
}

// Stores a private copy of the record and returns it; the list owns it. An index outside 0 to the
// count, such as -1, appends. The start frame is not looked at, so the caller picks an index that
// keeps the order. Returns null at the camera limit or when memory runs out.
DIRECTOR_CAMERA* InsertCamera(const DIRECTOR_CAMERA* camera, int32_t index) {
    const int32_t n = GetCameraCount();
    if (n >= DIRECTOR_CAMERA_LIMIT) return nullptr;
    DIRECTOR_CAMERA** list = AllocCameraArray(n + 1);
    if (!list) {
        WriteDebugLog("InsertCamera: Error, unable to allocate memory for new camera list.");
        return nullptr;
    }
    // Both allocations are made before the old list is touched, so a failure leaves the list and
    // its count as they were.
    DIRECTOR_CAMERA* copy = CopyCamera(camera);
    if (!copy) {
        FreeMemory(list);
        WriteDebugLog("InsertCamera: Error, unable to allocate memory for new camera.");
        return nullptr;
    }
    if (index < 0 || index > n) index = n;
    for (int32_t i = 0; i < index; i++) list[i] = DirectorCameras[i];
    list[index] = copy;
    for (int32_t i = index; i < n; i++) list[i + 1] = DirectorCameras[i];
    // Only the array of pointers is replaced. The camera records stay at their addresses, so
    // CurrentDirectorCamera remains valid across an insertion.
    FreeMemory(DirectorCameras);
    DirectorCameras = list;
    SetCameraCount(n + 1);
    RenumberCameras();
    return copy;
}

// Replaces any camera already starting on this frame, then inserts the new one before the first
// that starts later. With starts 2, 300 and 900, a camera for frame 450 goes in at index 2. The
// given record must not be the stored one being replaced, since that is freed before the copy is
// taken.
DIRECTOR_CAMERA* AddDirectorCamera(const DIRECTOR_CAMERA* camera, int32_t frame) {
    if (DIRECTOR_CAMERA* old = FindCameraAtFrame(frame)) DeleteCamera(old->id);
    // DeleteCamera leaves the list unchanged when it cannot allocate the shorter array. Without
    // this second look, two cameras would then share a frame.
    if (FindCameraAtFrame(frame)) {
        WriteDebugLog("Director::AddDirectorCamera: Camera already exists.");
        return nullptr;
    }
    DIRECTOR_CAMERA record = *camera;
    record.startFrame = frame;
    // Stays -1 when no camera starts later, which InsertCamera takes as an append.
    int32_t at = -1;
    for (int32_t i = 0; i < GetCameraCount(); i++) {
        if (DirectorCameras[i]->startFrame > frame) {
            at = i;
            break;
        }
    }
    return InsertCamera(&record, at);
}

void DeleteCamera(int32_t id) {
    const int32_t n = GetCameraCount();
    if (id < 0 || id >= n || !DirectorCameras) {
        WriteDebugLog("DeleteCamera: Error! Specified camera does not exist.");
        return;
    }
    DIRECTOR_CAMERA* gone = DirectorCameras[id];
    // Removing the last camera leaves a null list and needs no new array, so this case cannot fail
    // for lack of memory.
    if (n == 1) {
        FreeMemory(gone);
        FreeMemory(DirectorCameras);
        DirectorCameras = nullptr;
        SetCameraCount(0);
        CurrentDirectorCamera = nullptr;
        return;
    }
    DIRECTOR_CAMERA** list = AllocCameraArray(n - 1);
    if (!list) {
        WriteDebugLog("DeleteCamera: Error! Unable to allocate memory for new camera list.");
        return;
    }
    for (int32_t i = 0, k = 0; i < n; i++)
        if (i != id) list[k++] = DirectorCameras[i];
    FreeMemory(DirectorCameras);
    DirectorCameras = list;
    // The current camera must not be left pointing at a record that is about to be freed. It
    // becomes null, and choosing another is up to the caller.
    if (CurrentDirectorCamera == gone) CurrentDirectorCamera = nullptr;
    FreeMemory(gone);
    SetCameraCount(n - 1);
    RenumberCameras();
}

void FreeDirectorCameras() {
    // The count bounds this loop, so it may be reset only after the records have been freed.
    for (int32_t i = 0; DirectorCameras && i < GetCameraCount(); i++) FreeMemory(DirectorCameras[i]);
    FreeMemory(DirectorCameras);
    DirectorCameras = nullptr;
    CurrentDirectorCamera = nullptr;
    SetCameraCount(0);
}

// ---- Cameras and the live camera --------------------------------------------------------------

static int32_t ReadTarget(const DIRECTOR_CAMERA* camera) {
    const int32_t car = camera->targetCar;
    return car < 0 || car >= CAR_COUNT ? PLAYER_CAR : car;
}

// Copies a stored camera into the live camera globals; ReadBackCamera is the reverse. The pad of
// FixedCameraPosition keeps its present value, since holdPosition[3] is not applied.
void ApplyCamera(const DIRECTOR_CAMERA* c) {
    CameraPosition = {float(c->position[0]), float(c->position[1]), float(c->position[2]), float(c->position[3])};
    CameraOffset = {float(c->offset[0]), float(c->offset[1]), float(c->offset[2]), 0.0f};
    FixedCameraPosition = {float(c->holdPosition[0]), float(c->holdPosition[1]), float(c->holdPosition[2]),
                           FixedCameraPosition.pad};
    FixedCameraAngles = {c->angles[0], c->angles[1], c->angles[2]};
    ChaseCameraDistance = float(c->distance);
    ChaseCameraMaxDistance = float(c->maxDistance);
    ChaseCameraYawOffset = c->yawOffset;
    CameraYaw = c->yaw;
    CameraPitch = c->pitch;
    CameraTargetCar = ReadTarget(c);
    CameraMode = uint8_t(c->type);
    // Zoom applies only to the watch-car type. For other types it is forced to 0, so a value left
    // in the record has no effect.
    CameraZoomEnabled = c->type == CAMERA_FIXED_LOOKING ? uint8_t(c->zoom) : 0;
    if (c->type == CAMERA_IN_CAR) {
        InCarCameraCar = ReadTarget(c);
        SetInCarCamera(ReadTarget(c));
    }
}

static int32_t RoundToInt(float v) { return int32_t(std::lround(v)); }

// Captures the live camera into an existing record. The id, startFrame and automatic fields are
// left alone, so the camera keeps its place in the list. Floats are rounded to the nearest integer
// rather than cut off, so -10.6 becomes -11.
void ReadBackCamera(DIRECTOR_CAMERA* c) {
    c->position[0] = RoundToInt(CameraPosition.x);
    c->position[1] = RoundToInt(CameraPosition.y);
    c->position[2] = RoundToInt(CameraPosition.z);
    c->position[3] = RoundToInt(CameraPosition.pad);
    c->offset[0] = RoundToInt(CameraOffset.x);
    c->offset[1] = RoundToInt(CameraOffset.y);
    c->offset[2] = RoundToInt(CameraOffset.z);
    c->holdPosition[0] = RoundToInt(FixedCameraPosition.x);
    c->holdPosition[1] = RoundToInt(FixedCameraPosition.y);
    c->holdPosition[2] = RoundToInt(FixedCameraPosition.z);
    c->angles[0] = FixedCameraAngles.x;
    c->angles[1] = FixedCameraAngles.y;
    c->angles[2] = FixedCameraAngles.z;
    c->distance = RoundToInt(ChaseCameraDistance);
    c->maxDistance = RoundToInt(ChaseCameraMaxDistance);
    c->yawOffset = ChaseCameraYawOffset;
    c->yaw = CameraYaw;
    c->pitch = CameraPitch;
    c->targetCar = CameraTargetCar;
    c->type = CameraMode;
    c->zoom = CameraMode == CAMERA_FIXED_LOOKING ? CameraZoomEnabled : 0;
}

// Works out where a chase camera stands from its car, yaw offset and distance. Records of other
// types are left untouched.
void PlaceChaseCamera(DIRECTOR_CAMERA* c) {
    if (c->type != CAMERA_CHASE) return;
    const CAR_STATE& car = Cars[ReadTarget(c)];
    const int32_t angle = -(car.heading + c->yawOffset);
    // Sine and cosine are fixed point with 4096 as one, hence the shift by 12 below. With a
    // distance of 800 and a sine of 2048, x moves by 800 * 2048 / 4096 = 400. The product is
    // formed in 64 bits so that a large distance cannot overflow it.
    const int32_t s = FixedSine(angle), k = FixedCosine(angle);
    // (0, offset y, distance) turned about the vertical axis.
    const int64_t d = c->distance;
    c->position[0] = car.position[0] + int32_t((d * s) >> 12);
    // The car's height has the opposite sign to the camera's, so it is negated before the offset
    // is added.
    c->position[1] = -car.position[1] + c->offset[1];
    c->position[2] = car.position[2] + int32_t((d * k) >> 12);
}

// Keeps the camera between 100 units above the ground and a ceiling above that. Camera y is
// negative upward, so a larger y is lower. At ground height 0 the limits are -100 and -1700, or
// -720 in the interview city: y = -50 becomes -100 and y = -2000 becomes -1700.
void ClampCameraHeight(DIRECTOR_CAMERA* c) {
    const VECTOR at = {float(c->position[0]), 0.0f, float(c->position[2]), 0.0f};
    const int32_t ground = -GetGroundHeight(&at) - 100;
    const int32_t carY = Cars[ReadTarget(c)].position[1];
    const int32_t highest = ground - (CurrentCity == INTERVIEW_CITY ? 620 : 1600);
    int32_t y = c->position[1];
    if (y > ground) y = ground;
    else if (y < highest) y = highest;
    else return;
    c->position[1] = c->holdPosition[1] = y;
    // The inverse of the height sum in PlaceChaseCamera. Without it, the next placement of a chase
    // camera would undo the clamp.
    c->offset[1] = y + carY;
}

// Converts the record in place and returns the same pointer. A record that is already a chase
// camera keeps its distance and angles; only its target, zoom and maximum distance are brought
// into line.
DIRECTOR_CAMERA* MakeChaseCamera(DIRECTOR_CAMERA* c) {
    if (c->targetCar == -1) c->targetCar = 0;
    c->zoom = 0;
    const CAR_STATE& car = Cars[ReadTarget(c)];
    if (c->type != CAMERA_CHASE) {
        if (c->type == CAMERA_IN_CAR) {
            // An in-car camera has no outside viewpoint to preserve, so it takes the standard
            // chase distance, height and angle.
            c->yawOffset = CHASE_CAMERA_BEHIND;
            c->distance = int32_t(CHASE_CAMERA_DISTANCE);
            c->offset[1] = int32_t(CHASE_CAMERA_HEIGHT);
        } else {
            // Other types keep their viewpoint: the offset from car to held position becomes a
            // distance and an angle. Offsets of 3000 and 4000 give a distance of 5000. The squares
            // are taken as doubles because they could overflow an int.
            const int32_t dx = c->holdPosition[0] - car.position[0];
            const int32_t dz = c->holdPosition[2] - car.position[2];
            const double reach = std::sqrt(double(dx) * dx + double(dz) * dz);
            c->distance = reach > MAX_CHASE_DISTANCE ? MAX_CHASE_DISTANCE : int32_t(std::lround(reach));
            for (int k = 0; k < 4; k++) c->position[k] = c->holdPosition[k];
            c->offset[1] = c->holdPosition[1] + car.position[1];
            // Stored relative to the car's heading, so the camera turns with the car. The mask
            // wraps the angle into 0 to 4095, where 4096 is a full turn; -100 becomes 3996.
            c->yawOffset = (ArcTan2(dx, dz) - car.heading) & 0xfff;
            ClampCameraHeight(c);
        }
        c->yaw = (car.heading + c->yawOffset) & 0xfff;
    }
    c->maxDistance = c->distance;
    c->type = CAMERA_CHASE;
    return c;
}

const char* CameraTypeName(int32_t type) {
    switch (type) {
        case CAMERA_CHASE: return "Chase camera";
        case CAMERA_TRIPOD: return "Flying camera";
        case CAMERA_IN_CAR: return "In car camera";
        case CAMERA_FIXED: return "Static camera";
        case CAMERA_FIXED_LOOKING: return "Watch car camera";
        default: return "WARNING! Unknown camera type.";
    }
}

// Formats with fewer than three placeholders are fine, as printf ignores surplus arguments.
static void LogLine(const char* format, int32_t a, int32_t b = 0, int32_t c = 0) {
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c);
    WriteDebugLog(line);
}

void CameraDump(const DIRECTOR_CAMERA* c) {
    WriteDebugLog("CameraDump....");
    char line[96];
    std::snprintf(line, sizeof line, "Camera type is %d(%s)", c->type, CameraTypeName(c->type));
    WriteDebugLog(line);
    LogLine("Camera position is x = %d, y = %d, z = %d", c->position[0], c->position[1], c->position[2]);
    LogLine("Holding camera position is x = %d, y = %d, z = %d", c->holdPosition[0], c->holdPosition[1],
            c->holdPosition[2]);
    LogLine("Camera angle is %d, %d, %d", c->angles[0], c->angles[1], c->angles[2]);
    LogLine("Camera distance is %d", c->distance);
    LogLine("Cameras maximum distance is %d", c->maxDistance);
    WriteDebugLog("End of Camera dump\n");
}

// ---- The route ------------------------------------------------------------------------------

void RecordWaypoint(int32_t frame) {
    WaypointsRecorded = 1;
    if (frame % WAYPOINT_INTERVAL != 0) return;
    // Append mode lets each sample reopen and extend the same file, so no handle stays open
    // between samples. It also means a leftover file would be extended, which is why
    // RemoveWaypointFile must run between games.
    FILE* file = OpenGameFile(WAYPOINT_FILE, "a+b");
    if (!file) return;
    const CAR_STATE& car = Cars[PLAYER_CAR];
    // Integer division snaps the position to the 1500-unit grid, cutting towards zero: 4700
    // becomes 4500 and -4700 becomes -4500.
    const WAYPOINT point = {car.position[0] / ROAD_CELL * ROAD_CELL, car.position[2] / ROAD_CELL * ROAD_CELL, frame};
    std::fwrite(&point, sizeof point, 1, file);
    std::fclose(file);
    WaypointsWritten++;
}

void FreeWaypoints() {
    FreeMemory(Waypoints);
    Waypoints = nullptr;
    SetWaypointCount(0);
}

void RemoveWaypointFile() {
    RemoveGameFile(WAYPOINT_FILE);
    WaypointsRecorded = 0;
    WaypointsWritten = 0;
}

// Turns the temporary route file into the in-memory route with one default camera, then deletes
// the file. If the file cannot be opened it returns 0 and leaves the lists as they are; if memory
// runs out it returns 0 with both lists already emptied and the file still on disk.
int LoadWaypoints() {
    FILE* file = OpenGameFile(WAYPOINT_FILE, "rb");
    if (!file) {
        WriteDebugLog("LoadWaypoints: Unable to open waypoint file.");
        return 0;
    }
    FreeDirectorCameras();
    FreeWaypoints();
    // The division drops an incomplete record at the end of the file.
    const int32_t n = GetFileLength(file) / int32_t(sizeof(WAYPOINT));
    if (n > 0) {
        Waypoints = static_cast<WAYPOINT*>(AllocateMemory(n * int32_t(sizeof(WAYPOINT)), "DirectorStorage", __LINE__));
        if (!Waypoints) {
            std::fclose(file);
            WriteDebugLog("LoadWaypoints: Unable to allocate space for waypoint data.");
            return 0;
        }
        const size_t got = std::fread(Waypoints, sizeof(WAYPOINT), size_t(n), file);
        // The count is what was actually read, so a short read cannot expose unfilled entries.
        SetWaypointCount(int32_t(got));
    }
    std::fclose(file);
    AddDefaultCamera();
    RemoveWaypointFile();
    return 1;
}

// Finds the route point after this frame by arithmetic, relying on entry k having been sampled at
// frame k * 150. Frame 149 gives entry 1 and frame 150 gives entry 2. Past the end of the route it
// returns null.
WAYPOINT* NextWaypoint(int32_t frame) {
    const int32_t k = frame / WAYPOINT_INTERVAL + 1;
    return Waypoints && k >= 0 && k < GetWaypointCount() ? &Waypoints[k] : nullptr;
}

WAYPOINT* WaypointAtFrame(int32_t frame) {
    // Replay frames are matched two later than the sample: frame 2 gives entry 0 and frame 152
    // gives entry 1, while frame 150 gives null. The default camera starts on frame 2 as well.
    const int32_t at = frame - 2;
    if (at < 0 || at % WAYPOINT_INTERVAL != 0) return nullptr;
    const int32_t k = at / WAYPOINT_INTERVAL;
    return Waypoints && k < GetWaypointCount() ? &Waypoints[k] : nullptr;
}

void DumpWaypoints() {
    LogLine("The game contains %d replay waypoints.", GetWaypointCount());
    for (int32_t i = 0; Waypoints && i < GetWaypointCount(); i++) {
        LogLine("Waypoint number %d, dump information:", i);
        LogLine("Frame index: %d", Waypoints[i].frame);
        LogLine("X position: %d\nZ position: %d", Waypoints[i].x, Waypoints[i].z);
    }
}

// ---- The file -------------------------------------------------------------------------------

struct CHUNK_HEADER {
    char id[4];
    uint32_t size;  // the header included
    uint32_t version;
};
// Headers are written and read as raw memory, so padding or an extra field would change the file
// format.
static_assert(sizeof(CHUNK_HEADER) == CHUNK_HEADER_BYTES);

static bool PutChunkHeader(FILE* file, const char* id, uint32_t size, uint32_t version) {
    CHUNK_HEADER header;
    std::memcpy(header.id, id, 4);
    header.size = size;
    header.version = version;
    return std::fwrite(&header, sizeof header, 1, file) == 1;
}

// Writes the body after a header whose size is patched once the body is out.
static bool PutSizedChunk(FILE* file, const char* id, uint32_t version, int32_t count, const void* records,
                          size_t recordBytes, DIRECTOR_CAMERA* const* list) {
    // The size is unknown until the records are out, so a header with size 0 holds the place. This
    // needs a seekable file that is not in append mode, or the patch would not land on the header.
    // Two waypoints give 12 + 4 + 24 = 40 bytes.
    const long start = std::ftell(file);
    if (start < 0 || !PutChunkHeader(file, id, 0, version)) return false;
    bool ok = std::fwrite(&count, 4, 1, file) == 1;
    for (int32_t i = 0; ok && i < count; i++) {
        // Cameras are separate allocations reached through list, while waypoints lie in one block
        // and are stepped through by record size.
        const void* record = list ? static_cast<const void*>(list[i])
                                  : static_cast<const uint8_t*>(records) + size_t(i) * recordBytes;
        ok = std::fwrite(record, recordBytes, 1, file) == 1;
    }
    const long end = std::ftell(file);
    if (!ok || end < 0 || std::fseek(file, start, SEEK_SET) != 0) return false;
    ok = PutChunkHeader(file, id, uint32_t(end - start), version);
    // The position goes back to the end even if the patch failed, so that the next chunk does not
    // overwrite this one.
    return std::fseek(file, end, SEEK_SET) == 0 && ok;
}

// Writes an outer DRLP group holding the replay length, the route and the cameras in turn. Offsets
// are relative to the current position, so the group may sit inside a larger file. With no
// waypoints and no cameras its size is 12 + 16 + 16 + 16 = 60. Returns 0 on any failure, possibly
// with part of the group written.
int WriteDirectorData(FILE* file) {
    const long start = std::ftell(file);
    if (start < 0 || !PutChunkHeader(file, "DRLP", 0, 1)) return 0;
    const int32_t length = GetReplayLength();
    bool ok = PutChunkHeader(file, "RPDR", CHUNK_HEADER_BYTES + 4, 1) && std::fwrite(&length, 4, 1, file) == 1;
    // A null array is written with a count of 0, so the record loop never touches it.
    ok = ok && PutSizedChunk(file, "WYPT", 1, Waypoints ? GetWaypointCount() : 0, Waypoints, sizeof(WAYPOINT), nullptr);
    ok = ok && PutSizedChunk(file, "RCAM", 2, DirectorCameras ? GetCameraCount() : 0, nullptr, sizeof(DIRECTOR_CAMERA),
                             DirectorCameras);
    const long end = std::ftell(file);
    if (!ok || end < 0 || std::fseek(file, start, SEEK_SET) != 0) return 0;
    ok = PutChunkHeader(file, "DRLP", uint32_t(end - start), 1);
    return std::fseek(file, end, SEEK_SET) == 0 && ok;
}

int SaveDirector(const char* path) {
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, path);
    if (!file) {
        WriteDebugLog("SaveDirector: Unable to write director data file.  Please make sure target is not write protected.");
        return 0;
    }
    if (!WriteDirectorData(file)) {
        AbortSafeWrite(&safe);
        return 0;
    }
    // The write is committed only once the complete group is out; a failure part-way takes the
    // abort path instead.
    return CommitSafeWrite(&safe);
}

static void DropCameraList(DIRECTOR_CAMERA** list, int32_t n) {
    for (int32_t i = 0; i < n; i++) FreeMemory(list[i]);
    FreeMemory(list);
}

// Maps the 15 words of a version 1 record onto the present layout. Fields that have no source word
// stay zero, and the single stored position fills both position and holdPosition.
static void ConvertOldCamera(const uint8_t* bytes, DIRECTOR_CAMERA* c) {
    int32_t w[15];
    std::memcpy(w, bytes, sizeof w);
    *c = DIRECTOR_CAMERA{};
    c->type = w[0];
    c->distance = w[2];
    c->maxDistance = w[3];
    c->targetCar = w[4];
    c->startFrame = w[5];
    c->yawOffset = w[6];
    for (int k = 0; k < 4; k++) c->position[k] = c->holdPosition[k] = w[11 + k];
}

// The list is kept in start-frame order with one camera per frame and ids equal to the indices,
// whatever a file says: a stored id or order is never trusted. The first of cameras sharing a
// frame is kept. Returns the count left.
static int32_t SortCameraList(DIRECTOR_CAMERA** list, int32_t n) {
    // The sort must be stable: equal start frames keep their file order, which is what makes the
    // first of them the one kept.
    std::stable_sort(list, list + n,
                     [](const DIRECTOR_CAMERA* a, const DIRECTOR_CAMERA* b) { return a->startFrame < b->startFrame; });
    int32_t kept = 0;
    for (int32_t i = 0; i < n; i++) {
        if (kept > 0 && list[kept - 1]->startFrame == list[i]->startFrame) {
            FreeMemory(list[i]);
            continue;
        }
        // Kept entries are packed towards the front. Slots from the returned count onwards may
        // still hold old pointers, some of them freed, so the caller must take this count as the
        // new length.
        list[kept++] = list[i];
    }
    if (kept < n) WriteDebugLog("ReadDirectorData: cameras sharing a start frame were dropped; the first of each is kept");
    return kept;
}

// The records of a camera chunk, whose body holds bodyBytes; the current list stays when
// anything fails.
static void ReadCameraRecords(FILE* file, uint32_t bodyBytes, uint32_t recordBytes) {
    int32_t n = 0;
    if (bodyBytes < 4 || std::fread(&n, 4, 1, file) != 1) return;
    if (n <= 0) return;
    // Dividing the body size avoids the overflow that multiplying the count could cause. A body of
    // 284 bytes with 140-byte records holds (284 - 4) / 140 = 2, so a count of 3 is refused.
    if (uint32_t(n) > (bodyBytes - 4) / recordBytes || n > DIRECTOR_CAMERA_LIMIT) {
        WriteDebugLog("ReadDirectorData: the camera chunk counts more cameras than it holds; they are not read");
        return;
    }
    DIRECTOR_CAMERA** list = AllocCameraArray(n);
    if (!list) return;
    for (int32_t i = 0; i < n; i++) {
        // Sized for the current record, which is also large enough for the 60-byte old one.
        uint8_t record[sizeof(DIRECTOR_CAMERA)];
        list[i] = static_cast<DIRECTOR_CAMERA*>(AllocateMemory(int32_t(sizeof(DIRECTOR_CAMERA)), "DirectorStorage", __LINE__));
        if (!list[i] || std::fread(record, recordBytes, 1, file) != 1) {
            // Includes slot i, whose record may have been allocated before its read failed.
            DropCameraList(list, i + 1);
            return;
        }
        if (recordBytes == OLD_CAMERA_BYTES) ConvertOldCamera(record, list[i]);
        else std::memcpy(list[i], record, sizeof(DIRECTOR_CAMERA));
    }
    // The old list goes only after every record has been read. This call also clears
    // CurrentDirectorCamera, which pointed into it.
    FreeDirectorCameras();
    DirectorCameras = list;
    SetCameraCount(SortCameraList(list, n));
    RenumberCameras();
}

static void ReadWaypointChunk(FILE* file, uint32_t bodyBytes) {
    int32_t n = 0;
    if (bodyBytes < 4 || std::fread(&n, 4, 1, file) != 1 || n <= 0) return;
    if (uint32_t(n) > (bodyBytes - 4) / sizeof(WAYPOINT)) {
        WriteDebugLog("ReadDirectorData: the waypoint chunk counts more waypoints than it holds; they are not read");
        return;
    }
    FreeWaypoints();
    Waypoints = static_cast<WAYPOINT*>(AllocateMemory(n * int32_t(sizeof(WAYPOINT)), "DirectorStorage", __LINE__));
    if (!Waypoints) return;
    // All or nothing: a short read sets the count to 0, so the lookups find no waypoints.
    SetWaypointCount(std::fread(Waypoints, sizeof(WAYPOINT), size_t(n), file) == size_t(n) ? n : 0);
}

static void ReadDirectorChunk(FILE* file, const CHUNK_HEADER& h) {
    // Cannot wrap below zero, because ReadDirectorData has already refused chunks smaller than
    // their header.
    const uint32_t body = h.size - CHUNK_HEADER_BYTES;
    if (std::memcmp(h.id, "RCAM", 4) == 0) {
        if (h.version == 2) ReadCameraRecords(file, body, sizeof(DIRECTOR_CAMERA));
        else if (h.version == 1) ReadCameraRecords(file, body, OLD_CAMERA_BYTES);
        else WriteDebugLog("ReadDirectorData: Incompatible replay camera data chunk found.");
    } else if (std::memcmp(h.id, "RPDR", 4) == 0) {
        int32_t length = 0;
        if (h.version == 1 && body >= 4 && std::fread(&length, 4, 1, file) == 1) SetReplayLength(length);
        else if (h.version != 1) WriteDebugLog("ReadDirectorData: Incompatible director data chunk found.");
    } else if (std::memcmp(h.id, "WYPT", 4) == 0) {
        if (h.version == 1) ReadWaypointChunk(file, body);
        else WriteDebugLog("ReadDirectorData: Incompatible waypoint data chunk found.");
    } else {
        WriteDebugLog("ReadDirectorData: Error, unknown chunk ID.  Skipping");
    }
}

// Restores the position it was called at, so the caller can go on reading from there.
static long FileEnd(FILE* file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    return std::fseek(file, here, SEEK_SET) == 0 ? end : -1;
}

// Reads a group from the current position. A wrong id, version or size returns 0 with the position
// put back and the loaded data untouched. Once the group is accepted, the old cameras and route
// are dropped, and the result is 1 even if a later chunk is bad; chunks read before it are kept.
int ReadDirectorData(FILE* file) {
    const long p = std::ftell(file);
    const long end = FileEnd(file);
    CHUNK_HEADER group;
    if (p < 0 || std::fread(&group, sizeof group, 1, file) != 1) return 0;
    if (std::memcmp(group.id, "DRLP", 4) != 0 || group.version != 1) {
        std::fseek(file, p, SEEK_SET);
        return 0;
    }
    if (group.size < CHUNK_HEADER_BYTES || long(group.size) > end - p) {
        WriteDebugLog("ReadDirectorData: the director data is cut short; it is not read");
        std::fseek(file, p, SEEK_SET);
        return 0;
    }
    FreeDirectorCameras();
    FreeWaypoints();
    uint32_t consumed = CHUNK_HEADER_BYTES;
    while (consumed < group.size) {
        // Each chunk is found from the sizes already counted, not from where the last reader
        // stopped, so a reader may leave part of its chunk unread and unknown chunks are passed
        // over.
        const long at = p + long(consumed);
        CHUNK_HEADER h;
        // A chunk must fit in what is left of the group. The minimum size also guarantees that
        // consumed grows on each pass, so the loop ends.
        if (std::fseek(file, at, SEEK_SET) != 0 || group.size - consumed < CHUNK_HEADER_BYTES ||
            std::fread(&h, sizeof h, 1, file) != 1 || h.size < CHUNK_HEADER_BYTES || h.size > group.size - consumed) {
            WriteDebugLog("ReadDirectorData: a chunk runs past the director data; the rest is skipped");
            break;
        }
        ReadDirectorChunk(file, h);
        consumed += h.size;
    }
    // Leaves the file just past the group, so a caller can read whatever follows it.
    std::fseek(file, p + long(group.size), SEEK_SET);
    return 1;
}

int LoadDirector(const char* path) {
    FILE* file = OpenGameFile(path, "rb");
    if (!file) {
        WriteDebugLog("LoadDirector: Unable to open director file, please make sure it exists.");
        return 0;
    }
    const int read = ReadDirectorData(file);
    std::fclose(file);
    return read;
}

void AddDefaultCamera() {
    // Zeroed, so the type is chase and the target is car 0; only the nonzero settings follow.
    DIRECTOR_CAMERA camera{};
    camera.yawOffset = CHASE_CAMERA_BEHIND;
    camera.distance = camera.maxDistance = int32_t(CHASE_CAMERA_DISTANCE);
    camera.offset[1] = int32_t(CHASE_CAMERA_HEIGHT);
    AddDirectorCamera(&camera, 2);
}

// After the game: the route becomes the director file. A game that recorded no route still
// gets one with the default camera, so that its replay can be stored and watched.
int FinishDirector(const char* path) {
    if (WaypointsRecorded) {
        LoadWaypoints();
    } else {
        FreeDirectorCameras();
        FreeWaypoints();
        AddDefaultCamera();
    }
    // Four ticks are taken off, so 1000 ticks give 996 frames. The test keeps a very short game at
    // 0 instead of going below it.
    SetReplayLength(TickCounter > 4 ? int32_t(TickCounter - 4) : 0);
    const int saved = SaveDirector(path);
    // The game has ended: what was loaded to write the file is not kept.
    FreeDirectorCameras();
    FreeWaypoints();
    return saved;
}
