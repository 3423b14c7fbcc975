// Replays during a game. The player's control word of every tick goes into a run-length coded
// pad stream; a replay feeds the recorded words back to the car, one per tick, at the same
// place in the tick, so the whole game comes out the same.
#include "interface/recording.h"

#include <cstdio>
#include <cstring>

#include "frontend/gvars.h"
#include "host/files.h"
#include "interface/chases.h"
#include "interface/replays.h"
#include "missions/MScript.h"
#include "platform/debugtext.h"
#include "platform/file.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/controls.h"
#include "vehicles/roadusers.h"
#include "vehicles/script_cars.h"

// The interview's pass, when the interview is part of the program.
[[gnu::weak]] void PassInterview();

// Each stream holds two separate states: the read position over a loaded buffer, which ReadPad
// moves, and the current run (lastWord, repeatCount, stick), which RecordPad keeps. The recorded
// bytes themselves go to PadRecordBuffer, which is shared whatever stream is named, so only one
// stream can be recorded in a game.
PAD_STREAM PadStreams[PAD_STREAM_COUNT];
uint8_t* PadRecordBuffer;
// The offset is where the next record goes, five bytes for each record counted.
uint32_t PadRecordOffset, PadRecordCount;
uint8_t RecordingActive;
uint8_t RecordingFull;
int32_t RecordStartTick;
// While set, StartRecording refuses and FinishRecording writes no pad file.
uint8_t PlayerStreamLoaded;
// Written to the header of a pad file and set again by each successful LoadPadStream, so it
// belongs to the file loaded last.
int32_t ChaseFrameCount;
int32_t LeadPadStream;
int32_t ChaseRecording;
// Chooses in DriveChase between the player's recorded pads and the live ones.
int32_t ChasePlayerFromReplay;
char ChaseLeaderPath[96], ChasePlayerPath[96], ChasePadsPath[96], ChasePingsPath[96];
char StartPositionPath[96];
static char UnusedCamsPath[96], UnusedKeyFramePath[96];
static int32_t ReplayCheckpointCount;  // the player's car noted for the log, below

static const char TEMP_PADS_FILE[] = "ReplayData\\User\\$TEMP$.PADS";
static const char NO_CHASE_NAME[] = "no_chase";
constexpr int32_t CHASE_OVER_EXIT_CODE = 100;
constexpr int TRAINING_LAP_GHOST = 2;
constexpr int TRAINING_NO_PLAYER = 0;
constexpr int TRAINING_NO_LEAD = 3;

static bool InGhostLapMode() { return TrainingGame && TrainingMode == TRAINING_LAP_GHOST; }

// ---- Game start ---------------------------------------------------------------------------

void FreePadStreams() {
    for (PAD_STREAM& stream : PadStreams) {
        FreeMemory(stream.buffer);
        // Clearing the whole stream leaves a null buffer, so a second call can't free the same
        // memory twice and ReadPad answers with the handbrake.
        stream = PAD_STREAM{};
    }
}

static void FreeRecordBuffer() {
    FreeMemory(PadRecordBuffer);
    PadRecordBuffer = nullptr;
    PadRecordOffset = PadRecordCount = 0;
    RecordingActive = 0;
    RecordingFull = 0;
}

// Clears ChaseRecording and ReplayAnalogInput too, so it must run before SwitchOnChaseRecording
// and before pads are loaded.
void ResetReplays() {
    ChaseRecording = 0;
    FreePadStreams();
    FreeRecordBuffer();
    RecordStartTick = 0;
    ReplayCheckpointCount = 0;
    PlayerStreamLoaded = 0;
    ReplayAnalogInput = 0;
    ResetChaseState();
    ReplayConfig = REPLAY_CONFIG{};
    PlayerPad = PAD_HANDBRAKE;
}

// A mission names the chase it records in CHASEFILENAME ("no_chase", the default, names none):
// the player drives the lead car and the chase's files are written under that name when the
// game ends. A mission that plays a recorded chase records none.
void SwitchOnChaseRecording(const char* name) {
    if (ChasePlayback || !name || !name[0] || std::strcmp(name, NO_CHASE_NAME) == 0) return;
    // A name as long as the array leaves no room for its closing zero; it is refused rather than
    // cut, since a cut name would point at different files.
    if (std::strlen(name) >= sizeof ChaseName) {
        WriteDebugLog("SwitchOnChaseRecording: the chase name is too long; no chase is recorded");
        return;
    }
    std::snprintf(ChaseName, sizeof ChaseName, "%s", name);
    ChaseRecording = 1;
    WriteDebugLog("Chase recording switched on");
}

