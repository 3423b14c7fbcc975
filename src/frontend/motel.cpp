// The motel room. The 3D hub with its answering machine is not here yet: the room accepts its
// first mission offer at once, so a career runs from mission to mission.
#include "frontend/motel.h"

#include "frontend/ladder.h"
#include "platform/general.h"

int RunMotel(ROOM_OPTION* room) {
    for (int i = 0; i < ROOM_OPTION_COUNT; i++)
        if (room[i].flags & OPTION_MISSION) return i;
    WriteDebugLog("RunMotel: the room offers no mission; the career ends");
    return -1;
}
