// The render device list, the Glide loader and the hardware layer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "fake_glide.h"
#include "host/ddraw.h"
#include "support/testdir.h"

namespace {

// Appends at RenderDeviceCount with no check against RENDER_DEVICE_LIMIT, so a test must not pass
// more names than the list has free entries. SetUp has emptied the list, so the first name lands
// at index 0.
void ListDirect3DDevices(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        RENDER_DEVICE& device = RenderDevices[RenderDeviceCount++];
        // RenderDevices is global, so the entry is cleared first to keep fields of an earlier
        // test's device from showing through.
        device = {};
        device.type = RENDER_DEVICE_D3D;
        std::snprintf(device.name, sizeof device.name, "%s", name.c_str());
    }
}

// Reads just the first RenderDeviceCount entries, so a name left behind past the count does not
// appear.
std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (int i = 0; i < RenderDeviceCount; i++) names.emplace_back(RenderDevices[i].name);
    return names;
}

// Compares the table byte for byte with a value-initialised one, so a single filled slot makes the
// answer false without the slots being named here.
bool IsInterfaceEmpty() {
    static const RENDER_INTERFACE empty{};
    return std::memcmp(&RenderInterface, &empty, sizeof empty) == 0;
}

// The Direct3D enumeration stands in for a machine's adapters by listing them before the first
// selection (the stand-in's own adapter hidden); the Glide device comes from the fake library.
class DeviceListTest : public testing::Test {
protected:
    // Hiding the adapter keeps the enumeration from adding a device of its own, which would shift
    // the indices the tests count on. The shutdown drops a list or library left by an earlier
    // test. The library name has to be in place before a test's first selection, which is when the
    // library is loaded.
    void SetUp() override {
        DIRECTX_TEST_CONTROLS noDirect3D;
        noDirect3D.noAdapter = true;
        SetDirectXTestControls(noDirect3D);
        ResetFakeGlide();
        RegisterFakeGlide();
        ShutdownRenderDevices();
        GlideLibraryName = FAKE_GLIDE_LIBRARY;
    }
    // Puts back the process-wide settings that SetUp changed, so tests of other fixtures do not
    // inherit the fake library's name or the hidden adapter.
    void TearDown() override {
        ShutdownRenderDevices();
        GlideLibraryName = "glide2x.dll";
        SetDirectXTestControls({});
    }
};

// With two adapters listed, Glide is appended as index 2, the one index that answers 1. The answer
// tells whether a Glide table was installed, not whether the index was valid: choosing a listed
// Direct3D device answers 0 as well.
TEST_F(DeviceListTest, Direct3DDevicesComeFirstAndAnIndexOutOfRangeSelectsDeviceZero) {
    ListDirect3DDevices({"Adapter A", "Adapter B"});
    ASSERT_EQ(SelectRenderDevice(2, 0, 0), 1);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Adapter A", "Adapter B", "3Dfx Glide"}));
    EXPECT_EQ(RenderDevicesEnumerated, 1);

    // The rows run in order on one list. 5, -1 and 3 lie outside 0 to 2 and fall back to device 0,
    // with 3 being the first index past the end. The last row repeats the first to show that Glide
    // can be installed again after a Direct3D choice has taken its table away.
    const struct {
        int index;
        int installed;
        int backend;
    } cases[] = {
        {2, 1, RENDER_DEVICE_GLIDE},  {5, 0, RENDER_DEVICE_D3D}, {-1, 0, RENDER_DEVICE_D3D},
        {1, 0, RENDER_DEVICE_D3D},    {3, 0, RENDER_DEVICE_D3D}, {2, 1, RENDER_DEVICE_GLIDE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectRenderDevice(c.index, 0, 0), c.installed) << c.index;
        EXPECT_EQ(RenderInterfaceReady, c.installed) << c.index;
        EXPECT_EQ(IsD3DDevice(), c.backend) << c.index;
        EXPECT_EQ(RenderDeviceCount, 3) << "the list is built once";
    }
}

