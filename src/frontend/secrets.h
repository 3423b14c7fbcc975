// The name-entry screen, the secret codes it recognises and the secret-options screen.
#pragma once

#include <cstdint>

constexpr int SECRET_CODE_COUNT = 11;

struct SECRET_CODE {
    const char* code;
    uint32_t* unlock;
};

extern int32_t CheatSkipInterview;
extern const SECRET_CODE SecretCodes[SECRET_CODE_COUNT + 1];

// Sets the unlock of every code equal to name, then writes the configuration.
void CheckSecretCodes(const char* name);
void UnlockAllSecrets();

constexpr int SECRET_ROW_COUNT = 10;

// The name-entry screen; name (maxLength + 1 bytes) ends non-empty.
int EnterName(char* name, int maxLength);
// One key of the name entry (GetTypedChar's value) applied to name: 1 when the entry ends.
int ApplyNameKey(char* name, int maxLength, int key);
// The unlocked rows of the secret-options screen, in screen order; their count (0: none).
int ListSecretRows(int rows[SECRET_ROW_COUNT]);
int RunSecretOptions();
void BuildSecretOptions();
void ShowCheatStates();
