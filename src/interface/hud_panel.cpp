// The text panel of the timed driving games, the lap times it shows and the results the
// high-score tables receive.
#include <cstdio>

#include "frontend/gameselect.h"
#include "frontend/highscores.h"
#include "interface/hud.h"
#include "missions/checkpoint.h"
#include "missions/scoring.h"
#include "platform/text.h"

// Measures laps, finds the best earlier results and prints both as a text panel. InitModeStats has
// to run first: it sets the table and record pointers from the game type and level, and leaves
// them null where a type has no such result. UpdateBestLap then writes through the record pointer,
// and DrawModePanel chooses a layout by the same game type and reads the tables. A missing table,
// an unused first row or an invalid time turns into dashes instead of numbers.
HIGH_SCORE_ENTRY* BestScoreTable;
HIGH_SCORE_ENTRY* BestLapTable;
MISSION_TIMER* BestLapRecord;
MISSION_TIMER LapTime;

// ---- Times -------------------------------------------------------------------------------

int32_t PackTime(const MISSION_TIMER* time) { return time->Minutes << 16 | time->Seconds << 8 | time->Hundredths; }

int32_t IsTimeBetter(const MISSION_TIMER* best, const MISSION_TIMER* time) {
    // An equal time is not better, so the earlier record stands. Only the flags of best are
    // examined.
    return best->Flags != TIME_VALID || PackTime(time) < PackTime(best);
}

// Subtracts column by column with a borrow: 2:05:10 less 1:58:40 gives 70 hundredths, then 5 - 58
// - 1 + 60 = 6 seconds, then 0 minutes. It expects a to be no earlier than b, since minutes have
// nothing to borrow from. The flags of out are not written.
void SubtractTime(const MISSION_TIMER* a, const MISSION_TIMER* b, MISSION_TIMER* out) {
    int32_t hundredths = a->Hundredths - b->Hundredths, borrow = 0;
    if (hundredths < 0) hundredths += 100, borrow = 1;
    int32_t seconds = a->Seconds - b->Seconds - borrow;
    borrow = 0;
    if (seconds < 0) seconds += 60, borrow = 1;
    out->Hundredths = hundredths;
    out->Seconds = seconds;
    out->Minutes = a->Minutes - b->Minutes - borrow;
}

int32_t UpdateBestLap() {
    LapTime = MissionTimer;
    if (GameSelection.type != GAME_TYPE_LAPS) {
        // In the other types the timer runs on across laps, and resultTime holds its reading at
        // the end of the previous one. The subtraction must come before that reading is replaced.
        // InitModeStats zeroes it, so the first lap counts from zero.
        SubtractTime(&MissionTimer, &GameSelection.resultTime, &LapTime);
        GameSelection.resultTime = MissionTimer;
    }
    LapTime.Flags = TIME_VALID;
    // LapTime has already been updated here, so the panel can show the lap even when there is no
    // record to beat.
    if (!BestLapRecord || !IsTimeBetter(BestLapRecord, &LapTime)) return 0;
    *BestLapRecord = LapTime;
    BestLapRecord->Flags = TIME_VALID;
    return 1;
}

// ---- Results -----------------------------------------------------------------------------

void InitModeStats() {
    // Cleared before the switch so that a type without tables does not keep the pointers of the
    // game before.
    BestLapTable = BestScoreTable = nullptr;
    BestLapRecord = nullptr;
    LapTime = MISSION_TIMER{};
    GameSelection.resultValid = 0;
    GameSelection.score = 0;
    GameSelection.resultTime = MISSION_TIMER{};
    GameSelection.bestLap = MISSION_TIMER{};
    const uint32_t type = GameSelection.type, level = GameSelection.level;
    switch (type) {
    case 1:
        GameSelection.resultValid = 1;  // a trail game always has a result
        BestScoreTable = GetHighScoreTable(type, level);
        break;
    case GAME_TYPE_TIMED:
    case 3:
    case GAME_TYPE_NO_DAMAGE:
        BestScoreTable = GetHighScoreTable(type, level);
        break;
    case GAME_TYPE_LAPS:
    case GAME_TYPE_BEST_LAP:
        BestScoreTable = GetHighScoreTable(type, level);
        BestLapTable = GetHighScoreTable(BEST_LAP_TABLE_TYPE, level);
        // The record points into GameSelection, so a new best lap goes straight into the results.
        BestLapRecord = &GameSelection.bestLap;
        break;
    default:
        break;
    }
}