// The paths are formatted once from ChaseName, so the name must be set first; a later change of
// name doesn't reach them.
void BuildChaseFileNames(int32_t city, int32_t loadedCity) {
    (void)loadedCity;
    std::snprintf(ChaseLeaderPath, sizeof ChaseLeaderPath, "ReplayData\\Chase\\%s.LEADER", ChaseName);
    std::snprintf(ChasePlayerPath, sizeof ChasePlayerPath, "ReplayData\\Chase\\%s.PLAYER", ChaseName);
    std::snprintf(ChasePadsPath, sizeof ChasePadsPath, "ReplayData\\Chase\\%s.PADS", ChaseName);
    std::snprintf(ChasePingsPath, sizeof ChasePingsPath, "ReplayData\\Chase\\%s.PINGS", ChaseName);
    std::snprintf(StartPositionPath, sizeof StartPositionPath, "ReplayData\\StartPos.%d", int(city));
    std::snprintf(UnusedCamsPath, sizeof UnusedCamsPath, "ReplayData\\RepCams.%d", int(city));
    std::snprintf(UnusedKeyFramePath, sizeof UnusedKeyFramePath, "ReplayData\\KeyFrame.%d", int(city));
}

static void LogPadFileFault(const char* path, const char* fault) {
    char line[200];
    std::snprintf(line, sizeof line, "LoadPadStream: %s %s; it is not played", path, fault);
    WriteDebugLog(line);
}

// The header, then the records; the count must fit the bytes the file really has.
int LoadPadStream(int stream, const char* path, uint32_t capacity) {
    FILE* file = OpenGameFile(path, "rb");
    if (!file) return 0;
    const int32_t length = GetFileLength(file);
    uint32_t header[2];
    if (length < int32_t(PAD_FILE_HEADER_BYTES) || std::fread(header, sizeof header, 1, file) != 1) {
        std::fclose(file);
        LogPadFileFault(path, "is too short for a pad file");
        return 0;
    }
    // The top bit is the analogue flag, the rest the count: 0x80000064 means 100 records made with
    // analogue steering.
    const uint32_t count = header[1] & ~PAD_COUNT_ANALOGUE;
    const uint32_t bytes = uint32_t(length) - PAD_FILE_HEADER_BYTES;
    // Dividing the bytes avoids count * 5, which could overflow 32 bits for a damaged count and
    // pass the test.
    if (count > bytes / PAD_RECORD_BYTES) {
        std::fclose(file);
        LogPadFileFault(path, "counts more records than it holds");
        return 0;
    }
    // Capacity only enlarges the buffer beyond the file's records; the added room is zeroed, which
    // reads as records of no input.
    const uint32_t size = bytes > capacity ? bytes : capacity;
    uint8_t* buffer = static_cast<uint8_t*>(AllocateMemory(int32_t(size > 0 ? size : 1), "replays", __LINE__));
    if (!buffer) {
        std::fclose(file);
        return 0;
    }
    std::memset(buffer, 0, size > 0 ? size : 1);
    // A file with no records is valid, but fread of zero bytes returns 0, so that case is accepted
    // before reading.
    const bool read = bytes == 0 || std::fread(buffer, bytes, 1, file) == 1;
    std::fclose(file);
    if (!read) {
        FreeMemory(buffer);
        LogPadFileFault(path, "could not be read");
        return 0;
    }
    PAD_STREAM& s = PadStreams[stream];
    // The old stream is freed only now that the new records are in memory, so a failed load leaves
    // it as it was. The reset also puts the read position back to the first record.
    FreeMemory(s.buffer);
    s = PAD_STREAM{};
    s.buffer = buffer;
    s.size = size;
    s.recordCount = count;
    ChaseFrameCount = int32_t(header[0]);
    // Set but not cleared here: one analogue file among those loaded is enough, until
    // ResetReplays.
    if (header[1] & PAD_COUNT_ANALOGUE) ReplayAnalogInput = 1;
    return 1;
}

