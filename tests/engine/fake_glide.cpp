/*
 * Stands in for a Glide library by exporting one generated function per entry point. Each call is
 * first recorded with its arguments, then a few entries keep or fill in extra data, and last the
 * settable answer is returned. The calls, answers and lock settings are globals shared by all
 * tests, so the fixture resets them before it registers the library and selects the device. The
 * answers start at zero, which refuses the lock, until ResetFakeGlide has run.
 */
#include "fake_glide.h"

#include <cstring>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "host/ddraw.h"
#include "platform/maths.h"

std::vector<FAKE_CALL> FakeCalls;
std::vector<FAKE_DOWNLOAD> FakeDownloads;
std::vector<GrVertex> FakeLineVertices;
int64_t FakeAnswers[FAKE_ENTRY_COUNT];
void* FakeLockPointer;
FxU32 FakeLockStride;

namespace {

uint16_t LockBuffer[1600 * 1200];

void GrantLock(GrEnum, GrEnum, GrEnum, GrEnum, FxBool, GrLfbInfo_t* info) {
    // A refused lock leaves the caller's structure untouched.
    if (!FakeAnswers[FAKE_grLfbLock]) return;
    info->lfbPtr = FakeLockPointer;
    info->strideInBytes = FakeLockStride;
}

void KeepDownload(GrChipID_t, FxU32 address, FxU32, GrTexInfo* info) {
    // Only the data pointer is kept, so the texels must outlive any test that reads them.
    FakeDownloads.push_back({address, info->format, info->data});
}

void KeepLine(const GrVertex* a, const GrVertex* b) {
    // The vertices are copied here because the recorded arguments hold only their addresses.
    FakeLineVertices.push_back(*a);
    FakeLineVertices.push_back(*b);
}

template <int Entry, typename F>
struct FakeEntry;

// Takes the entry's function type apart, so that Call has exactly its signature and can be
// exported in its place.
template <int Entry, typename R, typename... A>
struct FakeEntry<Entry, R (*)(A...)> {
    static R Call(A... args) {
        FakeCalls.push_back({Entry, FormatArgs(args...)});
        if constexpr (Entry == FAKE_grLfbLock) GrantLock(args...);
        if constexpr (Entry == FAKE_grTexDownloadMipMap) KeepDownload(args...);
        if constexpr (Entry == FAKE_grDrawLine) KeepLine(args...);
        // Entries that return a pointer give null whatever their answer is set to.
        if constexpr (std::is_pointer_v<R>)
            return nullptr;
        else if constexpr (!std::is_void_v<R>)
            return static_cast<R>(FakeAnswers[Entry]);
    }
};

HostExport PartialExports[FAKE_ENTRY_COUNT];

}  // namespace

const char* const FakeEntryNames[FAKE_ENTRY_COUNT] = {
#define FAKE_ENTRY_NAME(ret, name, bytes, params) #name,
    GLIDE_ENTRY_POINTS(FAKE_ENTRY_NAME)
#undef FAKE_ENTRY_NAME
};

// Names take the 32-bit stdcall form: an underscore, the name, an @ sign and the size of the
// arguments in bytes.
const HostExport FakeExports[FAKE_ENTRY_COUNT] = {
#define FAKE_EXPORT(ret, name, bytes, params) \
    {"_" #name "@" #bytes, reinterpret_cast<void*>(&FakeEntry<FAKE_##name, name##_t>::Call)},
    GLIDE_ENTRY_POINTS(FAKE_EXPORT)
#undef FAKE_EXPORT
};

void RegisterFakeGlide() { RegisterHostLibrary(FAKE_GLIDE_LIBRARY, FakeExports, FAKE_ENTRY_COUNT); }

// A name that matches no entry registers the full table.
void RegisterFakeGlideWithout(const char* name) {
    int count = 0;
    for (int i = 0; i < FAKE_ENTRY_COUNT; i++)
        if (std::strcmp(FakeEntryNames[i], name) != 0) PartialExports[count++] = FakeExports[i];
    RegisterHostLibrary(PARTIAL_GLIDE_LIBRARY, PartialExports, count);
}

void ResetFakeGlide() {
    FakeCalls.clear();
    FakeDownloads.clear();
    FakeLineVertices.clear();
    for (int64_t& answer : FakeAnswers) answer = 0;
    for (int entry : {FAKE_grSstQueryHardware, FAKE_grSstWinOpen, FAKE_grSstControl, FAKE_grLfbLock, FAKE_grLfbUnlock})
        FakeAnswers[entry] = 1;
    FakeAnswers[FAKE_grTexMaxAddress] = 0x400000;
    FakeLockPointer = LockBuffer;
    // In bytes: 1600 pixels of 16 bits, the row length of LockBuffer.
    FakeLockStride = 1600 * 2;
}

std::string DescribeCall(int entry, const std::string& args) {
    return std::string(FakeEntryNames[entry]) + "(" + args + ")";
}

std::vector<std::string> DescribeCalls() {
    std::vector<std::string> calls;
    for (const FAKE_CALL& call : FakeCalls) calls.push_back(DescribeCall(call.entry, call.args));
    return calls;
}

std::vector<std::string> ArgsOf(int entry) {
    std::vector<std::string> args;
    for (const FAKE_CALL& call : FakeCalls)
        if (call.entry == entry) args.push_back(call.args);
    return args;
}

int CountCalls(int entry) { return int(ArgsOf(entry).size()); }

// The engine's globals that tests change, back to a fresh start.
static void ResetEngineGlobals() {
    ScreenWidth = 640;
    ScreenHeight = 480;
    ViewWindowScale = 1.0f;
    LevelLoading = 0;
    FogOn = 0;
    DarkNight = 0;
    ClearColourBuffer = 1;
    PendingViewUpdates = 0;
}

// The fake library is the only device: the Direct3D stand-in's adapter is hidden.
void FakeGlideTest::SetUp() {
    DIRECTX_TEST_CONTROLS noDirect3D;
    noDirect3D.noAdapter = true;
    SetDirectXTestControls(noDirect3D);
    ResetEngineGlobals();
    ResetFakeGlide();
    RegisterFakeGlide();
    // Drops any device left from before, so that the selection below starts afresh with the
    // library just named.
    ShutdownRenderDevices();
    GlideLibraryName = FAKE_GLIDE_LIBRARY;
    ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
    // Calls made while selecting the device are forgotten, so a test sees only its own.
    FakeCalls.clear();
}

void FakeGlideTest::TearDown() {
    // A test may end with the screen open or closed.
    if (ScreenOpen) CloseScreen();
    ShutdownRenderDevices();
    GlideLibraryName = "glide2x.dll";
    RestoreFPU();
    ResetEngineGlobals();
    SetDirectXTestControls({});
}
