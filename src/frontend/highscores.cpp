// The high-score tables: ranking a game's result, entering it, the file, and the two browsing
// screens.
#include "frontend/highscores.h"

#include <cstring>

#include "frontend/gameselect.h"
#include "frontend/gvars.h"
#include "frontend/screens.h"
#include "frontend/secrets.h"
#include "host/files.h"
#include "interface/hud.h"
#include "platform/file.h"
#include "platform/general.h"
#include "platform/text.h"

// Keeps all the score tables in one flat array that is cleared, read and written as a whole, and
// finds a table in it from a game type and level. After a game, EnterHighScore gets a place from
// CheckHighScore, which ranks the result by the type's rule, then asks for a name, fills the row
// and opens the table screen. It changes the rows in memory only; SaveHighScores is what writes
// the file. The table screen rebuilds its shared text lines from HighScoreType and HighScoreLevel
// each time the level is stepped.
HIGH_SCORE_ENTRY HighScoreRows[HIGH_SCORE_ROW_COUNT];
uint32_t HighScoreType, HighScoreLevel;

namespace {

// A run of equally long tables, one for each level. Level n starts at firstRow + n * rowsPerTable,
// so level 2 of the area starting at row 80 begins at row 90.
struct HIGH_SCORE_AREA {
    int firstRow;
    int levels;
    int rowsPerTable;
};

// Areas 1..6: type 2, type 1, type 3, types 6 and 11, type 7, the best laps of type 11.
constexpr HIGH_SCORE_AREA Areas[HIGH_SCORE_AREA_COUNT] = {
    {0, 8, 5}, {40, 8, 5}, {80, 4, 5}, {100, 4, 5}, {120, 4, 5}, {140, 4, 1},
};
// The last area has to end exactly where the array does, 140 + 4 * 1 = 144 rows. A gap or overlap
// between earlier areas is not caught here.
static_assert(Areas[5].firstRow + Areas[5].levels * Areas[5].rowsPerTable == HIGH_SCORE_ROW_COUNT);

// The area of a type's tables, -1 for a type without tables.
int AreaOfType(uint32_t type) {
    // The result is an index into Areas and so counts from 0. Types 6 and 11 share one area.
    switch (type) {
    case 2: return 0;
    case 1: return 1;
    case 3: return 2;
    case 6:
    case GAME_TYPE_BEST_LAP: return 3;
    case 7: return 4;
    case BEST_LAP_TABLE_TYPE: return 5;
    default: return -1;
    }
}

// The timer's flags double as the mark of a filled row, which is why FillRow sets them whatever
// the result's own timer held.
bool IsUsed(const HIGH_SCORE_ENTRY& row) { return row.time.Flags == TIMER_RUNNING; }

// Whether a result (score, time key) goes above a used row, by the type's rule.
using PLACE_RULE = bool (*)(const HIGH_SCORE_ENTRY& row, int32_t score, int32_t key);

// The comparison is strict, so a result that ties with a row is placed below it.
bool FasterFirst(const HIGH_SCORE_ENTRY& row, int32_t, int32_t key) { return key < PackTime(&row.time); }
bool LongerFirst(const HIGH_SCORE_ENTRY& row, int32_t, int32_t key) { return key > PackTime(&row.time); }
// The higher score goes first, and between equal scores the longer time does.
bool ScoreFirst(const HIGH_SCORE_ENTRY& row, int32_t score, int32_t key) {
    return row.score < score || (row.score == score && PackTime(&row.time) < key);
}

// Type 6 gets no rule although AreaOfType gives it an area, so its results are not ranked.
PLACE_RULE RuleOfType(uint32_t type) {
    switch (type) {
    case 2:
    case GAME_TYPE_BEST_LAP:
    case BEST_LAP_TABLE_TYPE: return FasterFirst;
    case 3: return LongerFirst;
    case 1:
    case 7: return ScoreFirst;
    default: return nullptr;
    }
}

}  // namespace

int HighScoreLevels(uint32_t type) {
    const int area = AreaOfType(type);
    return area < 0 ? 0 : Areas[area].levels;
}

void InitHighScores() { std::memset(HighScoreRows, 0, sizeof HighScoreRows); }

