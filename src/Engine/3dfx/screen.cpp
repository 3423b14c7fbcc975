// Opening and closing the screen, the view defaults, fog, the per-frame clear and swap, the
// depth-write switch and the 2D line. Those that call the render interface do nothing while
// no interface is installed, as the hardware layer does.
#include "Engine/3dfx/screen.h"

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/polygon/polygons.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "world/lighting.h"

int32_t ScreenWidth = 640;
int32_t ScreenHeight = 480;
int32_t ScreenDepth = 16;
uint8_t ScreenOpen;

GrFog_t FogTable[GR_FOG_TABLE_SIZE];
uint8_t ClearColourBuffer = 1;
int32_t DepthMaskEnabled;

uint8_t CurrentBlendMode = BLEND_MODE_UNSET;
int32_t CurrentColorCombine = -1;
int32_t CurrentAlphaMode = -1;
int32_t CurrentTexturePage = -1;
int32_t CurrentTextureFilter = -1;

constexpr GrEnum NO_RESOLUTION = 0xff;  // windowed
constexpr GrColor_t OPEN_CONSTANT_COLOUR = 0xbb000000;
constexpr GrAlpha_t ALPHA_TEST_REFERENCE = 130;
constexpr FxU16 FARTHEST_DEPTH = 0xffff;

int InitRenderHardware() {
    HWGlideInit();
    return HWQueryHardware(&HardwareConfig) == 1 ? 1 : 0;
}

struct SCREEN_RESOLUTION {
    int32_t width;
    GrEnum resolution;
};

static const SCREEN_RESOLUTION FullScreenResolutions[] = {
    {320, GR_RESOLUTION_320x240},   {512, GR_RESOLUTION_512x384},   {640, GR_RESOLUTION_640x480},
    {800, GR_RESOLUTION_800x600},   {1024, GR_RESOLUTION_1024x768}, {1280, GR_RESOLUTION_1280x1024},
    {1600, GR_RESOLUTION_1600x1200},
};

// -1 for a width the hardware has no mode for.
static GrEnum FindScreenResolution(int fullScreen) {
    if (!fullScreen) return NO_RESOLUTION;
    for (const SCREEN_RESOLUTION& mode : FullScreenResolutions)
        if (mode.width == ScreenWidth) return mode.resolution;
    return -1;
}

static void SetOpenDepthState() {
    RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    SetDepthMask(1);
    RenderInterface.grDepthBufferFunction(GR_CMP_LEQUAL);
    RenderInterface.grCullMode(GR_CULL_DISABLE);
}

static void SetOpenDrawState() {
    CurrentTexturePage = -1;
    CurrentColorCombine = -1;
    // A new screen starts with the board's own blend, whatever the last screen left cached.
    CurrentBlendMode = BLEND_MODE_UNSET;
    RenderInterface.grAlphaTestReferenceValue(ALPHA_TEST_REFERENCE);
    RenderInterface.grConstantColorValue(OPEN_CONSTANT_COLOUR);
    SetupFog();
    RenderInterface.grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
}

int OpenScreen(HWND window, int fullScreen, int keepView) {
    const GrEnum resolution = FindScreenResolution(fullScreen);
    if (resolution < 0) return 0;
    if (window) SetWindowPos(window, nullptr, 0, 0, ScreenWidth, ScreenHeight, 0);
    ResetViewDefaults();
    SetFastFPU();
    if (RenderInterfaceReady) RenderInterface.grSstSelect(0);
    if (!HWOpenWindow(window, resolution, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1)) {
        RestoreFPU();
        return 0;
    }
    InstallPolygonRoutines(IsD3DDevice() == 0);
    SetOpenDepthState();
    if (!keepView) {
        ViewWindowScale = 1.0f;
        SetViewWindow(0, 0, 1);
        TransformStamp = FIRST_TRANSFORM_STAMP;
        RenderFrameCount = FIRST_RENDER_FRAME;
        // The frame count starts again, so a heading's matrix cached in an earlier screen
        // would pass for this frame's.
        for (int32_t& stamp : AngleMatrixStamps) stamp = FIRST_RENDER_FRAME - 1;
        for (TRANSFORMED_VERTEX& v : TransformedVertices) v.stamp = FIRST_TRANSFORM_STAMP - 1;
    }
    SetOpenDrawState();
    ScreenOpen = 1;
    CurrentTextureFilter = -1;
    return 1;
}

