// The replay director's state and mode switch.
#include "interface/Director.h"

#include <cstdlib>
#include <ctime>

#include "interface/DirectorStorage.h"
#include "platform/general.h"
#include "platform/sound.h"

constexpr int QUIT_ON_PAUSE_WORD = 19;

DIRECTOR_STATE DirectorState;
int32_t MenuInputMode;

int SetDirectorMode(int mode, int option, int value) {
    (void)value;
    std::srand(unsigned(std::time(nullptr)));
    if (mode < 0 || mode >= DIRECTOR_MODE_COUNT) {
        WriteDebugLog("SetDirectorMode: Illegal mode identifier provided, function failed.\n");
        return int(DirectorState.words[DIRECTOR_MODE_WORD]);
    }
    int previous = int(DirectorState.words[DIRECTOR_MODE_WORD]);
    if (mode == 0) {
        if (option != 1) {
            FreeDirectorCameras();
            FreeWaypoints();
            MenuInputMode = 0;
            RestoreSound();
        }
        DirectorState.words[DIRECTOR_RUNNING_WORD] = 1;
        DirectorState.words[QUIT_ON_PAUSE_WORD] = 0;
    }
    // The replays that simply play: frames advance; the demos end at a pause request.
    if (mode == 7 || mode == 11 || mode == 13 || mode == 14 || mode == 15) DirectorState.words[DIRECTOR_RUNNING_WORD] = 1;
    if (mode == 7 || mode == 14 || mode == 15) DirectorState.words[QUIT_ON_PAUSE_WORD] = mode == 14 ? 0 : 1;
    DirectorState.words[DIRECTOR_MODE_WORD] = uint32_t(mode);
    return previous;
}
