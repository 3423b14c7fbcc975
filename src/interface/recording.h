// Replays during a game: recording the player's pads, playing them back, the recorded chase
// and the temporary replay written at the game's end.
#pragma once

#include <cstdint>

// One control word held for 1 + repeats ticks, as the ".PADS" file keeps it.
struct PAD_RECORD {
    uint8_t repeats;
    uint8_t word[2];  // the low 16 bits of the control word, little-endian
    int8_t stickX;
    int8_t stickY;
};
static_assert(sizeof(PAD_RECORD) == 5);

constexpr int PAD_STREAM_COUNT = 5;
constexpr int PLAYER_STREAM = 0;
constexpr int LEAD_STREAM = 1;
constexpr uint32_t PAD_RECORD_BYTES = 5;
constexpr uint32_t PAD_BUFFER_BYTES = 0x40000;
// Recording stops here; the one record behind it is kept for the terminator.
constexpr uint32_t PAD_RECORD_LIMIT = 0x3fffc;
constexpr uint32_t PAD_FILE_HEADER_BYTES = 8;
constexpr uint32_t PAD_COUNT_ANALOGUE = 0x80000000u;
// A value no control word takes: recording it closes the stream with its terminator.
constexpr uint32_t PAD_END_OF_RECORDING = 0x10100000u;

struct PAD_STREAM {
    uint8_t* buffer;  // the loaded records; null: no stream
    uint32_t size;    // bytes of records the buffer holds
    uint32_t readOffset;
    uint32_t recordsRead;
    uint32_t recordCount;
    int32_t repeatsLeft;
    int32_t word;
    int32_t stickX, stickY;
    int32_t lastWord;  // recording: the last control word written and its repeats
    int32_t repeatCount;
};

extern PAD_STREAM PadStreams[PAD_STREAM_COUNT];
extern uint8_t* PadRecordBuffer;
extern uint32_t PadRecordOffset, PadRecordCount;
extern uint8_t RecordingActive;
// The buffer filled before the game ended: what it holds is still the game's replay.
extern uint8_t RecordingFull;
extern int32_t RecordStartTick;
extern uint8_t PlayerStreamLoaded;

// Tick count of the recorded chase.
extern int32_t ChaseFrameCount;
// Pad stream of the lead or ghost car while recording.
extern int32_t LeadPadStream;
extern int32_t ChaseRecording;
extern int32_t ChasePlayerFromReplay;
// The chase's files, named at game start.
extern char ChaseLeaderPath[96], ChasePlayerPath[96], ChasePadsPath[96], ChasePingsPath[96];
extern char StartPositionPath[96];

void ResetReplays();
void SwitchOnChaseRecording(const char* name);
void BuildChaseFileNames(int32_t city, int32_t loadedCity);
// Reads a ".PADS" file into the stream; 0 (the stream left empty) when it is missing or damaged.
// Training games give the lead stream room for a ghost lap.
int LoadPadStream(int stream, const char* path, uint32_t capacity);
void LoadUserPads();
void LoadChaseReplay();
int StartRecording();
void ResetRecording();
void RecordPad(int stream);
int32_t ReadPad(int stream);
void DriveCar(int car, uint32_t word);
void UpdateReplayInput();
void SaveReplayTemp();
void FreePadStreams();
void DrawRecordIndicator();
