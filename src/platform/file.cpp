// Whole-file reading and writing, the loading bar, the CD-drive search and the safe writer.
#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "Engine/3dfx/screen.h"
#include "host/files.h"
#include "host/win32.h"
#include "platform/draw2d.h"
#include "platform/general.h"

// Loads and saves whole files, counts the bytes read to drive a loading bar, looks for a CD drive
// that holds a given file, and replaces files by way of a temporary. The loaders measure a file
// and read it through ReadWithProgress, which redraws the bar only between BeginLoadProgress and
// EndLoadProgress. A save calls BeginSafeWrite, writes to the stream it returns, and ends with
// CommitSafeWrite or AbortSafeWrite, either of which closes the stream. The progress state is
// global, so there is one bar at a time.
int32_t LoadProgressTotal;
int32_t LoadProgressBytes;
int32_t LoadProgressNextRedraw;
int32_t LoadProgressActive;
int32_t LoadBarX, LoadBarY, LoadBarWidth, LoadBarHeight;
int32_t LoadProgressDraws;

// Leaves the stream at its start, ready for reading. A failure or a length above INT32_MAX gives
// 0, the same as an empty file.
int32_t GetFileLength(FILE* file) {
    std::fseek(file, 0, SEEK_END);
    long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return length < 0 || length > INT32_MAX ? 0 : int32_t(length);
}

int32_t LoadFileInto(const char* name, void* buffer, size_t capacity) {
    FILE* file = OpenGameFile(name, "rb");
    if (!file) return 0;
    int32_t length = GetFileLength(file);
    // A file larger than the buffer is refused before anything is read. The caller gets 0 for a
    // missing, oversized, short or empty file alike, and after a short read the buffer may be
    // partly filled.
    int ok = size_t(length) <= capacity && ReadWithProgress(buffer, size_t(length), 1, file);
    std::fclose(file);
    return ok ? length : 0;
}

void* LoadFileWithLength(const char* name, int32_t* length) {
    FILE* file = OpenGameFile(name, "rb");
    if (!file) return nullptr;
    int32_t size = GetFileLength(file);
    // Set before the block is allocated and read, so it can be nonzero beside a null result, and
    // it is untouched when the file cannot be opened. Callers must test the pointer, which is null
    // for an empty file too.
    if (length) *length = size;
    void* block = size > 0 ? AllocateMemory(size, __FILE__, __LINE__) : nullptr;
    if (block && !ReadWithProgress(block, size_t(size), 1, file)) {
        FreeMemory(block);
        block = nullptr;
    }
    std::fclose(file);
    return block;
}

void* LoadFile(const char* name) { return LoadFileWithLength(name, nullptr); }

int SaveFile(const char* name, const void* buffer, int32_t length) {
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, name);
    if (!file) return 0;
    // An empty save is abandoned, so it never replaces the old file with an empty one.
    if (length <= 0 || std::fwrite(buffer, size_t(length), 1, file) != 1) {
        AbortSafeWrite(&safe);
        return 0;
    }
    return CommitSafeWrite(&safe);
}

// Large single elements are read in pieces so the bar can follow them. Every read counts, not
// only a level's, so a long session stops counting at the largest count instead of overflowing.
static size_t ReadCounted(void* buffer, size_t bytes, FILE* file) {
    size_t got = std::fread(buffer, 1, bytes, file);
    // Comparing with the room left avoids a signed overflow: at 2147483000 the room is 647, so a
    // read of 1000 bytes sets the count to INT32_MAX.
    const size_t room = size_t(INT32_MAX - LoadProgressBytes);
    LoadProgressBytes = got > room ? INT32_MAX : LoadProgressBytes + int32_t(got);
    return got;
}

// Unlike fread it answers 1 or 0 for the whole request, not a count of elements; a request for no
// bytes succeeds.
int ReadWithProgress(void* buffer, size_t elementSize, size_t elementCount, FILE* file) {
    size_t wanted = elementSize * elementCount;
    size_t got = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (elementCount != 1) {
        got = ReadCounted(bytes, wanted, file);
    } else {
        while (got < wanted) {
            size_t piece = std::min(wanted - got, READ_CHUNK_BYTES);
            size_t read = ReadCounted(bytes + got, piece, file);
            got += read;
            // A short piece means the end of the file or an error; without this the loop could
            // spin forever.
            if (read < piece) break;
        }
    }
    if (LoadProgressBytes > LoadProgressNextRedraw && LoadProgressActive == 1) DrawLoadProgress();
    return got == wanted;
}

// Counting restarts from 0 here. With an expected size of 0 or less the bar is never drawn.
void BeginLoadProgress(int32_t expected, int32_t x, int32_t y, int32_t width, int32_t height) {
    LoadProgressTotal = expected;
    LoadBarX = x;
    LoadBarY = y;
    LoadBarWidth = width;
    LoadBarHeight = height;
    LoadProgressBytes = 0;
    LoadProgressNextRedraw = LOAD_PROGRESS_STEP;
    LoadProgressActive = 1;
}

void EndLoadProgress() { LoadProgressActive = 0; }

float GetLoadProgressFraction() {
    if (LoadProgressBytes == 0 || LoadProgressTotal <= 0) return 0.0f;
    return float(LoadProgressBytes) / float(LoadProgressTotal);
}

