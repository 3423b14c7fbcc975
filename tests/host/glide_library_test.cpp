// "glide2x.dll" as the device layer finds it: by LoadLibraryA and the decorated names of the
// 32-bit library.
#include <gtest/gtest.h>

#include "host/glide.h"
#include "host/win32.h"
#include "support/picture.h"

namespace {

// Checks how the library is found and how its exports are looked up: the file name is matched
// loosely, without regard to case, directory or a missing extension, and gives the same handle,
// while entry points need their exact decorated name. The last test calls entry points that are
// present but do no work.
TEST(GlideLibrary, LoadsUnderAnySpellingOfItsName) {
    HMODULE library = LoadLibraryA("glide2x.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(LoadLibraryA("C:\\WINDOWS\\SYSTEM\\GLIDE2X.DLL"), library);
    EXPECT_EQ(LoadLibraryA("Glide2x"), library);
}

TEST(GlideLibrary, ExportsEveryEntryPointByItsDecoratedName) {
    Glide glide;
    EXPECT_TRUE(LoadGlide(&glide));
    HMODULE library = LoadLibraryA("glide2x.dll");
    // Names written out, not formed the way the table forms them.
    for (const char* name : {"_grAADrawLine@8", "_grDrawTriangle@12", "_grSstWinOpen@28", "_guTexAllocateMemory@60",
                             "_grTexDownloadMipMapLevelPartial@40", "_grBufferNumPending@0", "_grSstControl@4"})
        EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
    // The number after @ is the size of the arguments in bytes, 12 for three 32-bit pointers. A
    // wrong size, wrong case or missing decoration must find nothing.
    for (const char* name : {"grDrawTriangle", "_grDrawTriangle@16", "_grdrawtriangle@12", "_grDrawTriangle"})
        EXPECT_EQ(GetProcAddress(library, name), nullptr) << name;
}

TEST(GlideLibrary, InertEntryPointsDoNothingAndAnswerZero) {
    Glide glide;
    ASSERT_TRUE(LoadGlide(&glide));
    EXPECT_EQ(glide.grSstIsBusy(), FXFALSE);
    EXPECT_EQ(glide.grSstStatus(), 0u);
    EXPECT_EQ(glide.grBufferNumPending(), 0);
    EXPECT_EQ(glide.guTexAllocateMemory(0, 3, 256, 256, GR_TEXFMT_P_8, 0, 0, 0, 3, 0, 0, 0, 0, 0.0f, FXFALSE), 0u);
    EXPECT_EQ(glide.guTexGetMipMapInfo(1), nullptr);
    EXPECT_EQ(glide.guTexCreateColorMipMap(), nullptr);
    // Known values, so that an unchanged first pixel shows the refused read left it alone.
    uint16_t region[4] = {1, 2, 3, 4};
    EXPECT_EQ(glide.grLfbReadRegion(GR_BUFFER_BACKBUFFER, 0, 0, 2, 2, 4, region), FXFALSE);
    EXPECT_EQ(region[0], 1);
    glide.grSplash(0, 0, 640, 480, 0);
    glide.grGlideGetState(nullptr);
}

}  // namespace
