// Key names by DirectInput scan code (built in, or read from "KEYS.%s" for the language), the
// joystick control names, and the typing tables behind the name entry.
#pragma once

#include <cstdint>

constexpr int KEY_NAME_SLOTS = 33;
constexpr int KEY_NAME_LENGTH = 16;  // 15 characters and the terminator

extern const char* KeyNames[256];
extern char KeyNameBlock[KEY_NAME_SLOTS][KEY_NAME_LENGTH];
extern uint8_t TypingPlain[256];
extern uint8_t TypingShifted[256];

// Builds the tables afresh, then reads the language's key-name file; 1 when it was read.
int LoadKeyNames();
// -3 Escape, -2 Return, -1 Backspace, else the character of the first key hit that has one, 0 none.
int GetTypedChar();
int GetBindableKeyHit();
const char* GetKeyName(uint32_t code);
int GetJoyControlHit();
const char* GetJoyControlName(uint32_t code);
