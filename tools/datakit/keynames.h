// The key-name files "KEYS.%s", one per language code.
#pragma once

#include "frontend/keytables.h"
#include "platform/text.h"

// By language, in the order of LanguageCodes.
extern const char* const KitKeyNames[LANGUAGE_COUNT][KEY_NAME_SLOTS];

// Writes outDir/KEYS.ENG ... KEYS.USA; 1 on success.
int WriteKeyNameFiles(const char* outDir);
