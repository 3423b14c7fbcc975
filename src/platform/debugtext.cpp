// Debug text: a frame's texts are queued with their place and colour, then plotted pixel by pixel
// into the locked back buffer, which costs no texture memory and no render state. Screenshots
// read the front buffer, the picture on the screen.
#include "platform/debugtext.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "host/files.h"
#include "host/winmm.h"
#include "platform/debug.h"
#include "platform/file.h"
#include "platform/general.h"
#include "platform/input.h"

// Collects texts during a frame and draws them in FlushDebugText, which then empties the queue and
// the pool. PrintDebugText copies the bytes into the pool and stamps the entry with the current
// colour and cursor, so callers may reuse their buffers at once. DebugCursor and DebugColour serve
// twice, as the pen while queueing and as the arguments of DrawDebugText while flushing. The watch
// list and the clock feed this queue; the frame-rate counter and the screenshots bypass it,
// working on a caller's buffer and on the front buffer.
DEBUG_TEXT_ENTRY DebugTextQueue[DEBUG_TEXT_QUEUE_SIZE];
int32_t DebugTextCount;
char DebugTextPool[DEBUG_TEXT_POOL_SIZE];
int32_t DebugTextPoolUsed;
DEBUG_CURSOR DebugCursor;
uint16_t DebugColour = 0xffff;
WATCH_ENTRY WatchList[WATCH_LIST_SIZE];
// -1 means that the existing files have not been searched yet; the first SaveScreenshot does that.
int32_t ScreenshotNumber = -1;
FRAME_RATE_COUNTER FrameRateCounter;

// Cursor positions count glyph cells, not pixels; a strip too narrow for a whole cell stays
// unused.
static int32_t DebugColumns() { return ScreenWidth / DEBUG_GLYPH_SIZE; }
static int32_t DebugRows() { return ScreenHeight / DEBUG_GLYPH_SIZE; }

// ---- The cursor and the queue ----------------------------------------------------------------

static void NextRow(DEBUG_CURSOR& cursor) {
    cursor.column = 0;
    cursor.row++;
    // There is no scrolling: text past the bottom goes on at the top row.
    if (cursor.row >= DebugRows()) cursor.row = 0;
}

// Queueing and drawing both step through this function, so a text covers exactly the cells that
// the cursor was moved over when it was queued.
static void AdvanceCursor(DEBUG_CURSOR& cursor, char byte) {
    if (byte == '\n') {
        NextRow(cursor);
        return;
    }
    cursor.column++;
    if (cursor.column >= DebugColumns()) NextRow(cursor);
}

void NewDebugTextLine() { NextRow(DebugCursor); }

void DebugNewLine() { NewDebugTextLine(); }

void SetDebugTextPos(int column, int row) { DebugCursor = {column, row}; }

void SetDebugCursor(float x, float y) { SetDebugTextPos(int(x), int(y)); }

