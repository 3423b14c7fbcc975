// San Francisco's career job: the parcel up the avenue under the police helicopter, the one
// city whose level carries the helicopter's models.
#pragma once

#include <cstdint>
#include <string>

// Where the job puts things, on San Francisco's plan: the player's start lane, the helicopter
// hovering over the avenue ahead of it, and the drop further up the same avenue.
struct FRISCO_JOB_PLACES {
    int32_t startX, startZ, startHeading;
    int32_t chopperX, chopperY, chopperZ;  // y grows downward, as the game's does
    int32_t dropX, dropZ;
};
FRISCO_JOB_PLACES FindFriscoJobPlaces();

// The job's script (the ladder's San Francisco mission), built on San Francisco's plan; the plan
// of the style current before is built again afterwards.
std::string FriscoJobScript();
