// The language files "LANG.%s" and "MISSION.%s" in the six language codes.
#pragma once

#include <string>

// The text of one interface or mission line (0-based, as the game indexes them).
std::string GetInterfaceLine(const char* code, int line);
std::string GetMissionLine(const char* code, int line);

// Writes all twelve files into outDir; 1 on success.
int WriteLanguageFiles(const char* outDir);
