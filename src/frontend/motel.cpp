// The motel hub: the room's backdrop level, the frame the motel draws with (the world, then its
// texts and overlay), the light fade, the screen quads, the motel's menu engine, and the hub's
// loop over its five hot spots.
#include "frontend/motel.h"

#include <cstdio>
#include <utility>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "frontend/ladder.h"
#include "frontend/menus.h"
#include "frontend/screens.h"
#include "host/dinput.h"
#include "host/win32.h"
#include "interface/Director.h"
#include "platform/cdaudio.h"
#include "platform/draw2d.h"
#include "platform/gameloop.h"
#include "platform/gamestart.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/text.h"
#include "world/level.h"
#include "world/lighting.h"
#include "world/map.h"
#include "world/regions.h"
#include "world/spans.h"
#include "world/textures.h"

// Index 0 to MOTEL_SPOTS - 1 into SpotCaptions, and also the camera point that shows the spot.
int32_t MotelSpot = MOTEL_START_SPOT;
// 0 while the caption is fading or the camera travels. DrawMotelFrame sets it to 1 once both have
// finished, and the texts then take their own colours.
int32_t MotelCaptionSteady;
// From 0, dark, to 1, full light. It scales the world's light, the steady texts and the screen
// quads together.
float MotelLight, MotelLightTarget;
int32_t MotelLightFading;
int32_t MotelCarOffer;
MOTEL_OVERLAY MotelScreenOverlay;
// What RunMotel returns.
int32_t MotelResult = MOTEL_QUIT;

