// The career's own jobs, the motel's free drives and the driving games of the other cities.
// The other cities play Miami's designs on their own levels: the same numbers and texts, with
// the level and its event script swapped in and every point placed on the city's own roads.
#include "datakit/missions_career.h"

#include <string>

#include "datakit/mission_placing.h"
#include "datakit/missions_frisco.h"
#include "datakit/missions_miami.h"

// ---- Miami's career jobs (the ladder's first city) -----------------------------------------

static const char PickUp[] =
    "// Career, Miami: pick the crew up at the corner (they walk to the car), then take them to\n"
    "// the safe house up the avenue with the police on the car.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "EVENTSCRIPT \"MIAMI_01.DES\"\n"
    "PLAYERCARTYPE 0\n"
    "SETPLAYERPOSITION -10500 -7500\n"
    "SETPLAYERYROTATION 0\n"
    "QUICKRENDER 1\n"
    "LOADSOUNDBANK 1\n"
    "DAMAGEBARID 26\n"
    "SMASHEDMESSAGEID 15\n"
    "FELONYBARID 27\n"
    "FAILEDMESSAGEID 66\n"
    "SET MAX_COPS 1\n"
    "SETTARGET 0, 1500, -10500, 3750\n"
    "ENABLETARGET 0\n"
    "SET OBJECTIVE 2\n"
    "COUNTDOWN 40\n"
    "INFORMPLAYERBYID 4 67\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "STOPTIMER\n"
    "STOPPLAYER\n"
    "MCS_SETSTARTCOORD -13000, 0, 3750\n"
    "MCS_SETDOORAXIS 1\n"
    "MCS_SETNUMBADGUYS 2\n"
    "MCS_SETWALK\n"
    "MCS_SETSTARTHEIGHT -1024\n"
    "MCS_DROPOFF 0\n"
    "MCS_ACTIVATE\n"
    "PLAYBANKEDSOUND 0\n"
    "MCS_WAITFORSCENE\n"
    "CUTTOCAR\n"
    "RELEASEPLAYER\n"
    "CONTINUETIMER\n"
    "ADDTOTIMER 20\n"
    "FORCEFELONYRATING 1\n"
    "SETTARGET 0, 1500, -10500, 39750\n"
    "ENABLETARGET 0\n"
    "SET OBJECTIVE 2\n"
    "INFORMPLAYERBYID 4 68\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "STOPTIMER\n"
    "LOG \"Career: the crew is at the safe house\"\n"
    "MISSIONEND\n";

// There is no SETPLAYERPOSITION here, so the job depends on the pick-up having been played before
// it. From that job's last target at z 39750 to the quay at z -128250 is 168000 units, which is
// the distance to weigh against COUNTDOWN 50. Moving the safe house in PickUp changes this job's
// length too.
static const char Bomb[] =
    "// Career, Miami: a bomb in the boot. Drive the van to the quay before it goes off, and\n"
    "// keep it off the kerbs. The crates ride along in the back. It starts where the pick-up\n"
    "// ended, at the safe house.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "EVENTSCRIPT \"MIAMI_01.DES\"\n"
    "CRATES\n"
    "USELASTPLAYERPOSITION\n"
    "NOTSOQUICKRENDER 2\n"
    "OPPONENTBARID 69\n"
    "DAMAGEBARID 26\n"
    "SMASHEDMESSAGEID 15\n"
    "FELONYBARID 27\n"
    "FAILEDMESSAGEID 70\n"
    "SET MAX_COPS 0\n"
    "SETFAILEDSOUND 17\n"
    "SET SMASHEDSOUND 17\n"
    "COUNTDOWN 50\n"
    "SETTARGET 0, 2000, -11250, -128250\n"
    "ENABLETARGET 0\n"
    "SET OBJECTIVE 2\n"
    "INFORMPLAYERBYID 4 71\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "STOPTIMER\n"
    "MISSIONEND\n";

