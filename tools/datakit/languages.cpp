// The language files: 350 lines each, LF line ends, the last line ended too so that no text loses
// its final character. A line that no screen, page or HUD element shows holds "TEXT nnn" (or
// "MISSION TEXT nnn"), so a screen that comes to show it is seen at once, and the language walk
// test fails on it.
#include "datakit/languages.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "datakit/text_lines.h"
#include "platform/text.h"

namespace {

std::string FindLine(const TEXT_LINE* lines, size_t count, const char* code, int line, const char* kind) {
    for (size_t i = 0; i < count; i++) {
        if (lines[i].line != line) continue;
        for (int language = 0; language < LANGUAGE_COUNT; language++)
            if (std::strcmp(code, LanguageCodes[language]) == 0 && lines[i].text[language])
                return lines[i].text[language];
        return lines[i].text[0];
    }
    char placeholder[32];
    std::snprintf(placeholder, sizeof placeholder, "%s %03d", kind, line);
    return placeholder;
}

int WriteTextFile(const std::string& path, std::string (*getLine)(const char*, int), const char* code) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int line = 0; line < TEXT_LINE_COUNT; line++) out << getLine(code, line) << '\n';
    return out.good() ? 1 : 0;
}

}  // namespace

std::string GetInterfaceLine(const char* code, int line) {
    return FindLine(InterfaceLines, InterfaceLineCount, code, line, "TEXT");
}

std::string GetMissionLine(const char* code, int line) {
    return FindLine(MissionLines, MissionLineCount, code, line, "MISSION TEXT");
}

int WriteLanguageFiles(const char* outDir) {
    int ok = 1;
    for (const char* code : LanguageCodes) {
        ok &= WriteTextFile(std::string(outDir) + "/LANG." + code, GetInterfaceLine, code);
        ok &= WriteTextFile(std::string(outDir) + "/MISSION." + code, GetMissionLine, code);
    }
    return ok;
}