namespace {

constexpr char ROOM_FLYBY[] = "SCRIPTS\\FLYBY\\FLAT%d.FBD";
constexpr char MISSING_FILES[] = "Files missing, please reinstall";
// A complete fade takes about sixty steps.
constexpr float LIGHT_STEP = 1.0f / 60.0f;
constexpr int CAPTION_X = 320, CAPTION_Y = 430;
constexpr TEXT_RGB CAPTION_COLOUR = {255, 255, 128};
constexpr int ARROW_LEFT_X = 30, ARROW_RIGHT_X = 580, ARROW_Y = 420;

// The captions of the hot spots, and the close-up each spot's action is taken at.
constexpr int SpotCaptions[MOTEL_SPOTS] = {147, 143, 144, 145, 146};
// Camera points 0 to 4 are the room views and 5 to 9 the matching close-ups.
constexpr int CLOSE_UP_OF_SPOT = 5;
// Same order as SpotCaptions, since MotelSpot indexes the captions and selects the action.
enum MOTEL_SPOT { SPOT_SAVE, SPOT_QUIT, SPOT_FREE_DRIVE, SPOT_OPTIONS, SPOT_MACHINE };

// From the 640 by 480 layout to the real screen size; set by StartMotel.
float ScreenScaleX = 1.0f, ScreenScaleY = 1.0f;
int32_t FrameCountdown;
// The spot whose action waits for the camera, or -1 for none.
int32_t PendingAction = -1;
// The caller's offers, kept for the answering machine; not owned here.
ROOM_OPTION* Room;
const TEXTURE_DETAIL *LeftArrow, *RightArrow;
int ArrowGrey, ArrowStep = 8;
// The caption and the null entry that ends the list.
MENU_TEXT HubTexts[2];

void ApplyMotelLight() {
    AmbientLight = MotelLight;
    LightDirection.x = LightDirection.y = LightDirection.z = MotelLight;
}

// Moves by one step and stops exactly on the target, so the equality test that ends the fade is
// bound to succeed. From 0.99 towards 1 the next value is 1, not 1.0067.
void StepMotelLight() {
    if (!MotelLightFading) return;
    if (MotelLight < MotelLightTarget) MotelLight = MotelLight + LIGHT_STEP < MotelLightTarget ? MotelLight + LIGHT_STEP : MotelLightTarget;
    else MotelLight = MotelLight - LIGHT_STEP > MotelLightTarget ? MotelLight - LIGHT_STEP : MotelLightTarget;
    if (MotelLight == MotelLightTarget) MotelLightFading = 0;
    ApplyMotelLight();
}

// The channel is cut to a whole number: 255 at half light gives 127.
int Lit(int channel) { return int(float(channel) * MotelLight); }

// While the camera moves or a caption is fresh every line takes the fading print colour;
// otherwise each its own colour, the first the caption's yellow, dimmed by the light.
void DrawMotelTexts(const MENU_TEXT* texts) {
    for (const MENU_TEXT* t = texts; t && t->text; t++) {
        if (!MotelCaptionSteady || MotelPath.moving) {
            // Two darkening passes, the second 2 to the right and down as a shadow, prepare the
            // ground for the additive pass in the current print colour.
            PrintString(t->x, t->y, t->text, t->font, t->flags | TEXT_DARKEN);
            PrintString(t->x + 2, t->y + 2, t->text, t->font, t->flags | TEXT_DARKEN);
            PrintString(t->x, t->y, t->text, t->font, t->flags | TEXT_ADDITIVE);
            continue;
        }
        const bool first = t == texts;
        PrintStringShadowed(t->x, t->y, t->text, t->font, t->flags, Lit(first ? CAPTION_COLOUR.r : t->r),
                            Lit(first ? CAPTION_COLOUR.g : t->g), Lit(first ? CAPTION_COLOUR.b : t->b));
    }
}

int CityPalette() {
    // A car offer overrides the city's palette.
    if (MotelCarOffer) return 1;
    switch (CurrentCity) {
    case 1: return 4;
    case 2: return 6;
    case 3: return 5;
    default: return 7;
    }
}

void DrawMotelWorld() {
    ActiveSpanTable = MainSpanTable;
    ClearDynamicLights();
    if (CdMusicEnabled && !CDPlaying) PlayCDTrack(MOTEL_CD_TRACK);
    UpdateSound();
    SilenceVoices();
    SetupViewFrustum();
    SelectPalette(CityPalette());
    DrawMap(0);
    DrawMap(1);
    // Selected after the map, so it is in force when DrawMotelFrame goes on to the texts and the
    // overlay.
    SelectPalette(24);
}

void DrawHubArrows() {
    // Called as an overlay, so the grey moves once per drawn frame and not on steps that skip
    // drawing.
    const int grey = StepBouncingGrey(&ArrowGrey, &ArrowStep);
    for (const auto& [texture, x] : {std::pair{LeftArrow, ARROW_LEFT_X}, std::pair{RightArrow, ARROW_RIGHT_X}}) {
        DrawScreenQuad(float(x + 2), float(ARROW_Y + 2), texture, grey, grey, grey, 0, BLEND_DARKEN_COLOUR);
        DrawScreenQuad(float(x), float(ARROW_Y), texture, grey, grey, grey, 0, BLEND_ADDITIVE);
    }
}

void ShowSpotCaption() {
    HubTexts[0] = {CAPTION_X, CAPTION_Y, 0, TEXT_CENTRED, Caption(SpotCaptions[MotelSpot]), 255, 255, 128};
    HubTexts[1] = {};
    MotelCaptionSteady = 0;
    // The print colour is set to black first, so the fade brings the caption up out of the dark.
    SetPrintColour(0, 0, 0);
    StartTextColourFade(CAPTION_COLOUR.r, CAPTION_COLOUR.g, CAPTION_COLOUR.b, MOTEL_CAPTION_FADE_FRAMES);
}

void FadeMotelLight(float target, MENU_TEXT* texts, MOTEL_OVERLAY overlay) {
    MotelLightTarget = target;
    MotelLightFading = 1;
    // DrawMotelFrame moves the light on, even on calls that draw nothing. If the window closes,
    // the loop ends with the light part way.
    while (MotelLightFading && IsWindow(MainWindow)) {
        ProcessWindowMessages();
        PollInput();
        DrawMotelFrame(texts, overlay);
    }
}

// ---- The hub's actions ---------------------------------------------------------------------

// 1 ends the hub's loop.
int RunSpotAction(int spot) {
    switch (spot) {
    case SPOT_SAVE: return RunMotelSave();
    case SPOT_QUIT: return RunMotelQuit();
    // Sets the hub's result before ending the loop; RunMotel has preset it to MOTEL_QUIT.
    case SPOT_FREE_DRIVE: MotelResult = MOTEL_FREE_DRIVE; return 1;
    case SPOT_OPTIONS: return RunMotelOptions();
    default: return RunAnsweringMachine(Room);
    }
}

void StepSpot(int direction) {
    // Turning away while the camera is still on its way to a close-up drops the action waiting
    // there.
    PendingAction = -1;
    PlayMenuSample0();
    // Adding MOTEL_SPOTS keeps the remainder from going negative: left from spot 0 gives (0 - 1 +
    // 5) % 5 = 4.
    MotelSpot = (MotelSpot + direction + MOTEL_SPOTS) % MOTEL_SPOTS;
    ShowSpotCaption();
    MoveMotelCamera(MotelSpot);
}

// Only gets the action under way: the caption fades to black and the camera leaves for the
// close-up, so spot 3 goes to point 8. RunPendingAction does the rest on a later step.
void PrepareSpotAction() {
    PlayMenuSample0();
    PendingAction = MotelSpot;
    StartTextColourFade(0, 0, 0, MOTEL_CAPTION_FADE_FRAMES);
    MoveMotelCamera(MotelSpot + CLOSE_UP_OF_SPOT);
    // The light goes out during the move, so the room is left in the dark.
    if (MotelSpot == SPOT_FREE_DRIVE) {
        MotelLightTarget = 0.0f;
        MotelLightFading = 1;
    }
}

// The pending action runs once the camera has arrived at its close-up.
bool RunPendingAction() {
    if (PendingAction < 0 || MotelPath.moving) return false;
    const int spot = PendingAction;
    // Cleared before the action runs, so it cannot start a second time.
    PendingAction = -1;
    if (RunSpotAction(spot) == 1) return true;
    // The action has left the hub open, so the camera goes back to the room view and the caption
    // is shown afresh.
    MoveMotelCamera(MotelSpot);
    ShowSpotCaption();
    return false;
}

// One step of the hub; true when the loop ends.
bool StepHub() {
    ProcessWindowMessages();
    if (!IsWindow(MainWindow)) {
        MotelResult = MOTEL_QUIT;
        return true;
    }
    PollInput();
    // Escape counts only when the camera is at rest and nothing is pending. Left and Right work
    // during a move as well.
    if (IsKeyHit(DIK_ESCAPE) && !MotelPath.moving && PendingAction < 0) {
        PlayMenuSample0();
        if (RunMotelQuit() == 1) return true;
        ShowSpotCaption();
    } else if (IsKeyHit(DIK_LEFT)) {
        StepSpot(-1);
    } else if (IsKeyHit(DIK_RIGHT)) {
        StepSpot(1);
    } else if (IsKeyHit(DIK_RETURN) && PendingAction < 0) {
        PrepareSpotAction();
    }
    // Comes after the keys, so a Left or Right in this step can still cancel the action.
    if (RunPendingAction()) return true;
    DrawMotelFrame(HubTexts, DrawHubArrows);
    return false;
}

}  // namespace

