// Render devices at start-up: until the device layer draws, the one device opens nothing and
// answers every control code.
#include "Engine/3dfx/render.h"

#include <cstring>

static int AcceptControl(uint32_t) { return 1; }

RENDER_INTERFACE RenderInterface = {
    .HWSstControl = AcceptControl,
};
RENDER_CAPS RenderCaps;

static uint32_t SelectedDevice;

int SelectRenderDevice(uint32_t index, uint32_t, uint32_t) {
    SelectedDevice = index;
    return 1;
}

// Device 0 is the Direct3D back-end, device 1 the Glide library.
int IsD3DDevice() { return SelectedDevice == 0; }

void GetRenderCaps(RENDER_CAPS* caps) { std::memset(caps, 0, sizeof *caps); }

void ShutdownRenderDevices() { SelectedDevice = 0; }
