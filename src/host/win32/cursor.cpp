#include <SDL.h>

#include "internal.h"

// The game only shows or hides the one arrow, so every stock name gets the same handle.
struct HostCursor {
    int unused;
};
struct HostIcon {
    int unused;
};
struct HostBrush {
    int unused;
};

namespace {

HostCursor arrowCursor{};
HostIcon applicationIcon{};
HostBrush stockBrush{};
HCURSOR currentCursor = &arrowCursor;

}  // namespace

namespace host {

void ApplyCursorVisibility() {
    if (IsVideoReady()) SDL_ShowCursor(currentCursor ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace host

HCURSOR LoadCursorA(HINSTANCE, uintptr_t) { return &arrowCursor; }

HICON LoadIconA(HINSTANCE, uintptr_t) { return &applicationIcon; }

HBRUSH GetStockObject(int) { return &stockBrush; }

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = currentCursor;
    currentCursor = cursor;
    host::ApplyCursorVisibility();
    return previous;
}
