/*
 * Turns 5-6-5 frames into PNG files and back, and judges a frame against its stored expectation.
 * MatchesPicture drives the rest: in update mode it writes the expectation and returns; otherwise
 * it reads it, compares size and pixels, and on a mismatch writes out the frame and, where the
 * sizes agree, a difference picture. LoadGlide stands apart and fills a table of function pointers
 * from the library.
 */
#include "support/picture.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/win32.h"

namespace {

// Grey 0x8410 has channels 16, 32 and 16: 16 becomes 128 | 4 = 132 and 32 becomes 128 | 2 = 130. A
// full channel, 31 or 63, becomes 255.
std::vector<uint8_t> ToRgb8(const Picture& picture) {
    std::vector<uint8_t> rgb(picture.pixels.size() * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const unsigned p = picture.pixels[i];
        const unsigned r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        rgb[3 * i] = uint8_t((r << 3) | (r >> 2));
        rgb[3 * i + 1] = uint8_t((g << 2) | (g >> 4));
        rgb[3 * i + 2] = uint8_t((b << 3) | (b >> 2));
    }
    return rgb;
}

bool IsUpdating() {
    const char* value = std::getenv("VARNIX_UPDATE_PICTURES");
    return value && std::strcmp(value, "1") == 0;
}

// Found from the running program rather than the working directory, which serves only when the
// link cannot be read.
std::filesystem::path FailureDirectory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path base = error ? std::filesystem::current_path() : program.parent_path();
    return base / "picture-failures";
}

// Both pictures must have the same size, as one index runs through both.
Picture Difference(const Picture& expected, const Picture& actual) {
    Picture difference = actual;
    for (size_t i = 0; i < difference.pixels.size(); ++i) {
        const uint16_t want = expected.pixels[i];
        // A quarter of the expected colour: each channel shifted within its own field.
        difference.pixels[i] = actual.pixels[i] == want ? uint16_t((want >> 2) & 0x39e7) : uint16_t(0xf81f);
    }
    return difference;
}

}  // namespace

// Copies row by row because the buffer's rows may be longer than the picture's. The rectangle must
// lie inside the buffer, as nothing is clipped. With a stride of 1024, row 1 of a picture at (10,
// 2) starts at 3 * 1024 + 10 = 3082.
Picture CopyPicture(const uint16_t* pixels, int strideInPixels, int x, int y, int width, int height) {
    Picture picture{width, height, std::vector<uint16_t>(size_t(width) * size_t(height))};
    for (int row = 0; row < height; ++row)
        std::memcpy(&picture.pixels[size_t(row) * size_t(width)],
                    pixels + size_t(y + row) * size_t(strideInPixels) + size_t(x), size_t(width) * sizeof(uint16_t));
    return picture;
}

bool WritePng(const std::string& path, const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    const std::vector<uint8_t> rgb = ToRgb8(picture);
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool ReadPng(const std::string& path, Picture* picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which counts bytes by this field.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    // Reached only after a full decode, so a failed read leaves the caller's picture as it was.
    picture->width = int(image.width);
    picture->height = int(image.height);
    picture->pixels.resize(size_t(image.width) * size_t(image.height));
    for (size_t i = 0; i < picture->pixels.size(); ++i)
        picture->pixels[i] = uint16_t(((rgb[3 * i] >> 3) << 11) | ((rgb[3 * i + 1] >> 2) << 5) | (rgb[3 * i + 2] >> 3));
    return true;
}

testing::AssertionResult MatchesPicture(const std::string& name, const Picture& actual) {
    const std::string expectedPath = std::string(VARNIX_PICTURES_DIR) + "/" + name + ".png";
    if (IsUpdating()) {
        if (WritePng(expectedPath, actual)) return testing::AssertionSuccess() << "wrote " << expectedPath;
        return testing::AssertionFailure() << "cannot write " << expectedPath;
    }
    Picture expected;
    const bool found = ReadPng(expectedPath, &expected);
    // The size is compared as well, since 4 x 2 and 2 x 4 pixels fill vectors of equal length.
    const bool sameSize = found && expected.width == actual.width && expected.height == actual.height;
    if (sameSize && expected.pixels == actual.pixels) return testing::AssertionSuccess();

    std::error_code error;
    const std::filesystem::path directory = FailureDirectory();
    std::filesystem::create_directories(directory, error);
    const std::string actualPath = (directory / (name + ".actual.png")).string();
    WritePng(actualPath, actual);
    testing::AssertionResult failure = testing::AssertionFailure();
    if (!found) return failure << "no expectation " << expectedPath << "; the frame is in " << actualPath;
    if (!sameSize)
        return failure << expectedPath << " is " << expected.width << "x" << expected.height << ", the frame "
                       << actual.width << "x" << actual.height << "; the frame is in " << actualPath;
    size_t differing = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) differing += actual.pixels[i] != expected.pixels[i];
    const std::string differencePath = (directory / (name + ".diff.png")).string();
    WritePng(differencePath, Difference(expected, actual));
    return failure << differing << " pixels differ from " << expectedPath << "; the frame is in " << actualPath
                   << ", the differences in " << differencePath;
}

testing::AssertionResult LoadGlide(Glide* glide) {
    HMODULE library = LoadLibraryA("glide2x.dll");
    if (!library) return testing::AssertionFailure() << "glide2x.dll does not load";
    std::string missing;
// An entry point grX with 12 bytes of arguments is looked up as _grX@12. Missing names are
// gathered, so one failure lists them together.
#define GLIDE_TEST_FIND(ret, name, bytes, params)                                                \
    glide->name = reinterpret_cast<name##_t>(GetProcAddress(library, "_" #name "@" #bytes)); \
    if (!glide->name) missing += " _" #name "@" #bytes;
    GLIDE_ENTRY_POINTS(GLIDE_TEST_FIND)
#undef GLIDE_TEST_FIND
    if (!missing.empty()) return testing::AssertionFailure() << "missing exports:" << missing;
    // The library stays loaded, since the pointers lead into it.
    return testing::AssertionSuccess();
}