// Packs 5 bits of red, 6 of green and 5 of blue: (255, 128, 0) becomes 0xFC00. The components must
// be 0 to 255, as a larger green would spill into the red bits; SetDebugColour masks them first.
void SetDebugTextColour(int r, int g, int b) { DebugColour = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

void SetDebugColour(int r, int g, int b) { SetDebugTextColour(r & 0xff, g & 0xff, b & 0xff); }

void DebugConsoleStub(int) {}

// The pool keeps one byte for each text's NUL; a text that does not fit is cut where the pool
// ends, and one with no room for a single byte is not queued.
void PrintDebugText(const char* text) {
    if (!text || DebugTextCount >= DEBUG_TEXT_QUEUE_SIZE || DebugTextPoolUsed >= DEBUG_TEXT_POOL_SIZE - 1) return;
    DEBUG_TEXT_ENTRY& entry = DebugTextQueue[DebugTextCount];
    // The place is taken before the loop moves the cursor, so the next text continues where this
    // one ends.
    entry = {DebugTextPool + DebugTextPoolUsed, DebugColour, DebugCursor.column, DebugCursor.row};
    for (const char* p = text; *p && DebugTextPoolUsed < DEBUG_TEXT_POOL_SIZE - 1; p++) {
        DebugTextPool[DebugTextPoolUsed++] = *p;
        AdvanceCursor(DebugCursor, *p);
    }
    DebugTextPool[DebugTextPoolUsed++] = 0;
    DebugTextCount++;
}

// DebugInfoOff keeps a text from being queued at all, whereas DebugTextOff only stops the drawing
// in FlushDebugText.
void DebugPrint(const char* text) {
    if (!DebugInfoOff) PrintDebugText(text);
}

void FlushDebugText() {
    // Drained from the end, so where texts overlap the one queued first is drawn last and lies on
    // top.
    while (DebugTextCount > 0) {
        const DEBUG_TEXT_ENTRY& entry = DebugTextQueue[--DebugTextCount];
        DebugColour = entry.colour;
        DebugCursor = {entry.column, entry.row};
        // With the drawing off the queue is still emptied, or it would fill up and refuse later
        // texts.
        if (!DebugTextOff) DrawDebugText(entry.text);
    }
    DebugCursor = {0, 0};
    // The pool can only be rewound once the queue is empty, because the entries point into it.
    DebugTextPoolUsed = 0;
}

// ---- Plotting --------------------------------------------------------------------------------

static uint8_t DebugGlyphCode(char byte) {
    // The font is indexed with lower-case letters at 1 to 26, so 'a' gives 1 and 'z' gives 26. The
    // cast to unsigned keeps bytes above 127 from becoming negative indices.
    return byte >= 'a' && byte <= 'z' ? uint8_t(byte - 'a' + 1) : uint8_t(byte);
}

// Only set font bits are written; a cell outside the screen (a cursor placed there) draws nothing.
static void PlotDebugGlyph(const FRAME_BUFFER_INFO& lock, DEBUG_CURSOR cursor, uint8_t code) {
    if (cursor.column < 0 || cursor.column >= DebugColumns() || cursor.row < 0 || cursor.row >= DebugRows()) return;
    auto* base = static_cast<uint8_t*>(lock.lfb.lfbPtr);
    for (int y = 0; y < DEBUG_GLYPH_SIZE; y++) {
        // The stride is in bytes, so the line is found on the byte pointer before the cast to
        // 16-bit pixels.
        auto* line = reinterpret_cast<uint16_t*>(base + size_t(cursor.row * DEBUG_GLYPH_SIZE + y) * lock.lfb.strideInBytes);
        uint16_t* pixel = line + cursor.column * DEBUG_GLYPH_SIZE;
        const uint8_t bits = DebugFont[code][y];
        // The top bit of a font row is its leftmost pixel.
        for (int x = 0; x < DEBUG_GLYPH_SIZE; x++)
            if (bits & (0x80 >> x)) pixel[x] = DebugColour;
    }
}

void DrawDebugText(const char* text) {
    FRAME_BUFFER_INFO lock{};
    lock.lfb.size = sizeof lock.lfb;
    if (!LockFrameBuffer(GR_BUFFER_BACKBUFFER, &lock)) return;
    // A local copy, so drawing does not move DebugCursor.
    DEBUG_CURSOR cursor = DebugCursor;
    for (const char* p = text; *p; p++) {
        if (*p != '\n') PlotDebugGlyph(lock, cursor, DebugGlyphCode(*p));
        AdvanceCursor(cursor, *p);
    }
    UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
}

// ---- The watch list --------------------------------------------------------------------------

void AddWatch(const char* name, const void* value, int type, int size) {
    // Takes the first free slot, and a full list drops the watch without notice. A null name marks
    // a free slot, so the name must not be null. Both pointers are kept as they are, so the name
    // and the watched value must outlive the watch.
    for (WATCH_ENTRY& entry : WatchList) {
        if (entry.name) continue;
        entry = {name, value, uint8_t(type), uint8_t(size)};
        return;
    }
}

void RemoveWatch(const void* value) {
    for (WATCH_ENTRY& entry : WatchList) {
        if (!entry.name || entry.value != value) continue;
        entry = {nullptr, nullptr, 0, 0};
        // Only the first match goes; a value watched twice needs two calls.
        return;
    }
}

// Zero-extends small values. A size that is neither byte nor word is read as 32 bits.
static uint32_t ReadWatchBits(const WATCH_ENTRY& entry) {
    if (entry.size == WATCH_BYTE) return *static_cast<const uint8_t*>(entry.value);
    if (entry.size == WATCH_WORD) return *static_cast<const uint16_t*>(entry.value);
    return *static_cast<const uint32_t*>(entry.value);
}

// Signed values are widened from their own size.
static int32_t ReadWatchSigned(const WATCH_ENTRY& entry) {
    if (entry.size == WATCH_BYTE) return *static_cast<const int8_t*>(entry.value);
    if (entry.size == WATCH_WORD) return *static_cast<const int16_t*>(entry.value);
    return *static_cast<const int32_t*>(entry.value);
}

// "0", the binary digits without leading zeros, then "b".
static void FormatBinary(uint32_t value, char* text, int size) {
    char digits[33];
    int count = 0;
    // The digits come out lowest first and are reversed below. The loop runs at least once, so 0
    // gives "00b", and 5 gives "0101b".
    do {
        digits[count++] = char('0' + (value & 1));
        value >>= 1;
    } while (value);
    int at = 0;
    if (at < size - 1) text[at++] = '0';
    while (count > 0 && at < size - 1) text[at++] = digits[--count];
    // Each write leaves room for the NUL, so a short buffer cuts the text instead of overrunning
    // it.
    if (at < size - 1) text[at++] = 'b';
    text[at] = 0;
}

// The widths include the "0x" prefix, so the byte 10 prints as 0x0a. A zero gets no prefix from
// printf and fills the width with zeros.
static void FormatHex(const WATCH_ENTRY& entry, char* text, int size) {
    if (entry.size == WATCH_BYTE)
        std::snprintf(text, size_t(size), "%#04x", unsigned(ReadWatchBits(entry)));
    else if (entry.size == WATCH_WORD)
        std::snprintf(text, size_t(size), "%#06x", unsigned(ReadWatchSigned(entry)));
    else
        std::snprintf(text, size_t(size), "%#010x", unsigned(ReadWatchBits(entry)));
}

void FormatWatchValue(const WATCH_ENTRY& entry, char* text, int size) {
    switch (entry.type) {
    case WATCH_HEX: FormatHex(entry, text, size); break;
    case WATCH_BINARY: FormatBinary(ReadWatchBits(entry), text, size); break;
    case WATCH_UNSIGNED: std::snprintf(text, size_t(size), "%u", unsigned(ReadWatchBits(entry))); break;
    case WATCH_SIGNED: std::snprintf(text, size_t(size), "%d", int(ReadWatchSigned(entry))); break;
    case WATCH_FLOAT: std::snprintf(text, size_t(size), "%f", double(*static_cast<const float*>(entry.value))); break;
    // Here value points at the characters themselves, not at a pointer to them.
    case WATCH_STRING: std::snprintf(text, size_t(size), "%s", static_cast<const char*>(entry.value)); break;
    default: text[0] = 0; break;
    }
}

// Queues directly rather than through DebugPrint, so DebugInfoOff does not silence it. Each watch
// uses three queue entries, in the current colour.
void PrintWatchList() {
    SetDebugTextPos(0, 0);
    for (const WATCH_ENTRY& entry : WatchList) {
        if (!entry.name) continue;
        char value[64];
        FormatWatchValue(entry, value, sizeof value);
        PrintDebugText(entry.name);
        PrintDebugText(": ");
        PrintDebugText(value);
        NewDebugTextLine();
    }
}

void ShowClock() {
    if (DebugInfoOff) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%02d:%02d.%02d", local.tm_hour, local.tm_min, local.tm_sec);
    // The text ends in the last column: "12:34.56" has 8 characters and starts 8 columns from the
    // edge. Its last character wraps the cursor from the bottom row to the top left.
    SetDebugTextPos(DebugColumns() - length, DebugRows() - 1);
    PrintDebugText(text);
}

// ---- The front end's frame-rate counter ------------------------------------------------------

int32_t CountFrameRate(uint32_t now) {
    FRAME_RATE_COUNTER& counter = FrameRateCounter;
    counter.frames++;
    // Unsigned subtraction stays right when the millisecond clock wraps past zero.
    const uint32_t elapsed = now - counter.lastUpdate;
    if (elapsed > 1000) {
        // 61 frames in 1016 ms show as 60. The rate is averaged over at least a second, and the
        // old figure is returned in between.
        counter.shown = int32_t(int64_t(counter.frames) * 1000 / elapsed);
        counter.lastUpdate = now;
        counter.frames = 0;
    }
    return counter.shown;
}

constexpr int FRONT_END_ROW_BYTES = 640;

// Writes every pixel of the cell, one byte each, so a new character fully replaces the old one.
static void PutCell(uint8_t* cell, uint8_t code, uint8_t on, uint8_t off) {
    for (int y = 0; y < DEBUG_GLYPH_SIZE; y++)
        for (int x = 0; x < DEBUG_GLYPH_SIZE; x++)
            cell[y * FRONT_END_ROW_BYTES + x] = DebugFont[code][y] & (0x80 >> x) ? on : off;
}

void DrawFrameRate(uint8_t* buffer, uint8_t on, uint8_t off) {
    char text[24];
    // The trailing spaces wipe the leftovers when the number gets shorter, as from 100fps to
    // 99fps.
    std::snprintf(text, sizeof text, "%dfps    ", int(CountFrameRate(timeGetTime())));
    for (int i = 0; text[i]; i++) PutCell(buffer + i * DEBUG_GLYPH_SIZE, DebugGlyphCode(text[i]), on, off);
}

// Index 0 is left out of the search.
int IsAnyKeyDown() {
    PollInput();
    for (int key = 1; key < KEY_STATE_SIZE; key++)
        if (KeyState[key]) return 1;
    return 0;
}

// ---- Screenshots -----------------------------------------------------------------------------

constexpr int BMP_HEADER_BYTES = 54;

// BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and gets 16.
int32_t ScreenshotRowBytes(int32_t width) { return (width * 3 + 3) & ~3; }

// The bytes go out as blue, green, red, the BMP order. The low bits stay zero, so full blue, 31,
// becomes 248.
static void WidenPixel(uint16_t pixel, uint8_t* out) {
    out[0] = uint8_t((pixel & 31) << 3);
    out[1] = uint8_t(((pixel >> 5) & 63) << 2);
    out[2] = uint8_t((pixel >> 11) << 3);
}

// A failed lock captures nothing and leaves the buffer as it was.
void CaptureFrontBuffer(uint8_t* pixels) {
    FRAME_BUFFER_INFO lock{};
    lock.lfb.size = sizeof lock.lfb;
    if (!LockFrameBuffer(GR_BUFFER_FRONTBUFFER, &lock)) return;
    const auto* base = static_cast<const uint8_t*>(lock.lfb.lfbPtr);
    const int32_t rowBytes = ScreenshotRowBytes(ScreenWidth);
    for (int32_t y = 0; y < ScreenHeight; y++) {
        // BMP rows run from the bottom up, so output row 0 reads the lowest screen line.
        const auto* line = reinterpret_cast<const uint16_t*>(base + size_t(ScreenHeight - 1 - y) * lock.lfb.strideInBytes);
        uint8_t* out = pixels + size_t(y) * size_t(rowBytes);
        for (int32_t x = 0; x < ScreenWidth; x++) WidenPixel(line[x], out + x * 3);
    }
    UnlockFrameBuffer(GR_BUFFER_FRONTBUFFER);
}

// Written byte by byte, so the file is little-endian and the address need not be aligned.
static void Put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

static void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

// A 14-byte file header and a 40-byte info header. For 640 by 480 the pixels take 921600 bytes and
// the file 921654. Fields left at zero include the compression, meaning plain pixels.
static void FillScreenshotHeader(uint8_t* header, uint32_t pixelBytes) {
    std::memset(header, 0, BMP_HEADER_BYTES);
    std::memcpy(header, "BM", 2);
    Put32(header + 2, BMP_HEADER_BYTES + pixelBytes);
    Put32(header + 10, BMP_HEADER_BYTES);
    Put32(header + 14, 40);
    Put32(header + 18, uint32_t(ScreenWidth));
    Put32(header + 22, uint32_t(ScreenHeight));
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, pixelBytes);
}

