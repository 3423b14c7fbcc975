// The kit's mission scripts, written as the game's script language.
#include "datakit/missions.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "datakit/city_meshes.h"
#include "datakit/city_plan.h"
#include "datakit/missions_career.h"
#include "datakit/missions_miami.h"
#include "datakit/missions_newcastle.h"
#include "platform/file.h"

// The target 23250, 3750 and the 60 of COUNTDOWN repeat KIT_DRIVE_TARGET_X, KIT_DRIVE_TARGET_Z and
// KIT_DRIVE_SECONDS as plain text, so a change on one side has to be made on the other.
static const char DriveToTarget[] =
    "// Mission 1: get the car to the docks before the buyer leaves.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "PLAYERCARTYPE 0\n"
    "SETPLAYERPOSITION -10500 -7500\n"
    "SETPLAYERYROTATION 0\n"
    "EVENTSCRIPT \"MIAMI_01.DES\"\n"
    "SET MAX_COPS 2\n"
    "DAMAGEBARID 26\n"
    "SMASHEDMESSAGEID 15\n"
    "FELONYBARID 27\n"
    "FAILEDMESSAGEID 60\n"
    "COUNTDOWN 60\n"
    "SETTARGET 0, 600, 23250, 3750\n"
    "ENABLETARGET 0\n"
    "SET OBJECTIVE 2\n"
    "INFORMPLAYERBYID 4 61\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "STOPTIMER\n"
    "INFORMPLAYERBYID 3 62\n"
    "MISSIONEND\n";

// Each GOSUB DROP waits for the target just set and then adds 15, so a full run is given 45 + 3 *
// 15 = 90 seconds, the last 15 arriving just before STOPTIMER. DROP stands after MISSIONEND so
// that the main script does not run into it.
static const char TimedRun[] =
    "// Mission 2: three drops across town against the clock; every drop buys time.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "PLAYERCARTYPE 0\n"
    "SETPLAYERPOSITION -10500 -7500\n"
    "DAMAGEBARID 26\n"
    "SMASHEDMESSAGEID 15\n"
    "FELONYBARID 27\n"
    "FAILEDMESSAGEID 63\n"
    "COUNTDOWN 45\n"
    "SETTARGET 0, 500, -10500, 3750\n"
    "GOSUB DROP\n"
    "SETTARGET 0, 500, 23250, 3750\n"
    "GOSUB DROP\n"
    "SETTARGET 0, 500, 23250, 39750\n"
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
    "SETPLAYERPOSITION -10500 -7500\n"
    "RANDOMCHASE \"CHASE\"\n"
    "OPPONENTBARID 64\n"
    "DAMAGEBARID 26\n"
    "SMASHEDMESSAGEID 15\n"
    "FELONYBARID 27\n"
    "SET CHASEHQMODE 1\n"
    "SET CHASEMODEHITS 5\n"
    "FAILEDMESSAGEID 65\n"
    "OUTOFRANGEMESSAGEID 65\n"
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
    "DAMAGEBARID 26\n"
    "SMASHEDMESSAGEID 15\n"
    "FELONYBARID 27\n"
    "SET MAX_COPS 2\n";

// Four scripts of the kit's own and twelve of Miami's fill KIT_MISSION_COUNT. The count must
// follow the rows: a slot left over would hold a null text, and ExpandMissionScript builds a
// string from it.
const KIT_MISSION KitMissions[KIT_MISSION_COUNT] = {
    {KIT_DRIVE_MISSION, DriveToTarget},
    {KIT_TIMED_RUN_MISSION, TimedRun},
    {KIT_CHASE_MISSION, Chase},
    {KIT_FREE_DRIVE_MISSION, FreeDrive},
    MiamiMissions[0], MiamiMissions[1], MiamiMissions[2],  MiamiMissions[3],
    MiamiMissions[4], MiamiMissions[5], MiamiMissions[6],  MiamiMissions[7],
    MiamiMissions[8], MiamiMissions[9], MiamiMissions[10], MiamiMissions[11],
};

// ---- Writing ---------------------------------------------------------------------------------

struct SCRIPT_TOKEN {
    const char* token;
    std::string text;
};

static void ReplaceAll(std::string* script, const std::string& token, const std::string& text) {
    // The search goes on behind the inserted text, so a replacement that contains its own token is
    // not expanded again. The token must not be empty, because an empty one matches at every step
    // and the loop would not end.
    for (size_t at = script->find(token); at != std::string::npos; at = script->find(token, at + text.size()))
        script->replace(at, token.size(), text);
}

