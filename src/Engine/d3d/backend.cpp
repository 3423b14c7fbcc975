// The Direct3D back-end's side of the device layer. Until the back-end is written no Direct3D
// device is listed, so the program runs on the Glide library alone and none of these is
// reached through a selected device; each answers as a device that cannot do the operation.
#include "Engine/3dfx/render.h"

void EnumerateD3DDevices() {}

int InstallD3DInterface(int, int, int) { return 0; }

int GetD3DPixelFormat(int, FRAME_BUFFER_INFO*) { return 0; }

void DownloadD3DTexturePage(GrChipID_t, FxU32, FxU32, GrTexInfo*, int) {}

void UpdateD3DTexturePage(GrChipID_t, FxU32, FxU32, GrTexInfo*, int) {}

void SetD3DPalette(GrChipID_t, GrEnum, uint32_t*, int) {}

void GetD3DRenderCaps(RENDER_CAPS*) {}

int CreateEmulatedTextureSet(int, const uint8_t*, int, const uint32_t*) { return 0; }

void UpdateEmulatedTexture(int, const uint16_t*) {}

int ReleaseEmulatedTextures() { return 0; }

// The Glide path has no depth scale of its own; SetViewWindow calls this on both paths.
void SetD3DDepthScale(float) {}
