// Full-screen pictures of the front end and the loading screen.
#pragma once

// Shows a 640 x 480 24-bit picture in every buffer of the swap chain, waiting for a key when
// asked; 0 when it cannot allocate.
int ShowBitmap(const char* path, int waitForKey);