// Two stages share one COUNTDOWN 120: the gang car under objective 8, then the lookouts under
// objective 6, with no time added between them. The first number of each ADDCIVCAR comes back in
// the ENABLETARGET lines and the second, 101, in MODELTARGETRANGE, so they must be changed
// together. The last two numbers are the position; the first lookout stands in the start's own
// column, 16000 + 7500 = 23500 units up the avenue.
static const char Payback[] =
    "// Career, Miami: the gang that crossed the boss parks somewhere in town. Find their car and\n"
    "// wreck it, then wreck the two cars of their lookouts. Payback pays double for whatever they\n"
    "// hit on the way.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "EVENTSCRIPT \"MIAMI_01.DES\"\n"
    "PLAYERCARTYPE 7\n"
    "SETPLAYERPOSITION 24000 -7500\n"
    "SETPLAYERYROTATION 0\n"
    "FOGGY\n"
    "DAWN\n"
    "OVERHEADMAP \"MIAMI_00.MAP\"\n"
    "OPPONENTBARID 72\n"
    "DAMAGEBARID 26\n"
    "SMASHEDMESSAGEID 15\n"
    "FELONYBARID 27\n"
    "SET PAYBACK 1\n"
    "SET PAYBACKRADIUS 3000\n"
    "FAILEDMESSAGEID 63\n"
    "CARGOTAWAYMESSAGEID 73\n"
    "CARGOTAWAYMESSAGEID -1\n"
    "SET GOTAWAYSOUND 17\n"
    "SET MAX_COPS 1\n"
    "SET COP_AGGRESSION 3\n"
    "SET ALLOWCOPSPEECH 1\n"
    "COUNTDOWN 120\n"
    "CREATEGANGCAR 6000\n"
    "SET OBJECTIVE 8\n"
    "INFORMPLAYERBYID 4 74\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "SET TARGETDAMAGE 4000\n"
    "ADDCIVCAR 1, 101, 1, 2, 0, 24000, 16000\n"
    "ADDCIVCAR 2, 102, 2, 3, 0, 22500, 28000\n"
    "ENABLETARGET 1\n"
    "ENABLETARGET 2\n"
    "ENABLETARGETTRACER 1\n"
    "DISABLETARGETARROW 2\n"
    "ENABLETARGETARROW 2\n"
    "MODELTARGETRANGE 101, 30000\n"
    "SET OBJECTIVE 6\n"
    "INFORMPLAYERBYID 4 75\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "STOPTIMER\n"
    "MISSIONEND\n";

// NUM_CHECKPOINTS must match the three CHECKPOINT lines, and CHECKPOINT_INDEX is raised once for
// each. The first two go through GATE; the last is written out because the race ends there, with
// RACECOMPLETE in place of the logo. GATE stands behind MISSIONEND so that it is reached only by
// GOSUB. The player is held from STOPPLAYER until the wait after INITIALISERACE is over. @CONE@ is
// still a token here and is replaced when the script is written out.
static const char StreetRace[] =
    "// Career, Miami: a street race up the avenue against a rival. Three checkpoints; the\n"
    "// rival must not get away, and the race time is the crew's talk for a week.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "EVENTSCRIPT \"MIAMI_01.DES\"\n"
    "PLAYERCARTYPE 8\n"
    "SETPLAYERPOSITION -10500 -7500\n"
    "SETPLAYERYROTATION 0\n"
    "SETLEADCARMODEL 3\n"
    "SETLEADCARPALETTE 2\n"
    "NOLENSFLARE\n"
    "DAMAGEBARID 26\n"
    "SMASHEDMESSAGEID 15\n"
    "FELONYBARID 27\n"
    "OPPONENTBARID 28\n"
    "CARGOTAWAYMESSAGEID 76\n"
    "OUTOFRANGEMESSAGEID 29\n"
    "SET CANBEFAILED 1\n"
    "DISABLEPLAYERDAMAGE\n"
    "SETMAXIMUMCOPS 0\n"
    "COPS_OFF\n"
    "ADDCIVCAR 3, 201, 4, 1, 0, -12000, -4500\n"
    "MODELTARGETRANGE 201, 40000\n"
    "SET NUM_CHECKPOINTS 3\n"
    "STOPPLAYER\n"
    "INITIALISERACE\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "RELEASEPLAYER\n"
    "CHECKPOINT @CONE@, -10500, 3750\n"
    "GOSUB GATE\n"
    "CHECKPOINT @CONE@, -10500, 16000\n"
    "GOSUB GATE\n"
    "CHECKPOINT @CONE@, -10500, 27000\n"
    "SET OBJECTIVE 1\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "INC CHECKPOINT_INDEX\n"
    "RACECOMPLETE\n"
    "WAIT 2\n"
    "RESETCHECKPOINTS\n"
    "MISSIONEND\n"
    "\n"
    "LABEL GATE\n"
    "SET OBJECTIVE 1\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "CHECKPOINTLOGO\n"
    "INC CHECKPOINT_INDEX\n"
    "RETURN\n";