// "PIC_%04d.BMP": at least four digits with leading zeros, the first being PIC_0001.BMP.
static void ScreenshotName(int32_t number, char* name, size_t size) {
    std::snprintf(name, size, "PIC_%04" PRId32 ".BMP", number);
}

static void FindFirstScreenshotNumber() {
    char name[32];
    ScreenshotNumber = 1;
    // Stops at the first name that does not open: with pictures 1, 2 and 4 present it settles on
    // 3.
    for (;; ScreenshotNumber++) {
        ScreenshotName(ScreenshotNumber, name, sizeof name);
        FILE* file = OpenGameFile(name, "rb");
        if (!file) return;
        std::fclose(file);
    }
}

static bool WriteScreenshot(FILE* file) {
    const int64_t pixelBytes = int64_t(ScreenshotRowBytes(ScreenWidth)) * ScreenHeight;
    // The size is worked out in 64 bits and checked before it is narrowed to the allocator's
    // 32-bit argument.
    if (ScreenWidth <= 0 || ScreenHeight <= 0 || pixelBytes > INT32_MAX - BMP_HEADER_BYTES) return false;
    auto* bytes = static_cast<uint8_t*>(AllocateMemory(int32_t(BMP_HEADER_BYTES + pixelBytes), __FILE__, __LINE__));
    if (!bytes) return false;
    FillScreenshotHeader(bytes, uint32_t(pixelBytes));
    CaptureFrontBuffer(bytes + BMP_HEADER_BYTES);
    // Written as a single item, so a partial write counts as a failure.
    const bool written = std::fwrite(bytes, size_t(BMP_HEADER_BYTES + pixelBytes), 1, file) == 1;
    FreeMemory(bytes);
    return written;
}

// A file that cannot be created is skipped and the number kept; once the file is open the
// number moves on whatever happens, and a picture that could not be written leaves no file.
void SaveScreenshot() {
    if (ScreenshotNumber < 0) FindFirstScreenshotNumber();
    char name[32];
    ScreenshotName(ScreenshotNumber, name, sizeof name);
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, name);
    if (!file) return;
    if (WriteScreenshot(file))
        CommitSafeWrite(&safe);
    else
        AbortSafeWrite(&safe);
    ScreenshotNumber++;
}
