// The trailblazer trail: cones laid along a recorded route, hit in order, each worth a second.
#pragma once

#include <cstdint>

struct TRAIL_CONE {
    int32_t index;
    int32_t x, y, z, w;  // y growing downward: the negated ground height; w always 0
};
static_assert(sizeof(TRAIL_CONE) == 20);

// The cones ahead of NextTrailCone that are looked at and drawn.
constexpr int TRAIL_LOOKAHEAD = 5;
constexpr int32_t TRAIL_HIT_DISTANCE = 500;
// Hitting this cone's predecessor, cone 99, completes the trail.
constexpr int32_t TRAIL_LAST_CONE = 100;
constexpr int32_t TRAIL_CONE_BONUS_FRAMES = 50;
constexpr int TRAIL_KNOCKED_SLOTS = 4;
// The most cones a file may give.
constexpr int32_t MAX_TRAIL_CONES = 65536;
// The cone model drawn in the trail test mode.
constexpr int32_t TRAIL_TEST_MODEL = 426;

extern TRAIL_CONE* TrailCones;
extern int32_t NextTrailCone;
extern int32_t RecordedConeCount;
// The trail test: every cone drawn with the test model, none ever hit.
extern int32_t TrailTestMode;

// The trail recorder, a developer's tool: while RecordTrail is set (with the debug keys) a game
// writes "TRAIL.DAT" along the player's drive, F5 starting the cones and F6 pausing them, a cone
// every TrailConeInterval + 1 ticks (at least every 2), at most TRAIL_LAST_CONE of them.
extern int32_t RecordTrail;
extern int32_t TrailConeInterval;
constexpr int32_t TRAIL_CONE_INTERVAL = 24;
// Opens the file the cones go to; 0 (logged) when it cannot be made.
int OpenTrailRecording();
// One tick of the recorder.
void RecordTrailCone();
// Ends the file and puts it in place, logging its last cone and where the car ended; a game
// that recorded no cone leaves the old file as it was.
void FinishTrailRecording();

// 1 when the trail was read.
int LoadTrail(const char* path);
int LoadDefaultTrail();
void CheckTrailCones(TRAIL_CONE* trail);
void DrawTrailCones(TRAIL_CONE* trail);
void FreeTrail();
