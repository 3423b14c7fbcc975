// The game-selection screens and the mission table.
#include "frontend/gameselect.h"

#include <cstdio>

#include "frontend/config.h"
#include "frontend/frontend.h"
#include "frontend/gvars.h"
#include "frontend/highscores.h"
#include "frontend/screens.h"
#include "platform/text.h"

// Runs the screens that settle what is played next and turns the choice into MissionNumber before
// PlayGame is called. The menu callbacks receive a line number counted from 0 and record it in
// GameSelection, MissionNumber or both. Driving games must set the type first, because
// RunLevelSelect takes its layout from it and StartSelectedLevel looks up the mission by type and
// level. Take a ride sets the mission directly and may pass through the car and variant screens on
// the way. The type goes back to 0 when the driving-games or take-a-ride menu returns.
GAME_SELECTION GameSelection;
uint32_t OfferHighScore = 1;

// The row is the type and the column the level, so type 3 at level 2 plays mission 83. Empty rows
// belong to types that do not come through the level select, and rows with four entries to types
// with one level a city.
const uint32_t MissionTable[GAME_TYPE_COUNT][LEVELS_PER_TYPE] = {
    {},
    {59, 91, 62, 93, 61, 92, 63, 94},
    {71, 72, 73, 74, 75, 76, 77, 78},
    {45, 81, 83, 85},
    {95, 96, 97, 98, 99, 100, 101, 102},
    {66, 87, 67, 88, 68, 89, 69, 90},
    {253, 254, 255, 256},
    {111, 113, 115, 117},
    {},
    {},
    {},
    {257, 258, 259, 260},
};

static constexpr MENU_TEXT WHITE_LINE = {0, 0, 0, 0, nullptr, 255, 255, 255};

// Only the text pointer is stored, so the text has to outlive the line.
static MENU_TEXT MakeLine(int x, int y, int font, int flags, const char* text) {
    MENU_TEXT line = WHITE_LINE;
    line.x = int16_t(x);
    line.y = int16_t(y);
    line.font = uint8_t(font);
    line.flags = uint8_t(flags);
    line.text = text;
    return line;
}

static MENU_TEXT MakeTitle(int caption) { return MakeLine(40, 150, 0, 0, Caption(caption)); }

void ClampCitiesUnlocked() {
    // The count sizes the selectable part of the menus and marks where greying starts, so it has
    // to stay in 1..4. A bad value falls to 1, not to the nearest limit: 7 gives 1.
    if (CitiesUnlocked < 1 || CitiesUnlocked > 4) CitiesUnlocked = 1;
}

// One picture, the city map or a training ground, whose name the focus changes.
static MENU_STATIC PictureStatics[2] = {
    {0, 0, nullptr, STATIC_TEXTURE, 0, 0, 0, 0, 0},
    {0, 0, nullptr, STATIC_END, 0, 0, 0, 0, 0},
};

// The first entry is rewritten in place and the second keeps ending the list. Menus hold a pointer
// to this array, so a focus change alters the picture without setting up the screen again.
static void ShowPicture(int x, int y, const char* name) {
    PictureStatics[0] = {int16_t(x), int16_t(y), name, STATIC_TEXTURE, 0, 0, 0, 0, 0};
}

struct CITY_PICTURE {
    const char* name;
    int16_t x, y;
};

// ---- Driving games and lap games -------------------------------------------------------------

static const uint32_t DrivingGameTypes[7] = {4, 5, 2, 1, 3, 6, 7};

// Menu order is not type order: the first line is type 4 and the third is type 2.
static void FocusDrivingGame(int item) { GameSelection.type = DrivingGameTypes[item]; }

// The no-damage game plays with the crash damage cheat and 32 traffic cars, and puts both back.
static int RunNoDamageLevelSelect() {
    const int32_t cheat = OptionToggles.CheatNoCrashDamage, traffic = MaxTrafficCars;
    OptionToggles.CheatNoCrashDamage = 1;
    MaxTrafficCars = 32;
    // The configuration is written with the borrowed values and once more after the player's own
    // are back, so the second write must come after both restores.
    WriteConfig();
    const int result = RunLevelSelect();
    OptionToggles.CheatNoCrashDamage = cheat;
    MaxTrafficCars = traffic;
    WriteConfig();
    return result;
}

