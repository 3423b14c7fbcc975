// Picture tests: frames compared with expected PNG files in tests/pictures, and the Glide
// stand-in loaded the way the game loads it (LoadLibraryA and decorated export names).
//
// A failing comparison writes the actual frame and a difference image (matching pixels dimmed,
// differing ones magenta) into picture-failures/ beside the test program and names both in
// the failure message. With VARNIX_UPDATE_PICTURES=1 the comparison writes the expectation
// instead and passes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/glide.h"

// An RGB 5-6-5 picture, rows top down.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;

    uint16_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The rectangle at (x, y) of a buffer whose rows are strideInPixels apart.
Picture CopyPicture(const uint16_t* pixels, int strideInPixels, int x, int y, int width, int height);

// PNG files hold 8-bit RGB; 5- and 6-bit channels are widened by repeating their top bits, so a
// picture reads back exactly as it was written.
bool WritePng(const std::string& path, const Picture& picture);
bool ReadPng(const std::string& path, Picture* picture);

// Compares with VARNIX_PICTURES_DIR/<name>.png.
testing::AssertionResult MatchesPicture(const std::string& name, const Picture& actual);

// Every entry point of "glide2x.dll", found by its decorated name.
struct Glide {
#define GLIDE_TEST_POINTER(ret, name, bytes, params) name##_t name = nullptr;
    GLIDE_ENTRY_POINTS(GLIDE_TEST_POINTER)
#undef GLIDE_TEST_POINTER
};

// False (with the missing names in the failure) when the library or an export is missing.
testing::AssertionResult LoadGlide(Glide* glide);