// Eight entries fill the list to RENDER_DEVICE_LIMIT. Glide is then dropped rather than written
// over the last entry, so index 7 is still the adapter named 8.
TEST_F(DeviceListTest, EightDirect3DDevicesLeaveNoRoomForGlide) {
    ListDirect3DDevices({"1", "2", "3", "4", "5", "6", "7", "8"});
    EXPECT_EQ(SelectRenderDevice(7, 0, 0), 0);
    EXPECT_EQ(RenderDeviceCount, RENDER_DEVICE_LIMIT);
    EXPECT_EQ(ListedNames().back(), "8");
    EXPECT_EQ(IsD3DDevice(), 1);
}

// An empty result is not remembered as a finished enumeration: RenderDevicesEnumerated stays 0, so
// the second selection tries the library again and finds Glide at index 0.
TEST_F(DeviceListTest, WithNoDeviceAtAllTheNextSelectionListsAgain) {
    RenderDevices[0].type = RENDER_DEVICE_D3D;  // left over from an earlier list
    GlideLibraryName = "varnix-no-such-library.dll";
    EXPECT_EQ(SelectRenderDevice(0, 0, 0), 0);
    EXPECT_EQ(RenderDeviceCount, 0);
    EXPECT_EQ(RenderDevicesEnumerated, 0);
    EXPECT_EQ(GlideLibraryLoaded, 0);
    // Entry 0 was given a Direct3D type above, yet with a count of 0 that type must not be taken
    // for an installed device.
    EXPECT_EQ(IsD3DDevice(), 0) << "nothing was installed";

    GlideLibraryName = FAKE_GLIDE_LIBRARY;
    EXPECT_EQ(SelectRenderDevice(0, 0, 0), 1);
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"3Dfx Glide"});
}

// The answer is the index of the device whose name was copied: -1 before anything is listed, with
// the buffer left alone, and 0 for the out-of-range 9, by the same fallback that selection uses.
TEST_F(DeviceListTest, TheDeviceNameIsCopiedWithinTheCallersBuffer) {
    char name[RENDER_DEVICE_NAME_LENGTH] = "untouched";
    EXPECT_EQ(GetRenderDeviceName(0, name, sizeof name), -1) << "nothing installed yet";
    EXPECT_STREQ(name, "untouched");

    // The longest name that fits: RENDER_DEVICE_NAME_LENGTH - 1 characters and the terminator fill
    // the buffer exactly, so nothing may be cut.
    ListDirect3DDevices({std::string(RENDER_DEVICE_NAME_LENGTH - 1, 'x')});
    ASSERT_EQ(SelectRenderDevice(1, 0, 0), 1);
    EXPECT_EQ(GetRenderDeviceName(9, name, sizeof name), 0);
    EXPECT_EQ(std::string(name), std::string(RENDER_DEVICE_NAME_LENGTH - 1, 'x'));
    // The buffer has six bytes but the call is told of five, so the name is cut to four characters
    // and a terminator, and small[5] keeps the zero of its literal.
    char small[6] = "#####";
    EXPECT_EQ(GetRenderDeviceName(1, small, 5), 1);
    EXPECT_STREQ(small, "3Dfx");
    EXPECT_EQ(small[5], 0);
}

// GlideLibrary is the live handle and goes back to null, while GlideLibraryLoaded stays 1 as a
// record that a load once succeeded. Code that asks whether a library is held now must therefore
// look at the handle.
TEST_F(DeviceListTest, ShutDownForgetsTheListTheTableAndTheLibraryButNotThatItLoaded) {
    ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
    EXPECT_EQ(ShutdownRenderDevices(), 1) << "the library was released";
    EXPECT_EQ(RenderDeviceCount, 0);
    EXPECT_EQ(RenderDevicesEnumerated, 0);
    EXPECT_EQ(RenderInterfaceReady, 0);
    EXPECT_EQ(GlideLibrary, nullptr);
    EXPECT_EQ(GlideLibraryLoaded, 1);
    EXPECT_TRUE(IsInterfaceEmpty());
    EXPECT_EQ(UnloadGlide(), 0) << "nothing held";

    EXPECT_EQ(SelectRenderDevice(0, 0, 0), 1) << "a new selection loads the library again";
    EXPECT_NE(RenderInterface.grSstWinOpen, nullptr);
}

