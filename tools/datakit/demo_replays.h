// The replays of the four demo missions the training screen starts (mission 200 "I_TRAINDEMO0",
// 250..252 "DESERTDEMO1".."DESERTDEMO3"): each a set-up record, its pad stream and its director
// file in ReplayData/Demo, and the demo mission's script. They drive on the training level:
// away down the start street, weaving through the cones.
#pragma once

#include "datakit/map_lumps.h"

LUMP_BYTES EncodeDemoReplayConfig(int ticks);
LUMP_BYTES EncodeDemoPads(int variant, int ticks);
LUMP_BYTES EncodeDemoDirector(int ticks);
// Writes the four demos; 1 on success.
int WriteDemoReplays(const char* outDir);
