// The front end's main loop.
#pragma once

#include <cstdint>

// 1 while the controls screen waits for a joystick button to bind.
extern uint32_t JoystickBindWait;

void RunFrontEnd();

// ---- The 2D front end's frame buffer (a temporary until the front end's screens exist) --------

constexpr int FRAME_BUFFER_WIDTH = 640;
constexpr int FRAME_BUFFER_HEIGHT = 480;

// 1 while the 2D front end runs: text is then copied into FrameBuffer8 instead of drawn.
extern uint32_t FrontEnd2D;
// One palette index per pixel, rows FRAME_BUFFER_WIDTH apart.
extern uint8_t FrameBuffer8[FRAME_BUFFER_WIDTH * FRAME_BUFFER_HEIGHT];
extern uint8_t FrameKeyColour;  // the index that keyed copies leave out
// Indexed by destination index x 256 + source index.
extern uint8_t BlendTable[256 * 256];

// Copies the rectangle at (u, v) of an 8-bit texture page (u and v wrap at 256) to (x, y) of
// FrameBuffer8, leaving the key colour out; what falls outside the buffer is cut.
void BlitTextureRect(int x, int y, int page, int u, int v, int width, int height);
// The same rectangle, each destination pixel d becoming BlendTable[d x 256 + s].
void BlitTextureRectBlended(int x, int y, int page, int u, int v, int width, int height);
