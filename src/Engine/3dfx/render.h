// The render interface and the render devices, as far as start-up and shut-down use them.
#pragma once

#include <cstdint>

// Control codes of HWSstControl.
constexpr uint32_t CONTROL_ACTIVATE = 1;
constexpr uint32_t CONTROL_DEACTIVATE = 2;
constexpr uint32_t CONTROL_MOVE = 4;

struct RENDER_INTERFACE {
    int (*HWSstControl)(uint32_t code);  // activation changes and window moves; 0 refuses a move
};
extern RENDER_INTERFACE RenderInterface;

struct RENDER_CAPS {
    int32_t textureMemory;
    int32_t maxTextureSize;
    int32_t has8BitTextures;
};
extern RENDER_CAPS RenderCaps;

int SelectRenderDevice(uint32_t index, uint32_t no8BitTextures, uint32_t tripleBuffer);
int IsD3DDevice();
void GetRenderCaps(RENDER_CAPS* caps);
void ShutdownRenderDevices();
