// The motel room a career waits in between missions: a small backdrop level seen through a
// camera that glides between five hot spots (save, quit, free drive, options and the answering
// machine), the motel's own menu engine and frame, the light fade, and the screen quads the
// motel screens draw with.
#pragma once

#include <cstdint>

#include "vehicles/flyby.h"

struct MENU_ITEM;
struct MENU_TEXT;
struct ROOM_OPTION;
struct TEXTURE_DETAIL;

constexpr int MOTEL_SPOTS = 5;
constexpr int MOTEL_START_SPOT = 4;
constexpr int MOTEL_CAMERA_POINTS = 17;
constexpr int MOTEL_CAMERA_LINKS = 17;
constexpr int MOTEL_PATH_KEYS = 32;
constexpr int MOTEL_CAPTION_FADE_FRAMES = 50;
constexpr int MOTEL_SAMPLE_VOICE = 9;
constexpr int MOTEL_MESSAGE_VOICE = 10;
constexpr int MOTEL_SAMPLE_RATE = 22050;
constexpr int MOTEL_CD_TRACK = 3;
constexpr float MOTEL_FOCAL_LENGTH = 384.0f;

// The hub's results besides an accepted option's index.
constexpr int MOTEL_QUIT = -1;
constexpr int MOTEL_FREE_DRIVE = -2;

// A camera point: a place on a ring of key frames (kind 0, between keys A and B) or a close-up
// (kind 1, at key A).
struct MOTEL_CAMERA_POINT {
    uint8_t kind, keyA, keyB;
};
struct MOTEL_CAMERA_LINK {
    uint8_t from, to;
};
extern const MOTEL_CAMERA_POINT MotelCameraPoints[MOTEL_CAMERA_POINTS];
extern const MOTEL_CAMERA_LINK MotelCameraLinks[MOTEL_CAMERA_LINKS];

// The camera's path: key 0 leads into the first segment, the keys after count - 1 lead out of
// the last; segment s runs from key s to key s + 1.
struct MOTEL_PATH {
    FLYBY_KEY keys[MOTEL_PATH_KEYS + 2];
    int32_t count;
    int32_t segment;
    int32_t ticks;
    int32_t moving;
    int32_t point;   // the last point moved to
    int32_t stored;  // keys held, the counted ones and those leading out
};
extern MOTEL_PATH MotelPath;

// What the hub returns: set by the answering machine, the quit question and the free drive.
extern int32_t MotelResult;
// The player car models of each car offer, -1 for none.
extern const int8_t CarOfferCars[3][3];
extern int32_t MotelSpot;
// 0 while the caption is fresh or the camera moves: the texts are drawn in the fading colour.
extern int32_t MotelCaptionSteady;
extern float MotelLight, MotelLightTarget;
extern int32_t MotelLightFading;
// 1 while a car offer's fly-by runs: the world takes the fly-by palette.
extern int32_t MotelCarOffer;
// What the frame draws over the world besides its texts: the hub's arrows, a screen's buttons.
using MOTEL_OVERLAY = void (*)();
// Set by a screen running inside the motel for the motel's menu frame to draw.
extern MOTEL_OVERLAY MotelScreenOverlay;

// 0..3 the accepted offer of the room's four, -2 a free drive, -1 the player quits.
int RunMotel(ROOM_OPTION* room);
// 0 when the backdrop level or the room's fly-by could not be loaded (nothing stays loaded).
int StartMotel();
void StopMotel();
void DrawMotelFrame(MENU_TEXT* texts, MOTEL_OVERLAY overlay);
void FadeMotelIn(MENU_TEXT* texts, MOTEL_OVERLAY overlay);
void FadeMotelOut(MENU_TEXT* texts, MOTEL_OVERLAY overlay);
void InitMenu3D(MENU_ITEM* items, int start, MENU_TEXT* texts);
int UpdateMenu3D(MENU_ITEM* items, int current);
// The colour a focused (255, 0, 0) or unfocused (white) row's text takes in the motel.
void ColourMotelText(MENU_TEXT* text, int focused);

void MoveMotelCamera(int point);
void StepMotelCamera();
// Puts the camera at a point's key A, still.
void SetMotelCamera(int point);
// The fly-by keys of the room ("SCRIPTS\FLYBY\FLAT%d.FBD") or of a car offer; 0 when missing.
int ReadMotelFlyBy(const char* format, int number);
void GetFlybyStartPosition(int32_t out[3]);

void DrawScreenQuad(float x, float y, const TEXTURE_DETAIL* texture, int r, int g, int b, int mirrored, int blend);
void DrawScreenQuadScaled(float x, float y, float scaleX, float scaleY, const TEXTURE_DETAIL* texture, int r, int g,
                          int b, int blend);
// A grey level that bounces between 0 and 255, one step a frame.
int StepBouncingGrey(int* level, int* step);
void PlayMotelSample0();
void ReloadMotelMap();

// The screens behind the hot spots.
int RunAnsweringMachine(ROOM_OPTION* room);
int RunCarSelectFlyby(int offer);
int RunMotelQuit();
int RunMotelOptions();
int RunMotelGameOptions();
int RunMotelSave();
// The graphics or sound sliders in the room: bars "SLIDER" at x 467 from y top, spacing apart,
// and fills "SLIDERBA" scaled by the fractions; the focused one red.
void DrawMotelSliders(const float* fractions, int count, int top, int spacing, int focused);
