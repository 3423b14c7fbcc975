// The screen: opening and closing it through the hardware layer, the view defaults, the 3D view
// window inside the screen with the reciprocal table behind every perspective division, fog,
// the per-frame clear and swap, the depth-write switch, a 2D line, and the render state that
// every drawer caches.
#pragma once

#include <cstdint>

#include "host/glide.h"
#include "host/win32.h"
#include "platform/maths.h"

extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
extern int32_t ScreenDepth;
extern uint8_t ScreenOpen;  // 1 between OpenScreen and CloseScreen

// ---- View and projection -------------------------------------------------------------------

constexpr int RECIPROCAL_TABLE_SIZE = 56250;
constexpr float DEFAULT_FOCAL_LENGTH = 1152.0f;
constexpr float DEFAULT_DRAW_DISTANCE = 42000.0f;
constexpr float NEAR_PLANE_Z = 50.0f;
// Added to the screen centre so that a projected position on the screen lands at or above
// 2^20, where single precision keeps 3 fractional bits: rounding toward zero then snaps it
// down to 1/8 pixel.
constexpr float SNAP_BIAS = 1048576.0f;
// The smallest scale the view-size steps produce: they step down only while above 0.2.
constexpr float VIEW_SCALE_STEP = 0.05f;
constexpr float VIEW_SCALE_SMALLEST = 0.15f;
constexpr float VIEW_SCALE_UNBUILT = 54321.0f;  // a scale no view takes
constexpr int32_t FIRST_TRANSFORM_STAMP = 28011972;
constexpr int32_t FIRST_RENDER_FRAME = 2504;

struct VIEW_WINDOW {
    float left, right, top, bottom;  // pixels of the real screen
};

extern float FocalLength;  // in units of a 640-pixel-wide screen
extern float InvCellSize;  // 1 / the map cell size
extern float LastTableScale;
extern VIEW_WINDOW ViewWindow;
extern FLOAT_POINT ScreenCentre;
extern FLOAT_POINT SnapScreenCentre;
// Entry i is k / i, k = scale x ScreenWidth / 640 when it was built; entry 0 is 0.
extern float ReciprocalTable[RECIPROCAL_TABLE_SIZE];
extern int32_t PendingViewUpdates;  // swaps that still re-place the view window
extern int32_t RenderFrameCount;
extern int32_t TransformStamp;
extern int32_t SpriteFarDistance;
extern int32_t WheelAlphaTest;
// While a level loads the view window is the whole screen.
extern int32_t LevelLoading;

// ---- Fog, clear and depth ------------------------------------------------------------------

constexpr GrColor_t DARK_NIGHT_FOG_COLOUR = 0x000000;
constexpr GrColor_t FOG_COLOUR = 0xAAAAAA;
constexpr float DARK_NIGHT_FOG_DENSITY = 0.0001f;
constexpr float FOG_DENSITY = 0.00012f;

extern GrFog_t FogTable[GR_FOG_TABLE_SIZE];
extern uint8_t ClearColourBuffer;  // 0: the clear leaves the colour buffer alone
extern int32_t DepthMaskEnabled;

// ---- Render state every drawer caches ------------------------------------------------------

// A drawer calls the render interface only when what it needs differs from the cached value,
// then records it; -1 (255 for the blend mode) forces the next drawer to set the state.
constexpr uint8_t BLEND_MODE_UNSET = 255;
extern uint8_t CurrentBlendMode;
extern int32_t CurrentColorCombine;
extern int32_t CurrentAlphaMode;
extern int32_t CurrentTexturePage;
extern int32_t CurrentTextureFilter;

// ---- Operations ----------------------------------------------------------------------------

// 0 when nothing is installed or the hardware does not answer.
int InitRenderHardware();
// 0 when a full-screen width has no Glide resolution (nothing is touched then) or the display
// does not open.
int OpenScreen(HWND window, int fullScreen, int keepView);
void CloseScreen();
void ResetViewDefaults();
// Places the view window offset (x, y) from the centre; mode 1 clears the whole screen first,
// mode 2 clears inside the window, any other only clips.
void SetViewWindow(int x, int y, int mode);
void ShrinkViewWindow();
void GrowViewWindow();
void BuildReciprocalTable();
// A draw distance the far plane can use: beyond the near plane and inside the reciprocal table.
float ClampDrawDistance(float distance);
// The reciprocal-table index of a camera depth, truncated, held inside the table.
int ReciprocalIndex(float depth);
void SetupFog();
void ClearScreen();
void SwapScreen();
// Returns the previous state, for the caller to restore.
int SetDepthMask(int on);
// An opaque line in 640 x 480 virtual-screen coordinates, scaled about the centre with the
// view window; rgb is 0xRRGGBB.
void DrawLine2D(float x0, float y0, float x1, float y1, int rgb);
