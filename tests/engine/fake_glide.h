// A Glide library of the tests' own: all 119 entry points exported under their decorated
// names, each recording its call with its arguments and giving a settable answer. The
// fixture installs it as the Glide device, so the engine calls it through the render
// interface exactly as it calls the real library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "host/glide.h"
#include "host/library.h"

enum FAKE_ENTRY {
#define FAKE_DECLARE_ENTRY(ret, name, bytes, params) FAKE_##name,
    GLIDE_ENTRY_POINTS(FAKE_DECLARE_ENTRY)
#undef FAKE_DECLARE_ENTRY
        FAKE_ENTRY_COUNT
};

struct FAKE_CALL {
    int entry;
    std::string args;  // as FormatArgs writes them
};

struct FAKE_DOWNLOAD {
    FxU32 address;
    GrEnum format;
    const void* data;
};

extern std::vector<FAKE_CALL> FakeCalls;
extern std::vector<FAKE_DOWNLOAD> FakeDownloads;  // grTexDownloadMipMap's texture at the call
extern std::vector<GrVertex> FakeLineVertices;    // grDrawLine's two vertices per call
// What an entry answers (for entries with a result); reset by ResetFakeGlide.
extern int64_t FakeAnswers[FAKE_ENTRY_COUNT];
// What a granted lock hands out.
extern void* FakeLockPointer;
extern FxU32 FakeLockStride;

extern const char* const FakeEntryNames[FAKE_ENTRY_COUNT];
// The full export table, in slot order.
extern const HostExport FakeExports[FAKE_ENTRY_COUNT];

constexpr const char* FAKE_GLIDE_LIBRARY = "varnix-fake-glide.dll";
constexpr const char* PARTIAL_GLIDE_LIBRARY = "varnix-partial-glide.dll";

// Registers the full library under FAKE_GLIDE_LIBRARY.
void RegisterFakeGlide();
// Registers under PARTIAL_GLIDE_LIBRARY every export but the entry point of that name.
void RegisterFakeGlideWithout(const char* name);
// Forgets the calls and sets the answers of a sound board: it exists, opens, locks, and has
// 4 MB of texture memory.
void ResetFakeGlide();

template <typename T>
void AppendArg(std::string& out, T value) {
    if (!out.empty()) out += ',';
    char text[32];
    if constexpr (std::is_pointer_v<T>)
        std::snprintf(text, sizeof text, "%p", static_cast<const void*>(value));
    else if constexpr (std::is_floating_point_v<T>)
        std::snprintf(text, sizeof text, "%.9g", double(value));
    else if constexpr (std::is_signed_v<T>)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    else
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    out += text;
}

template <typename... A>
std::string FormatArgs(A... args) {
    std::string out;
    (AppendArg(out, args), ...);
    return out;
}

// "grClipWindow(0,0,640,480)" for each recorded call, in order.
std::vector<std::string> DescribeCalls();
std::string DescribeCall(int entry, const std::string& args);
// The argument lists of one entry's calls.
std::vector<std::string> ArgsOf(int entry);
int CountCalls(int entry);

// Installs the fake as the only device (Glide) before each test and takes everything down
// after it.
class FakeGlideTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
