// The game's paths ("Scripts\Missions\Mission1.dms", "REPLAYDATA\USER\$TEMP$.CAMS") on the real
// tree: backslashes or slashes, any letter case, "C:\" for the working directory and "D:\" for the
// CD directory. Existing names are matched without regard to case; new names take the spelling
// the game gave.
#pragma once

#include <cstddef>
#include <cstdio>

// Writes the host path for a game path into out; 0 when it does not fit.
int ResolveGamePath(const char* gamePath, char* out, size_t outSize);
// fopen on a resolved path; a 't' in the mode is dropped (Linux text mode is binary).
FILE* OpenGameFile(const char* gamePath, const char* mode);
int RemoveGameFile(const char* gamePath);    // 1 when removed
int RenameGameFile(const char* from, const char* to);  // 1 when renamed, replacing any target
int CreateGameDirectory(const char* gamePath);  // 1 when it exists afterwards
int GameFileExists(const char* gamePath);
// Flush what was written to the file down to the disk; 1 when the disk holds it.
int SyncGameFile(FILE* file);
// Flush the directory holding the game path, so a rename into it survives a power loss.
int SyncGameDirectoryOf(const char* gamePath);
