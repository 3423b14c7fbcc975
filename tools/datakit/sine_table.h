// "FSIN.DAT": a full turn of sines, 4096 little-endian floats.
#pragma once

// Writes outDir/FSIN.DAT; 1 on success.
int WriteSineTable(const char* outDir);
