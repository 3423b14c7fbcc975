// Recorded chases, ghost laps, traffic pings and the camera key frames of a recording.
#pragma once

#include <cstdint>

#include "vehicles/cars.h"
#include "vehicles/traffic.h"

// A base name of up to 63 characters and a chase number of up to three digits.
constexpr int CHASE_NAME_LENGTH = 68;

extern char ChaseName[CHASE_NAME_LENGTH];
extern int32_t GhostLapStartRequest, GhostLapEndRequest;

// A civilian car as it was created while a chase was recorded. The traffic slot record is kept
// as the bytes the traffic code hands over.
constexpr int TRAFFIC_SLOT_BYTES = 84;
static_assert(sizeof(TRAFFIC_SLOT) == TRAFFIC_SLOT_BYTES);
struct TRAFFIC_PING {
    int32_t frame;
    int32_t slot;
    uint8_t slotRecord[TRAFFIC_SLOT_BYTES];
    CAR_STATE car;
};
static_assert(sizeof(TRAFFIC_PING) == 420);
static_assert(offsetof(TRAFFIC_PING, slotRecord) == 8 && offsetof(TRAFFIC_PING, car) == 92);

constexpr int TRAFFIC_PING_CAPACITY = 2048;

extern TRAFFIC_PING* TrafficPings;
extern int32_t PingCount, PingsRead;

struct CAMERA_KEYFRAME {
    int32_t frame;
    uint8_t mode;
    uint8_t zero[3];
    int32_t values[8];
};
static_assert(sizeof(CAMERA_KEYFRAME) == 40);
constexpr int KEYFRAME_CAPACITY = 512;
extern CAMERA_KEYFRAME CameraKeyFrames[KEYFRAME_CAPACITY];
extern int32_t KeyFrameCount;

extern CAR_STATE LapStartCar, GhostStartCar;
extern BODY_STATE LapStartBody[BODY_BUFFER_COUNT], GhostBody[BODY_BUFFER_COUNT];
extern uint32_t GhostRecordCount;

void ResetChaseState();
void ResetPingCount();
void ResetKeyFrames();
void RecordKeyFrame(int append);
// The ping buffer and the lead car's start for a chase being recorded; 0 when either fails.
int PrepareChaseRecording();
// The start records of a chase recorded without them, written at the recording's end.
void WriteChaseStartRecords();
int AllocTrafficPings();
void FreeTrafficPings();
// 0 when the ping file is missing or damaged; at most the buffer's capacity is read.
int ReadTrafficPings(const char* path);
void WriteTrafficPings(const char* path);
void RecordTrafficPing(int32_t slot, const uint8_t slotRecord[TRAFFIC_SLOT_BYTES]);
// The slot of the car the ping made, its slot record copied out; -1 when none is due.
int32_t ApplyTrafficPing(uint8_t slotRecord[TRAFFIC_SLOT_BYTES]);

void SaveGhostStart();
void MakeGhostFromLastRun(int32_t keep);
void UpdateGhost();
// The script's ghost-lap requests, run at the start of the tick's replay input.
void RunGhostLapRequests();

// ---- Replay helpers nothing in the game calls ----
// Starts at -1; every 450 calls of StepReplayCycle it advances by one.
extern int32_t ReplayCycleIndex;
void StepReplayCycle();
// The free camera's point moved along the camera's view direction, or raised.
void MoveFreeCamera(int32_t step);
void RaiseFreeCamera(int32_t step);
