// The view-span table builder on arbitrary frustum records: damaged records are refused, and
// every record it encodes lies inside the window again.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "scratch.h"
#include "world/spans.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory("LEVELS");
    if (size < 1) return 0;
    static VIEW_SPAN_TABLE in, out;
    std::memset(&in, 0xff, sizeof in);
    std::memcpy(&in, data + 1, size - 1 < sizeof in ? size - 1 : sizeof in);
    // The first byte picks the circle: none, or a radius of 0 to 22 cells.
    const float radius = data[0] < 128 ? -1.0f : float(data[0] % 23);
    BuildSpanTable(&out, &in, radius);
    uint8_t mask[SPAN_MASK_CELLS];
    if (!CheckViewSpans(&out)) std::abort();
    for (const VIEW_SPANS& record : out.headings)
        if (!DecodeViewSpans(&record, mask)) std::abort();
    return 0;
}
