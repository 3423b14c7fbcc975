// The files beside a replay fed with arbitrary bytes: the first byte chooses the file (the
// set-up ".CFG", the pads ".PADS", the traffic pings ".PINGS", the director's ".CAMS" or the
// waypoint file), the rest is its content. What loads is walked the way playback walks it and
// released again.
#include <cstdint>

#include "interface/DirectorStorage.h"
#include "interface/chases.h"
#include "interface/recording.h"
#include "interface/replays.h"
#include "scratch.h"

static const char* const TargetPaths[] = {"ReplayData\\User\\FUZZ.CFG", "ReplayData\\User\\FUZZ.PADS",
                                          "ReplayData\\Chase\\FUZZ.PINGS", "ReplayData\\User\\FUZZ.CAMS",
                                          "Scripts\\Waypoint.tmp"};

static void WalkCameras() {
    const int32_t length = GetReplayLength();
    for (int32_t frame = -2; frame < 64 && frame <= length + 2; frame++) {
        FindCameraAtFrame(frame);
        FindNearestCamera(frame);
        if (DIRECTOR_CAMERA* camera = CameraForFrame(frame)) FrameDistance(camera, frame);
    }
    FreeDirectorCameras();
    FreeWaypoints();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EnterScratchDirectory("ReplayData\\User");
    static bool ready = false;
    if (!ready) {
        CreateScratchDirectories({"ReplayData\\Chase", "Scripts"});
        ready = true;
    }
    const int target = data[0] % 5;
    for (const char* path : TargetPaths) RemoveGameFile(path);
    WriteScratchFile(TargetPaths[target], data + 1, size - 1);
    switch (target) {
        case 0:
            LoadReplayConfig("FUZZ");
            WalkCameras();
            break;
        case 1:
            if (LoadPadStream(PLAYER_STREAM, TargetPaths[1], PAD_BUFFER_BYTES))
                for (int tick = 0; tick < 300; tick++) ReadPad(PLAYER_STREAM);
            FreePadStreams();
            break;
        case 2:
            if (AllocTrafficPings()) ReadTrafficPings(TargetPaths[2]);
            FreeTrafficPings();
            break;
        case 3:
            LoadDirector(TargetPaths[3]);
            WalkCameras();
            break;
        default:
            LoadWaypoints();
            WalkCameras();
            break;
    }
    return 0;
}