// Names are forced to end inside their field whatever the file held.
static void TerminateNames() {
    for (HIGH_SCORE_ENTRY& row : HighScoreRows) row.name[sizeof row.name - 1] = 0;
}

int ReadHighScores(FILE* file) {
    const long start = std::ftell(file);
    uint32_t header[4] = {};
    // A header that is short or does not match puts the file position back and leaves the rows
    // untouched. The two middle words are written as 0 and not checked.
    if (std::fread(header, sizeof header, 1, file) != 1 || header[0] != HIGH_SCORE_MAGIC ||
        header[3] != HIGH_SCORE_VERSION) {
        std::fseek(file, start, SEEK_SET);
        return 0;
    }
    // A short file leaves the rows it does not reach as they were.
    const size_t rows = std::fread(HighScoreRows, sizeof(HIGH_SCORE_ENTRY), HIGH_SCORE_ROW_COUNT, file);
    if (rows < size_t(HIGH_SCORE_ROW_COUNT)) WriteDebugLog("ReadHighScores: SAVES\\SCORES.HI is short");
    TerminateNames();
    return 1;
}

int WriteHighScores(FILE* file) {
    const uint32_t header[4] = {HIGH_SCORE_MAGIC, 0, 0, HIGH_SCORE_VERSION};
    if (std::fwrite(header, sizeof header, 1, file) != 1) return 0;
    return std::fwrite(HighScoreRows, sizeof HighScoreRows, 1, file) == 1;
}

void LoadHighScores() {
    // Clearing first means that a missing or rejected file leaves empty tables, not the rows from
    // before.
    InitHighScores();
    FILE* file = OpenGameFile("SAVES\\SCORES.HI", "rb");
    if (!file) return;
    ReadHighScores(file);
    std::fclose(file);
}

// Written beside the old file and renamed over it, so a failed write keeps the old tables.
void SaveHighScores() {
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, "SAVES\\SCORES.HI");
    if (!file) return;
    if (WriteHighScores(file))
        CommitSafeWrite(&safe);
    else
        AbortSafeWrite(&safe);
}

HIGH_SCORE_ENTRY* GetHighScoreTable(uint32_t type, uint32_t level) {
    const int area = AreaOfType(type);
    if (area < 0) {
        WriteDebugLog("GetHighScoreTable: Invalid table requested");
        return nullptr;
    }
    if (level >= uint32_t(Areas[area].levels)) {
        WriteDebugLog("GetHighScoreTable: level outside the type's tables");
        return nullptr;
    }
    // The pointer leads into the shared array, so writing through it changes the stored tables
    // directly.
    return &HighScoreRows[Areas[area].firstRow + int(level) * Areas[area].rowsPerTable];
}

int FindHighScorePlace(GAME_SELECTION* selection, uint32_t type, uint32_t level) {
    // Cleared before any test, so a result of -1 comes with a null table.
    selection->table = nullptr;
    const PLACE_RULE rule = RuleOfType(type);
    if (!rule) return -1;
    HIGH_SCORE_ENTRY* table = GetHighScoreTable(type, level);
    if (!table) return -1;
    const MISSION_TIMER* time = &selection->resultTime;
    int rows = HIGH_SCORE_ROWS;
    // The best lap is judged by its own timer, which must be marked as running, and against a
    // single row; the other tables need resultValid instead.
    if (type == BEST_LAP_TABLE_TYPE) {
        if (selection->bestLap.Flags != TIMER_RUNNING) return -1;
        time = &selection->bestLap;
        rows = 1;
    } else if (!selection->resultValid) {
        return -1;
    }
    const int32_t key = PackTime(time);
    for (int i = 0; i < rows; i++) {
        // Filled rows stay together at the top, so the first empty row is a free place. With
        // fastest-first keys 50, 70 and 90, a new 70 passes the equal row and takes index 2.
        if (!IsUsed(table[i]) || rule(table[i], selection->score, key)) {
            selection->table = table;
            return i;
        }
    }
    return -1;
}

