// Language texts: the interface and mission lines of the chosen language.
#pragma once

#include <cstdint>

constexpr int LANGUAGE_COUNT = 6;
constexpr int TEXT_LINE_COUNT = 350;

extern int32_t LanguageIndex;
extern const char* const LanguageCodes[LANGUAGE_COUNT];
extern const char* InterfaceText[TEXT_LINE_COUNT];
extern const char* MissionText[TEXT_LINE_COUNT];

// Interface line shown when the configuration or the graphics cannot be started.
constexpr int TEXT_CANT_START = 306;

int LoadLanguage();
int LoadTextFile(const char* name, int which);
void FreeLanguage();
