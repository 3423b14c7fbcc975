/*
 * Puts finished RGB 5-6-5 frames on a window, writes chosen ones to BMP files and counts them so
 * that a run can end after a set number. PresentFrame takes a frame through showing, shot and
 * count; ShowCountedFrame does the first two for a frame counted elsewhere. The window, renderer
 * and texture live in one shared presentation, built when first needed and dropped when the window
 * changes. The counters are kept apart from it, and reaching the limit posts WM_CLOSE to the main
 * window, so the end comes through the message queue.
 */
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"
#include "internal.h"

namespace {

std::atomic<int> presentedFrames{0};
std::atomic<int> exitAfterFrames{0};
std::atomic<bool> closePosted{false};
std::once_flag limitRead;

int ReadExitAfter() {
    const char* value = std::getenv("VARNIX_EXIT_AFTER");
    // Unset or unreadable text gives 0, which CountPresentedFrame takes as no limit, as it does a
    // negative number.
    return value ? std::atoi(value) : 0;
}

void ReadLimitOnce() {
    std::call_once(limitRead, [] { exitAfterFrames = ReadExitAfter(); });
}

// What shows frames on a window: its renderer and a streaming texture of the frame's size.
struct Presentation {
    HWND window = nullptr;
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool ownsRenderer = false;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
};

Presentation presentation;  // main thread only

// A renderer dies with its window, so one whose window is gone is only forgotten.
void DropRenderer() {
    if (presentation.renderer && host::GetSdlWindow(presentation.window) == presentation.sdl) {
        // The texture belongs to the renderer and goes first; a shared renderer is left to whoever
        // made it.
        if (presentation.texture) SDL_DestroyTexture(presentation.texture);
        if (presentation.ownsRenderer) SDL_DestroyRenderer(presentation.renderer);
    }
    presentation.renderer = nullptr;
    presentation.ownsRenderer = false;
    presentation.texture = nullptr;
    presentation.textureWidth = presentation.textureHeight = 0;
}

// The window named, when it is one; otherwise the main window.
HWND ChooseWindow(HWND window) { return host::GetSdlWindow(window) ? window : host::GetMainWindow(); }

void UseWindow(HWND window) {
    SDL_Window* sdl = host::GetSdlWindow(window);
    // Both are compared, since a new window may get the address, and so the handle, of a dead one.
    // DropRenderer has to run before the fields change, because it checks the old window through
    // them.
    if (window == presentation.window && sdl == presentation.sdl) return;
    DropRenderer();
    presentation.window = window;
    presentation.sdl = sdl;
}

bool PrepareTexture(int width, int height) {
    if (!presentation.renderer) {
        // A window has one renderer at most; one made by another part of the host is shared.
        presentation.renderer = SDL_CreateRenderer(presentation.sdl, -1, 0);
        presentation.ownsRenderer = presentation.renderer != nullptr;
        if (!presentation.renderer) presentation.renderer = SDL_GetRenderer(presentation.sdl);
        if (!presentation.renderer) return false;
    }
    if (presentation.texture && presentation.textureWidth == width && presentation.textureHeight == height)
        return true;
    if (presentation.texture) SDL_DestroyTexture(presentation.texture);
    presentation.texture =
        SDL_CreateTexture(presentation.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
    presentation.textureWidth = presentation.texture ? width : 0;
    presentation.textureHeight = presentation.texture ? height : 0;
    // Scaled to the window with the frame's proportions kept.
    SDL_RenderSetLogicalSize(presentation.renderer, width, height);
    return presentation.texture != nullptr;
}

void ShowFrame(const uint16_t* rgb565, int width, int height, int strideInPixels) {
    // The last window is kept while it lives; before any OpenPresentation, or once it is gone, the
    // main window takes its place.
    UseWindow(ChooseWindow(presentation.window));
    if (!presentation.sdl || !PrepareTexture(width, height)) return;
    SDL_UpdateTexture(presentation.texture, nullptr, rgb565, strideInPixels * int(sizeof(uint16_t)));
    SDL_SetRenderDrawColor(presentation.renderer, 0, 0, 0, 255);
    SDL_RenderClear(presentation.renderer);
    SDL_RenderCopy(presentation.renderer, presentation.texture, nullptr, nullptr);
    SDL_RenderPresent(presentation.renderer);
}

bool IsShotRequested(int frame) {
    const char* list = std::getenv("VARNIX_SHOTS");
    if (!list) return false;
    const char* at = list;
    while (*at) {
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        // strtol moves nothing when no number starts here, so one character is skipped: in "3,10"
        // it reads 3, steps over the comma and reads 10.
        if (end == at) {
            ++at;
            continue;
        }
        if (value == frame) return true;
        at = end;
    }
    return false;
}

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    Put16(out, at, value & 0xffff);
    Put16(out, at + 2, value >> 16);
}

}  // namespace