int CheatsActive() {
    const OPTION_TOGGLES& t = OptionToggles;
    if (t.CheatFastCar || t.CheatNoFelony || t.CheatInvincible || t.CheatMaxFelony) return 1;
    // The no-damage game switches this cheat on itself, so it does not count against a score
    // there. The overhead view is not tested at all and never blocks an entry.
    return t.CheatNoCrashDamage && GameSelection.type != GAME_TYPE_NO_DAMAGE;
}

HIGH_SCORE_ENTRY* CheckHighScore(int* rowOut, int bestLap) {
    if (CheatsActive()) return nullptr;
    if (bestLap) {
        // This return and the one for cheats leave rowOut unwritten, so the caller has to test the
        // returned table before using the row.
        if (GameSelection.type != GAME_TYPE_BEST_LAP) return nullptr;
        *rowOut = FindHighScorePlace(&GameSelection, BEST_LAP_TABLE_TYPE, GameSelection.level);
    } else {
        *rowOut = FindHighScorePlace(&GameSelection, GameSelection.type, GameSelection.level);
    }
    return *rowOut >= 0 ? GameSelection.table : nullptr;
}

static void FillRow(HIGH_SCORE_ENTRY* row, const char* name, int32_t score, const MISSION_TIMER& time) {
    std::memset(row, 0, sizeof *row);
    std::snprintf(row->name, HIGH_SCORE_NAME_LENGTH + 1, "%s", name);
    row->score = score;
    row->time = time;
    // Without this the row would read as empty and the next result would overwrite it.
    row->time.Flags = TIMER_RUNNING;
}

void EnterHighScore() {
    if (CheatsActive()) return;
    char name[HIGH_SCORE_NAME_LENGTH + 2] = {};
    bool written = false;
    int row = -1, lapRow = -1;
    HIGH_SCORE_ENTRY* table = CheckHighScore(&row, 0);
    if (table) {
        EnterName(name, HIGH_SCORE_NAME_LENGTH);
        // Moves the rows from the new place downwards by one and lets the last drop out: in a
        // table of five, place 1 moves three rows and place 4 moves none. The ranges overlap,
        // which is why memmove is needed.
        std::memmove(&table[row + 1], &table[row], sizeof(HIGH_SCORE_ENTRY) * size_t(HIGH_SCORE_ROWS - 1 - row));
        FillRow(&table[row], name, GameSelection.score, GameSelection.resultTime);
        written = true;
    }
    HIGH_SCORE_ENTRY* lapTable = CheckHighScore(&lapRow, 1);
    if (lapTable) {
        // One game can earn a place in both tables, and the name typed for the first is used again
        // for the lap.
        if (!written) EnterName(name, HIGH_SCORE_NAME_LENGTH);
        // The lap table has one row, so the old record is overwritten and nothing is shifted.
        FillRow(&lapTable[0], name, 0, GameSelection.bestLap);
        written = true;
    }
    if (!written) return;
    HighScoreType = GameSelection.type;
    HighScoreLevel = GameSelection.level;
    RunHighScoreTable();
}

void FormatHighScoreTime(const HIGH_SCORE_ENTRY* row, char* text, size_t size) {
    if (!IsUsed(*row))
        std::snprintf(text, size, "--:--:--");
    else
        std::snprintf(text, size, "%02d:%02d:%02d", row->time.Minutes, row->time.Seconds, row->time.Hundredths);
}

// ---- The records menu ------------------------------------------------------------------------

static const uint32_t RecordTypes[5] = {2, 1, 3, GAME_TYPE_BEST_LAP, 7};

static void FocusRecordType(int item) {
    HighScoreType = RecordTypes[item];
    // Types have eight or four levels, so a level left from one type might not exist in the next.
    HighScoreLevel = 0;
}

static int OpenRecordTable(int item) {
    FocusRecordType(item);
    FadeOutMenu();
    return RunHighScoreTable();
}

int RunRecordsMenu() {
    MENU_TEXT texts[7];
    texts[0] = {40, 150, 0, 0, Caption(25), 255, 255, 255};
    for (int n = 0; n < 5; n++)
        texts[1 + n] = {320, int16_t(200 + 35 * n), 0, TEXT_CENTRED, Caption(92 + n), 255, 255, 255};
    texts[6] = {};
    LINE_MENU menu = {nullptr, texts, 1, 5, 0, 1, FocusRecordType, OpenRecordTable, 0};
    return RunLineMenu(&menu, 0);
}