// Finds a fake export by its name instead of its position. An unknown name gives null, which fails
// the comparison with a filled slot.
void* ExportNamed(const char* decorated) {
    for (const HostExport& entry : FakeExports)
        if (std::strcmp(entry.name, decorated) == 0) return entry.function;
    return nullptr;
}

// The exports carry stdcall names: an underscore, the function and the bytes of its arguments.
// grSstWinOpen takes seven arguments of four bytes each, hence @28.
TEST_F(DeviceListTest, EverySlotHoldsTheExportOfItsDecoratedNameAndTheExtensionsStayEmpty) {
    ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
    // Copying the table into a plain array lets the test walk it by index. This relies on
    // RENDER_INTERFACE being RENDER_SLOT_COUNT pointers in a row with nothing between them.
    void* slots[RENDER_SLOT_COUNT];
    std::memcpy(slots, &RenderInterface, sizeof slots);
    // Slot i must hold export i, so the order of the fields and the order of FakeExports have to
    // be changed together.
    for (int i = 0; i < GLIDE_ENTRY_POINT_COUNT; i++) EXPECT_EQ(slots[i], FakeExports[i].function) << i;
    for (int i = GLIDE_ENTRY_POINT_COUNT; i < RENDER_SLOT_COUNT; i++) EXPECT_EQ(slots[i], nullptr) << i;

    // The index check above does not use field names, so it would miss two fields declared in each
    // other's place. These four tie named fields to named exports.
    EXPECT_EQ(reinterpret_cast<void*>(RenderInterface.grAADrawLine), ExportNamed("_grAADrawLine@8"));
    EXPECT_EQ(reinterpret_cast<void*>(RenderInterface.grDrawTriangle), ExportNamed("_grDrawTriangle@12"));
    EXPECT_EQ(reinterpret_cast<void*>(RenderInterface.grSstWinOpen), ExportNamed("_grSstWinOpen@28"));
    EXPECT_EQ(reinterpret_cast<void*>(RenderInterface.guTexAllocateMemory), ExportNamed("_guTexAllocateMemory@60"));
}

// Built from the same macro list that names the called slots, so an entry added there is covered
// by the next test with no change here.
const char* const CalledGlideSlots[] = {
#define CALLED_SLOT_NAME(name) #name,
    RENDER_CALLED_GLIDE_SLOTS(CALLED_SLOT_NAME)
#undef CALLED_SLOT_NAME
};

// One missing entry point is enough to turn the library down as a whole. The table has to be left
// empty rather than partly filled, so that a wrapper such as HWSstControl gives its refusal
// answer, 1, instead of calling through a null slot.
TEST_F(DeviceListTest, ALibraryLackingAnEntryPointTheGameCallsIsNotUsed) {
    TestDirectory dir;
    GlideLibraryName = PARTIAL_GLIDE_LIBRARY;
    for (const char* missing : CalledGlideSlots) {
        // Drops what the previous pass left before a library with a different gap is registered
        // under the same name.
        ShutdownRenderDevices();
        RegisterFakeGlideWithout(missing);
        FakeCalls.clear();
        EXPECT_EQ(SelectRenderDevice(0, 0, 0), 0) << missing;
        EXPECT_EQ(RenderInterfaceReady, 0) << missing;
        EXPECT_TRUE(IsInterfaceEmpty()) << missing;
        EXPECT_EQ(HWSstControl(CONTROL_MOVE), 1) << missing;
        EXPECT_TRUE(FakeCalls.empty()) << missing;
        // The semicolon in the search text makes the whole name match, so an entry that merely
        // begins with the same letters does not pass.
        EXPECT_NE(ReadBytes("debug.log").find(std::string("lacks ") + missing + ";"), std::string::npos) << missing;
    }
}