void LoadUserPads() {
    if (ChasePlayback) return;
    if (!LoadPadStream(PLAYER_STREAM, ReplayPadsPath, 0)) return;
    // The damage, pings and stick are cleared only after a successful load, so that the replay
    // starts from a known state.
    CAR_STATE& car = Cars[PLAYER_CAR];
    for (int32_t& zone : car.damageZones) zone = 0;
    car.totalDamage = 0;
    ResetPingCount();
    JoystickX = JoystickY = 0;
}

// ---- Recording ----------------------------------------------------------------------------

void ResetRecording() {
    // One past the current tick, so RecordPad opens a new record for the current tick rather than
    // counting a repeat.
    RecordStartTick = int32_t(TickCounter) + 1;
    for (PAD_STREAM& s : PadStreams) {
        s.repeatCount = 0;
        s.lastWord = 0;
        s.stickX = s.stickY = 0;
    }
    ResetKeyFrames();
    if (ChaseRecording) ChaseFrameCount = 0;
    JoystickX = JoystickY = 0;
    PadRecordOffset = 0;
    PadRecordCount = 0;
    ResetPingCount();
    RecordingActive = 1;
    RecordingFull = 0;
}

// Returns 0 when a player stream is loaded, memory is short or the chase can't be prepared. A
// buffer from an earlier call is used again, and ResetRecording starts it from the beginning.
int StartRecording() {
    if (PlayerStreamLoaded) return 0;
    if (!PadRecordBuffer) {
        PadRecordBuffer = static_cast<uint8_t*>(AllocateMemory(int32_t(PAD_BUFFER_BYTES), "replays", __LINE__));
        if (!PadRecordBuffer) return 0;
    }
    if (ChaseRecording && !PrepareChaseRecording()) return 0;
    ResetRecording();
    PlayerPad = PAD_HANDBRAKE;
    // Must follow ResetRecording, which clears the key frames.
    RecordKeyFrame(1);
    return 1;
}

// Each value is cut to its field: the word keeps its low 16 bits and each stick axis 8, so -5 is
// stored as 251 and ReadPad's int8_t cast brings back -5.
static void PutPadRecord(uint32_t at, int32_t repeats, int32_t word, int32_t x, int32_t y) {
    uint8_t* record = PadRecordBuffer + at;
    record[0] = uint8_t(repeats);
    record[1] = uint8_t(word);
    record[2] = uint8_t(word >> 8);
    record[3] = uint8_t(x);
    record[4] = uint8_t(y);
}

// A record is written at once with no repeats, and its repeat byte is filled in when the run ends.
// A word held for three ticks and then changed gives a record at offset 0, two counted repeats,
// then that record rewritten with 2 and the new word at offset 5.
void RecordPad(int stream) {
    if (!RecordingActive || !PadRecordBuffer) return;
    if (ChaseRecording) ChaseFrameCount++;
    PAD_STREAM& s = PadStreams[stream];
    const bool closing = PlayerPad == PAD_END_OF_RECORDING;
    // The last record's room is kept for the terminator.
    if (!closing && PadRecordOffset + PAD_RECORD_BYTES >= PAD_RECORD_LIMIT) {
        // Later ticks leave at the first test, so the recording can't resume with a gap. By then
        // 52427 records fill 262135 bytes, and the terminator's five still fit below
        // PAD_RECORD_LIMIT.
        RecordingActive = 0;
        RecordingFull = 1;
        return;
    }
    // Repeats count on a record already written: a first tick of no input gets a record too.
    if (PadRecordCount > 0 && int32_t(PlayerPad) == s.lastWord && s.repeatCount < 255 &&
        int32_t(TickCounter) >= RecordStartTick && JoystickX == s.stickX && JoystickY == s.stickY) {
        // Up to 255 repeats fit the byte, so one record covers at most 256 ticks; the next tick of
        // the same word opens another.
        s.repeatCount++;
        return;
    }
    if (s.repeatCount != 0) PutPadRecord(PadRecordOffset - PAD_RECORD_BYTES, s.repeatCount, s.lastWord, s.stickX, s.stickY);
    s.repeatCount = 0;
    PutPadRecord(PadRecordOffset, 0, int32_t(PlayerPad & 0xffff), JoystickX, JoystickY);
    PadRecordOffset += PAD_RECORD_BYTES;
    // The whole 32-bit word is kept for comparison although only 16 bits are stored. That is how
    // PAD_END_OF_RECORDING, whose low 16 bits are zero, still differs from a word of no input and
    // ends the run.
    s.lastWord = int32_t(PlayerPad);
    s.stickX = JoystickX;
    s.stickY = JoystickY;
    PadRecordCount++;
}

