// Writing the free-drive scripts from each city's plan.
#include "datakit/free_drives.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "datakit/city_plan.h"
#include "datakit/city_styles.h"
#include "datakit/level_writer.h"

namespace {

// Cities count 0..3 from each base number: 46 + 2 is Los Angeles' first drive, 46 + 100 + 2 = 148
// its second.
constexpr int FIRST_FREE_DRIVE = 46, SECOND_VARIANT_OFFSET = 100;
// The second variants' weather, by city: Miami at night, San Francisco in the rain, Los
// Angeles at night, New York in the rain at night.
const char* const SecondVariantWeather[4] = {"NIGHT\n", "RAINING\n", "NIGHT\n", "RAINING\nNIGHT\n"};
// The same index picks from this table, SecondVariantWeather and CityStyles, so a new city order
// has to be made in all of them.
const char* const CityNames[4] = {"Miami", "San Francisco", "Los Angeles", "New York"};

}  // namespace

std::string FreeDriveScript(int mission) {
    // Mission 147 is a second variant and gives 147 - 46 - 100 = 1, San Francisco. Numbers 50..145
    // give cities 4..99 and those below 46 a negative one, so the range check turns both away.
    const bool second = mission >= FIRST_FREE_DRIVE + SECOND_VARIANT_OFFSET;
    const int city = mission - FIRST_FREE_DRIVE - (second ? SECOND_VARIANT_OFFSET : 0);
    if (city < 0 || city > 3) return "";
    const CITY_START start = GetCityStartOfStyle(city);
    // snprintf cuts the script at 511 characters instead of overrunning, so longer commands or
    // names need a larger buffer.
    char text[512];
    std::snprintf(text, sizeof text,
                  "// Free drive in %s%s: no objective, and the police about.\n"
                  "LOADMAP \"%s\"\n"
                  "PLAYERCARTYPE 0\n"
                  "SETPLAYERPOSITION %d %d\n"
                  "SETPLAYERYROTATION %d\n"
                  "EVENTSCRIPT \"%s\"\n"
                  "%s"
                  "DAMAGEBARID 26\n"
                  "SMASHEDMESSAGEID 15\n"
                  "FELONYBARID 27\n"
                  "SET MAX_COPS 2\n",
                  CityNames[city], second ? ", the second drive" : "", CityStyles[city].level, int(start.x), int(start.z),
                  int(start.heading), CityStyles[city].events, second ? SecondVariantWeather[city] : "");
    return text;
}

int WriteFreeDriveScripts(const char* outDir) {
    const std::filesystem::path directory = std::filesystem::path(outDir) / "Scripts" / "Missions";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // A directory that already exists sets no error, so the kit can write over an earlier run.
    if (error) return 0;
    for (int variant = 0; variant < 2; variant++)
        for (int city = 0; city < 4; city++) {
            const int mission = FIRST_FREE_DRIVE + city + variant * SECOND_VARIANT_OFFSET;
            if (mission == FIRST_FREE_DRIVE) continue;  // Miami's first drive is among the kit's missions
            const std::string text = FreeDriveScript(mission);
            const std::string path = (directory / ("Mission" + std::to_string(mission) + ".dms")).string();
            // The first failed write ends the run, leaving the scripts written before it on disk.
            if (!WriteBytesFile(path.c_str(), LUMP_BYTES(text.begin(), text.end()))) return 0;
        }
    BuildCityPlanOfStyle();
    return 1;
}
