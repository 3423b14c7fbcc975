// Chase missions against a recorded lead car, the ghost car of a training lap, the civilian
// cars that come back at the ticks they appeared while the chase was recorded, and the camera
// key frames stored when a recording starts.
#include "interface/chases.h"

#include <cstdio>
#include <cstring>

#include "frontend/gvars.h"
#include "host/files.h"
#include "interface/recording.h"
#include "interface/replays.h"
#include "missions/MScript.h"
#include "platform/file.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "platform/startup.h"
#include "vehicles/cameras.h"
#include "vehicles/car_models.h"
#include "vehicles/controls.h"
#include "vehicles/roadusers.h"
#include "vehicles/traffic.h"

// Drives the lead car of a chase and the ghost of a training lap from one recorded pad stream, and
// brings civilian cars back at their recorded ticks. LoadChaseReplay loads the lead car and its
// pings, then either a replayed player or a fresh recording. For ghost laps, SaveGhostStart keeps
// where a lap began, MakeGhostFromLastRun turns the finished recording into the ghost's stream,
// and UpdateGhost plays it. Both uses share LEAD_CAR, its traffic slot and LEAD_STREAM. Ping
// recording and playback share one buffer and PingCount, so the count must be reset between them.
char ChaseName[CHASE_NAME_LENGTH];
int32_t GhostLapStartRequest, GhostLapEndRequest;
TRAFFIC_PING* TrafficPings;
// While recording, PingCount is the number of pings stored; during playback it is the index of the
// next ping to place. PingsRead is the number of usable pings from the file and bounds that index.
int32_t PingCount, PingsRead;
CAMERA_KEYFRAME CameraKeyFrames[KEYFRAME_CAPACITY];
int32_t KeyFrameCount;
// The Lap values hold the start of the lap now being driven, the Ghost values the start of the lap
// the ghost plays. MakeGhostFromLastRun copies the first into the second when a lap is kept.
CAR_STATE LapStartCar, GhostStartCar;
BODY_STATE LapStartBody[BODY_BUFFER_COUNT], GhostBody[BODY_BUFFER_COUNT];
// Pad records in the ghost's lap: UpdateGhost parks the ghost once its stream has read this many.
uint32_t GhostRecordCount;

// Traffic slot n goes with Cars[n + 1], so SetCarModel takes the player's car as slot -1.
constexpr int PLAYER_SLOT = -1;
constexpr int TRAINING_LAP_GHOST = 2;
constexpr int32_t BEST_LAP = 1;

static bool InGhostLapMode() { return TrainingGame && TrainingMode == TRAINING_LAP_GHOST; }

void ResetPingCount() { PingCount = 0; }

void ResetKeyFrames() { KeyFrameCount = 0; }

void ResetChaseState() {
    // This also nulls the pointer, so AllocTrafficPings must run again before pings can be read or
    // recorded.
    FreeTrafficPings();
    PingCount = PingsRead = 0;
    GhostActive = GhostRunning = 0;
    GhostRecordCount = 0;
    GhostLapStartRequest = GhostLapEndRequest = 0;
    LapStartCar = GhostStartCar = CAR_STATE{};
    for (int k = 0; k < BODY_BUFFER_COUNT; k++) LapStartBody[k] = GhostBody[k] = BODY_STATE{};
    std::memset(CameraKeyFrames, 0, sizeof CameraKeyFrames);
    KeyFrameCount = 0;
}

// ---- Camera key frames ----------------------------------------------------------------------

static int32_t PackAngles(const ANGLES& a) { return int32_t(uint16_t(a.x)) | int32_t(uint32_t(uint16_t(a.y)) << 16); }