// The best score and time of a table's first row, when that row is used.
struct BEST_ROW {
    int32_t score;
    MISSION_TIMER time;
};

// A row is used when its time's flags are exactly those of a running timer.
static bool ReadBestRow(const HIGH_SCORE_ENTRY* table, BEST_ROW* row) {
    // On failure row is left untouched, which is why the callers start from a zeroed one.
    if (!table || table[0].time.Flags != TIME_VALID) return false;
    row->score = table[0].score;
    row->time = table[0].time;
    return true;
}

// ---- Panel -------------------------------------------------------------------------------

constexpr int PANEL_R = 255, PANEL_G = 255, PANEL_B = 128;
constexpr const char* NO_TIME = "--:--:--";

static void PrintPanel(int x, int y, const char* text, int font = 0, int flags = 0) {
    PrintStringShadowed(x, y, text, font, flags, PANEL_R, PANEL_G, PANEL_B);
}

static void PrintWhite(int x, int y, const char* text, int font = 0, int flags = 0) {
    PrintStringShadowed(x, y, text, font, flags, 255, 255, 255);
}

static const char* PanelText(int line) {
    // A line out of range or without text gives an empty string, so the %s formats that use it are
    // not handed a null pointer.
    const char* text = line >= 0 && line < TEXT_LINE_COUNT ? InterfaceText[line] : nullptr;
    return text ? text : "";
}

// Null is the agreed sign for "no time"; ValidTime and GetBestTime return it for that purpose.
static void FormatTime(char* out, size_t size, const MISSION_TIMER* time) {
    if (!time) std::snprintf(out, size, "%s", NO_TIME);
    else std::snprintf(out, size, "%02d:%02d:%02d", time->Minutes, time->Seconds, time->Hundredths);
}

static const MISSION_TIMER* ValidTime(const MISSION_TIMER* time) {
    return time->Flags == TIME_VALID ? time : nullptr;
}

// "name:" at (x, y).
static void PrintCaption(int x, int y, int line, int flags = 0) {
    char text[128];
    std::snprintf(text, sizeof text, "%s:", PanelText(line));
    PrintPanel(x, y, text, 0, flags);
}

// Right-aligned on x, while PrintTotal starts at x, so a count and its total meet at the same
// column. The format must take exactly one int.
static void PrintCount(int x, int y, const char* format, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    PrintWhite(x, y, text, 1, TEXT_RIGHT);
}

static void PrintTotal(int x, int y, const char* format, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    PrintWhite(x, y, text);
}

static void PrintTimeAt(int x, int y, const MISSION_TIMER* time) {
    char text[32];
    FormatTime(text, sizeof text, time);
    PrintPanel(x, y, text);
}

// "name: 00:00:00" as one text.
static void PrintNamedTime(int x, int y, int line, const MISSION_TIMER* time, int flags) {
    char clock[32], text[160];
    FormatTime(clock, sizeof clock, time);
    std::snprintf(text, sizeof text, "%s: %s", PanelText(line), clock);
    PrintPanel(x, y, text, 0, flags);
}

// The pointer returned leads into the caller's row, so it is good only while that row lives and
// until the next read into it.
static const MISSION_TIMER* GetBestTime(const HIGH_SCORE_ENTRY* table, BEST_ROW* row) {
    return ReadBestRow(table, row) ? &row->time : nullptr;
}

