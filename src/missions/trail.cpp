// The trail's cones: read from a trail file, hit in order by the player, thrown and sounded
// when hit, the next few drawn. TRAIL.DAT holds n records of three int32 {x, y, z} and an end
// marker; only whole records within the file are read.
#include "missions/trail.h"

#include <cstdio>
#include <cstdlib>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "frontend/gameselect.h"
#include "host/files.h"
#include "missions/MScript.h"
#include "missions/runtime.h"
#include "platform/file.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "vehicles/cars.h"
#include "vehicles/ground.h"
#include "vehicles/roadusers.h"
#include "world/models.h"
#include "world/regions.h"
#include "world/view_cells.h"

// Keeps the trail in memory, plays it and records new ones. LoadTrail fills TrailCones and rewinds
// NextTrailCone; CheckTrailCones moves NextTrailCone on as cones are hit, and DrawTrailCones shows
// the cones from there on. The array and MissionState.TrailConeCount must change together, because
// the loops use the count as their bound. The recorder writes the layout LoadTrail reads, and
// needs OpenTrailRecording, then RecordTrailCone once per tick, then FinishTrailRecording.
TRAIL_CONE* TrailCones;
int32_t NextTrailCone;
int32_t RecordedConeCount;
int32_t TrailTestMode;
int32_t RecordTrail;
int32_t TrailConeInterval = TRAIL_CONE_INTERVAL;

constexpr int32_t TRAIL_RECORD_BYTES = 12;
constexpr int32_t TRAIL_END_BYTES = 4;
constexpr int32_t CONE_THROW_LIFT = -17;

// Used as a ring: once all slots have been filled, the next hit replaces the oldest cone.
static CELL_OBJECT KnockedCones[TRAIL_KNOCKED_SLOTS];
static int32_t KnockedConeIndex;

void FreeTrail() {
    FreeMemory(TrailCones);
    TrailCones = nullptr;
    // A count of zero also keeps IsTrailActive false for a caller still holding the old pointer.
    MissionState.TrailConeCount = 0;
}

static void ClearResultTime() {
    MISSION_TIMER& time = GameSelection.resultTime;
    time.Frames = time.Minutes = time.Seconds = time.Hundredths = 0;
}

