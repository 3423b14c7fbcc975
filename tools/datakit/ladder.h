// The kit's career, "DATA\MLADDER.DML", over the kit's missions.
#pragma once

extern const char* const KitLadderText;

// Writes outDir/DATA/MLADDER.DML; 1 on success.
int WriteLadderFile(const char* outDir);