// An entry point outside RENDER_CALLED_GLIDE_SLOTS may be absent and its slot is then null. Code
// that starts calling such a slot must add it to that list first.
TEST_F(DeviceListTest, ALibraryLackingOnlyUncalledEntryPointsIsUsed) {
    GlideLibraryName = PARTIAL_GLIDE_LIBRARY;
    RegisterFakeGlideWithout("grAADrawLine");
    EXPECT_EQ(SelectRenderDevice(0, 0, 0), 1);
    EXPECT_EQ(RenderInterface.grAADrawLine, nullptr);
    EXPECT_NE(RenderInterface.grAADrawPoint, nullptr);
}

// The tests call the wrappers without selecting a device, so they rely on FakeGlideTest having
// installed the table. Those that need it gone call ShutdownRenderDevices themselves.
class HardwareLayerTest : public FakeGlideTest {};

// One wrapper call with its expected answer and the exact library calls it makes, in order.
// Wrappers without a result are given a lambda that returns 0, so for them the answer proves
// nothing and the calls carry the check.
struct WRAPPER_CASE {
    const char* what;
    std::function<int()> call;
    int answer;
    std::vector<std::string> calls;
};

// These live at namespace scope so that lambdas without captures can reach them and their
// addresses can be compared with the recorded arguments.
GrHwConfiguration QueriedConfig;
uint8_t PageTexels[16];
GrTexInfo PageInfo{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_P_8, PageTexels};
uint32_t PaletteEntries[256];
FRAME_BUFFER_INFO LockInfo;

std::string Call(int entry, const std::string& args = "") { return DescribeCall(entry, args); }

// The rows share state and run in order. The open row passes GR_ORIGIN_LOWER_LEFT, recorded as 1,
// and the lock row after it carries the same 1 as its fourth argument. The window handle 0x1234 is
// recorded in decimal, as 4660.
TEST_F(HardwareLayerTest, UnderGlideEachWrapperCallsItsEntryPoints) {
    HWND window = reinterpret_cast<HWND>(uintptr_t(0x1234));
    // With nothing installed HWSstControl answers 1, so a 0 in the control row can only have come
    // from the library.
    FakeAnswers[FAKE_grSstControl] = 0;
    LockInfo.lfb.size = sizeof LockInfo.lfb;
    const WRAPPER_CASE cases[] = {
        {"init", [] { HWGlideInit(); return 0; }, 0, {Call(FAKE_grGlideInit)}},
        {"query", [] { return HWQueryHardware(&QueriedConfig); }, 1,
         {Call(FAKE_grSstQueryHardware, FormatArgs(&QueriedConfig))}},
        {"open", [&] { return HWOpenWindow(window, 7, 0, 0, GR_ORIGIN_LOWER_LEFT, 2, 1); }, 1,
         {Call(FAKE_grSstWinOpen, "4660,7,0,0,1,2,1")}},
        {"lock", [] { return LockFrameBuffer(GR_BUFFER_BACKBUFFER, &LockInfo); }, 1,
         {Call(FAKE_grLfbLock, FormatArgs(1, 1, 0, 1, 0, &LockInfo.lfb))}},
        {"unlock", [] { return UnlockFrameBuffer(GR_BUFFER_BACKBUFFER); }, 1, {Call(FAKE_grLfbUnlock, "1,1")}},
        {"control", [] { return HWSstControl(CONTROL_MOVE); }, 0, {Call(FAKE_grSstControl, "4")}},
        {"download", [] { DownloadTexturePage(0, 0x20000, 3, &PageInfo, 9); return 0; }, 0,
         {Call(FAKE_grTexDownloadMipMap, FormatArgs(0, 0x20000, 3, &PageInfo))}},
        {"redownload", [] { RedownloadTexturePage(0, 0x30000, 3, &PageInfo, 9); return 0; }, 0,
         {Call(FAKE_grTexDownloadMipMap, FormatArgs(0, 0x30000, 3, &PageInfo))}},
        {"palette", [] { DownloadPalette(0, GR_TEXTABLE_PALETTE, PaletteEntries, 4); return 0; }, 0,
         {Call(FAKE_grTexDownloadTable, FormatArgs(0, 2, PaletteEntries))}},
        {"register", [] { return RegisterEmulatedTexture(3, nullptr, 1, PaletteEntries); }, 1, {}},
        {"refresh", [] { RefreshEmulatedTexture(3, nullptr); return 0; }, 0, {}},
        {"release", [] { return ReleaseRenderTextures(); }, 0, {}},
        {"close window", [] { CloseHardwareWindow(); return 0; }, 0, {Call(FAKE_grSstWinClose)}},
        {"close", [] { HWCloseWindow(); return 0; }, 0, {Call(FAKE_grSstWinClose), Call(FAKE_grGlideShutdown)}},
    };
    for (const WRAPPER_CASE& c : cases) {
        // Cleared for each row, so an extra, missing or reordered call of this one wrapper fails
        // the comparison.
        FakeCalls.clear();
        EXPECT_EQ(c.call(), c.answer) << c.what;
        EXPECT_EQ(DescribeCalls(), c.calls) << c.what;
    }
    // The origin given to HWOpenWindow is still stored after both close rows.
    EXPECT_EQ(FrameBufferOrigin, GR_ORIGIN_LOWER_LEFT);
}

