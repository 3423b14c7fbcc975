// Debug text plotted with a built-in 8 x 8 font straight into the locked frame buffer, queued
// during the frame and drawn at its end; the watch list, the clock, the front end's frame-rate
// counter, a poll for any key, and screenshots.
#pragma once

#include <array>
#include <cstdint>

constexpr int DEBUG_GLYPH_SIZE = 8;
constexpr int DEBUG_FONT_GLYPHS = 256;
constexpr int DEBUG_TEXT_QUEUE_SIZE = 128;
constexpr int DEBUG_TEXT_POOL_SIZE = 4096;
constexpr int WATCH_LIST_SIZE = 32;

// Rows top first, bit 7 the leftmost pixel. Codes 1..26 hold a..z, 32..63 and 65..90 their ASCII
// characters, 128..255 the inverse images of 0..127.
using DEBUG_FONT_TABLE = std::array<std::array<uint8_t, DEBUG_GLYPH_SIZE>, DEBUG_FONT_GLYPHS>;
extern const DEBUG_FONT_TABLE DebugFont;

struct DEBUG_TEXT_ENTRY {
    const char* text;  // into the text pool
    uint16_t colour;   // RGB565
    int32_t column;
    int32_t row;
};

struct DEBUG_CURSOR {
    int32_t column, row;  // 8-pixel cells
};

// Watch types.
constexpr uint8_t WATCH_HEX = 0;
constexpr uint8_t WATCH_BINARY = 1;
constexpr uint8_t WATCH_UNSIGNED = 2;
constexpr uint8_t WATCH_SIGNED = 3;
constexpr uint8_t WATCH_FLOAT = 4;
constexpr uint8_t WATCH_STRING = 5;
// Watch sizes; any other value is 32-bit.
constexpr uint8_t WATCH_BYTE = 0;
constexpr uint8_t WATCH_WORD = 1;

struct WATCH_ENTRY {
    const char* name;  // none marks a free entry
    const void* value;
    uint8_t type;
    uint8_t size;
};

struct FRAME_RATE_COUNTER {
    uint32_t lastUpdate;  // milliseconds
    int32_t frames;       // counted since
    int32_t shown;        // frames per second
};

extern DEBUG_TEXT_ENTRY DebugTextQueue[DEBUG_TEXT_QUEUE_SIZE];
extern int32_t DebugTextCount;
extern char DebugTextPool[DEBUG_TEXT_POOL_SIZE];
extern int32_t DebugTextPoolUsed;
extern DEBUG_CURSOR DebugCursor;
extern uint16_t DebugColour;
extern WATCH_ENTRY WatchList[WATCH_LIST_SIZE];
extern int32_t ScreenshotNumber;  // -1 until the first screenshot
extern FRAME_RATE_COUNTER FrameRateCounter;

// Queues the text at the cursor and moves the cursor past it. A full queue ignores the text; a
// full pool keeps what fits of it.
void PrintDebugText(const char* text);
void DebugPrint(const char* text);  // unless DebugInfoOff
// Draws the queue last-queued first, so where texts overlap the first queued shows; empties it.
void FlushDebugText();
void DrawDebugText(const char* text);
void NewDebugTextLine();
void DebugNewLine();
void SetDebugTextPos(int column, int row);
void SetDebugCursor(float x, float y);
void SetDebugTextColour(int r, int g, int b);
void SetDebugColour(int r, int g, int b);
void DebugConsoleStub(int argument);

void AddWatch(const char* name, const void* value, int type, int size);
void RemoveWatch(const void* value);
void PrintWatchList();
// Writes one watch's value as the list shows it.
void FormatWatchValue(const WATCH_ENTRY& entry, char* text, int size);
void ShowClock();

// Counts a frame at the given time and answers the figure to show.
int32_t CountFrameRate(uint32_t now);
// The figure drawn into an 8-bit buffer whose rows are 640 bytes apart, every pixel of each
// cell written.
void DrawFrameRate(uint8_t* buffer, uint8_t on, uint8_t off);
int IsAnyKeyDown();

// Bottom row first, each pixel blue, green, red; rows padded to whole 32-bit words.
int32_t ScreenshotRowBytes(int32_t width);
void CaptureFrontBuffer(uint8_t* pixels);
void SaveScreenshot();