// Plays in two stages. The scare, objective 4, runs on a timer of 65 - 5 = 60; CLEARDASHDATA and
// KILLTIMER then clear it away, and the drive to the drop-off, objective 2, has no countdown. The
// police limit goes from 1 to 2 for that drive, and COPS_OFF ends it before the scene. The scene's
// end and door coordinates are the same point, 2000 units in x from the target at 22500, so all
// three move together.
static const char Frighteners[] =
    "// Career, Miami: the boss's nephew needs to learn respect. Scare him witless on a drive\n"
    "// round town in a car with dodgy brakes, then drop him off at his mother's; the police\n"
    "// set up roadblocks once they have seen you.\n"
    "LOADMAP \"MIAMI_01.LEV\"\n"
    "EVENTSCRIPT \"MIAMI_01.DES\"\n"
    "PLAYERCARTYPE 9\n"
    "SETPLAYERPOSITION 24000 -7500\n"
    "SETPLAYERYROTATION 0\n"
    "OPPONENTBARID 77\n"
    "DAMAGEBARID 26\n"
    "FELONYBARID 27\n"
    "SMASHEDMESSAGEID 15\n"
    "FAILEDMESSAGEID 21\n"
    "SET MAXSCARERESULT 100\n"
    "SET MAXPLAYERDAMAGE 14000\n"
    "SET DAMAGESCALE 120\n"
    "ENABLEPLAYERDAMAGE\n"
    "SET DODGYCAR 1\n"
    "SET DODGY_BRAKE_FACTOR 3000\n"
    "SET DODGY_SPEED_FACTOR 4500\n"
    "SET BITCHINGMODE 1\n"
    "SET DO_PUPPY_DOG_COP 1\n"
    "SET ROADBLOCKTRIGGER 1\n"
    "SET ROADBLOCKRESPAWN 600\n"
    "SET COPWIPEOUTDAMAGE 5000\n"
    "SET COPS_AUTOPOWERSCALE 900\n"
    "SET COPS_AUTOSPEEDSCALE 900\n"
    "SET USECOPMODEL 1\n"
    "SET USEBADGUYMODEL 0\n"
    "SET MUSTBEHIDDEN 0\n"
    "SET CHASEFILENAME \"no_chase\"\n"
    "SET EVENTTARGETRANGE0 0\n"
    "SET MAX_COPS 1\n"
    "ADDDASHMESSAGEBYID 20 78\n"
    "ADDDASHMESSAGEBYID 60 79\n"
    "COUNTDOWN 65\n"
    "SUBFROMTIMER 5\n"
    "PLAY3DSOUND 16, 24000, -500, -7500\n"
    "SET OBJECTIVE 4\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "CLEARDASHDATA\n"
    "KILLTIMER\n"
    "TRIGGEREVENT 1\n"
    "KILLEVENT 1\n"
    "TRIGGEREVENTAT 10, 2\n"
    "TARGETEVENT 5, -1\n"
    "SETTARGET 5, 1500, 22500, 39750\n"
    "TARGETARROW 5, 0, -400, 0\n"
    "DISABLEDETECTION 5\n"
    "ENABLEDETECTION 5\n"
    "DISABLETAILMESSAGE 5\n"
    "ENABLETAILMESSAGE 5\n"
    "DISABLETARGETTRACER 5\n"
    "ENABLETARGET 5\n"
    "SETMAXIMUMCOPS 2\n"
    "COPS_ON\n"
    "SET OBJECTIVE 2\n"
    "INFORMPLAYERBYID 4 80\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "COPS_OFF\n"
    "STOPPLAYER\n"
    "MCS_SETENDCOORD 20500, 0, 39750\n"
    "MCS_SETDOORCOORD 20500, 0, 39750\n"
    "MCS_SETNUMBADGUYS 1\n"
    "MCS_SETRUN\n"
    "MCS_DROPOFF 1\n"
    "MCS_SETCAMERASTART 1, 1500, 300, -1500, 100\n"
    "MCS_SETCAMERAEND 1, -1500, 300, 1500, 150\n"
    "MCS_ACTIVATE\n"
    "MCS_WAITFORSCENE\n"
    "CUTTOCAR\n"
    "RESETMAP\n"
    "RELEASEPLAYER\n"
    "MISSIONEND\n";

