// The key-name files "KEYS.%s", one per language code.
#pragma once

extern const char* const KitKeyNames[33];

// Writes outDir/KEYS.ENG ... KEYS.USA; 1 on success.
int WriteKeyNameFiles(const char* outDir);
