#include <SDL.h>

#include "host/host.h"
#include "internal.h"

namespace {

bool videoReady = false;

void ChooseVideoDriver() {
    // Override, so that a stray SDL_VIDEODRIVER in the environment cannot put a headless run
    // on a real display.
    if (IsHostHeadless()) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    // The game switches the screen saver itself (SPI_SETSCREENSAVEACTIVE); SDL must not
    // decide for it behind its back.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

}  // namespace

namespace host {

bool EnsureVideo() {
    if (videoReady) return true;
    ChooseVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoReady = true;
    ApplyCursorVisibility();
    ApplyScreenSaverSetting();
    return true;
}

bool IsVideoReady() { return videoReady; }

}  // namespace host
