// The eight-pixel loops through AVX2, chosen at run time where the processor has it. Only this
// file is compiled for it; what it includes before the switch stays plain x86-64.
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#include "spans.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif
#define VECTOR_NAMESPACE avx2
#include "spans_vector.h"
#if defined(__clang__)
#pragma clang attribute pop
#endif

namespace host::raster {

SpanFunction ChooseAvx2Span(const Pipeline& pipeline, Sampling sampling, ColourPath colour, BlendPath blend) {
    return avx2::ChooseVectorSpan(pipeline, sampling, colour, blend);
}

}  // namespace host::raster