// ---- Entering and leaving ------------------------------------------------------------------

int StartMotel() {
    // Both flags are raised before anything is loaded, and the failure path below lowers them
    // itself. The caller must not call StopMotel after a 0.
    MotelActive = 1;
    MenuInputMode = 1;
    ScreenScaleX = float(ScreenWidth) / 640.0f;
    ScreenScaleY = float(ScreenHeight) / 480.0f;
    if (!ReadMotelFlyBy(ROOM_FLYBY, CurrentCity)) FatalError(MISSING_FILES);
    // Starts from an empty path, so no movement from an earlier visit carries over.
    MotelPath = MOTEL_PATH{};
    MotelPath.point = MOTEL_START_SPOT;
    MotelCarOffer = 0;
    if (!LoadFrontendLevel()) {
        WriteDebugLog("StartMotel: Levels\\flat.lev could not be loaded; back to the front end");
        EndGame();
        MotelActive = 0;
        MenuInputMode = 0;
        return 0;
    }
    // The old samples are released before the motel's list is loaded.
    FreeAllSamples();
    LoadSampleList("MOTEL.DSS", 0);
    SetReverbPreset(5);
    SetUpFonts();
    SetPrintColour(0, 0, 0);
    FocalLength = MOTEL_FOCAL_LENGTH;
    RenderInterface.grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
    RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    SetDepthMask(1);
    RenderInterface.grDepthBufferFunction(GR_CMP_LEQUAL);
    if (CdMusicEnabled) PlayCDTrack(MOTEL_CD_TRACK);
    WaitFrameTicks(0);
    // Makes the first DrawMotelFrame draw at once.
    FrameCountdown = 1;
    return 1;
}

