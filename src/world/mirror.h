// The rear-view mirror: the scene drawn a second time from the player's car looking back, into
// a strip at the top of the screen, with its own far distance, span table and lights.
#pragma once

#include <cstdint>

// Where the mirror's view lies on a screen of that size at a view scale, in pixels.
struct MIRROR_WINDOW {
    int32_t width, height;  // the screen size the pass draws with
    int32_t x, y;           // the view window's offset from the screen's centre
};
MIRROR_WINDOW GetMirrorWindow(int32_t screenWidth, int32_t screenHeight, float viewScale);

// The mirrored camera looks the other way: the lights' camera depth changes sign.
void MirrorDynamicLights();
// 1 while nothing may be drawn in the mirror (a finished interview, a cut-scene, the director,
// the fly-by, the explosion).
int IsMirrorHidden();
void DrawMirror();
