// The option screens' pictures in the front end's texture set: the slider bar and its knob.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KIT_PICTURE {
    std::string name;
    int width, height;
    std::vector<uint8_t> pixels;  // indices into the front end's palette
};

constexpr int SLIDER_BAR_WIDTH = 128, SLIDER_BAR_HEIGHT = 10;
constexpr int SLIDER_KNOB_WIDTH = 8, SLIDER_KNOB_HEIGHT = 10;

std::vector<KIT_PICTURE> BuildOptionPictures();