// Values 0 to 3 hold the position, 4 and 5 the angles, and 6 and 7 depend on the mode. The key is
// cleared first, so values a mode does not use are stored as zero.
static void FillKeyFrame(CAMERA_KEYFRAME* key) {
    *key = CAMERA_KEYFRAME{};
    key->frame = int32_t(TickCounter);
    key->mode = CameraMode;
    int32_t* v = key->values;
    const bool fixed = CameraMode == CAMERA_FIXED || CameraMode == CAMERA_FIXED_LOOKING;
    // Both fixed modes store the fixed position, but only CAMERA_FIXED stores the fixed angles:
    // the looking mode keeps the angles in CameraAngles.
    const VECTOR& at = fixed ? FixedCameraPosition : CameraPosition;
    v[0] = int32_t(at.x);
    v[1] = int32_t(at.y);
    v[2] = int32_t(at.z);
    v[3] = int32_t(at.pad);
    // x fills the low half and y the high half: x = 0x0100 and y = 0x0200 give 0x02000100. The
    // 16-bit casts keep the sign of a negative x out of y's half.
    v[4] = PackAngles(CameraMode == CAMERA_FIXED ? FixedCameraAngles : CameraAngles);
    v[5] = CameraMode == CAMERA_FIXED ? FixedCameraAngles.z : CameraAngles.z;
    if (CameraMode == CAMERA_CHASE) {
        // Adding 0.5 before the cast rounds a positive distance to the nearest unit: 799.6 is
        // stored as 800.
        v[6] = int32_t(ChaseCameraDistance + 0.5f);
        v[7] = ChaseCameraYawOffset;
    } else if (CameraMode == CAMERA_IN_CAR) {
        v[6] = InCarCameraCar;
    } else if (fixed) {
        v[6] = CameraZoomEnabled;
    }
}

// With append at zero the key is written but not counted, so the next call overwrites it. Once the
// table is full, further calls change nothing.
void RecordKeyFrame(int append) {
    if (KeyFrameCount >= KEYFRAME_CAPACITY) return;
    FillKeyFrame(&CameraKeyFrames[KeyFrameCount]);
    if (append) KeyFrameCount++;
}

// ---- Traffic pings --------------------------------------------------------------------------

int AllocTrafficPings() {
    // An existing buffer is kept with its contents, so repeated calls are harmless. A new one
    // takes 2048 * 420 = 860160 bytes.
    if (TrafficPings) return 1;
    const int32_t bytes = int32_t(sizeof(TRAFFIC_PING) * TRAFFIC_PING_CAPACITY);
    TrafficPings = static_cast<TRAFFIC_PING*>(AllocateMemory(bytes, "replays", __LINE__));
    if (!TrafficPings) return 0;
    std::memset(TrafficPings, 0, size_t(bytes));
    return 1;
}

void FreeTrafficPings() {
    FreeMemory(TrafficPings);
    TrafficPings = nullptr;
    // With no buffer there are no pings to play, so the bound drops to zero as well.
    PingsRead = 0;
}

// The file is a 4-byte count followed by that many TRAFFIC_PING records. PingsRead is zeroed
// first, so a failed read leaves nothing to play. A result of 1 can still mean zero usable pings.
int ReadTrafficPings(const char* path) {
    PingsRead = 0;
    if (!TrafficPings) return 0;
    FILE* file = OpenGameFile(path, "rb");
    if (!file) return 0;
    const int32_t length = GetFileLength(file);
    int32_t count = 0;
    if (length < 4 || std::fread(&count, 4, 1, file) != 1 || count < 0) {
        std::fclose(file);
        WriteDebugLog("ReadTrafficPings: the ping file is damaged; no traffic is placed from it");
        return 0;
    }
    // The count is checked against the file's length: 844 bytes hold (844 - 4) / 420 = 2 pings, so
    // a count of 5 is cut to 2.
    const int32_t held = (length - 4) / int32_t(sizeof(TRAFFIC_PING));
    if (count > held) {
        char line[160];
        std::snprintf(line, sizeof line, "ReadTrafficPings: %s counts %d pings but holds %d; %d are used", path,
                      int(count), int(held), int(held));
        WriteDebugLog(line);
        count = held;
    }
    // The buffer's size is the last limit, applied after the file's own, so the read cannot run
    // past the allocation.
    if (count > TRAFFIC_PING_CAPACITY) count = TRAFFIC_PING_CAPACITY;
    const size_t got = count > 0 ? std::fread(TrafficPings, sizeof(TRAFFIC_PING), size_t(count), file) : 0;
    std::fclose(file);
    // The pinged cars become traffic cars as they are: the pings up to the first damaged car
    // are used.
    size_t sane = 0;
    while (sane < got && IsSaneCarRecord(TrafficPings[sane].car)) sane++;
    if (sane < got) {
        char line[160];
        std::snprintf(line, sizeof line, "ReadTrafficPings: %s holds a damaged car at ping %d; the %d before it are used",
                      path, int(sane), int(sane));
        WriteDebugLog(line);
    }
    // Only the leading run of sane cars counts; records after the first damaged one stay in the
    // buffer but are never reached.
    PingsRead = int32_t(sane);
    return 1;
}