// The job of Los Angeles and New York: a courier run across town under whatever sky the day
// brings (New York's may snow). San Francisco's own job, under the helicopter, is built on its
// plan (missions_frisco.cpp).
static const char CityJob[] =
    "// Career, @CITYNAME@: the new boss wants the parcel across town by the deadline, and the\n"
    "// police are watching the drop.\n"
    "LOADMAP \"@LEVEL@\"\n"
    "EVENTSCRIPT \"@EVENTS@\"\n"
    "USESTOREDCARTYPE\n"
    "RANDOMWEATHER\n"
    "SETPLAYERPOSITION -10500 -7500\n"
    "SETPLAYERYROTATION 0\n"
    "DAMAGEBARID 26\n"
    "SMASHEDMESSAGEID 15\n"
    "FELONYBARID 27\n"
    "FAILEDMESSAGEID 21\n"
    "WINDOWMESSAGEID 24\n"
    "SET MAX_COPS 2\n"
    "SET WINDOWRADIUS 5000\n"
    "MISSIONWINDOW 25\n"
    "ENABLEWINDOW\n"
    "SET WINDOWSOUND 16\n"
    "SET MAXSPEED 150\n"
    "SET MAXSPEEDENABLE 0\n"
    "MAXSPEEDMESSAGEID 25\n"
    "COUNTDOWN 60\n"
    "SETTARGET 0, 1500, -10500, 39750\n"
    "ENABLETARGET 0\n"
    "SET OBJECTIVE 2\n"
    "INFORMPLAYERBYID 4 22\n"
    "WAITFOROBJECTIVECOMPLETE\n"
    "DISABLEWINDOW\n"
    "STOPTIMER\n"
    "MISSIONEND\n";

// ---- The motel's free drives ----------------------------------------------------------------

static const char MotelDrive[] =
    "// Free drive from the motel in @CITYNAME@: the career car, as the last job left it.\n"
    "LOADMAP \"@LEVEL@\"\n"
    "EVENTSCRIPT \"@EVENTS@\"\n"
    "USESTOREDCARTYPE\n"
    "SETPLAYERPOSITION -10500 -7500\n"
    "SETPLAYERYROTATION 0\n"
    "DAMAGEBARID 26\n"
    "SMASHEDMESSAGEID 15\n"
    "FELONYBARID 27\n"
    "SET MAX_COPS 2\n";

// ---- The cities ------------------------------------------------------------------------------

struct KIT_CITY {
    const char* name;
    // File names are held without quotes: the tokens in the scripts stand inside quotes already,
    // and BuildCareerScripts adds them where it swaps whole quoted names.
    const char* level;
    const char* events;
};

// The position is the city number used by both tables below, by CAREER_SCRIPT and by
// BeginMissionPlacing, which picks CityStyles with it. The order must therefore match CityStyles,
// with Miami at 0.
static const KIT_CITY KitCities[4] = {
    {"Miami", "MIAMI_01.LEV", "MIAMI_01.DES"},
    {"San Francisco", "FRISCO_01.LEV", "FRISCO_01.DES"},
    {"Los Angeles", "LA_01.LEV", "LA_01.DES"},
    {"New York", "NY_01.LEV", "NY_01.DES"},
};

// A mission of another city: Miami's game of the same type and level, on that city's level.
struct CITY_GAME {
    // Names the script file and, where the script loads a trail, its TRAIL<number>.DAT, so a
    // number used twice would overwrite a file.
    int32_t number;
    int city;
    int32_t miami;
};

// Each row reads number, city, Miami's number: {62, 1, 59} makes San Francisco's mission 62 out of
// Miami's 59. The city has to be 1 to 3, because PlaceCityScripts passes over 0.
static const CITY_GAME CityGames[] = {
    {62, 1, 59},  {93, 1, 91},  {61, 2, 59},  {92, 2, 91},  {63, 3, 59},  {94, 3, 91},    // trail blazer
    {73, 1, 71},  {74, 1, 72},  {75, 2, 71},  {76, 2, 72},  {77, 3, 71},  {78, 3, 72},    // checkpoints
    {81, 1, 45},  {83, 2, 45},  {85, 3, 45},                                            // survival
    {97, 1, 95},  {98, 1, 96},  {99, 2, 95},  {100, 2, 96}, {101, 3, 95}, {102, 3, 96},   // getaway
    {67, 1, 66},  {88, 1, 87},  {68, 2, 66},  {89, 2, 87},  {69, 3, 66},  {90, 3, 87},    // cross town
    {254, 1, 253}, {255, 2, 253}, {256, 3, 253},                                        // lap race
    {113, 1, 111}, {115, 2, 111}, {117, 3, 111},                                        // no damage
    {258, 1, 257}, {259, 2, 257}, {260, 3, 257},                                        // best lap
};

// Career jobs and motel drives: {number, city, script}.
struct CITY_SCRIPT {
    int32_t number;
    int city;
    const char* text;
};

