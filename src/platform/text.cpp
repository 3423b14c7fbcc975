// Language texts: "LANG.%s" and "MISSION.%s" of the chosen language, split into lines.
#include "platform/text.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/general.h"

int32_t LanguageIndex;
const char* const LanguageCodes[LANGUAGE_COUNT] = {"ENG", "FRE", "GER", "SPA", "ITA", "USA"};
const char* InterfaceText[TEXT_LINE_COUNT];
const char* MissionText[TEXT_LINE_COUNT];

static char* TextBuffers[2];
static const char* const MissingTexts[2] = {"Lang.? missing!", "Mission.? missing!"};

// Each line ends at its LF; trailing control bytes such as a CR are cut. The buffer holds one
// byte past the file, so a last line without a line end keeps its last character.
static void SplitTextLines(char* bytes, int32_t length, const char** lines, const char* missing) {
    int32_t position = 0;
    for (int i = 0; i < TEXT_LINE_COUNT; i++) {
        if (position >= length) {
            lines[i] = missing;
            continue;
        }
        lines[i] = bytes + position;
        int32_t end = position;
        while (position < length && bytes[position] != '\n') {
            if (static_cast<unsigned char>(bytes[position]) >= 32) end = position + 1;
            position++;
        }
        bytes[end] = 0;
        position++;
    }
}

// The whole file with room for the terminator of its last line.
static char* LoadTextBytes(const char* name, int32_t* length) {
    *length = 0;
    void* file = LoadFileWithLength(name, length);
    if (!file) return nullptr;
    auto* bytes = static_cast<char*>(AllocateMemory(*length + 1, __FILE__, __LINE__));
    if (bytes) std::memcpy(bytes, file, size_t(*length));
    FreeMemory(file);
    return bytes;
}

int LoadTextFile(const char* name, int which) {
    const char** lines = which == 0 ? InterfaceText : MissionText;
    int32_t length = 0;
    char* bytes = LoadTextBytes(name, &length);
    FreeMemory(TextBuffers[which]);
    TextBuffers[which] = bytes;
    if (!bytes) length = 0;
    SplitTextLines(bytes, length, lines, MissingTexts[which]);
    return length > 0;
}

int LoadLanguage() {
    if (LanguageIndex < 0 || LanguageIndex >= LANGUAGE_COUNT) LanguageIndex = 0;
    char name[32];
    std::snprintf(name, sizeof name, "LANG.%s", LanguageCodes[LanguageIndex]);
    int loaded = LoadTextFile(name, 0);
    std::snprintf(name, sizeof name, "MISSION.%s", LanguageCodes[LanguageIndex]);
    return LoadTextFile(name, 1) && loaded;
}

// The lines pointed into the freed buffers; a late reader finds the missing-text line instead.
void FreeLanguage() {
    for (int which = 0; which < 2; which++) {
        FreeMemory(TextBuffers[which]);
        TextBuffers[which] = nullptr;
        SplitTextLines(nullptr, 0, which == 0 ? InterfaceText : MissionText, MissingTexts[which]);
    }
}