// ---- The table screen ------------------------------------------------------------------------

namespace {

struct TABLE_LAYOUT {
    uint32_t type;
    int titleCaption;
    int firstLevelCaption;
};

// The level's name is firstLevelCaption plus the level, using the same three caption runs as the
// level select.
constexpr TABLE_LAYOUT TableLayouts[5] = {
    {1, 29, 122}, {2, 28, 122}, {3, 30, 130}, {7, 32, 130}, {GAME_TYPE_BEST_LAP, 31, 134},
};

// The names are indexes into TableTexts. The 20 stands for five rows of four columns and has to
// change with either, or the lines after the rows would be overwritten.
enum TABLE_LINE { TITLE, HEAD_NAME, HEAD_MIDDLE, HEAD_RIGHT, FIRST_ROW_LINE, LAP_LINE = FIRST_ROW_LINE + 20,
                  LAP_TIME, NAV_PREVIOUS, NAV_SLASH, NAV_NEXT, TABLE_LINES };

// The screen is given this array once, and the lines point into the static buffers below, so
// refilling both in place is enough to change what is shown.
MENU_TEXT TableTexts[TABLE_LINES + 1];
char TitleText[96];
char RowTexts[HIGH_SCORE_ROWS][4][24];
char LapText[64], LapTimeText[24];

MENU_TEXT Line(int x, int y, int font, uint8_t flags, const char* text) {
    return {int16_t(x), int16_t(y), uint8_t(font), flags, text, 255, 255, 255};
}

const TABLE_LAYOUT* FindLayout(uint32_t type) {
    for (const TABLE_LAYOUT& layout : TableLayouts)
        if (layout.type == type) return &layout;
    return nullptr;
}

void BuildRowTexts(const TABLE_LAYOUT& layout, const HIGH_SCORE_ENTRY* table) {
    for (int i = 0; i < HIGH_SCORE_ROWS; i++) {
        const HIGH_SCORE_ENTRY& row = table[i];
        char (*texts)[24] = RowTexts[i];
        std::snprintf(texts[0], 24, "%d:", i + 1);
        std::snprintf(texts[1], 24, "%s", IsUsed(row) ? row.name : "");
        texts[2][0] = 0;
        // An unused row picks the format "-", which ignores the score passed with it.
        if (layout.type == 1) std::snprintf(texts[2], 24, IsUsed(row) ? "%d" : "-", row.score);
        if (layout.type == 7)
            std::snprintf(texts[3], 24, IsUsed(row) ? "$%d" : "-", row.score);
        else
            FormatHighScoreTime(&row, texts[3], 24);
        const int16_t y = int16_t(210 + 30 * i);
        TableTexts[FIRST_ROW_LINE + 4 * i + 0] = Line(80, y, 2, 0, texts[0]);
        TableTexts[FIRST_ROW_LINE + 4 * i + 1] = Line(105, y, 2, 0, texts[1]);
        TableTexts[FIRST_ROW_LINE + 4 * i + 2] = Line(350, y, 2, 0, texts[2]);
        TableTexts[FIRST_ROW_LINE + 4 * i + 3] = Line(560, y, 2, TEXT_RIGHT, texts[3]);
    }
}

void BuildBestLapLine(const TABLE_LAYOUT& layout) {
    // Both texts are emptied first and both lines rebuilt for each type, so a lap from an earlier
    // table does not stay on screen.
    LapText[0] = LapTimeText[0] = 0;
    const HIGH_SCORE_ENTRY* lap =
        layout.type == GAME_TYPE_BEST_LAP ? GetHighScoreTable(BEST_LAP_TABLE_TYPE, HighScoreLevel) : nullptr;
    if (lap) {
        std::snprintf(LapText, sizeof LapText, "%s: %s", Caption(212), IsUsed(*lap) ? lap->name : "");
        if (IsUsed(*lap))
            std::snprintf(LapTimeText, sizeof LapTimeText, "%d:%02d:%02d", lap->time.Minutes, lap->time.Seconds,
                          lap->time.Hundredths);
        else
            std::snprintf(LapTimeText, sizeof LapTimeText, "--:--:--");
    }
    TableTexts[LAP_LINE] = Line(80, 370, 2, 0, LapText);
    TableTexts[LAP_TIME] = Line(560, 370, 2, TEXT_RIGHT, LapTimeText);
}

void BuildTableTexts() {
    const TABLE_LAYOUT* layout = FindLayout(HighScoreType);
    // A type without a layout is shown as type 2, and the level is then checked against the
    // layout's own type, so the table lookup below gets a valid pair.
    if (!layout) layout = &TableLayouts[1];
    if (HighScoreLevel >= uint32_t(HighScoreLevels(layout->type))) HighScoreLevel = 0;
    std::snprintf(TitleText, sizeof TitleText, "%s %s", Caption(layout->titleCaption),
                  Caption(layout->firstLevelCaption + int(HighScoreLevel)));
    TableTexts[TITLE] = Line(40, 150, 0, 0, TitleText);
    TableTexts[HEAD_NAME] = Line(80, 185, 2, 0, Caption(33));
    TableTexts[HEAD_MIDDLE] = Line(350, 185, 2, 0, layout->type == 1 ? Caption(35) : "");
    TableTexts[HEAD_RIGHT] = Line(560, 185, 2, TEXT_RIGHT, Caption(layout->type == 7 ? 34 : 36));
    BuildRowTexts(*layout, GetHighScoreTable(layout->type, HighScoreLevel));
    BuildBestLapLine(*layout);
    // The highlight lives in the font of these two lines, so a rebuild after a level step has to
    // carry it over. Font 0 means the line has not been set yet.
    const uint8_t previousFont = TableTexts[NAV_PREVIOUS].font ? TableTexts[NAV_PREVIOUS].font : 2;
    const uint8_t nextFont = TableTexts[NAV_NEXT].font ? TableTexts[NAV_NEXT].font : 3;
    TableTexts[NAV_PREVIOUS] = Line(310, 400, previousFont, TEXT_RIGHT, Caption(27));
    TableTexts[NAV_SLASH] = Line(310, 400, 2, 0, "/");
    TableTexts[NAV_NEXT] = Line(330, 400, nextFont, 0, Caption(26));
    TableTexts[TABLE_LINES] = {};
}

void StepLevel(int direction) {
    const uint32_t levels = uint32_t(HighScoreLevels(HighScoreType));
    // Adding the level count first lets the unsigned sum wrap correctly: level 0 of 8 stepped by
    // -1 gives 7. A type without tables stays at 0, which avoids a remainder by zero.
    HighScoreLevel = levels ? (HighScoreLevel + levels + uint32_t(direction)) % levels : 0;
    BuildTableTexts();
}

// The line is a template argument because the menu calls focus functions with a single int, which
// leaves no room to pass it.
template <int LINE>
void FocusNavigation(int) {
    TableTexts[LINE].font = 3;
}
template <int LINE>
void BlurNavigation(int phase) {
    if (phase == 0) TableTexts[LINE].font = 2;
}
int ShowNextLevel() {
    StepLevel(1);
    // A 0 keeps the loop in RunHighScoreTable running, so the level changes without leaving the
    // screen.
    return 0;
}
int ShowPreviousLevel() {
    StepLevel(-1);
    return 0;
}

}  // namespace

int RunHighScoreTable() {
    // The fonts are set before the build, which keeps what it finds. The next-level line starts
    // highlighted because it is item 0, where the focus begins.
    TableTexts[NAV_PREVIOUS].font = 2;
    TableTexts[NAV_NEXT].font = 3;
    BuildTableTexts();
    MENU_ITEM items[3] = {
        {FocusNavigation<NAV_NEXT>, BlurNavigation<NAV_NEXT>, ShowNextLevel, 1, 1, 0, 0},
        {FocusNavigation<NAV_PREVIOUS>, BlurNavigation<NAV_PREVIOUS>, ShowPreviousLevel, 0, 0, 1, 1},
        {},
    };
    int current = 0;
    InitMenu(items, 0);
    SetMenuScreen(nullptr, TableTexts);
    // The body is empty because the item callbacks do all the work; a result other than 0 ends the
    // screen.
    while (!RunMenuStep(items, &current)) {
    }
    FadeOutMenu();
    return 0;
}
