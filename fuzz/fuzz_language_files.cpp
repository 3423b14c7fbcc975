// The language texts and key names fed with arbitrary bytes: the first byte chooses the file
// ("LANG.ENG", "MISSION.ENG" or "KEYS.ENG"), the rest is its content. Every line and key name
// the reader gives is read through to its end.
#include <cstdint>
#include <cstring>

#include "frontend/keytables.h"
#include "platform/text.h"
#include "scratch.h"

static const char* const TargetPaths[] = {"LANG.ENG", "MISSION.ENG", "KEYS.ENG"};

static void TouchLines(const char* const* lines) {
    volatile size_t total = 0;
    for (int i = 0; i < TEXT_LINE_COUNT; i++)
        if (lines[i]) total = total + std::strlen(lines[i]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EnterScratchDirectory("DATA");
    const int target = data[0] % 3;
    for (const char* path : TargetPaths) RemoveGameFile(path);
    WriteScratchFile(TargetPaths[target], data + 1, size - 1);
    LanguageIndex = 0;
    if (target < 2) {
        LoadLanguage();
        TouchLines(InterfaceText);
        TouchLines(MissionText);
        FreeLanguage();
        return 0;
    }
    LoadKeyNames();
    volatile size_t total = 0;
    for (uint32_t code = 0; code < 256; code++)
        if (const char* name = GetKeyName(code)) total = total + std::strlen(name);
    return 0;
}
