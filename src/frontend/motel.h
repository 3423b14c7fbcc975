// The motel room a career waits in between missions.
#pragma once

struct ROOM_OPTION;

// 0..3 the accepted offer of the room's four, -2 a free drive, -1 the player quits.
int RunMotel(ROOM_OPTION* room);
