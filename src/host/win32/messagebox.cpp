/*
 * Shows the game's message boxes through SDL, or writes them to standard error when the run is
 * headless or SDL fails; either way the answer is OK, whatever buttons the type asks for.
 */
#include <SDL.h>

#include <cstdio>

#include "host/host.h"
#include "internal.h"

namespace {

constexpr UINT kIconMask = 0x000000F0;
constexpr UINT kIconWarning = 0x00000030;
constexpr UINT kIconQuestion = 0x00000020;

Uint32 SdlBoxKind(UINT type) {
    // Only the icon bits count: a type of 0x34 is cut to 0x30, a warning.
    switch (type & kIconMask) {
        case MB_ICONERROR:
            return SDL_MESSAGEBOX_ERROR;
        case kIconWarning:
        case kIconQuestion:
            return SDL_MESSAGEBOX_WARNING;
        default:
            return SDL_MESSAGEBOX_INFORMATION;
    }
}

void WriteToStandardError(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    // Windows titles a box without a caption "Error".
    if (!caption) caption = "Error";
    if (!text) text = "";
    if (IsHostHeadless() ||
        SDL_ShowSimpleMessageBox(SdlBoxKind(type), caption, text, host::GetSdlWindow(owner)) != 0)
        WriteToStandardError(caption, text);
    return IDOK;
}