namespace host {

void OpenPresentation(HWND window, int width, int height) {
    UseWindow(ChooseWindow(window));
    if (!presentation.sdl) return;
    SDL_SetWindowSize(presentation.sdl, width, height);
    if (!IsHostHeadless())
        SDL_SetWindowFullscreen(presentation.sdl, IsWindowedRequested() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void ClosePresentation() {
    DropRenderer();
    presentation = Presentation{};
}

void PresentFrame(const uint16_t* rgb565, int width, int height, int strideInPixels) {
    // The frame shown is not counted yet, hence the + 1: the first has number 1, matching the
    // count after it. A frame refused for its arguments is still counted.
    ShowCountedFrame(rgb565, width, height, strideInPixels, GetPresentedFrameCount() + 1);
    CountPresentedFrame();
}

void ShowCountedFrame(const uint16_t* rgb565, int width, int height, int strideInPixels, int frame) {
    if (!rgb565 || width <= 0 || height <= 0 || strideInPixels < width) return;
    if (!IsHostHeadless()) ShowFrame(rgb565, width, height, strideInPixels);
    if (IsShotRequested(frame))
        WriteBmp("frame_" + std::to_string(frame) + ".bmp", rgb565, width, height, strideInPixels);
}

// Rows bottom up, blue-green-red, each padded to four bytes; the 5- and 6-bit channels are
// widened by repeating their top bits, so white stays white.
bool WriteBmp(const std::string& path, const uint16_t* rgb565, int width, int height, int strideInPixels) {
    if (!rgb565 || width <= 0 || height <= 0 || strideInPixels < width) return false;
    constexpr size_t kHeaderBytes = 14 + 40;
    // Rounds up to a multiple of 4: a width of 2 is 6 bytes and takes 8, a width of 4 is 12 and
    // stays 12.
    const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t imageBytes = rowBytes * size_t(height);
    std::vector<uint8_t> file(kHeaderBytes + imageBytes, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, uint32_t(file.size()));
    Put32(file, 10, uint32_t(kHeaderBytes));
    Put32(file, 14, 40);
    Put32(file, 18, uint32_t(width));
    // A positive height tells readers that the bottom row comes first.
    Put32(file, 22, uint32_t(height));
    Put16(file, 26, 1);
    Put16(file, 28, 24);
    Put32(file, 34, uint32_t(imageBytes));
    Put32(file, 38, 2835);  // 72 dots per inch
    Put32(file, 42, 2835);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = file.data() + kHeaderBytes + size_t(height - 1 - y) * rowBytes;
        const uint16_t* pixels = rgb565 + size_t(y) * size_t(strideInPixels);
        for (int x = 0; x < width; ++x) {
            const unsigned p = pixels[x];
            const unsigned r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            // A 5-bit 16 becomes 128 | 4 = 132, and 31 becomes 248 | 7 = 255.
            row[3 * x] = uint8_t((b << 3) | (b >> 2));
            row[3 * x + 1] = uint8_t((g << 2) | (g >> 4));
            row[3 * x + 2] = uint8_t((r << 3) | (r >> 2));
        }
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // Closing flushes what is still buffered and may fail too; it comes first in the test so that
    // the file is closed even after a short write.
    return std::fclose(out) == 0 && written;
}

}  // namespace host

void CountPresentedFrame() {
    ReadLimitOnce();
    const int count = ++presentedFrames;
    const int limit = exitAfterFrames;
    // The exchange comes last, so the flag is set only at the limit and one close is posted: with
    // a limit of 3, frame 3 posts it and frame 4 does not.
    if (limit <= 0 || count < limit || closePosted.exchange(true)) return;
    if (HWND window = host::GetMainWindow()) PostMessageA(window, WM_CLOSE, 0, 0);
}

int GetPresentedFrameCount() { return presentedFrames; }

void SetExitAfterFrames(int frames) {
    // The environment is read first, or a later count would read it and overwrite the limit given
    // here.
    ReadLimitOnce();
    presentedFrames = 0;
    closePosted = false;
    exitAfterFrames = frames;
}
