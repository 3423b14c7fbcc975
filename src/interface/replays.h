// A replay's set-up: the record written beside the pad stream at the end of a recorded game, and
// read back to start the same game again.
#pragma once

#include <cstddef>
#include <cstdint>

// 0 none, 1 recording, 2 playing back, 3 chase (the lead car from a file).
constexpr uint8_t REPLAY_NONE = 0;
constexpr uint8_t REPLAY_RECORDING = 1;
constexpr uint8_t REPLAY_PLAYING = 2;
constexpr uint8_t REPLAY_CHASE = 3;
extern uint8_t ReplayMode;

// Kinds of game a set-up describes.
constexpr int32_t REPLAY_KIND_FREE_DRIVE = 0;
constexpr int32_t REPLAY_KIND_MISSION = 1;
constexpr int32_t REPLAY_KIND_CHASE = 2;

// Written and read byte for byte (little-endian). The chase lead car's captured position is
// kept as three integers whose bytes lie scattered over the record.
struct REPLAY_CONFIG {
    int32_t kind;
    int32_t place;       // the city (free drive) or the mission number
    int32_t chaseIndex;  // chase missions: the chase file's number
    int32_t carModel;
    uint8_t night, raining, snowing, lightning, fog;
    uint8_t leadX012[3];
    uint8_t zero24[12];
    int32_t frameCount;
    uint8_t interview, gameType, chasePlayer, useLastPosition;
    int32_t startPosition[3];
    int32_t startFelony;
    int32_t startHeading;
    int32_t maxPedestrians;
    int32_t startDamage[6];
    int32_t startTotalDamage;
    uint8_t maxTraffic;
    uint8_t leadX3;
    uint8_t leadY01[2];
    uint8_t copDifficulty;
    uint8_t leadY23[2];
    uint8_t leadZ0;
    uint8_t handlingAssist;
    uint8_t leadZ123[3];
    int32_t carChoiceAndCheats[7];
};
static_assert(sizeof(REPLAY_CONFIG) == 136);
static_assert(offsetof(REPLAY_CONFIG, carModel) == 12 && offsetof(REPLAY_CONFIG, night) == 16);
static_assert(offsetof(REPLAY_CONFIG, leadX012) == 21 && offsetof(REPLAY_CONFIG, frameCount) == 36);
static_assert(offsetof(REPLAY_CONFIG, interview) == 40 && offsetof(REPLAY_CONFIG, useLastPosition) == 43);
static_assert(offsetof(REPLAY_CONFIG, startPosition) == 44 && offsetof(REPLAY_CONFIG, startHeading) == 60);
static_assert(offsetof(REPLAY_CONFIG, maxPedestrians) == 64 && offsetof(REPLAY_CONFIG, startDamage) == 68);
static_assert(offsetof(REPLAY_CONFIG, startTotalDamage) == 92 && offsetof(REPLAY_CONFIG, maxTraffic) == 96);
static_assert(offsetof(REPLAY_CONFIG, leadX3) == 97 && offsetof(REPLAY_CONFIG, copDifficulty) == 100);
static_assert(offsetof(REPLAY_CONFIG, leadZ0) == 103 && offsetof(REPLAY_CONFIG, handlingAssist) == 104);
static_assert(offsetof(REPLAY_CONFIG, leadZ123) == 105 && offsetof(REPLAY_CONFIG, carChoiceAndCheats) == 108);

constexpr int REPLAY_NAME_CHARS = 63;
constexpr int REPLAY_PATH_LENGTH = 96;

extern REPLAY_CONFIG ReplayConfig;
extern char ReplayName[REPLAY_NAME_CHARS + 1];
extern int32_t ReplayFrameCount;
// The pad and director files of the replay being prepared or watched.
extern char ReplayPadsPath[REPLAY_PATH_LENGTH];
extern char ReplayCamsPath[REPLAY_PATH_LENGTH];

// The lead car's position as the record keeps it, and back.
void PackReplayCarPosition(REPLAY_CONFIG* config, const float position[3]);
void UnpackReplayCarPosition(const REPLAY_CONFIG* config, float position[3]);
// Fills ReplayConfig from the game that ends and writes "ReplayData\User\$TEMP$.CFG".
void WriteReplayConfig();
// Prepares the next game to replay the named replay; 1 when it can be played.
int LoadReplayConfig(const char* name);
