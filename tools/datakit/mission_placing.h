// Placing Miami's mission designs in another city. A script's start moves by the distance
// between Miami's start lane on its avenue and the city's (the free-drive start for the first
// avenue, the nearest north-running lane as far east for the second), onto the nearest lane
// running north; every other point moves as far as the start did and, where it does not land
// on a road of the city's plan, onto the nearest one: a corner that was a junction in Miami onto
// a junction, anything else onto a lane or a junction. Points up the start avenue keep their
// driving distance, because a street runs straight across the whole city.
#pragma once

#include <string>

// Builds the city's plan (and Miami's first, to tell junctions from lanes); the plan stays the
// city's until EndMissionPlacing.
void BeginMissionPlacing(int city);
// Miami's script placed in the city begun; a trail it loads is renamed "TRAIL<mission>.DAT" and
// its file's bytes are returned in *trailName and *trailBytes (empty when it loads none).
std::string PlaceMissionScript(const std::string& script, int mission, std::string* trailName,
                               std::string* trailBytes);
// Builds Miami's plan again for the writers that follow.
void EndMissionPlacing();