// Undoes StartMotel. The overlay pointer is cleared so that it does not outlast the screen that
// set it, and the buffers are wiped of the room's last frame.
void StopMotel() {
    if (CdMusicEnabled) StopCDTrack();
    FreeAllSamples();
    EndGame();
    MotelActive = 0;
    MenuInputMode = 0;
    MotelScreenOverlay = nullptr;
    ClearAllBuffers(4);
}

int RunMotel(ROOM_OPTION* room) {
    ReadConfig();
    Room = room;
    // SetViewWindow is called at full scale for the motel; the player's own scale is put back on
    // both ways out.
    const float keptScale = ViewWindowScale;
    ViewWindowScale = 1.0f;
    SetViewWindow(0, 0, 0);
    // An action left over from an earlier visit must not run in this one.
    PendingAction = -1;
    if (!StartMotel()) {
        ViewWindowScale = keptScale;
        return MOTEL_QUIT;
    }
    char line[80];
    std::snprintf(line, sizeof line, "RunMotel: the motel opens in city %d", int(CurrentCity));
    WriteDebugLog(line);
    // Looked up once the level has loaded. A missing arrow gives no quad, as DrawScreenQuad
    // returns on a null texture.
    LeftArrow = FindTexture("LEFTARRO");
    RightArrow = FindTexture("RIGHTARR");
    MotelSpot = MOTEL_START_SPOT;
    // The room starts black. Setting the target and the flag is enough, since the hub's own frames
    // carry out the fade.
    MotelLight = 0.0f;
    ApplyMotelLight();
    MotelLightTarget = 1.0f;
    MotelLightFading = 1;
    ShowSpotCaption();
    MoveMotelCamera(MOTEL_START_SPOT);
    // The answer unless an action sets another.
    MotelResult = MOTEL_QUIT;
    WaitFrameTicks(0);
    while (!StepHub()) {
    }
    StopMotel();
    ViewWindowScale = keptScale;
    std::snprintf(line, sizeof line, "RunMotel: the motel closes with %d, car %u", int(MotelResult), unsigned(CareerCar));
    WriteDebugLog(line);
    return MotelResult;
}

// ---- The frame -----------------------------------------------------------------------------

