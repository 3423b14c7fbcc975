// The eight-pixel loops through AVX2, chosen at run time where the processor has it. Only this
// file is compiled for it; what it includes before the switch stays plain x86-64.
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#include "spans.h"

#pragma GCC target("avx2")
#define VECTOR_NAMESPACE avx2
#include "spans_vector.h"

namespace host::raster {

SpanFunction ChooseAvx2Span(const Pipeline& pipeline, Sampling sampling, ColourPath colour, BlendPath blend) {
    return avx2::ChooseVectorSpan(pipeline, sampling, colour, blend);
}

}  // namespace host::raster