static int ActivateDrivingGame(int item) {
    FadeOutMenu();
    GameSelection.type = DrivingGameTypes[item];
    if (GameSelection.type == GAME_TYPE_LAPS) return RunLapGameMenu();
    if (GameSelection.type == GAME_TYPE_NO_DAMAGE) return RunNoDamageLevelSelect();
    return RunLevelSelect();
}

int RunDrivingGamesMenu() {
    // Room for the title, seven choices and the empty line that ends the list. Choices start at
    // texts[1], so callback item 0 is texts[1].
    MENU_TEXT texts[9];
    texts[0] = MakeTitle(89);
    for (int n = 0; n < 7; n++) texts[1 + n] = MakeLine(320, 190 + 30 * n, 0, TEXT_CENTRED, Caption(90 + n));
    texts[8] = {};
    LINE_MENU menu = {nullptr, texts, 1, 7, 0, 1, FocusDrivingGame, ActivateDrivingGame, 0};
    const int result = RunLineMenu(&menu, 0);
    // Cleared only after the menu has returned, since the callbacks and the level select under it
    // work from the type.
    GameSelection.type = 0;
    return result;
}

static void FocusLapGame(int item) { GameSelection.type = item ? GAME_TYPE_BEST_LAP : GAME_TYPE_LAPS; }

static int ActivateLapGame(int item) {
    FadeOutMenu();
    FocusLapGame(item);
    return RunLevelSelect();
}

int RunLapGameMenu() {
    MENU_TEXT texts[4] = {MakeTitle(121), MakeLine(320, 200, 0, TEXT_CENTRED, Caption(116)),
                          MakeLine(320, 240, 0, TEXT_CENTRED, Caption(117)), {}};
    LINE_MENU menu = {nullptr, texts, 1, 2, 0, 1, FocusLapGame, ActivateLapGame, 0};
    return RunLineMenu(&menu, 0);
}

// ---- Level select ----------------------------------------------------------------------------

static const CITY_PICTURE LevelMaps[4] = {{"MIAMI", 327, 182}, {"SF", 328, 154}, {"LA", 328, 200}, {"NY", 327, 138}};
// RunLevelSelect sets these two before its menu runs, because the focus callback receives nothing
// but the line. FocusLevel divides by LevelsPerCity, which is 0 until then.
static int LevelsPerCity;
static bool LevelMapShown;

static void FocusLevel(int item) {
    GameSelection.level = uint32_t(item);
    // With two levels a city, item 5 gives 5 / 2 = 2, the Los Angeles map; with one level a city
    // the item is the city itself.
    const CITY_PICTURE& map = LevelMaps[item / LevelsPerCity];
    if (LevelMapShown) ShowPicture(map.x, map.y, map.name);
}

static int StartSelectedLevel(int item) {
    FadeOutMenu();
    GameSelection.level = uint32_t(item);
    MissionNumber = int32_t(MissionTable[GameSelection.type % GAME_TYPE_COUNT][item % LEVELS_PER_TYPE]);
    PlayGame(1, 0);
    const uint32_t type = GameSelection.type;
    // Types 4 and 5 have no score tables and type 6 has no ranking rule, so they skip the entry
    // step.
    if ((type == 1 || type == 2 || type == 3 || type == 7 || type == GAME_TYPE_BEST_LAP) && OfferHighScore == 1)
        EnterHighScore();
    return 1;
}