// Each wrapper has to test for the table itself. The refusal answer is 0, except for HWSstControl,
// where it is 1.
TEST_F(HardwareLayerTest, WithNothingInstalledNoWrapperReachesTheLibrary) {
    ShutdownRenderDevices();
    FRAME_BUFFER_INFO info{};
    // Made non-null beforehand, so that null at the end proves the refused lock cleared it.
    info.lfb.lfbPtr = &info;
    const WRAPPER_CASE cases[] = {
        {"init", [] { HWGlideInit(); return 0; }, 0, {}},
        {"query", [] { return HWQueryHardware(&QueriedConfig); }, 0, {}},
        {"open", [] { return HWOpenWindow(nullptr, 7, 0, 0, 0, 2, 1); }, 0, {}},
        {"control", [] { return HWSstControl(CONTROL_ACTIVATE); }, 1, {}},
        {"lock", [&] { return LockFrameBuffer(1, &info); }, 0, {}},
        {"unlock", [] { return UnlockFrameBuffer(1); }, 0, {}},
        {"download", [] { DownloadTexturePage(0, 0, 3, &PageInfo, 1); return 0; }, 0, {}},
        {"palette", [] { DownloadPalette(0, 2, PaletteEntries, 1); return 0; }, 0, {}},
        {"register", [] { return RegisterEmulatedTexture(3, nullptr, 1, PaletteEntries); }, 0, {}},
        {"release", [] { return ReleaseRenderTextures(); }, 0, {}},
        {"close", [] { HWCloseWindow(); CloseHardwareWindow(); return 0; }, 0, {}},
    };
    // FakeCalls is not cleared between rows, so a call that slips through fails its own row and
    // those after it; the first row reported is the one to look at.
    for (const WRAPPER_CASE& c : cases) {
        EXPECT_EQ(c.call(), c.answer) << c.what;
        EXPECT_TRUE(FakeCalls.empty()) << c.what;
    }
    EXPECT_EQ(info.lfb.lfbPtr, nullptr) << "a refused lock leaves nothing to write through";
}