// The count and the records are committed together or not at all. A recording without pings still
// writes a 4-byte file, which ReadTrafficPings accepts as zero pings.
void WriteTrafficPings(const char* path) {
    if (!TrafficPings) return;
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, path);
    if (!file) return;
    const int32_t count = PingCount;
    const bool written = std::fwrite(&count, 4, 1, file) == 1 &&
                         (count == 0 || std::fwrite(TrafficPings, sizeof(TRAFFIC_PING), size_t(count), file) == size_t(count));
    if (written) CommitSafeWrite(&safe);
    else AbortSafeWrite(&safe);
}

// Pings are appended in tick order, which ApplyTrafficPing relies on. Once the buffer is full,
// later cars are dropped and the earlier pings stay.
void RecordTrafficPing(int32_t slot, const uint8_t slotRecord[TRAFFIC_SLOT_BYTES]) {
    if (!TrafficPings || PingCount >= TRAFFIC_PING_CAPACITY) return;
    if (slot < 0 || slot >= TRAFFIC_SLOT_COUNT) return;
    TRAFFIC_PING& ping = TrafficPings[PingCount++];
    ping.frame = int32_t(TickCounter);
    ping.slot = slot;
    std::memcpy(ping.slotRecord, slotRecord, TRAFFIC_SLOT_BYTES);
    // The whole car is copied, so it must already be set up in Cars when this is called.
    ping.car = Cars[slot + 1];
}

// A ping whose slot lies outside the traffic table is passed over.
int32_t ApplyTrafficPing(uint8_t slotRecord[TRAFFIC_SLOT_BYTES]) {
    // One call places at most one car, so a caller repeats it until -1 to get all the cars of a
    // tick. The frame must equal the current tick exactly: a ping for tick 120 is taken during
    // tick 120 and blocks those behind it until then.
    while (TrafficPings && PingCount < PingsRead && TrafficPings[PingCount].frame == int32_t(TickCounter)) {
        const TRAFFIC_PING& ping = TrafficPings[PingCount++];
        if (ping.slot < 0 || ping.slot >= TRAFFIC_SLOT_COUNT) continue;
        std::memcpy(slotRecord, ping.slotRecord, TRAFFIC_SLOT_BYTES);
        Cars[ping.slot + 1] = ping.car;
        // The model is set after the car is copied in, since the record replaces the whole
        // CAR_STATE.
        SetCarModel(ping.slot);
        return ping.slot;
    }
    return -1;
}

// ---- Loading a chase ----------------------------------------------------------------------

// A record that cannot be used leaves the car where it is.
static int ReadCarRecord(const char* path, CAR_STATE* car) {
    // Reading into a local first keeps a failed read from leaving the car half overwritten.
    CAR_STATE read;
    if (!ReadCarRecordFile(path, &read)) return 0;
    *car = read;
    return 1;
}

// The lead car's traffic slot: the chase code drives it, played back (7) or recorded (8).
static void TakeLeadCarSlot(TRAFFIC_CONTROL control) {
    TRAFFIC_SLOT& slot = TrafficSlots[LEAD_CAR_SLOT];
    slot.control = control;
    slot.hit = 0;
    slot.carClass = uint8_t(LeadCarModel);
    slot.livery = uint8_t(LeadCarPalette);
}

// Makes a freshly read car record usable as the lead car: damage is cleared, and the id and model
// come from the current chase rather than from the record.
static void PrepareLeadCar() {
    CAR_STATE& lead = Cars[LEAD_CAR];
    for (int32_t& zone : lead.damageZones) zone = 0;
    lead.unused308 = 0;
    lead.model = uint8_t(LeadCarModel);
    lead.id = LEAD_CAR;
    TakeLeadCarSlot(CONTROL_CHASE_PLAYBACK);
    SetCarModel(LEAD_CAR_SLOT);
}

// The two cars as the recording began: a chase recorded without start records gets them.
static CAR_STATE RecordedLeaderStart, RecordedPlayerStart;