// ---- Playback -----------------------------------------------------------------------------

static bool IsChaseOver() { return ChaseContact || LeadCarLost || ChaseStreamEnded; }

static void LogPlayerAtReplayEnd() {
    const CAR_STATE& car = Cars[PLAYER_CAR];
    char line[160];
    std::snprintf(line, sizeof line, "Replay played: %d ticks, player at %d %d %d heading %d", int(TickCounter),
                  car.position[0], car.position[1], car.position[2], car.heading);
    WriteDebugLog(line);
}

// Gives the word for a stream that has run out. Training goes on with the handbrake on, whichever
// stream ended. In a chase, the program ends only if the player's own stream is loaded and its
// records are all read.
static int32_t EndOfStream() {
    if (TrainingGame) {
        // A weak function that isn't linked in has a null address, so it is tested before the
        // call.
        if (PassInterview) PassInterview();
        return PAD_HANDBRAKE;
    }
    if (ChasePlayback) {
        // While this is set ReadPad returns the handbrake before it gets here, so the player's
        // stream is checked in this same call.
        if (!IsChaseOver()) ChaseStreamEnded = 1;
        const PAD_STREAM& player = PadStreams[PLAYER_STREAM];
        if (player.buffer && player.recordsRead >= player.recordCount) {
            ProgramExitCode = CHASE_OVER_EXIT_CODE;
            GameRunning = 0;
            return 0;
        }
    }
    return PAD_HANDBRAKE;
}

// Other streams leave JoystickX and JoystickY alone, so an ordinary chase's lead car doesn't
// disturb the player's stick.
static bool FeedsJoystick(int stream) { return stream == PLAYER_STREAM || (stream == LEAD_STREAM && InGhostLapMode()); }

// Each call uses up one tick of the stream, so it must be called once per tick for each car it
// drives.
int32_t ReadPad(int stream) {
    PAD_STREAM& s = PadStreams[stream];
    if (!s.buffer) return PAD_HANDBRAKE;
    if (ChasePlayback && IsChaseOver()) return PAD_HANDBRAKE;
    // Comes before the end test, so the last record's repeats are played out too. A record with 3
    // repeats answers four calls: the one that reads it and three here.
    if (s.repeatsLeft > 0) {
        s.repeatsLeft--;
        if (FeedsJoystick(stream)) {
            JoystickX = s.stickX;
            JoystickY = s.stickY;
        }
        return s.word;
    }
    // The ghost lap ignores the record count and reads on to the buffer's size, which
    // LoadPadStream may have made larger than the file.
    const bool endless = stream == LEAD_STREAM && InGhostLapMode();
    const bool pastEnd = s.readOffset + PAD_RECORD_BYTES > s.size;
    if (pastEnd || (!endless && s.recordsRead >= s.recordCount)) return EndOfStream();
    const uint8_t* record = s.buffer + s.readOffset;
    s.repeatsLeft = record[0];
    // The word is sign-extended: a stored 0x8001 comes back as 0xFFFF8001, so code testing the
    // upper bits must allow for it.
    s.word = int16_t(uint16_t(record[1] | (record[2] << 8)));
    s.stickX = int8_t(record[3]);
    s.stickY = int8_t(record[4]);
    if (FeedsJoystick(stream)) {
        JoystickX = s.stickX;
        JoystickY = s.stickY;
    }
    s.readOffset += PAD_RECORD_BYTES;
    s.recordsRead++;
    // The terminator is counted in the file, so the last record read follows the last recorded
    // tick, and the position logged here can be set against the one from LogRecordedEnd.
    if (stream == PLAYER_STREAM && ReplayMode == REPLAY_PLAYING && s.recordsRead == s.recordCount)
        LogPlayerAtReplayEnd();
    return s.word;
}

