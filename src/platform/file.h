// Whole-file reading and writing, the loading bar that large reads advance, the CD-drive search,
// and the safe writer behind every file the player keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern int32_t LoadProgressTotal;
extern int32_t LoadProgressBytes;
extern int32_t LoadProgressNextRedraw;
extern int32_t LoadProgressActive;
extern int32_t LoadBarX, LoadBarY, LoadBarWidth, LoadBarHeight;
extern int32_t LoadProgressDraws;  // bars drawn since start-up

constexpr int32_t LOAD_PROGRESS_STEP = 131072;
constexpr size_t READ_CHUNK_BYTES = 65535;

int32_t GetFileLength(FILE* file);
// Reads the whole file into buffer, at most capacity bytes; 0 when it does not open, is longer
// than the buffer or reads short.
int32_t LoadFileInto(const char* name, void* buffer, size_t capacity);
void* LoadFile(const char* name);
void* LoadFileWithLength(const char* name, int32_t* length);
int SaveFile(const char* name, const void* buffer, int32_t length);
// 1 when every byte asked for was read.
int ReadWithProgress(void* buffer, size_t elementSize, size_t elementCount, FILE* file);

void BeginLoadProgress(int32_t expected, int32_t x, int32_t y, int32_t width, int32_t height);
void EndLoadProgress();
void DrawLoadProgress();
float GetLoadProgressFraction();

int FindCDDrive(const char* relativePath, char* root);

// A file written beside its target, flushed to the disk and renamed into place on success, so a
// crash, a power loss or a failed write never leaves a damaged file; the directory is created
// when it is missing.
struct SAFE_FILE {
    FILE* file;
    char path[260];
    char temporary[272];
};
FILE* BeginSafeWrite(SAFE_FILE* safe, const char* path);
int CommitSafeWrite(SAFE_FILE* safe);  // 1 when the file is in place
void AbortSafeWrite(SAFE_FILE* safe);  // the target is left as it was
// The log line and the standard-error line of a save that failed; each of the three calls above
// writes them itself when it fails.
void ReportFailedSave(const char* path, const char* reason);