// Two levels a city for types 1, 2, 4 and 5; one for the others.
int RunLevelSelect() {
    const uint32_t type = GameSelection.type;
    LevelsPerCity = (type == 1 || type == 2 || type == 4 || type == 5) ? 2 : 1;
    LevelMapShown = type != GAME_TYPE_LAPS && type != GAME_TYPE_BEST_LAP;
    ClampCitiesUnlocked();
    const int cities = int(CitiesUnlocked);
    const int lines = 4 * LevelsPerCity;
    // The longest case is a title, eight levels and the end line, which fills all ten.
    MENU_TEXT texts[10];
    texts[0] = MakeTitle(111);
    for (int n = 0; n < lines; n++) {
        // Each layout has its own run of captions: 122 to 129 for two levels a city, 130 to 133
        // beside a map, and 134 to 137 centred without one.
        if (LevelsPerCity == 2)
            texts[1 + n] = MakeLine(26, 195 + 25 * n, 2, 0, Caption(122 + n));
        else if (LevelMapShown)
            texts[1 + n] = MakeLine(26, 230 + 30 * n, 2, 0, Caption(130 + n));
        else
            texts[1 + n] = MakeLine(320, 230 + 30 * n, 2, TEXT_CENTRED, Caption(134 + n));
    }
    texts[1 + lines] = {};
    GreyLines(texts, LevelsPerCity * cities + 1, lines);
    // The picture entry is shared with the ride and training screens, so what they last showed is
    // removed before this menu starts.
    ShowPicture(0, 0, nullptr);
    LINE_MENU menu = {LevelMapShown ? PictureStatics : nullptr, texts, 1, LevelsPerCity * cities, 2, 3, FocusLevel,
                      StartSelectedLevel, 0};
    return RunLineMenu(&menu, 0);
}

// ---- Take a ride -----------------------------------------------------------------------------

static const CITY_PICTURE RideMaps[4] = {{"MIAMI", 327, 182}, {"SF", 328, 166}, {"LA", 330, 192}, {"NY", 327, 154}};

static void FocusRideCity(int item) {
    MissionNumber = FREE_DRIVE_MISSION + item;
    ShowPicture(RideMaps[item].x, RideMaps[item].y, RideMaps[item].name);
}

// Los Angeles plays at once; the other cities offer their two variants first.
static int PlayFreeDrive() {
    if (MissionNumber == FREE_DRIVE_AT_ONCE) {
        PlayGame(1, 0);
        return 1;
    }
    return RunFreeDriveVariant();
}

static int ActivateRideCity(int item) {
    FadeOutMenu();
    // The mission has to be set before the car select opens, because ChooseCar goes straight on to
    // PlayFreeDrive, which reads it.
    MissionNumber = FREE_DRIVE_MISSION + item;
    GameSelection.type = GAME_TYPE_FREE_DRIVE;
    if (SecretUnlocks[5]) return RunCarSelect();
    return PlayFreeDrive();
}

int RunTakeARide() {
    ClampCitiesUnlocked();
    MENU_TEXT texts[6];
    texts[0] = MakeTitle(110);
    for (int n = 0; n < 4; n++) texts[1 + n] = MakeLine(26, 210 + 40 * n, 0, 0, Caption(112 + n));
    texts[5] = {};
    GreyLines(texts, int(CitiesUnlocked) + 1, 4);
    LINE_MENU menu = {PictureStatics, texts, 1, int(CitiesUnlocked), 0, 1, FocusRideCity, ActivateRideCity, 0};
    const int result = RunLineMenu(&menu, 0);
    GameSelection.type = 0;
    // Drops the chosen car on the way out so that it does not carry over into another kind of
    // game.
    OptionToggles.CarChoice = 0;
    return result;
}

// ---- Free-drive variant ----------------------------------------------------------------------

static int ActivateVariant(int item) {
    // Any second-variant offset is taken off first, so choosing again works from the city alone:
    // 147 gives city 1, and the result is 47 or 147 by the line chosen.
    const int32_t city = (MissionNumber >= FREE_DRIVE_MISSION + 100 ? MissionNumber - 100 : MissionNumber) -
                         FREE_DRIVE_MISSION;
    MissionNumber = FREE_DRIVE_MISSION + city % 4 + (item ? 100 : 0);
    FadeOutMenu();
    PlayGame(1, 0);
    return 1;
}

int RunFreeDriveVariant() {
    MENU_TEXT texts[4] = {MakeTitle(110), MakeLine(320, 200, 0, TEXT_CENTRED, Caption(97)),
                          MakeLine(320, 240, 0, TEXT_CENTRED, Caption(98)), {}};
    LINE_MENU menu = {nullptr, texts, 1, 2, 0, 1, nullptr, ActivateVariant, 0};
    return RunLineMenu(&menu, 0);
}

// ---- Car select ------------------------------------------------------------------------------

