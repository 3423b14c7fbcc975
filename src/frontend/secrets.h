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
