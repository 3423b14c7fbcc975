// The high-score file fed with arbitrary bytes; every table it fills is read back and each row's
// time formatted as the records screen shows it.
#include <cstdint>
#include <cstring>

#include "frontend/gameselect.h"
#include "frontend/highscores.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory("SAVES");
    WriteScratchFile("SAVES\\SCORES.HI", data, size);
    LoadHighScores();
    volatile size_t total = 0;
    for (uint32_t type = 0; type <= BEST_LAP_TABLE_TYPE; type++)
        for (int level = 0; level < HighScoreLevels(type); level++) {
            HIGH_SCORE_ENTRY* rows = GetHighScoreTable(type, uint32_t(level));
            // The best laps keep one row a table.
            const int count = type == BEST_LAP_TABLE_TYPE ? 1 : HIGH_SCORE_ROWS;
            for (int row = 0; rows && row < count; row++) {
                char text[64];
                FormatHighScoreTime(&rows[row], text, sizeof text);
                total = total + strnlen(rows[row].name, sizeof rows[row].name) + std::strlen(text);
            }
        }
    return 0;
}
