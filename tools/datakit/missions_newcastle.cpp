// The secret mission rides the career car through Newcastle, a small town of its own: only its
// two small car classes in the traffic, no overhead map, and the town's own police about. It
// starts where Newcastle's plan puts every first drive, in a lane running north near the middle
// of town.
#include "datakit/missions_newcastle.h"

#include <cstdio>

#include "datakit/city_plan.h"
#include "datakit/city_styles.h"

namespace {
constexpr int NEWCASTLE = 6;
}

std::string NewcastleRideScript() {
    const CITY_START start = GetCityStartOfStyle(NEWCASTLE);
    char text[1024];
    std::snprintf(text, sizeof text,
                  "// Secret mission: a ride in the career car, dents and all, through Newcastle. Nobody is\n"
                  "// paying for this one.\n"
                  "LOADMAP \"%s\"\n"
                  "EVENTSCRIPT \"%s\"\n"
                  "USESTOREDCARTYPE\n"
                  "PLAYERCARDAMAGE 3000\n"
                  "SETPLAYERPOSITION %d %d\n"
                  "SETPLAYERYROTATION %d\n"
                  "DAMAGEBARID 26\n"
                  "SMASHEDMESSAGEID 15\n"
                  "FELONYBARID 27\n"
                  "SET MAX_COPS 2\n"
                  "SET DEBUGINFO 0\n"
                  "TIMEPLAYER\n"
                  "INFORMPLAYERBYID 4 44\n",
                  CityStyles[NEWCASTLE].level, CityStyles[NEWCASTLE].events, int(start.x), int(start.z),
                  int(start.heading));
    return text;
}
