// The free drives of the four cities, missions 47..49 and the second variants 146..149 (Miami's
// first, mission 46, is among the kit's missions): each loads its city, starts the player in
// the lane the city's plan chose, and lets the police about. The second variants drive at
// night or in the rain.
#pragma once

#include <string>

// The script of a free-drive mission (46..49, 146..149); empty for any other number.
std::string FreeDriveScript(int mission);
// Writes Scripts/Missions/Mission47..49 and 146..149; 1 on success.
int WriteFreeDriveScripts(const char* outDir);
