// Secret codes and the options they unlock.
#include "frontend/secrets.h"

#include <cstring>

#include "frontend/config.h"

int32_t CheatSkipInterview;

const SECRET_CODE SecretCodes[SECRET_CODE_COUNT + 1] = {
    {"QRT516043", &SecretUnlocks[0]}, {"HPL938265", &SecretUnlocks[1]}, {"KET7M", &SecretUnlocks[2]},
    {"F5PV8Ck", &SecretUnlocks[3]},   {"T6MB2eG", &SecretUnlocks[4]},   {"H8q615d", &SecretUnlocks[6]},
    {"K4mmqBv", &SecretUnlocks[7]},   {"X5R8G6", &SecretUnlocks[8]},    {"BVN471925", &SecretUnlocks[9]},
    {"Go7ttkbn", &SecretUnlocks[5]},  {"PEXF82547", &SecretUnlocks[10]}, {nullptr, nullptr},
};

void CheckSecretCodes(const char* name) {
    for (const SECRET_CODE* code = SecretCodes; code->code; code++)
        if (std::strcmp(code->code, name) == 0) *code->unlock = 1;
    WriteConfig();
}

void UnlockAllSecrets() {
    for (const SECRET_CODE* code = SecretCodes; code->code; code++) *code->unlock = 1;
    WriteConfig();
}
