// The kit's career: the delivery first, then a motel room offering the timed run or the chase;
// whoever took the timed run drives the chase as a follow-up, and the other way round.
#include "datakit/ladder.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/file.h"

const char* const KitLadderText =
    "# The sample career: one city, three jobs.\n"
    "SETCITY [MIAMI]\n"
    "MISSION 1\n"
    "QUITONFAIL\n"
    "ROOM\n"
    "MISSION 2\n"
    "TRIGGER 1\n"
    "MISSION 3\n"
    "JOKE 1\n"
    "ENDROOM\n"
    "IF 1\n"
    "SUBMISSION 3\n"
    "ELSE\n"
    "SUBMISSION 2\n"
    "ENDIF\n"
    "QUITONFAIL\n"
    "END\n";

int WriteLadderFile(const char* outDir) {
    const std::filesystem::path directory = std::filesystem::path(outDir) / "DATA";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return 0;
    const std::string path = (directory / "MLADDER.DML").string();
    return SaveFile(path.c_str(), KitLadderText, int32_t(std::strlen(KitLadderText)));
}