TEST_F(HardwareLayerTest, GlideCapsAreTheArgb1555LayoutAndLeaveTheAlphaPairAlone) {
    RENDER_CAPS caps;
    // The fill pattern makes a field that was not written recognisable: the alpha pair must still
    // hold it after the call.
    std::memset(&caps, 0x4d, sizeof caps);
    const RENDER_CAPS before = caps;
    GetRenderCaps(&caps);
    // Each pair is a shift right and a shift left for an 8-bit channel. Red 0xff shifted right by
    // 3 is 31, and shifted left by 10 is 0x7c00, the red bits of a 1555 texel.
    EXPECT_EQ(std::vector<int32_t>({caps.redRight, caps.redLeft, caps.greenRight, caps.greenLeft, caps.blueRight,
                                    caps.blueLeft}),
              std::vector<int32_t>({3, 10, 3, 5, 3, 0}));
    EXPECT_EQ(caps.alphaRight, before.alphaRight);
    EXPECT_EQ(caps.alphaLeft, before.alphaLeft);
    EXPECT_EQ(caps.eightBitEmulated, 0);
    EXPECT_EQ(caps.blendCaps, -1);
    EXPECT_EQ(caps.conversionTable, nullptr);

    ShutdownRenderDevices();
    RENDER_CAPS untouched = before;
    GetRenderCaps(&untouched);
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);
}

// A lock counts only if the library grants it, gives a pointer and has rows at least as long as
// the screen's. When the library granted it but the wrapper turns it down, the wrapper must unlock
// once, or the buffer would stay locked with nobody to release it.
TEST_F(HardwareLayerTest, ALockIsGrantedOnlyWithWholeRowsOfTheScreen) {
    static uint16_t pixels[4];
    // Two bytes a pixel: a 640 wide screen needs 1280, so 1278 is one pixel short and 1344 is
    // accepted.
    const FxU32 row = FxU32(ScreenWidth) * 2;
    const struct {
        const char* what;
        int64_t answer;
        void* pointer;
        FxU32 stride;
        int locked;
        int unlocks;
    } cases[] = {
        {"granted", 1, pixels, row, 1, 0},
        {"wider rows", 1, pixels, row + 64, 1, 0},
        {"refused", 0, pixels, row, 0, 0},
        {"no pointer", 1, nullptr, row, 0, 1},
        {"narrow rows", 1, pixels, row - 2, 0, 1},
    };
    for (const auto& c : cases) {
        FakeCalls.clear();
        FakeAnswers[FAKE_grLfbLock] = c.answer;
        FakeLockPointer = c.pointer;
        FakeLockStride = c.stride;
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), c.locked) << c.what;
        EXPECT_EQ(CountCalls(FAKE_grLfbUnlock), c.unlocks) << c.what;
        if (c.locked) {
            EXPECT_EQ(info.lfb.lfbPtr, c.pointer) << c.what;
            // The frame buffer is 565, unlike the 1555 textures: green 0xff shifted right by 2 is
            // 63, and shifted left by 5 is 0x7e0.
            EXPECT_EQ(std::vector<int>({info.bitsPerPixel, info.redRight, info.greenRight, info.blueRight,
                                        info.redLeft, info.greenLeft, info.blueLeft}),
                      std::vector<int>({16, 3, 2, 3, 11, 5, 0}))
                << c.what;
        } else {
            // In the narrow-rows case the library did hand out a pointer, so the wrapper has to
            // wipe pointer and stride itself.
            EXPECT_EQ(info.lfb.lfbPtr, nullptr) << c.what;
            EXPECT_EQ(info.lfb.strideInBytes, 0u) << c.what;
        }
    }
    EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, nullptr), 0);
}

TEST_F(HardwareLayerTest, ADownloadWithoutTexelsIsRefused) {
    // The description is complete apart from its data pointer, so the check has to look inside it
    // and not just at the pointer to it.
    GrTexInfo empty{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_ARGB_1555, nullptr};
    DownloadTexturePage(0, 0, 3, &empty, 1);
    DownloadTexturePage(0, 0, 3, nullptr, 1);
    RedownloadTexturePage(0, 0, 3, &empty, 1);
    DownloadPalette(0, 2, nullptr, 1);
    EXPECT_TRUE(FakeCalls.empty()) << testing::PrintToString(DescribeCalls());
}

}  // namespace