// Live and recorded words both reach the cars through here, which keeps a replay's handling of a
// word the same as the recorded game's.
void DriveCar(int car, uint32_t word) {
    ApplyCarControls(car, word);
    QueueCarDynamics(&Cars[car], 1);
}

static void DriveChase() {
    if (InGhostLapMode()) {
        // Reading the lead stream in this mode overwrites the joystick, so the player's position
        // is put back before it is recorded.
        const int32_t keptX = JoystickX, keptY = JoystickY;
        UpdateGhost();
        JoystickX = keptX;
        JoystickY = keptY;
        RecordPad(PLAYER_STREAM);
        DriveCar(PLAYER_CAR, PlayerPad);
        return;
    }
    // Once the objective is met the lead stream is not read at all and stays at its place.
    const uint32_t lead = MissionState.Objective == OBJECTIVE_MET ? PAD_HANDBRAKE : uint32_t(ReadPad(LEAD_STREAM));
    DriveCar(LEAD_CAR, lead);
    if (TrainingGame && TrainingMode == TRAINING_NO_PLAYER) return;
    // The recorded word replaces the live PlayerPad; otherwise the live one is recorded before it
    // drives the car.
    if (ChasePlayerFromReplay) PlayerPad = uint32_t(ReadPad(PLAYER_STREAM));
    else RecordPad(PLAYER_STREAM);
    DriveCar(PLAYER_CAR, PlayerPad);
}

// Every so often the player's car is noted, in the recorded game and in its replay alike, and
// the notes go to the log at the game's end, so that the two can be compared line by line
// without writing to disk during play.
constexpr uint32_t REPLAY_CHECK_TICKS = 50;
// At one note every 50 ticks this covers 12800 ticks, or half that when the player and the lead
// car are both noted. Later notes are dropped and the earliest kept.
constexpr int REPLAY_CHECK_LIMIT = 256;

struct REPLAY_CHECKPOINT {
    int32_t tick;
    int32_t position[3];
    int32_t heading;
    uint8_t lead;  // the chase's lead car rather than the player's
};
static REPLAY_CHECKPOINT ReplayCheckpoints[REPLAY_CHECK_LIMIT];

static void NoteCar(int car, uint8_t lead) {
    if (ReplayCheckpointCount >= REPLAY_CHECK_LIMIT) return;
    const CAR_STATE& c = Cars[car];
    ReplayCheckpoints[ReplayCheckpointCount++] = {int32_t(TickCounter), {c.position[0], c.position[1], c.position[2]},
                                                  c.heading, lead};
}

// A recorded chase and the chase mission that plays it note the lead car as well.
static void NoteReplayCheckpoint() {
    // Runs before the cars are driven, so a note shows the position at the start of the tick.
    if (TickCounter % REPLAY_CHECK_TICKS != 0) return;
    if (ReplayMode == REPLAY_RECORDING || ReplayMode == REPLAY_PLAYING) NoteCar(PLAYER_CAR, 0);
    if (ChaseRecording || ChasePlayback) NoteCar(LEAD_CAR, 1);
}

static void LogReplayCheckpoints() {
    for (int32_t k = 0; k < ReplayCheckpointCount; k++) {
        const REPLAY_CHECKPOINT& c = ReplayCheckpoints[k];
        char line[160];
        // Both formats take the same arguments in the same order; a change to one must be made to
        // the other.
        std::snprintf(line, sizeof line, c.lead ? "Chase tick %d: lead car at %d %d %d heading %d"
                                                : "Replay tick %d: player at %d %d %d heading %d",
                      c.tick, c.position[0], c.position[1], c.position[2], c.heading);
        WriteDebugLog(line);
    }
    ReplayCheckpointCount = 0;
}

