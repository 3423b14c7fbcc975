// The eight-pixel loops through SSE2, which every x86-64 processor has.
// The 32-byte vectors are two SSE registers here; they never cross a call (every helper is
// inlined into its loop), so the note about their calling convention does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#define VECTOR_NAMESPACE sse2
#include "spans_vector.h"

namespace host::raster {

SpanFunction ChooseSse2Span(const Pipeline& pipeline, Sampling sampling, ColourPath colour, BlendPath blend) {
    return sse2::ChooseVectorSpan(pipeline, sampling, colour, blend);
}

}  // namespace host::raster
