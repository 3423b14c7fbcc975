// The 3D pop-up logos (3, 2, 1, GO, CHECKPOINT, FINISHED) and the spinning checkpoint marker.
#pragma once

#include <cstdint>

struct MODEL;
struct CHECKPOINT_STATE;

enum POPUP_KIND { POPUP_THREE, POPUP_TWO, POPUP_ONE, POPUP_GO, POPUP_CHECKPOINT, POPUP_FINISHED, POPUP_KIND_COUNT };

// Found by name at level start; a null entry draws nothing.
extern MODEL* ThreeLogoModel;
extern MODEL* TwoLogoModel;
extern MODEL* OneLogoModel;
extern MODEL* GoLogoModel;
extern MODEL* CheckpointLogoModel;
extern MODEL* FinishLogoModel;
// The checkpoint marker's spin, 12-bit, advanced by 30 each drawn frame.
extern int32_t MarkerSpinAngle;

// The grey level of a pop-up at animation time t: the logos fade in, hold and fade out. Past
// the fade it stays dark.
int32_t PopupGrey(int kind, int32_t t);
// kind 0..5 at animation time t (frames), straight ahead of the camera and over everything.
void DrawPopupModel(int kind, int32_t t);
void DrawCountdown();
// The marker model of the record at its X, Y, Z (camera convention), drawn additively.
void DrawCheckpointMarker(const CHECKPOINT_STATE* record);
