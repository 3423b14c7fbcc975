// The director's camera editing: the icon commands that build cameras, the edit modes that
// move, retime and turn them, and the checks that keep a camera on a car it can see.
#pragma once

#include <cstdint>

#include "interface/DirectorStorage.h"

// ---- Icon commands (the submenus of ADDCAM and EDITCAM) ----
void AddCamera(int32_t id);
void ChangeCamera(int32_t id);
void AddTripodCamera(int32_t id);
void ChangeTripodCamera(int32_t id);
// Which icons may be chosen now: by the frame, the live camera and the cops near the player.
void RefreshDirectorIcons();

// ---- The edit modes, on held keys (flags of GetDirectorControls) ----
void EditChaseCamera(uint32_t flags);
void MoveFixedCamera(uint32_t flags);
void EditCameraClock(uint32_t flags);
void EditCameraAngles(uint32_t flags);
// The edit mode's select key: 1 when it returned to the icon bar (the mode's keys are not read).
int HandleEditSelect(uint32_t flags);

// ---- Keeping cameras sound ----
// Brings a camera that strayed more than 15000 from the player back to that distance; 1.
int KeepCameraInRange(DIRECTOR_CAMERA* camera);
// A camera too far from its car becomes a chase camera on the player; a chase camera squeezed
// onto its car is rebuilt behind it.
void FixCameraTarget(DIRECTOR_CAMERA* camera);
// A camera on a cop car the traffic has since taken back turns to the player.
void CheckCameraCar(DIRECTOR_CAMERA* camera);
// 1 when the camera has a type, a car and (chase) a distance the director can show.
int CheckCameraValid(const DIRECTOR_CAMERA* camera);
