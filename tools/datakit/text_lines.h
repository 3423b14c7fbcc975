// The kit's wording of the language files: one record a line, the text in each language in the
// order of LanguageCodes (ENG, FRE, GER, SPA, ITA, USA). A language left empty takes the English.
#pragma once

#include <cstddef>

#include "platform/text.h"

struct TEXT_LINE {
    int line;
    const char* text[LANGUAGE_COUNT];
};

// The interface lines of "LANG.%s".
extern const TEXT_LINE InterfaceLines[];
extern const size_t InterfaceLineCount;
// The mission lines of "MISSION.%s".
extern const TEXT_LINE MissionLines[];
extern const size_t MissionLineCount;
