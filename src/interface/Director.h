// The replay director's state and modes.
#pragma once

#include <cstdint>

// The words of the director's state.
constexpr int DIRECTOR_CAMERA_ID_WORD = 1;  // id of the camera last followed
constexpr int DIRECTOR_FRAME_WORD = 3;      // the replay frame: TickCounter at the tick's start
constexpr int DIRECTOR_FLASH_PHASE_WORD = 5;
constexpr int DIRECTOR_BLINK_WORD = 6;
constexpr int DIRECTOR_SELECTED_ICON_WORD = 7;
constexpr int DIRECTOR_INDICATOR_COUNTER_WORD = 8;
constexpr int DIRECTOR_INDICATOR_PLACE_WORD = 9;
constexpr int DIRECTOR_HIGHLIGHT_WORD = 11;
constexpr int DIRECTOR_SELECT_LATCH_WORD = 13;  // select held since an edit mode began
constexpr int DIRECTOR_MENU_KEYS_WORD = 16;     // 1: single key hits; 0: held keys
constexpr int DIRECTOR_FLASHING_WORD = 17;
constexpr int DIRECTOR_QUIT_WORD = 19;
constexpr int DIRECTOR_TIMELINE_WORD = 20;
constexpr int DIRECTOR_LIVE_SAVED_WORD = 21;
constexpr int DIRECTOR_RUNNING_WORD = 23;  // 1 while replay frames advance, and in a live game
constexpr int DIRECTOR_MODE_WORD = 24;
constexpr int DIRECTOR_MODE_COUNT = 16;

enum DIRECTOR_MODE : int {
    MODE_LIVE = 0,              // a live game: the route is recorded
    MODE_MENU = 1,              // the icon bar; frames stand still
    MODE_STILL = 2,             // frames stand still, no icons
    MODE_AUTO = 3,              // play, making automatic cameras
    MODE_PLAY = 4,              // play with the cameras
    MODE_FRAME_ADVANCE = 5,
    MODE_PLAY_TO_CAMERA = 6,    // five times the speed until the next camera
    MODE_ATTRACT = 7,
    MODE_MOVE_CAMERA = 8,
    MODE_CLOCK = 9,             // the edited camera's start frame
    MODE_TURN_CAMERA = 10,
    MODE_WATCH_REPLAY = 11,     // watched, making automatic cameras
    MODE_MENU_SETTLED = 12,
    MODE_SAVED_REPLAY = 13,     // watched with its stored cameras
    MODE_CREDITS = 14,
    MODE_DEMO_MISSION = 15,
};

struct DIRECTOR_STATE {
    uint32_t words[101];  // mode in word 24; all zero: no director, no cameras, no waypoints
};
static_assert(sizeof(DIRECTOR_STATE) == 404);

extern DIRECTOR_STATE DirectorState;
extern int32_t MenuInputMode;

int SetDirectorMode(int mode, int option, int value);
uint32_t& DirectorWord(int word);

// The automatic director's random numbers, 0..0x7fff; they never touch the simulation's.
void SeedDirectorRandom(uint32_t seed);
int32_t DirectorRandom();