void DrawMotelFrame(MENU_TEXT* texts, MOTEL_OVERLAY overlay) {
    WaitWhileInactive();
    // Light, text colour and camera advance on every call, before the countdown is tested, so
    // their speed does not depend on how many frames are drawn.
    StepMotelLight();
    if (StepTextColourFade() && !MotelPath.moving) MotelCaptionSteady = 1;
    if (MotelPath.moving) {
        StepMotelCamera();
        MotelPath.ticks++;
    }
    // Steps that are not due for a frame end here, after the animation has moved on.
    if (--FrameCountdown > 0) return;
    ClearScreen();
    DrawMotelWorld();
    // Texts and overlay neither test nor write depth, so the room cannot hide them. The mask and
    // the depth mode are restored for the next frame's world.
    const int keptMask = DepthMaskEnabled;
    SetDepthMask(0);
    RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    DrawMotelTexts(texts);
    if (overlay) overlay();
    RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    SetDepthMask(keptMask);
    RenderInterface.grDepthBufferFunction(GR_CMP_LEQUAL);
    SwapScreen();
    FrameCountdown = WaitFrameTicks(0);
}

void FadeMotelIn(MENU_TEXT* texts, MOTEL_OVERLAY overlay) { FadeMotelLight(1.0f, texts, overlay); }
void FadeMotelOut(MENU_TEXT* texts, MOTEL_OVERLAY overlay) { FadeMotelLight(0.0f, texts, overlay); }

void ReloadMotelMap() {
    StepMotelCamera();
    InitMapRegions();
}

void PlayMotelSample0() { PlaySample(0, MOTEL_SAMPLE_VOICE, MOTEL_SAMPLE_RATE); }

// Moves the level by step, holds it within 0 to 255 and turns round at either end: 248 with step 8
// becomes 255, the step becomes -8, and the next level is 247.
int StepBouncingGrey(int* level, int* step) {
    *level += *step;
    if (*level >= 255 || *level <= 0) {
        *level = *level >= 255 ? 255 : 0;
        *step = -*step;
    }
    return *level;
}

// ---- Screen quads --------------------------------------------------------------------------

static GrVertex ScreenVertex(float x, float y, float u, float v, int r, int g, int b) {
    // Takes a position in the 640 by 480 layout and colours before dimming; the room's light is
    // applied here, so callers must not apply it too.
    GrVertex vertex{};
    // Every corner gets the same depth, which keeps the quad flat.
    vertex.oow = Get2DVertexW();
    vertex.x = x * ScreenScaleX;
    vertex.y = y * ScreenScaleY;
    vertex.r = float(Lit(r));
    vertex.g = float(Lit(g));
    vertex.b = float(Lit(b));
    vertex.a = 255.0f;
    // Glide expects texture coordinates already multiplied by oow.
    vertex.tmuvtx[0].sow = u * vertex.oow;
    vertex.tmuvtx[0].tow = v * vertex.oow;
    return vertex;
}

static void DrawQuad(float x, float y, float width, float height, const TEXTURE_DETAIL* texture, int r, int g, int b,
                     int mirrored, int blend) {
    // Without a renderer or a texture nothing is drawn, and the renderer's state is left as it
    // was.
    if (!RenderInterfaceReady || !texture) return;
    UseColourCombine(COMBINE_TEXTURE_TIMES_VERTEX);
    UseBlendMode(blend);
    if (!UseTexturePage(texture->page)) return;
    // Half a texel is taken off each edge so that filtering does not pull in neighbours on the
    // same page: u 64 with width 32 runs from 64.5 to 95.5.
    float u0 = float(texture->u) + 0.5f, u1 = float(texture->u + texture->width) - 0.5f;
    const float v0 = float(texture->v) + 0.5f, v1 = float(texture->v + texture->height) - 0.5f;
    // Swapping the two edges flips the picture without moving the quad.
    if (mirrored) std::swap(u0, u1);
    const GrVertex tl = ScreenVertex(x, y, u0, v0, r, g, b), tr = ScreenVertex(x + width, y, u1, v0, r, g, b);
    const GrVertex br = ScreenVertex(x + width, y + height, u1, v1, r, g, b);
    const GrVertex bl = ScreenVertex(x, y + height, u0, v1, r, g, b);
    // The two triangles share the diagonal from top left to bottom right.
    RenderInterface.grDrawTriangle(&tl, &tr, &br);
    RenderInterface.grDrawTriangle(&br, &bl, &tl);
}

