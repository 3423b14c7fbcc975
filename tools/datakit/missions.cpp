// The kit's mission scripts, written as the game's script language.
#include "datakit/missions.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/file.h"

static const char DriveToTarget[] =
    "// Mission 1: get the car to the docks before the buyer leaves.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "PLAYERCARTYPE 0\n"
    "SETPLAYERPOSITION 0 0\n"
    "SETPLAYERYROTATION 0\n"
    "EVENTSCRIPT \"MIAMI_01.DES\"\n"
    "SET MAX_COPS 2\n"
    "SET FAILEDMESSAGE \"Too late - the buyer has gone.\"\n"
    "COUNTDOWN 60\n"
    "SETTARGET 0, 600, 9000, 6000\n"
    "ENABLETARGET 0\n"
    "SET OBJECTIVE 2\n"
    "INFORMPLAYER 4 \"Take the car to the docks.\"\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "STOPTIMER\n"
    "INFORMPLAYER 3 \"Delivered.\"\n"
    "MISSIONEND\n";

static const char TimedRun[] =
    "// Mission 2: three drops across town against the clock; every drop buys time.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "PLAYERCARTYPE 0\n"
    "SETPLAYERPOSITION 0 0\n"
    "SET FAILEDMESSAGE \"Out of time.\"\n"
    "COUNTDOWN 45\n"
    "SETTARGET 0, 500, 6000, 0\n"
    "GOSUB DROP\n"
    "SETTARGET 0, 500, 6000, 9000\n"
    "GOSUB DROP\n"
    "SETTARGET 0, 500, 0, 9000\n"
    "GOSUB DROP\n"
    "STOPTIMER\n"
    "MISSIONEND\n"
    "\n"
    "LABEL DROP\n"
    "SET OBJECTIVE 2\n"
    "ENABLETARGET 0\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "ADDTOTIMER 15\n"
    "INC USERVAR1\n"
    "RETURN\n";

static const char Chase[] =
    "// Mission 3: ram the getaway car five times. The recorded chases \"CHASE0\", \"CHASE1\" ...\n"
    "// are optional; without them the getaway car is whoever the player rams.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "PLAYERCARTYPE 0\n"
    "SETPLAYERPOSITION 0 0\n"
    "RANDOMCHASE \"CHASE\"\n"
    "SET CHASEHQMODE 1\n"
    "SET CHASEMODEHITS 5\n"
    "SET FAILEDMESSAGE \"The getaway car escaped.\"\n"
    "COUNTDOWN 120\n"
    "SET OBJECTIVE 5\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "STOPTIMER\n"
    "MISSIONEND\n";

// The start is the sample city's (CityPlan.start for the default seed): a lane running north
// near the middle of town.
static const char FreeDrive[] =
    "// Free drive in Miami: no objective, and the police about.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "PLAYERCARTYPE 0\n"
    "SETPLAYERPOSITION -10500 -7500\n"
    "SETPLAYERYROTATION 0\n"
    "EVENTSCRIPT \"MIAMI_01.DES\"\n"
    "SET MAX_COPS 2\n";

const KIT_MISSION KitMissions[KIT_MISSION_COUNT] = {
    {KIT_DRIVE_MISSION, DriveToTarget},
    {KIT_TIMED_RUN_MISSION, TimedRun},
    {KIT_CHASE_MISSION, Chase},
    {KIT_FREE_DRIVE_MISSION, FreeDrive},
};

int WriteMissionScripts(const char* outDir) {
    const std::filesystem::path directory = std::filesystem::path(outDir) / "Scripts" / "Missions";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return 0;
    for (const KIT_MISSION& mission : KitMissions) {
        const std::string path = (directory / ("Mission" + std::to_string(mission.number) + ".dms")).string();
        if (!SaveFile(path.c_str(), mission.text, int32_t(std::strlen(mission.text)))) return 0;
    }
    return 1;
}
