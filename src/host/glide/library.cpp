// "glide2x.dll": the export table of all 119 entry points under their decorated 32-bit names,
// built from the contract's list, so that no name, byte count or prototype can drift from it.
#include <cstddef>
#include <iterator>

#include "host/library.h"
#include "internal.h"

namespace host::glide {

namespace inert {

// An entry point the game never calls does what an idle library would: nothing, answering 0,
// FXFALSE or null.
template <typename F>
struct Inert;
template <typename R, typename... A>
struct Inert<R (*)(A...)> {
    static R Call(A...) { return R(); }
};

// A stand-in name for every entry point. A working entry point declared in host::glide hides
// its stand-in (qualified lookup looks through the using-directive below only when the
// namespace itself declares nothing by that name), so host::glide::name is the working
// function where there is one and this null constant where there is none.
#define GLIDE_INERT_NAME(ret, name, bytes, params) [[maybe_unused]] constexpr std::nullptr_t name = nullptr;
GLIDE_ENTRY_POINTS(GLIDE_INERT_NAME)
#undef GLIDE_INERT_NAME

}  // namespace inert

using namespace inert;

namespace {

// A working function must have exactly the contract's prototype to convert to F.
template <typename F>
void* Exported(F function) {
    return reinterpret_cast<void*>(function);
}

template <typename F>
void* Exported(std::nullptr_t) {
    return reinterpret_cast<void*>(&inert::Inert<F>::Call);
}

#define GLIDE_EXPORT(ret, name, bytes, params) {"_" #name "@" #bytes, Exported<::name##_t>(::host::glide::name)},
const HostExport kExports[] = {GLIDE_ENTRY_POINTS(GLIDE_EXPORT)};
#undef GLIDE_EXPORT

static_assert(std::size(kExports) == GLIDE_ENTRY_POINT_COUNT);

}  // namespace
}  // namespace host::glide

void RegisterGlideLibrary() {
    RegisterHostLibrary("glide2x.dll", host::glide::kExports, int(std::size(host::glide::kExports)));
}
