// The weather and the time of day a script chooses before the level loads.
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "host/winmm.h"
#include "missions/compiler_rules.h"
#include "world/daynight.h"
#include "world/weather.h"

// Sets the global weather and time-of-day flags, one script command at a time or by a random pick
// per city. The handlers ignore their argument and mostly just raise flags, so commands add up;
// the two night commands both write DarkNight, and the later one wins. The random pick clears the
// four weather flags but reads Night, so a night command counts only if it runs first.
int32_t CompileRaining(const MISSION_COMMAND*) {
    Raining = 1;
    return SCRIPT_COMPILED;
}

int32_t CompileSnowing(const MISSION_COMMAND*) {
    Snowing = 1;
    return SCRIPT_COMPILED;
}

int32_t CompileFoggy(const MISSION_COMMAND*) {
    FogOn = 1;
    return SCRIPT_COMPILED;
}

int32_t CompileNight(const MISSION_COMMAND*) {
    LampsOn = 1;
    Night = 1;
    DarkNight = 0;
    return SCRIPT_COMPILED;
}

int32_t CompileDarkNight(const MISSION_COMMAND*) {
    LampsOn = 1;
    Night = 1;
    DarkNight = 1;
    return SCRIPT_COMPILED;
}

int32_t CompileLightning(const MISSION_COMMAND*) {
    LampsOn = 1;
    Night = 1;
    Lightning = 1;
    return SCRIPT_COMPILED;
}

int32_t CompileDusk(const MISSION_COMMAND*) {
    Dusk = 1;
    DayNightFadeCounter = 0;
    return SCRIPT_COMPILED;
}

int32_t CompileDawn(const MISSION_COMMAND*) {
    Dawn = 1;
    Night = 1;
    LampsOn = 1;
    DayNightFadeCounter = 0;
    return SCRIPT_COMPILED;
}

struct CITY_WEATHER {
    int32_t rain, lightning, snow, fog;
};

static const CITY_WEATHER WeatherByCity[4] = {{1, 1, 0, 0}, {1, 1, 0, 1}, {1, 1, 0, 0}, {1, 1, 1, 1}};

// The low bits of the millisecond clock decide, so the weather differs from game to game.
void RandomWeather(int city) {
    if (city < 0 || city > 3) city = 0;
    const DWORD t = timeGetTime();
    const CITY_WEATHER& row = WeatherByCity[city];
    Raining = Lightning = FogOn = Snowing = 0;
    if (t & 1) Raining = row.rain;
    if (Raining && (t & 2)) Lightning = row.lightning;
    // Snow needs daylight, fog needs night, and both need a dry draw: low bits 12 in city 3 give
    // snow by day and fog by night.
    if ((t & 4) && !Raining && !Night) Snowing = row.snow;
    if ((t & 8) && !Raining && !Snowing && Night) FogOn = row.fog;
}

int32_t CompileRandomWeather(const MISSION_COMMAND*) {
    // The clock would give a replay different weather, so its flags stay untouched.
    if (!IsReplayPlaying()) RandomWeather(CurrentCity & 3);
    return SCRIPT_COMPILED;
}