// Each mode drives its cars from one source of words, and a recording mode stores the word before
// using it. In a chase with TRAINING_NO_LEAD no branch is taken, so no car is driven here.
void UpdateReplayInput() {
    NoteReplayCheckpoint();
    RunGhostLapRequests();
    if (ReplayMode == REPLAY_CHASE && !(TrainingGame && TrainingMode == TRAINING_NO_LEAD)) {
        DriveChase();
    } else if (ReplayMode == REPLAY_RECORDING) {
        // In a chase recording the player's controls drive the lead car, and the run is kept in
        // the lead stream.
        if (ChaseRecording) {
            RecordPad(LEAD_STREAM);
            DriveCar(LEAD_CAR, PlayerPad);
        } else {
            RecordPad(PLAYER_STREAM);
            DriveCar(PLAYER_CAR, PlayerPad);
        }
    } else if (ReplayMode == REPLAY_PLAYING) {
        DriveCar(PLAYER_CAR, uint32_t(ReadPad(PLAYER_STREAM)));
    }
}

// ---- The game's end -----------------------------------------------------------------------

static void LogRecordedEnd() {
    const CAR_STATE& car = Cars[PLAYER_CAR];
    char line[160];
    std::snprintf(line, sizeof line, "Replay recorded: %d ticks, player at %d %d %d heading %d", int(TickCounter),
                  car.position[0], car.position[1], car.position[2], car.heading);
    WriteDebugLog(line);
    // Must be read before FinishRecording clears the flag.
    if (RecordingFull) WriteDebugLog("SaveReplayTemp: the pad buffer filled; the replay ends where it filled");
}

static void WritePadFile(const char* path) {
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, path);
    if (!file) return;
    // The same layout LoadPadStream takes apart: tick count, then record count with the analogue
    // flag in its top bit.
    const uint32_t count = PadRecordCount | (AnalogueSteering ? PAD_COUNT_ANALOGUE : 0);
    const int32_t frames = ChaseFrameCount;
    // An empty recording is still a valid file; fwrite of zero bytes returns 0 and would look like
    // a failure.
    const bool written = std::fwrite(&frames, 4, 1, file) == 1 && std::fwrite(&count, 4, 1, file) == 1 &&
                         (PadRecordOffset == 0 || std::fwrite(PadRecordBuffer, PadRecordOffset, 1, file) == 1);
    if (written) CommitSafeWrite(&safe);
    else AbortSafeWrite(&safe);
}

static void FinishRecording() {
    LogRecordedEnd();
    WriteReplayConfig();
    PlayerPad = PAD_END_OF_RECORDING;
    // A full buffer has switched recording off, and RecordPad would then skip the terminator and
    // the pending repeats with it.
    RecordingActive = 1;
    // LeadPadStream must name the stream recorded during the game, as its pending repeats are
    // written out here.
    RecordPad(LeadPadStream);
    RecordingActive = 0;
    RecordingFull = 0;
    if (PlayerStreamLoaded) return;
    WritePadFile(ChaseRecording ? ChasePadsPath : TEMP_PADS_FILE);
    if (ChaseRecording) {
        WriteTrafficPings(ChasePingsPath);
        WriteChaseStartRecords();
        // The player's pads of an earlier game must not stand in for this game's replay.
        RemoveGameFile(TEMP_PADS_FILE);
    }
}

// The order matters: FinishRecording needs the buffer, the pings and ChaseRecording, which picks
// the path, so all three are released or cleared after it. With no buffer, as on a second call, no
// pads are written.
void SaveReplayTemp() {
    ReplayFrameCount = int32_t(TickCounter);
    LogReplayCheckpoints();
    if ((RecordingActive || RecordingFull) && PadRecordBuffer) FinishRecording();
    FreeRecordBuffer();
    FreeTrafficPings();
    FreePadStreams();
    ReplayMode = REPLAY_NONE;
    ChaseRecording = 0;
    ChasePlayback = 0;
    ChasePlayerFromReplay = 0;
}

void DrawRecordIndicator() {
    const bool playerLoaded = PlayerStreamLoaded != 0;
    if (!playerLoaded && !RecordingActive) return;
    SetDebugTextPos(0, 0);
    if (playerLoaded) SetDebugColour(0, 240, 0);
    else SetDebugColour(240, 0, 0);
    PrintDebugText("R");
    // Puts back a fixed colour for the debug text that follows, not the one set before.
    SetDebugColour(240, 240, 160);
}