std::string ExpandMissionScript(const char* text) {
    // The number for @CONE@ is looked up in the city's models, so they are built on first need.
    // That also builds the default plan, replacing whichever plan was current; once there are
    // models, the plan is left alone.
    if (CityModels.empty()) {
        BuildCityPlan(CITY_DEFAULT_SEED);
        BuildCityModels();
    }
    const SCRIPT_TOKEN tokens[] = {
        {"@LAPSTART@", MiamiLapStart},
        {"@LAPCOURSE@", MiamiLapCourse},
        {"@CONE@", std::to_string(FindCityModel("CONE"))},
    };
    std::string script = text;
    for (const SCRIPT_TOKEN& token : tokens) ReplaceAll(&script, token.token, token.text);
    return script;
}

// The x values are Miami's two start lanes, so PlaceTrail can carry a trail to another city with
// the script's own shift. It finds the trail by looking for this name in the LOADTRAIL line, so
// table and script must agree on it.
const KIT_TRAIL KitTrails[KIT_TRAIL_COUNT] = {
    {"TRAIL59.DAT", -10500, -4500, 34500},
    {"TRAIL91.DAT", 24000, -4500, 52500},
};

static void AppendWord(std::string* bytes, int32_t value) {
    for (int i = 0; i < 4; i++) bytes->push_back(char(uint32_t(value) >> (8 * i) & 0xff));
}

// Writes x, negated ground height and z for each cone, both ends included, then one end word where
// the next x would stand. With cells of 1500, TRAIL59.DAT covers 39000 units in 26 steps: 27
// cones, 27 * 12 + 4 = 328 bytes. A z1 below z0 leaves only the end word.
std::string EncodeTrail(const KIT_TRAIL& trail) {
    std::string bytes;
    for (int32_t z = trail.z0; z <= trail.z1; z += CITY_ROAD_CELL_SIZE) {
        AppendWord(&bytes, trail.x);
        AppendWord(&bytes, -int32_t(CityGroundHeightAt(float(trail.x), float(z))));
        AppendWord(&bytes, z);
    }
    AppendWord(&bytes, 0x7fffffff);
    return bytes;
}

static int SaveText(const std::filesystem::path& path, const std::string& bytes) {
    return SaveFile(path.string().c_str(), bytes.data(), int32_t(bytes.size()));
}

static int WriteTrails(const std::filesystem::path& outDir) {
    // EncodeTrail reads heights from the plan built last, and BuildCareerScripts has built other
    // cities' plans by now.
    BuildCityPlan(CITY_DEFAULT_SEED);
    for (const KIT_TRAIL& trail : KitTrails)
        if (!SaveText(outDir / trail.name, EncodeTrail(trail))) return 0;
    return 1;
}

// Stops at the first file that cannot be saved, leaving those already written in place.
int WriteMissionScripts(const char* outDir) {
    const std::filesystem::path directory = std::filesystem::path(outDir) / "Scripts" / "Missions";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return 0;
    for (const KIT_MISSION& mission : KitMissions) {
        const std::string path = (directory / ("Mission" + std::to_string(mission.number) + ".dms")).string();
        const std::string script = ExpandMissionScript(mission.text);
        if (!SaveFile(path.c_str(), script.data(), int32_t(script.size()))) return 0;
    }
    for (const CAREER_SCRIPT& career : BuildCareerScripts()) {
        const std::string path = (directory / ("Mission" + std::to_string(career.number) + ".dms")).string();
        // Fills in what BuildCareerScripts leaves open, such as the street race's @CONE@.
        const std::string script = ExpandMissionScript(career.text.c_str());
        if (!SaveFile(path.c_str(), script.data(), int32_t(script.size()))) return 0;
        if (!career.trailName.empty() && !SaveText(std::filesystem::path(outDir) / career.trailName, career.trailBytes))
            return 0;
    }
    const std::string secret = NewcastleRideScript();
    const std::string secretPath = (directory / ("Mission" + std::to_string(KIT_SECRET_MISSION) + ".dms")).string();
    if (!SaveFile(secretPath.c_str(), secret.data(), int32_t(secret.size()))) return 0;
    return WriteTrails(outDir);
}