void DrawLoadProgress() {
    // Keeps the fraction from passing 1 when more is read than expected, and guarantees a positive
    // total below.
    if (LoadProgressBytes >= LoadProgressTotal) return;
    LoadProgressNextRedraw = LoadProgressBytes + LOAD_PROGRESS_STEP;
    if (LoadProgressNextRedraw > LoadProgressTotal) LoadProgressNextRedraw = LoadProgressTotal;
    float fraction = GetLoadProgressFraction();
    ClearScreen();
    DrawSplitGradientRect(float(LoadBarX), float(LoadBarY), fraction * float(LoadBarWidth), float(LoadBarHeight), 0, 0, 0,
                          0, 255, 0);
    SwapScreen();
    LoadProgressDraws++;
}

int FindCDDrive(const char* relativePath, char* root) {
    char drives[256];
    // The list is a run of null-ended strings closed by an empty one, hence the loop's step and
    // end test. A length as large as the buffer means the list did not fit.
    DWORD length = GetLogicalDriveStringsA(sizeof drives, drives);
    if (length == 0 || length >= sizeof drives) return 0;
    for (const char* drive = drives; *drive; drive += std::strlen(drive) + 1) {
        if (GetDriveTypeA(drive) != DRIVE_CDROM) continue;
        char path[256];
        int written = std::snprintf(path, sizeof path, "%s%s", drive, relativePath);
        if (written < 0 || size_t(written) >= sizeof path) continue;
        if (FILE* file = OpenGameFile(path, "rb")) {
            std::fclose(file);
            // The root keeps its trailing backslash, as in D:\, and is left untouched when no
            // drive matches.
            std::strcpy(root, drive);
            return 1;
        }
    }
    return 0;
}

// The directory part of a game path, without its last separator; empty when there is none.
static void GetGameDirectory(const char* path, char* directory, size_t size) {
    const char* end = nullptr;
    for (const char* c = path; *c; c++)
        if (*c == '\\' || *c == '/') end = c;
    // A path whose only separator comes first also gives an empty directory, and BeginSafeWrite
    // then creates none.
    size_t length = end ? size_t(end - path) : 0;
    if (length >= size) length = size - 1;
    std::memcpy(directory, path, length);
    directory[length] = 0;
}

void ReportFailedSave(const char* path, const char* reason) {
    char line[400];
    std::snprintf(line, sizeof line, "SaveFile: %s was not saved (%s); the old file is kept", path, reason);
    WriteDebugLog(line);
    if (!DebugLogOnStandardError()) std::fprintf(stderr, "varnix: %s was not saved: %s\n", path, reason);
}

// With errno still 0 the text would report success, so an input/output error is named instead.
static const char* DescribeError(int error) { return std::strerror(error != 0 ? error : EIO); }

// A NAME.tmp left by an earlier run is removed first: it may be read-only or a link, and the
// new file must be ours alone.
FILE* BeginSafeWrite(SAFE_FILE* safe, const char* path) {
    // Cleared first, so that a commit after a failed begin just returns 0.
    safe->file = nullptr;
    int pathLength = std::snprintf(safe->path, sizeof safe->path, "%s", path);
    int tempLength = std::snprintf(safe->temporary, sizeof safe->temporary, "%s.tmp", path);
    // snprintf returns the length it needed, so a value at or above the size means the name was
    // cut and would point to another file.
    if (pathLength < 0 || size_t(pathLength) >= sizeof safe->path || tempLength < 0 ||
        size_t(tempLength) >= sizeof safe->temporary) {
        ReportFailedSave(path, "the name is too long");
        return nullptr;
    }
    char directory[sizeof safe->path];
    GetGameDirectory(path, directory, sizeof directory);
    errno = 0;
    if (directory[0] && !CreateGameDirectory(directory)) {
        ReportFailedSave(path, "its directory cannot be created");
        return nullptr;
    }
    RemoveGameFile(safe->temporary);
    errno = 0;
    safe->file = OpenGameFile(safe->temporary, "wb");
    if (!safe->file) ReportFailedSave(path, DescribeError(errno));
    return safe->file;
}

// The file reaches the disk before the rename and the rename before the directory is flushed,
// so a power loss leaves the old file or the new one.
static int FlushSafeFile(FILE* file) {
    errno = 0;
    // ferror catches a write that failed earlier even if this flush succeeds; only a clean stream
    // is synced.
    return std::fflush(file) == 0 && !std::ferror(file) && SyncGameFile(file);
}

int CommitSafeWrite(SAFE_FILE* safe) {
    if (!safe->file) return 0;
    int ok = FlushSafeFile(safe->file);
    // Saved at once, because closing and removing the file can change errno.
    int error = errno;
    // The stream is closed in either case, but its error counts only if the flush succeeded, so
    // the first failure is the one reported.
    if (std::fclose(safe->file) != 0 && ok) {
        ok = 0;
        error = errno;
    }
    safe->file = nullptr;
    if (ok) {
        errno = 0;
        if (RenameGameFile(safe->temporary, safe->path)) {
            // Some file systems cannot flush a directory; the file is in place all the same.
            SyncGameDirectoryOf(safe->path);
            return 1;
        }
        error = errno;
    }
    RemoveGameFile(safe->temporary);
    ReportFailedSave(safe->path, DescribeError(error));
    return 0;
}

void AbortSafeWrite(SAFE_FILE* safe) {
    // Read before fclose can change it. It is used only if the stream itself failed; otherwise the
    // caller gave up for its own reason, as SaveFile does for a length of 0.
    const int error = errno;
    const bool failedWrite = safe->file && std::ferror(safe->file);
    if (safe->file) std::fclose(safe->file);
    safe->file = nullptr;
    RemoveGameFile(safe->temporary);
    ReportFailedSave(safe->path, failedWrite ? DescribeError(error) : "what it holds could not be gathered");
}