static void DrawTrailPanel() {
    BEST_ROW row{};
    const bool best = ReadBestRow(BestScoreTable, &row);
    PrintPanel(470, 10, PanelText(215));
    PrintCount(570, 25, "%d", MissionState.TrailConesPassed);
    PrintTotal(570, 50, "/%d", MissionState.TrailConeCount);
    PrintPanel(470, 80, PanelText(217));
    PrintCaption(470, 105, 216);
    char score[32];
    if (best) std::snprintf(score, sizeof score, "%d", row.score);
    else std::snprintf(score, sizeof score, "-");
    PrintPanel(540, 105, score);
    PrintCaption(470, 130, 218);
    PrintTimeAt(540, 130, best ? &row.time : nullptr);
}

static void DrawCheckpointPanel() {
    BEST_ROW row{};
    PrintPanel(550, 10, PanelText(222), 0, TEXT_CENTRED);
    PrintCount(550, 30, "%d", Checkpoint.CheckpointIndex);
    PrintTotal(550, 55, "/%d", Checkpoint.NumCheckpoints);
    PrintNamedTime(550, 80, 217, GetBestTime(BestScoreTable, &row), TEXT_CENTRED);
}

static void DrawCrossTownPanel() {
    BEST_ROW row{};
    PrintNamedTime(470, 10, 217, GetBestTime(BestScoreTable, &row), 0);
}

static void DrawLapPanel() {
    BEST_ROW row{};
    PrintPanel(470, 10, PanelText(223));
    PrintCount(550, 30, "%d", LapCount);
    char limit[32];
    // This type prints character 127 after the slash in place of a lap limit.
    if (GameSelection.type == GAME_TYPE_LAPS) std::snprintf(limit, sizeof limit, "/%c", 127);
    else std::snprintf(limit, sizeof limit, "/%d", NumLaps);
    PrintWhite(550, 55, limit);
    PrintCaption(470, 80, 219);
    // Shows dashes until the first UpdateBestLap, because InitModeStats clears the flags.
    PrintTimeAt(540, 80, ValidTime(&LapTime));
    PrintCaption(470, 105, 217);
    PrintTimeAt(540, 105, ValidTime(&GameSelection.bestLap));
    PrintPanel(16, 55, PanelText(214));
    PrintCaption(16, 80, 220);
    PrintTimeAt(86, 80, GetBestTime(BestLapTable, &row));
    PrintCaption(16, 105, 221);
    // Reuses the row of the lap table; that time has already been printed, so overwriting it does
    // no harm.
    PrintTimeAt(86, 105, GetBestTime(BestScoreTable, &row));
}

static void DrawCarnagePanel() {
    BEST_ROW row{};
    // Only the score is shown; the row's time serves solely to tell whether the row is used.
    const bool best = ReadBestRow(BestScoreTable, &row);
    char text[32];
    PrintCaption(535, 80, 225, TEXT_RIGHT);
    std::snprintf(text, sizeof text, "$%d", CarnageScore);
    PrintWhite(545, 80, text);
    PrintPanel(16, 55, PanelText(214));
    PrintCaption(16, 80, 225);
    if (best) std::snprintf(text, sizeof text, "$%d", row.score);
    else std::snprintf(text, sizeof text, "$-");
    PrintPanel(120, 80, text);
}

// The cases match those of InitModeStats, and a new type needs an entry in both to show its best
// results. Other types print nothing.
void DrawModePanel() {
    switch (GameSelection.type) {
    case 1: DrawTrailPanel(); break;
    case GAME_TYPE_TIMED: DrawCheckpointPanel(); break;
    case 3: DrawCrossTownPanel(); break;
    case GAME_TYPE_LAPS:
    case GAME_TYPE_BEST_LAP: DrawLapPanel(); break;
    case GAME_TYPE_NO_DAMAGE: DrawCarnagePanel(); break;
    default: break;
    }
}