// Fails only when the ping buffer cannot be had; without a leader record the lead car starts from
// where it stands. The start copies are taken last, so they include the id and model set here.
int PrepareChaseRecording() {
    if (!AllocTrafficPings()) return 0;
    ReadCarRecord(ChaseLeaderPath, &Cars[LEAD_CAR]);
    Cars[LEAD_CAR].id = LEAD_CAR;
    Cars[LEAD_CAR].model = uint8_t(LeadCarModel);
    TakeLeadCarSlot(CONTROL_CHASE_RECORDING);
    SetCarModel(LEAD_CAR_SLOT);
    RecordedLeaderStart = Cars[LEAD_CAR];
    RecordedPlayerStart = Cars[PLAYER_CAR];
    return 1;
}

// An existing record is left untouched, so recording the same chase again does not move its start.
static void WriteStartRecordWhenMissing(const char* path, const CAR_STATE& car) {
    if (FILE* existing = OpenGameFile(path, "rb")) {
        std::fclose(existing);
        return;
    }
    if (!SaveFile(path, &car, int32_t(sizeof car))) {
        char line[160];
        std::snprintf(line, sizeof line, "Chase: %s could not be written; the chase has no start record", path);
        WriteDebugLog(line);
    }
}

void WriteChaseStartRecords() {
    WriteStartRecordWhenMissing(ChaseLeaderPath, RecordedLeaderStart);
    WriteStartRecordWhenMissing(ChasePlayerPath, RecordedPlayerStart);
}

static void LoadLeadStream() {
    const uint32_t capacity = TrainingGame ? PAD_BUFFER_BYTES : 0;
    // Without a lead stream nothing else is touched: no car is placed and no pings are read.
    if (!LoadPadStream(LEAD_STREAM, ChasePadsPath, capacity)) return;
    if (!InGhostLapMode()) ReadCarRecord(ChaseLeaderPath, &Cars[LEAD_CAR]);
    PrepareLeadCar();
    // Playback uses PingCount as its read index, so it must start at the first ping.
    PingCount = 0;
    JoystickX = JoystickY = 0;
    if (AllocTrafficPings()) ReadTrafficPings(ChasePingsPath);
}

static void LoadReplayedPlayer() {
    // The replay's own frame count is not the chase's: keep the chase's.
    const int32_t chaseFrames = ChaseFrameCount;
    const int loaded = LoadPadStream(PLAYER_STREAM, ReplayPadsPath, 0);
    ChaseFrameCount = chaseFrames;
    if (!loaded) return;
    if (!InGhostLapMode()) ReadCarRecord(ChasePlayerPath, &Cars[PLAYER_CAR]);
    CAR_STATE& car = Cars[PLAYER_CAR];
    for (int32_t& zone : car.damageZones) zone = 0;
    car.unused308 = 0;
    car.id = PLAYER_CAR;
    SetCarModel(PLAYER_SLOT);
    PlayerStreamLoaded++;
}

// Without a replayed player the chase is driven live, so the camera follows the player's car and a
// new recording starts. Otherwise the player's pads come from the replay file.
void LoadChaseReplay() {
    LoadLeadStream();
    if (!ChasePlayerFromReplay) {
        LeadPadStream = PLAYER_STREAM;
        CameraTargetCar = PLAYER_CAR;
        StartRecording();
        return;
    }
    LoadReplayedPlayer();
}

// ---- Ghost laps -----------------------------------------------------------------------------

static void KeepBody(int car, BODY_STATE out[BODY_BUFFER_COUNT]) {
    for (int k = 0; k < BODY_BUFFER_COUNT; k++) out[k] = BodyStateBuffers[k][car];
}

static void PutBody(int car, const BODY_STATE in[BODY_BUFFER_COUNT]) {
    for (int k = 0; k < BODY_BUFFER_COUNT; k++) BodyStateBuffers[k][car] = in[k];
}

// Marks the start of a lap: the car and its body buffers are kept, and the recording restarts so
// that its first record belongs to this position.
void SaveGhostStart() {
    LapStartCar = Cars[PLAYER_CAR];
    KeepBody(PLAYER_CAR, LapStartBody);
    LeadPadStream = PLAYER_STREAM;
    ResetRecording();
}