void DrawScreenQuad(float x, float y, const TEXTURE_DETAIL* texture, int r, int g, int b, int mirrored, int blend) {
    if (!texture) return;
    DrawQuad(x, y, float(texture->width) - 0.5f, float(texture->height) - 0.5f, texture, r, g, b, mirrored, blend);
}

void DrawScreenQuadScaled(float x, float y, float scaleX, float scaleY, const TEXTURE_DETAIL* texture, int r, int g,
                          int b, int blend) {
    if (!texture) return;
    // The scale changes the size and leaves the top left corner at (x, y).
    DrawQuad(x, y, (float(texture->width) - 0.5f) * scaleX, (float(texture->height) - 0.5f) * scaleY, texture, r, g, b,
             0, blend);
}

// ---- The motel's menu engine ---------------------------------------------------------------

void ColourMotelText(MENU_TEXT* text, int focused) {
    // Red stays at full, so a focused line is pure red and any other is white.
    text->r = 255;
    text->g = text->b = focused ? 0 : 255;
}

void InitMenu3D(MENU_ITEM* items, int start, MENU_TEXT* texts) {
    // Lines that belong to no item are whitened here too; the blur and focus calls after it then
    // colour the items' rows.
    for (MENU_TEXT* t = texts; t && t->text; t++) t->r = t->g = t->b = 255;
    for (MENU_ITEM* item = items; item->on_activate; item++) item->on_blur(2);
    items[start].on_focus(2);
}

// A held Left or Right steps a slider at once, again after 40 steps, then every third.
static int MotelRepeatCountdown, MotelRepeatDelay = MENU_REPEAT_FIRST;
constexpr int MOTEL_REPEAT_STEPS = 3;

// The motel's version of StepSlider, with its own counters and phase 2 for the handlers.
static void StepMotelSlider(MENU_ITEM* items, int current) {
    const bool left = KeyState[DIK_LEFT] & 0x80, right = KeyState[DIK_RIGHT] & 0x80;
    if (!left && !right) {
        MotelRepeatCountdown = 0;
        MotelRepeatDelay = MENU_REPEAT_FIRST;
        return;
    }
    if (MotelRepeatCountdown > 0) {
        MotelRepeatCountdown--;
        return;
    }
    items[left ? items[current].left : items[current].right].on_focus(2);
    // A held key acts at step 0 and again at step 41. From then on the delay of 3 passes over
    // three steps between actions: 45, 49 and so on.
    MotelRepeatCountdown = MotelRepeatDelay;
    MotelRepeatDelay = MOTEL_REPEAT_STEPS;
    PlayMenuSample0();
}

// Returns the new cursor, or -1 for Escape, and leaves storing it to the caller. There is no
// blinking here.
int UpdateMenu3D(MENU_ITEM* items, int current) {
    if (IsKeyHit(DIK_ESCAPE)) {
        PlayMenuSample0();
        items[current].on_blur(2);
        return -1;
    }
    int next = current;
    if (MenuSliderMode) StepMotelSlider(items, current);
    else if (IsKeyHit(DIK_LEFT)) next = items[current].left;
    else if (IsKeyHit(DIK_RIGHT)) next = items[current].right;
    if (next == current) {
        if (IsKeyHit(DIK_UP)) next = items[current].up;
        else if (IsKeyHit(DIK_DOWN)) next = items[current].down;
        else if (IsKeyHit(DIK_RETURN)) {
            PlayMenuSample0();
            // The return value is dropped, so an item that should close its screen needs another
            // way to tell the screen's loop.
            items[current].on_activate();
        }
    }
    if (next != current) {
        // Sounds only for a real move, so a key whose neighbour is the item itself stays silent.
        PlayMenuSample0();
        items[current].on_blur(2);
        items[next].on_focus(2);
    }
    return next;
}