void CloseScreen() {
    ScreenOpen = 0;
    HWCloseWindow();
    RestoreFPU();
}

void ResetViewDefaults() {
    FocalLength = DEFAULT_FOCAL_LENGTH;
    AmbientLight = 0.5f;
    InvCellSize = 1.0f / 3000.0f;
    if (!UseFrontEnd) DrawDistance = DEFAULT_DRAW_DISTANCE;
    DrawDistance = ClampDrawDistance(DrawDistance);
    LastTableScale = VIEW_SCALE_UNBUILT;
    SpriteFarDistance = RECIPROCAL_TABLE_SIZE;
    // No palette has been downloaded to this screen yet: a 0 here would skip the download of
    // palette 0 and draw its pages with whatever the board last held.
    CurrentPalette = -1;
    CurrentAlphaMode = -1;
    WheelAlphaTest = 1;
    PendingViewUpdates = 0;
}

// A dark night without fog gets black fog once; every other call sets the grey fog.
void SetupFog() {
    if (!RenderInterfaceReady) return;
    if (DarkNight && !FogOn) {
        RenderInterface.grFogColorValue(DARK_NIGHT_FOG_COLOUR);
        RenderInterface.guFogGenerateExp(FogTable, DARK_NIGHT_FOG_DENSITY);
        FogOn = 1;
    } else {
        RenderInterface.grFogColorValue(FOG_COLOUR);
        RenderInterface.guFogGenerateExp(FogTable, FOG_DENSITY);
    }
    RenderInterface.grFogTable(FogTable);
}

void ClearScreen() {
    if (!RenderInterfaceReady) return;
    RenderInterface.grFogMode(FogOn ? GR_FOG_WITH_TABLE : GR_FOG_DISABLE);
    if (!ClearColourBuffer) RenderInterface.grColorMask(FXFALSE, FXFALSE);
    RenderInterface.grBufferClear(0, 0, FARTHEST_DEPTH);
    if (!ClearColourBuffer) RenderInterface.grColorMask(FXTRUE, FXFALSE);
}

// The view window is placed again on the swaps after a change, one per swap, so that both
// buffers of the swap chain are cleared around it.
void SwapScreen() {
    if (!RenderInterfaceReady) return;
    RenderInterface.grBufferSwap(0);
    if (PendingViewUpdates) {
        SetViewWindow(0, 0, 1);
        PendingViewUpdates--;
    }
    RenderFrameCount++;
}

int SetDepthMask(int on) {
    if (RenderInterfaceReady) RenderInterface.grDepthMask(on);
    const int previous = DepthMaskEnabled;
    DepthMaskEnabled = on;
    return previous;
}

// p' = ((p / size - 0.5) x scale + 0.5) x screen size.
static float MapVirtualCoordinate(float p, float virtualSize, int32_t screenSize) {
    return ((p / virtualSize - 0.5f) * ViewWindowScale + 0.5f) * float(screenSize);
}

static GrVertex MakeLineVertex(float x, float y, int rgb) {
    GrVertex vertex{};
    vertex.x = MapVirtualCoordinate(x, 640.0f, ScreenWidth);
    vertex.y = MapVirtualCoordinate(y, 480.0f, ScreenHeight);
    vertex.r = float((rgb >> 16) & 0xff);
    vertex.g = float((rgb >> 8) & 0xff);
    vertex.b = float(rgb & 0xff);
    vertex.oow = IsD3DDevice() ? 0.015625f : 1.0f;  // the nearest depth of either back-end
    return vertex;
}

void DrawLine2D(float x0, float y0, float x1, float y1, int rgb) {
    if (!RenderInterfaceReady) return;
    if (CurrentColorCombine != 0)
        RenderInterface.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                                       GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    if (CurrentBlendMode != 0)
        RenderInterface.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
    const GrVertex a = MakeLineVertex(x0, y0, rgb);
    const GrVertex b = MakeLineVertex(x1, y1, rgb);
    RenderInterface.grDrawLine(&a, &b);
    CurrentColorCombine = -1;
    CurrentBlendMode = BLEND_MODE_UNSET;
}