// Puts the ghost back at its start and lines its read state up with the player's stream, so both
// begin the lap from the same point. The buffer and record count stay as they are.
static void RewindGhost() {
    PAD_STREAM& ghost = PadStreams[LEAD_STREAM];
    const PAD_STREAM& player = PadStreams[PLAYER_STREAM];
    ghost.repeatsLeft = player.repeatsLeft;
    ghost.readOffset = player.readOffset;
    ghost.recordsRead = player.recordsRead;
    ghost.stickX = player.stickX;
    ghost.stickY = player.stickY;
    Cars[LEAD_CAR] = GhostStartCar;
    Cars[LEAD_CAR].id = LEAD_CAR;
    PutBody(LEAD_CAR, GhostBody);
    SetCarModel(LEAD_CAR_SLOT);
    GhostRunning = 1;
}

// Ends the finished lap's recording, keeps it as the ghost if it was the best, and starts the next
// lap. The copy must come before SaveGhostStart, which overwrites LapStartCar and resets the
// recording. When the lap is not kept, the old ghost runs again.
void MakeGhostFromLastRun(int32_t keep) {
    PlayerPad = PAD_END_OF_RECORDING;
    RecordPad(LeadPadStream);
    PAD_STREAM& ghost = PadStreams[LEAD_STREAM];
    // The recorded bytes must fit the ghost's buffer; a longer lap leaves the previous ghost in
    // place.
    if (keep == BEST_LAP && ghost.buffer && PadRecordBuffer && PadRecordOffset <= ghost.size) {
        GhostStartCar = LapStartCar;
        for (int k = 0; k < BODY_BUFFER_COUNT; k++) GhostBody[k] = LapStartBody[k];
        std::memcpy(ghost.buffer, PadRecordBuffer, PadRecordOffset);
        ghost.recordCount = PadRecordCount;
        GhostRecordCount = PadRecordCount;
        GhostActive = 1;
    }
    SaveGhostStart();
    RewindGhost();
}

// Returns the ghost to its start with a cleared read state, to wait there until RewindGhost sets
// it running.
static void ParkGhost() {
    Cars[LEAD_CAR] = GhostStartCar;
    Cars[LEAD_CAR].id = LEAD_CAR;
    PutBody(LEAD_CAR, GhostBody);
    SetCarModel(LEAD_CAR_SLOT);
    PAD_STREAM& ghost = PadStreams[LEAD_STREAM];
    ghost.repeatsLeft = 0;
    ghost.word = 0;
    ghost.recordsRead = 0;
    ghost.readOffset = 0;
    GhostRunning = 0;
}

void UpdateGhost() {
    if (!GhostActive || (!GhostRunning && InGhostLapMode())) return;
    const int32_t word = ReadPad(LEAD_STREAM);
    // The count is tested after the read, so the word that reaches the end is not driven.
    if (PadStreams[LEAD_STREAM].recordsRead >= GhostRecordCount) {
        ParkGhost();
        return;
    }
    DriveCar(LEAD_CAR, uint32_t(word));
}

void RunGhostLapRequests() {
    if (GhostLapStartRequest) SaveGhostStart();
    if (GhostLapEndRequest) MakeGhostFromLastRun(MissionState.BestLap);
    // Clearing both flags makes a request from the script run once.
    GhostLapStartRequest = GhostLapEndRequest = 0;
}

// ---- Replay helpers nothing in the game calls ----

constexpr int32_t REPLAY_CYCLE_CALLS = 450;
int32_t ReplayCycleIndex = -1;
static int32_t ReplayCycleCalls;

void StepReplayCycle() {
    // Calls 1 to 449 only count; call 450 moves the index from -1 to 0 and starts counting again.
    if (++ReplayCycleCalls < REPLAY_CYCLE_CALLS) return;
    ReplayCycleCalls = 0;
    ReplayCycleIndex++;
}

// Along the third column of the camera matrix: where the camera looks.
void MoveFreeCamera(int32_t step) {
    FixedCameraPosition.x += CameraMatrix.m[0][2] * float(step);
    FixedCameraPosition.y += CameraMatrix.m[1][2] * float(step);
    FixedCameraPosition.z += CameraMatrix.m[2][2] * float(step);
}

// The camera's y grows downward: raising it lowers y.
void RaiseFreeCamera(int32_t step) { FixedCameraPosition.y -= float(step); }
