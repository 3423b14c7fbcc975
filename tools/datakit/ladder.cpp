// The kit's career: the interview, Miami's delivery, a motel room offering the timed run or the
// chase (whichever is not taken follows), the pick-up and then the bomb (or, after a failed
// pick-up, the payback), a second room with the street race or the scare, and one job from a
// motel room in each of the other three cities.
#include "datakit/ladder.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/file.h"

const char* const KitLadderText =
    "# The career: the interview, then a job or two in each of the four cities, and the credits.\n"
    "# Every room offers its jobs on the answering machine; the job not taken is played as the\n"
    "# follow-up, so a career plays both either way.\n"
    "INTERVIEW\n"
    "QUITONFAIL\n"
    "SETCITY [MIAMI]\n"
    "RENDER 1\n"
    "MISSION 1\n"
    "QUITONFAIL\n"
    "ROOM\n"
    "MISSION 2\n"
    "TRIGGER 1\n"
    "MISSION 3\n"
    "JOKE 1\n"
    "CARSELECT 1\n"
    "ENDROOM\n"
    "IF 1\n"
    "SUBMISSION 3\n"
    "ELSE\n"
    "SUBMISSION 2\n"
    "ENDIF\n"
    "QUITONFAIL\n"
    "MISSION 4\n"
    "IFOK\n"
    "SUBMISSION 5\n"
    "ELSE\n"
    "SUBMISSION 6\n"
    "ENDIF\n"
    "QUITONFAIL\n"
    "ROOM\n"
    "MISSION 7\n"
    "MISSION 8\n"
    "ENDROOM\n"
    "QUITONFAIL\n"
    "SETCITY [SF]\n"
    "ROOM\n"
    "MISSION 10\n"
    "JOKE 2\n"
    "ENDROOM\n"
    "QUITONFAIL\n"
    "SETCITY [LA]\n"
    "ROOM\n"
    "MISSION 20\n"
    "CARSELECT 2\n"
    "ENDROOM\n"
    "QUITONFAIL\n"
    "SETCITY [NY]\n"
    "ROOM\n"
    "MISSION 30\n"
    "JOKE 3\n"
    "ENDROOM\n"
    "QUITONFAIL\n"
    "RENDER 2\n"
    "END\n";

int WriteLadderFile(const char* outDir) {
    const std::filesystem::path directory = std::filesystem::path(outDir) / "DATA";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return 0;
    const std::string path = (directory / "MLADDER.DML").string();
    return SaveFile(path.c_str(), KitLadderText, int32_t(std::strlen(KitLadderText)));
}
