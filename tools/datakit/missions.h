// The kit's mission scripts, "Scripts\Missions\Mission%d.dms": a drive to a target, a timed run
// of drops, a chase and the free drive of the sample city.
#pragma once

#include <cstdint>
#include <string>

struct KIT_MISSION {
    int32_t number;
    const char* text;
};

constexpr int KIT_MISSION_COUNT = 16;
extern const KIT_MISSION KitMissions[KIT_MISSION_COUNT];

// The drive to a target: where the car must go, and the seconds it has.
constexpr int32_t KIT_DRIVE_MISSION = 1;
constexpr int32_t KIT_DRIVE_TARGET_X = 23250;
constexpr int32_t KIT_DRIVE_TARGET_Z = 3750;
constexpr int32_t KIT_DRIVE_SECONDS = 60;
constexpr int32_t KIT_TIMED_RUN_MISSION = 2;
constexpr int32_t KIT_CHASE_MISSION = 3;
// Free drive in Miami, as the take-a-ride screen numbers it.
constexpr int32_t KIT_FREE_DRIVE_MISSION = 46;
// The secret options' mission, the ride through Newcastle (written apart from these).
constexpr int32_t KIT_SECRET_MISSION = 261;

// A trail of cones up a lane, in the data directory's root where LOADTRAIL looks: every 1500
// units from z0 to z1 at x, on the ground, then the end marker.
struct KIT_TRAIL {
    const char* name;
    int32_t x, z0, z1;
};
constexpr int KIT_TRAIL_COUNT = 2;
extern const KIT_TRAIL KitTrails[KIT_TRAIL_COUNT];
// The trail file's bytes, on the ground of the plan built last.
std::string EncodeTrail(const KIT_TRAIL& trail);

// A script with the level's numbers put in for its "@NAME@" tokens.
std::string ExpandMissionScript(const char* text);

// Writes outDir/Scripts/Missions/Mission%d.dms for each; 1 on success.
int WriteMissionScripts(const char* outDir);
