// San Francisco's career job. The helicopter hovers over the avenue ahead of the start, where the
// chase camera has it in view; a few seconds in it lifts off, and from then on the police know
// the car. The drop is up the same avenue, which runs straight and level from the start.
#include "datakit/missions_frisco.h"

#include <cstdio>

#include "datakit/city_plan.h"
#include "datakit/city_styles.h"

namespace {

constexpr int FRISCO = 1;
// From the start: ahead, to the side (over the far lanes, clear of the lamps on the near
// pavement), and above the road.
constexpr int32_t CHOPPER_AHEAD = 7500, CHOPPER_ASIDE = -1500, CHOPPER_HOVER = 1200;
constexpr int DROP_ROWS_AHEAD = 30;                              // road cells up the avenue

bool IsRoadCell(int column, int row) {
    if (!CityCellOnGrid(column, row)) return false;
    const uint8_t ground = CityPlan.cells[row][column].ground;
    return ground == CITY_GROUND_LANE || ground == CITY_GROUND_JUNCTION;
}

// The road cell of the start's column nearest to the given number of rows ahead (north, rows
// counting down); the start's own cell when the avenue has none.
int32_t FindAvenueZ(int rowsAhead) {
    const int column = CityColumnAt(CityPlan.start.x), startRow = CityRowAt(CityPlan.start.z);
    for (int back = 0; back < rowsAhead; back++)
        if (IsRoadCell(column, startRow - rowsAhead + back)) return CityCellCentreZ(startRow - rowsAhead + back);
    return CityPlan.start.z;
}

}  // namespace

FRISCO_JOB_PLACES FindFriscoJobPlaces() {
    const CITY_STYLE* kept = CurrentCityStyle;
    CurrentCityStyle = &CityStyles[FRISCO];
    BuildCityPlanOfStyle();
    const CITY_START start = CityPlan.start;
    FRISCO_JOB_PLACES places{};
    places.startX = start.x, places.startZ = start.z, places.startHeading = start.heading;
    places.chopperX = start.x + CHOPPER_ASIDE;
    places.chopperZ = start.z + CHOPPER_AHEAD;
    places.chopperY = -int32_t(CityGroundHeightAt(float(places.chopperX), float(places.chopperZ))) - CHOPPER_HOVER;
    places.dropX = start.x;
    places.dropZ = FindAvenueZ(DROP_ROWS_AHEAD);
    CurrentCityStyle = kept;
    BuildCityPlanOfStyle();
    return places;
}

std::string FriscoJobScript() {
    const FRISCO_JOB_PLACES p = FindFriscoJobPlaces();
    char text[2048];
    std::snprintf(text, sizeof text,
                  "// Career, San Francisco: the parcel up the avenue with the police helicopter over the\n"
                  "// street. It lifts off a few seconds in, and from then on the police know the car.\n"
                  "LOADMAP \"FRISCO_01.LEV\"\n"
                  "EVENTSCRIPT \"FRISCO_01.DES\"\n"
                  "USESTOREDCARTYPE\n"
                  "SETPLAYERPOSITION %d %d\n"
                  "SETPLAYERYROTATION %d\n"
                  "DAMAGEBARID 26\n"
                  "SMASHEDMESSAGEID 15\n"
                  "FELONYBARID 27\n"
                  "FAILEDMESSAGEID 41\n"
                  "SET MAX_COPS 2\n"
                  "CHOPPER %d, %d, %d, 1024\n"
                  "COUNTDOWN 60\n"
                  "SETTARGET 0, 1500, %d, %d\n"
                  "ENABLETARGET 0\n"
                  "SET OBJECTIVE 2\n"
                  "INFORMPLAYERBYID 4 40\n"
                  "WAIT 4\n"
                  "CHOPPER_FORCE\n"
                  "FORCEFELONYRATING 1\n"
                  "INFORMPLAYERBYID 4 42\n"
                  "WAITFOROBJECTIVECOMPLETE\n"
                  "STOPTIMER\n"
                  "INFORMPLAYERBYID 3 43\n"
                  "MISSIONEND\n",
                  p.startX, p.startZ, p.startHeading, p.chopperX, p.chopperY, p.chopperZ, p.dropX, p.dropZ);
    return text;
}