int StepCarIndex(int index, int direction) {
    // Adding the count keeps the left side of % from going negative: 0 stepped down gives 17. From
    // 14 upwards the loop passes 15 and stops at 16. A direction of 0 starting on 15 would never
    // end.
    do index = (index + direction + PLAYER_CAR_COUNT) % PLAYER_CAR_COUNT;
    while (index == SKIPPED_PLAYER_CAR);
    return index;
}

static int CarIndex;
// CarStatics points at this buffer, so rewriting the name in ShowCar changes the picture on
// screen.
static char CarPicture[16];
static MENU_STATIC CarStatics[2] = {
    {256, 200, CarPicture, STATIC_TEXTURE | STATIC_DOUBLE_SIZE, 0, 0, 0, 0, 0},
    {0, 0, nullptr, STATIC_END, 0, 0, 0, 0, 0},
};

static void ShowCar() { std::snprintf(CarPicture, sizeof CarPicture, "PCAR%d", CarIndex + 1); }
static void FocusSlider(int) { MenuSliderMode = 1; }
static void BlurSlider(int phase) {
    if (phase == 0) MenuSliderMode = 0;
}
static void StepCarDown(int) {
    CarIndex = StepCarIndex(CarIndex, -1);
    ShowCar();
}
static void StepCarUp(int) {
    CarIndex = StepCarIndex(CarIndex, 1);
    ShowCar();
}
static void IgnorePhase(int) {}
static int StayOnScreen() { return 0; }

static int ChooseCar() {
    // Stored one higher than the index, which leaves 0 to mean that no car was chosen.
    OptionToggles.CarChoice = CarIndex + 1;
    FadeOutMenu();
    MenuSliderMode = 0;
    return PlayFreeDrive();
}

int RunCarSelect() {
    // A choice from a replay's set-up could name any car: start on a real one.
    const int choice = OptionToggles.CarChoice - 1;
    // No choice gives -1 and the skipped car gives 15; both start on car 0.
    CarIndex = choice >= 0 && choice < PLAYER_CAR_COUNT && choice != SKIPPED_PLAYER_CAR ? choice : 0;
    ShowCar();
    // The second and third items act as arrows: receiving the focus is what steps the car, and
    // activating them returns 0, which keeps the loop going.
    MENU_ITEM items[4] = {{FocusSlider, BlurSlider, ChooseCar, 1, 2, 0, 0},
                          {StepCarDown, IgnorePhase, StayOnScreen, 1, 1, 0, 0},
                          {StepCarUp, IgnorePhase, StayOnScreen, 2, 2, 0, 0},
                          {}};
    MENU_TEXT texts[2] = {MakeTitle(149), {}};
    int current = 0;
    MenuSliderMode = 0;
    items[0].on_focus(0);
    SetMenuScreen(CarStatics, texts);
    int result = 0;
    while (!result) {
        result = RunMenuStep(items, &current);
        // ChooseCar fades the menu and clears the slider mode, and the variant menu puts up its
        // own screen. If that ends with 0, the focus state and this screen have to be set up again
        // before the loop goes on.
        if (result == 0 && MenuFadeStep == MENU_FADE_STEPS && FrontEndWindowOpen()) {
            items[0].on_focus(0);
            SetMenuScreen(CarStatics, texts);
        }
    }
    MenuSliderMode = 0;
    // Leaving reaches the caller as 0 and needs its own fade here, while a chosen car has already
    // faded in ChooseCar.
    if (result == -1) {
        FadeOutMenu();
        return 0;
    }
    return result;
}

// ---- Training --------------------------------------------------------------------------------

static void FocusTraining(int item) { ShowPicture(327, 201, item ? "DESERT" : "GARAGE"); }

static int ActivateTraining(int item) {
    FadeOutMenu();
    GameSelection.type = GAME_TYPE_TRAINING;
    MissionNumber = item ? DESERT_TRAINING_MISSION : GARAGE_TRAINING_MISSION;
    PlayGame(1, 0);
    return 1;
}

int RunTraining() {
    MENU_TEXT texts[4] = {MakeTitle(101), MakeLine(26, 210, 0, 0, Caption(102)), MakeLine(26, 250, 0, 0, Caption(103)),
                          {}};
    LINE_MENU menu = {PictureStatics, texts, 1, 2, 0, 1, FocusTraining, ActivateTraining, 0};
    return RunLineMenu(&menu, 0);
}
