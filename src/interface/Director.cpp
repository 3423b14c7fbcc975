// The replay director's state and mode switch.
#include "interface/Director.h"

#include <cstdlib>
#include <ctime>

#include "interface/DirectorStorage.h"
#include "platform/general.h"
#include "platform/sound.h"

DIRECTOR_STATE DirectorState;
int32_t MenuInputMode;

int SetDirectorMode(int mode, int option, int value) {
    (void)option;
    (void)value;
    std::srand(unsigned(std::time(nullptr)));
    if (mode < 0 || mode >= DIRECTOR_MODE_COUNT) {
        WriteDebugLog("SetDirectorMode: Illegal mode identifier provided, function failed.\n");
        return int(DirectorState.words[DIRECTOR_MODE_WORD]);
    }
    int previous = int(DirectorState.words[DIRECTOR_MODE_WORD]);
    if (mode == 0) {
        FreeDirectorCameras();
        FreeWaypoints();
        MenuInputMode = 0;
        RestoreSound();
        DirectorState.words[DIRECTOR_RUNNING_WORD] = 1;
    }
    DirectorState.words[DIRECTOR_MODE_WORD] = uint32_t(mode);
    return previous;
}
