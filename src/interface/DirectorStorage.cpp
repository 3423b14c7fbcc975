// Director cameras, the recorded route and the director file.
#include "interface/DirectorStorage.h"

#include <cstdio>

#include "frontend/gvars.h"
#include "host/files.h"
#include "platform/file.h"

int32_t DirectorCameraCount;
int32_t WaypointCount;

void FreeDirectorCameras() { DirectorCameraCount = 0; }

void FreeWaypoints() { WaypointCount = 0; }

void RemoveWaypointFile() { RemoveGameFile("Scripts\\Waypoint.tmp"); }

static void PutChunkHeader(FILE* file, const char* id, uint32_t size, uint32_t version) {
    std::fwrite(id, 1, 4, file);
    std::fwrite(&size, 4, 1, file);
    std::fwrite(&version, 4, 1, file);
}

// The director file of a drive without cameras: the replay length, no route, no cameras.
int FinishDirector(const char* path) {
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, path);
    if (!file) return 0;
    int32_t length = TickCounter > 4 ? int32_t(TickCounter - 4) : 0;
    int32_t none = 0;
    PutChunkHeader(file, "DRLP", 12 + 16 + 16 + 16, 1);
    PutChunkHeader(file, "RPDR", 16, 1);
    std::fwrite(&length, 4, 1, file);
    PutChunkHeader(file, "WYPT", 16, 1);
    std::fwrite(&none, 4, 1, file);
    PutChunkHeader(file, "RCAM", 16, 2);
    std::fwrite(&none, 4, 1, file);
    return CommitSafeWrite(&safe);
}
