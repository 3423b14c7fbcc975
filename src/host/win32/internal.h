// What the parts of the host's Win32 stand-in share among themselves. The game never sees this
// header; the other stand-ins (the Glide and DirectX ones) may, to find the SDL window of a HWND.
#pragma once

#include <cstdint>
#include <string>

#include "host/win32.h"

struct SDL_Window;

namespace host {

// Environment switches; "1" turns them on.
bool IsWindowedRequested();
// The directory that stands for the CD-ROM (VARNIX_CDROM, default "cdrom" in the working directory).
std::string GetCdDirectory();
bool IsDirectory(const std::string& path);

// SDL's video starts on first use (the dummy driver when headless); false when it cannot.
bool EnsureVideo();
bool IsVideoReady();
// Settings the game may make before video starts, applied when it does.
void ApplyCursorVisibility();
void ApplyScreenSaverSetting();

// The SDL window behind a live HWND, or null.
SDL_Window* GetSdlWindow(HWND window);
HWND FindWindowOfSdlId(uint32_t sdlWindowId);
// The first live window: the one the harness closes and host-wide events go to.
HWND GetMainWindow();
// Records whether the game was last told the window is active; true when that changed.
bool ChangeActivation(HWND window, bool active);

// Turns the SDL events waiting into posted messages; main thread only.
void PumpSdlEvents();

// Frames on the screen (frames.cpp), main thread only. A display opens on the window of the
// handle (or the main window when the handle is none): sized to width x height, full screen
// unless a window is asked for. Headless, only the dummy window is sized.
void OpenPresentation(HWND window, int width, int height);
void ClosePresentation();
// Shows a frame scaled to the window (not headless), writes it as frame_F.bmp into the
// working directory when its number F (counted from 1) is listed in VARNIX_SHOTS=F1,F2,...,
// and counts it (CountPresentedFrame).
void PresentFrame(const uint16_t* rgb565, int width, int height, int strideInPixels);
// The showing and the shot of PresentFrame alone, for frame number F counted already (with
// CountPresentedFrame) when its drawing was finished later.
void ShowCountedFrame(const uint16_t* rgb565, int width, int height, int strideInPixels, int frame);
// A 24-bit BMP of an RGB 5-6-5 picture; false when the file cannot be written.
bool WriteBmp(const std::string& path, const uint16_t* rgb565, int width, int height, int strideInPixels);

}  // namespace host