// One text can serve several cities, as CityJob and MotelDrive do, since the city's names are put
// in for each row. San Francisco's job is not listed; BuildCareerScripts adds it at the end.
static const CITY_SCRIPT CityScripts[] = {
    {KIT_PICK_UP_MISSION, 0, PickUp}, {KIT_BOMB_MISSION, 0, Bomb},   {KIT_PAYBACK_MISSION, 0, Payback},
    {KIT_STREET_RACE_MISSION, 0, StreetRace}, {KIT_FRIGHTENERS_MISSION, 0, Frighteners},
    {KIT_LA_JOB_MISSION, 2, CityJob}, {KIT_NY_JOB_MISSION, 3, CityJob},
    {246, 0, MotelDrive},             {247, 1, MotelDrive},          {248, 2, MotelDrive},
    {249, 3, MotelDrive},
};

static void ReplaceAll(std::string* script, const std::string& token, const std::string& text) {
    for (size_t at = script->find(token); at != std::string::npos; at = script->find(token, at + text.size()))
        script->replace(at, token.size(), text);
}

// Works on its own copy, so the shared text stays ready for the next city. For city 3 the line
// LOADMAP "@LEVEL@" becomes LOADMAP "NY_01.LEV"; Miami's jobs, which name their level outright,
// pass through unchanged.
static std::string PutCityIn(std::string script, const KIT_CITY& city) {
    ReplaceAll(&script, "@CITYNAME@", city.name);
    ReplaceAll(&script, "@LEVEL@", city.level);
    ReplaceAll(&script, "@EVENTS@", city.events);
    return script;
}

// Searches MiamiMissions alone, not the four scripts that open KitMissions, and returns null for
// an unknown number. BuildCareerScripts hands the result straight to ExpandMissionScript, so each
// Miami number in CityGames must exist there.
static const char* FindMiamiScript(int32_t number) {
    for (const KIT_MISSION& mission : MiamiMissions)
        if (mission.number == number) return mission.text;
    return nullptr;
}

// Miami's scripts as they are; the other cities' placed on their plans, one city at a time.
static void PlaceCityScripts(std::vector<CAREER_SCRIPT>* scripts) {
    // The plan and the start shifts are global, so all scripts of a city are placed before the
    // next city begins. If a city's start lane were at 1500, 4500, the start -10500 -7500 would
    // give a shift of 12000 on both axes, and CityJob's target -10500, 39750 would go to 1500,
    // 51750: still 47250 units up the avenue, unless it has to be snapped to a road.
    for (int city = 1; city < 4; city++) {
        BeginMissionPlacing(city);
        for (CAREER_SCRIPT& script : *scripts)
            if (script.city == city) script.text = PlaceMissionScript(script.text, script.number, &script.trailName, &script.trailBytes);
    }
    EndMissionPlacing();
}

// Gathers 11 rows of CityScripts, 36 of CityGames and San Francisco's job, 48 scripts in all.
// Trail names and bytes start empty and are filled in only by placing.
std::vector<CAREER_SCRIPT> BuildCareerScripts() {
    std::vector<CAREER_SCRIPT> scripts;
    for (const CITY_SCRIPT& script : CityScripts)
        scripts.push_back({script.number, script.city, PutCityIn(script.text, KitCities[script.city]), "", ""});
    for (const CITY_GAME& game : CityGames) {
        // Tokens have to be numbers before the points are placed: PlaceLine gives a line back
        // unmoved when it meets something that is not a number, so a CHECKPOINT @CONE@ line would
        // keep its Miami position.
        std::string script = ExpandMissionScript(FindMiamiScript(game.miami));
        ReplaceAll(&script, "\"MIAMI_01.LEV\"", std::string("\"") + KitCities[game.city].level + "\"");
        ReplaceAll(&script, "\"MIAMI_01.DES\"", std::string("\"") + KitCities[game.city].events + "\"");
        // Only a Miami that follows a comma and a space is renamed, so words such as "in Miami"
        // would stay.
        ReplaceAll(&script, ", Miami", std::string(", ") + KitCities[game.city].name);
        scripts.push_back({game.number, game.city, script, "", ""});
    }
    PlaceCityScripts(&scripts);
    // Added after placing because its points already lie on San Francisco's plan. As a script of
    // city 1 it would otherwise be shifted like Miami's designs.
    scripts.push_back({KIT_SF_JOB_MISSION, 1, FriscoJobScript(), "", ""});
    return scripts;
}