static int32_t ReadInt32(const uint8_t* bytes) {
    // Lowest byte first, whatever the machine's own order: bytes 1, 2, 0, 0 give 513. The shifts
    // are done unsigned so a high top byte cannot overflow.
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

// Whole records only: a file cut short gives the records it holds.
static int32_t ReadCones(FILE* file, int32_t count) {
    uint8_t record[TRAIL_RECORD_BYTES];
    for (int32_t i = 0; i < count; i++) {
        if (std::fread(record, sizeof record, 1, file) != 1) return i;
        // The index is the cone's place in the file; HitCone uses it to move the trail on.
        TrailCones[i] = TRAIL_CONE{i, ReadInt32(record), ReadInt32(record + 4), ReadInt32(record + 8), 0};
    }
    return count;
}

int LoadTrail(const char* path) {
    char line[320];
    std::snprintf(line, sizeof line, "Attempting to read Trailblazer data file: \"%s\"", path);
    WriteDebugLog(line);
    if (TrailCones || MissionState.TrailConeCount) {
        WriteDebugLog("Trail data already exists in memory, removing.");
        FreeTrail();
        MissionState.TrailConesPassed = 0;
    }
    FILE* file = OpenGameFile(path, "rb");
    // On this and the allocation failure the count is already zero, so no half-loaded trail is
    // left.
    if (!file) {
        WriteDebugLog("Failed to acces Trailblazer data file.\n");
        return 0;
    }
    const int32_t length = GetFileLength(file);
    // The end marker's 4 bytes come off first: a file of 124 bytes holds (124 - 4) / 12 = 10
    // cones. A file too short for the marker holds none.
    int32_t count = length >= TRAIL_END_BYTES ? (length - TRAIL_END_BYTES) / TRAIL_RECORD_BYTES : 0;
    if (count > MAX_TRAIL_CONES) count = MAX_TRAIL_CONES;
    // An empty trail still loads with success; TrailCones stays null and the trail is inactive.
    if (count > 0) {
        TrailCones = static_cast<TRAIL_CONE*>(AllocateMemory(int32_t(count * sizeof(TRAIL_CONE)), __FILE__, __LINE__));
        if (!TrailCones) {
            std::fclose(file);
            WriteDebugLog("Unable to allocate memory for trail data.  Function failed.");
            return 0;
        }
        count = ReadCones(file, count);
    }
    std::fclose(file);
    // Set after reading, so it counts the records really read and not those the length promised.
    MissionState.TrailConeCount = count;
    NextTrailCone = 0;
    WriteDebugLog("Trail data has loaded successfully.\n");
    ClearResultTime();
    for (CELL_OBJECT& cone : KnockedCones) cone = CELL_OBJECT{};
    KnockedConeIndex = 0;
    return 1;
}

int LoadDefaultTrail() { return LoadTrail("TRAIL.DAT"); }

static bool IsTrailActive(const TRAIL_CONE* trail) {
    return (MissionState.Objective == OBJECTIVE_TRAIL || TrailTestMode) && trail && MissionState.TrailConeCount > 0;
}

// Cheap distance without a square root, never below the true one: 300 and 400 give 400 + 150 =
// 550, where the exact answer is 500. The 64-bit inputs keep differences of far positions from
// overflowing.
static int64_t OctagonalDistance(int64_t dx, int64_t dz) {
    dx = dx < 0 ? -dx : dx;
    dz = dz < 0 ? -dz : dz;
    return dx > dz ? dx + dz / 2 : dz + dx / 2;
}

static void ThrowCone(const TRAIL_CONE& cone, const CAR_STATE& car) {
    CELL_OBJECT& slot = KnockedCones[KnockedConeIndex];
    KnockedConeIndex = (KnockedConeIndex + 1) % TRAIL_KNOCKED_SLOTS;
    slot = CELL_OBJECT{};
    slot.x = float(cone.x);
    slot.y = float(cone.y);
    slot.z = float(cone.z);
    slot.w = 1.0f;
    slot.model = MissionState.TrailModel;
    // The car's sideways motion is scaled down by 4096, so a velocity of 40960 throws the cone
    // with 10; the vertical part is the same for any speed.
    const int32_t impact[3] = {car.body.vel[0] / 4096, CONE_THROW_LIFT, car.body.vel[2] / 4096};
    KnockObject(&slot, impact);
}

static void SoundConeHit(const CAR_STATE& car) {
    int32_t sample, volume, pitch;
    GetSmashObjectSound(MissionState.TrailModel, &sample, &volume, &pitch);
    const int voice = PlaySampleAt(sample, -1, float(car.position[0]), float(-car.position[1]), float(car.position[2]));
    // A negative voice means the sound did not start, so there is nothing to tune.
    if (voice < 0) return;
    SetVoiceFrequency(voice, pitch);
    SetVoiceVolume(voice, volume);
}

// 1 when the hit completed the trail.
static int HitCone(const TRAIL_CONE& cone, const CAR_STATE& car) {
    if (MissionState.Timer && (MissionState.Timer->Flags & TIMER_VISIBLE))
        MissionState.Timer->Frames += TRAIL_CONE_BONUS_FRAMES;
    ThrowCone(cone, car);
    SoundConeHit(car);
    MissionState.TrailConesPassed++;
    GameSelection.score = MissionState.TrailConesPassed;
    // Follows the cone hit, not the number of hits: with cone 5 next, hitting 7 makes 8 the next,
    // and 5 and 6 are no longer tested or drawn. TrailConesPassed still rises by one.
    NextTrailCone = cone.index + 1;
    // Completion goes by cone number, so a player who missed some cones still finishes by hitting
    // number TRAIL_LAST_CONE - 1.
    if (NextTrailCone != TRAIL_LAST_CONE) return 0;
    MissionState.Objective = OBJECTIVE_MET;
    if (MissionState.Timer) {
        // The bonus went straight into Frames; this update works out the minutes, seconds and
        // hundredths again before the time is copied as the result.
        UpdateMissionTimer(MissionState.Timer);
        GameSelection.resultTime = *MissionState.Timer;
    }
    return 1;
}

void CheckTrailCones(TRAIL_CONE* trail) {
    if (!IsTrailActive(trail)) return;
    const CAR_STATE& car = Cars[PlayerCarIndex];
    const int32_t count = MissionState.TrailConeCount;
    int32_t left = TRAIL_LOOKAHEAD;
    for (int32_t i = NextTrailCone; i >= 0 && i < count && left > 0; i++, left--) {
        const TRAIL_CONE& cone = trail[i];
        const int64_t d = OctagonalDistance(int64_t(car.position[0]) - cone.x, int64_t(car.position[2]) - cone.z);
        // In test mode cones are drawn but cannot be hit.
        if (TrailTestMode || d >= TRAIL_HIT_DISTANCE) continue;
        // Stops at once, so no further cone is counted after the trail is complete.
        if (HitCone(cone, car)) return;
        left = TRAIL_LOOKAHEAD;  // four more after the hit one
    }
}

static MODEL* GetTrailModel() {
    const int32_t number = TrailTestMode ? TRAIL_TEST_MODEL : MissionState.TrailModel;
    // Checked against both the loaded count and the table's size before indexing; the entry itself
    // may still be null, which the caller tests.
    if (number < 0 || number >= ModelCount || number >= MODEL_TABLE_SIZE) return nullptr;
    return ModelTable[number];
}

void DrawTrailCones(TRAIL_CONE* trail) {
    if (!IsTrailActive(trail)) return;
    MODEL* model = GetTrailModel();
    if (!model) return;
    const int32_t count = MissionState.TrailConeCount;
    for (int32_t i = NextTrailCone; i >= 0 && i < count && i < NextTrailCone + TRAIL_LOOKAHEAD; i++) {
        const float world[3] = {float(trail[i].x), float(trail[i].y), float(trail[i].z)};
        const int visible = SphereVisibleMap(world, model->radius);
        if (!visible || !IsPositionVisible(world, CameraPVS, CameraCellX, CameraCellZ)) continue;
        VECTOR p = {world[0] - CameraPosition.x, world[1] - CameraPosition.y, world[2] - CameraPosition.z, 0.0f};
        CurrentMatrix = &CameraMatrixTransposed;
        ApplyMatrixTransposed(&p);
        const float position[3] = {p.x, p.y, p.z};
        // The visibility result picks the last argument: 1 gives 0, 2 gives 1, and other nonzero
        // results give 2.
        DrawModelAtAngle(model, 0, position, visible == 1 ? 0 : visible == 2 ? 1 : 2);
    }
}

// ---- The recorder ----------------------------------------------------------------------------

constexpr uint8_t SCAN_F5 = 0x3f;
constexpr uint8_t SCAN_F6 = 0x40;
// Written as a lone 4-byte number after the cones, which is why LoadTrail takes 4 bytes off the
// length.
constexpr int32_t TRAIL_END_MARKER = 0x7fffffff;

static SAFE_FILE TrailRecording;
// Open means the file is being written; TrailRecordingOn means cones are being laid, and can go
// off and on while the file stays open.
static bool TrailRecordingOpen;
static bool TrailRecordingOn;
static int16_t TrailRecordTicks;
static bool TrailWriteOk;

static void WriteInt32(FILE* file, int32_t value, bool* ok) {
    const uint32_t word = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    // The flag is only ever cleared here, so one failed write among many is still known at the
    // end.
    if (std::fwrite(bytes, 4, 1, file) != 1) *ok = false;
}

int OpenTrailRecording() {
    // An unfinished recording is given up before TrailRecording is used again.
    if (TrailRecordingOpen) AbortSafeWrite(&TrailRecording);
    TrailRecordingOpen = BeginSafeWrite(&TrailRecording, "TRAIL.DAT") != nullptr;
    TrailRecordingOn = false;
    TrailRecordTicks = 0;
    TrailWriteOk = true;
    RecordedConeCount = 0;
    if (!TrailRecordingOpen) WriteDebugLog("OpenTrailRecording: TRAIL.DAT cannot be written");
    return TrailRecordingOpen ? 1 : 0;
}

void RecordTrailCone() {
    if (!RecordTrail || !TrailRecordingOpen) return;
    if (KeyState[SCAN_F5]) TrailRecordingOn = true;
    // Tested after F5, so holding both keys pauses the recording.
    if (KeyState[SCAN_F6]) TrailRecordingOn = false;
    // Pausing leaves TrailRecordTicks as it is, so the spacing carries on where it stopped.
    if (!TrailRecordingOn || RecordedConeCount >= TRAIL_LAST_CONE) return;
    if (TrailRecordTicks == 0) {
        const CAR_STATE& car = Cars[PLAYER_CAR];
        WriteInt32(TrailRecording.file, car.position[0], &TrailWriteOk);
        WriteInt32(TrailRecording.file, -GetGroundHeightInt(car.position), &TrailWriteOk);
        WriteInt32(TrailRecording.file, car.position[2], &TrailWriteOk);
        RecordedConeCount++;
        TrailRecordTicks = 1;
        return;
    }
    // Zero means a cone is due. With an interval of 30 the count goes from 1 to 31 in 30 calls and
    // wraps, and the call after that lays the next cone, 31 calls after the last.
    if (++TrailRecordTicks > TrailConeInterval) TrailRecordTicks = 0;
}

// The last whole record of the file just written.
static bool ReadLastCone(int32_t* x, int32_t* z) {
    FILE* file = OpenGameFile("TRAIL.DAT", "rb");
    if (!file) return false;
    uint8_t record[TRAIL_RECORD_BYTES];
    bool any = false;
    while (std::fread(record, sizeof record, 1, file) == 1) {
        // The marker alone is shorter than a record, so the read after the last cone normally ends
        // the loop; this catches a marker with more bytes behind it.
        if (ReadInt32(record) == TRAIL_END_MARKER) break;
        *x = ReadInt32(record);
        *z = ReadInt32(record + 8);
        any = true;
    }
    std::fclose(file);
    return any;
}

void FinishTrailRecording() {
    if (!TrailRecordingOpen) return;
    // Cleared before the work below, so the recorder is closed whichever way this returns.
    TrailRecordingOpen = false;
    // Comes before the test of TrailWriteOk, so a marker that fails to write also stops the
    // commit.
    WriteInt32(TrailRecording.file, TRAIL_END_MARKER, &TrailWriteOk);
    if (RecordedConeCount == 0 || !TrailWriteOk) {
        AbortSafeWrite(&TrailRecording);
        WriteDebugLog(TrailWriteOk ? "Trail Not Recorded" : "Trail Not Recorded: TRAIL.DAT could not be written");
        return;
    }
    if (!CommitSafeWrite(&TrailRecording)) {
        WriteDebugLog("Trail Not Recorded: TRAIL.DAT could not be written");
        return;
    }
    int32_t x = 0, z = 0;
    // Reads the finished file back, so the log shows the last cone as stored, next to where the
    // car stopped.
    if (!ReadLastCone(&x, &z)) {
        WriteDebugLog("Trail Not Recorded");
        return;
    }
    char line[96];
    std::snprintf(line, sizeof line, "Last Cone: x = %d, z = %d\n", x, z);
    WriteDebugLog(line);
    const CAR_STATE& car = Cars[PLAYER_CAR];
    std::snprintf(line, sizeof line, "End Car Position: x = %d, z = %d\n", car.position[0], car.position[2]);
    WriteDebugLog(line);
}
