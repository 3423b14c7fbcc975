// Keyboard and joysticks: until devices are read, no joystick is found and the keys keep their
// bindings.
#include "platform/input.h"

uint8_t KEY_BINDINGS[KEY_BINDING_SLOTS];
int32_t JoystickForceFeedback;

static int32_t SelectedJoystick = -1;

int InitInput() { return 1; }

void ShutdownInput() { SelectedJoystick = -1; }

int SelectJoystick(uint32_t) { return 0; }

int GetSelectedJoystick() { return SelectedJoystick < 0 ? 0 : SelectedJoystick; }

void SetJoystickDeadZone() {}
