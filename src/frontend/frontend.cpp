// The front end's main loop. Until the menus exist it plays the sample data's free drive once,
// as the menus would start it, then shows a clear screen for the time the boot pictures would
// take, or until the player closes the window, then writes the configuration.
#include "frontend/frontend.h"

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "frontend/rungame.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "host/win32.h"
#include "host/winmm.h"
#include "platform/startup.h"

uint32_t JoystickBindWait;

uint32_t FrontEnd2D;
uint8_t FrameBuffer8[FRAME_BUFFER_WIDTH * FRAME_BUFFER_HEIGHT];
uint8_t FrameKeyColour = 113;
uint8_t BlendTable[256 * 256];

constexpr DWORD BOOT_TIME_MS = 15000;
constexpr DWORD LOOP_WAIT_MS = 20;
// The free drive in Miami that the sample data kit writes.
constexpr int32_t FREE_DRIVE_MISSION = 46;

void RunFrontEnd() {
    MissionNumber = FREE_DRIVE_MISSION;
    RunGame(0);
    DWORD start = timeGetTime();
    while (IsWindow(MainWindow) && timeGetTime() - start < BOOT_TIME_MS) {
        ProcessWindowMessages();
        if (!AppActive) {
            Sleep(LOOP_WAIT_MS);
            continue;
        }
        ClearScreen();
        SwapScreen();
        Sleep(LOOP_WAIT_MS);
    }
    WriteConfig();
}

// A page without RAM texels has nothing to copy.
template <typename PUT>
static void CopyTextureRect(int x, int y, int page, int u, int v, int width, int height, PUT put) {
    if (page < 0 || page >= TEXTURE_PAGE_COUNT || !TexturePages[page].pixels) return;
    const auto* texels = static_cast<const uint8_t*>(TexturePages[page].pixels);
    for (int row = 0; row < height; row++) {
        const int ty = y + row;
        if (ty < 0 || ty >= FRAME_BUFFER_HEIGHT) continue;
        for (int column = 0; column < width; column++) {
            const int tx = x + column;
            if (tx < 0 || tx >= FRAME_BUFFER_WIDTH) continue;
            const uint8_t texel = texels[((v + row) & 255) * 256 + ((u + column) & 255)];
            put(FrameBuffer8[ty * FRAME_BUFFER_WIDTH + tx], texel);
        }
    }
}

void BlitTextureRect(int x, int y, int page, int u, int v, int width, int height) {
    CopyTextureRect(x, y, page, u, v, width, height, [](uint8_t& pixel, uint8_t texel) {
        if (texel != FrameKeyColour) pixel = texel;
    });
}

void BlitTextureRectBlended(int x, int y, int page, int u, int v, int width, int height) {
    CopyTextureRect(x, y, page, u, v, width, height,
                    [](uint8_t& pixel, uint8_t texel) { pixel = BlendTable[pixel * 256 + texel]; });
}
