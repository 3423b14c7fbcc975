// The language files: 350 lines each, LF line ends, the last line ended too so that no text loses
// its final character. Lines that no screen shows yet carry a visible placeholder.
#include "datakit/languages.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/text.h"

namespace {

struct TEXT_LINE {
    int line;
    const char* english;
    const char* french;
};

const TEXT_LINE InterfaceLines[] = {
    {TEXT_CANT_START,
     "Varnix could not start: config.dat is missing or damaged, or the graphics could not be opened.",
     "Varnix ne peut pas demarrer : config.dat manque ou est abime, ou l'affichage n'a pas pu etre ouvert."},
};

const TEXT_LINE MissionLines[] = {
    {0, "Get to the marker before the time runs out.", "Atteignez la balise avant la fin du temps."},
};

std::string FindLine(const TEXT_LINE* lines, size_t count, const char* code, int line, const char* kind) {
    for (size_t i = 0; i < count; i++)
        if (lines[i].line == line) return std::strcmp(code, "FRE") == 0 ? lines[i].french : lines[i].english;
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
    return FindLine(InterfaceLines, std::size(InterfaceLines), code, line, "TEXT");
}

std::string GetMissionLine(const char* code, int line) {
    return FindLine(MissionLines, std::size(MissionLines), code, line, "MISSION TEXT");
}

int WriteLanguageFiles(const char* outDir) {
    int ok = 1;
    for (const char* code : LanguageCodes) {
        ok &= WriteTextFile(std::string(outDir) + "/LANG." + code, GetInterfaceLine, code);
        ok &= WriteTextFile(std::string(outDir) + "/MISSION." + code, GetMissionLine, code);
    }
    return ok;
}
