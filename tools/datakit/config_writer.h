// The sample "config.dat" of the data kit: the game's defaults on the Glide device.
#pragma once

// Writes outDir + "/config.dat"; 1 when it is in place.
int WriteDefaultConfig(const char* outDir);
