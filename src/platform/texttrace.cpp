/*
 * Logs a drawn line of text the first time its text and whole-pixel place turn up. TraceDrawnText
 * asks the host once whether logging is wanted, then hashes each line and writes it only if the
 * hash table has not met it.
 */
#include "platform/texttrace.h"

#include <cstdint>
#include <cstdio>

#include "host/host.h"
#include "platform/general.h"

namespace {

constexpr int TRACE_SLOTS = 16384;  // a power of two; past half of it the log stops growing

uint64_t TracedLines[TRACE_SLOTS];
int TracedLineCount;
int TraceState = -1;  // -1 not asked yet, 0 off, 1 on

uint64_t HashLine(const char* text, int x0, int y0) {
    uint64_t hash = 1469598103934665603ull;
    for (const char* c = text; *c; c++) hash = (hash ^ uint8_t(*c)) * 1099511628211ull;
    hash = (hash ^ uint32_t(x0)) * 1099511628211ull;
    hash = (hash ^ uint32_t(y0)) * 1099511628211ull;
    // 0 marks an empty slot in TracedLines, so a hash of 0 becomes 1.
    return hash ? hash : 1;
}

// 1 when the line was not logged before.
bool RememberLine(uint64_t hash) {
    // The cap also keeps half the slots empty, so the probe loop below is sure to end.
    if (TracedLineCount >= TRACE_SLOTS / 2) return false;
    for (uint32_t i = uint32_t(hash) & (TRACE_SLOTS - 1);; i = (i + 1) & (TRACE_SLOTS - 1)) {
        if (TracedLines[i] == hash) return false;
        if (TracedLines[i] == 0) {
            TracedLines[i] = hash;
            TracedLineCount++;
            return true;
        }
    }
}

}  // namespace

void TraceDrawnText(const char* text, float x0, float y0, float x1, float y1) {
    if (TraceState < 0) TraceState = IsTextTraceRequested();
    if (!TraceState || !RememberLine(HashLine(text, int(x0), int(y0)))) return;
    char line[512];
    std::snprintf(line, sizeof line, "DrawText: %d,%d-%d,%d %s", int(x0), int(y0), int(x1), int(y1), text);
    WriteDebugLog(line);
}
