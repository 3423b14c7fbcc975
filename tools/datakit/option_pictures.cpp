// A grooved bar with a light rim and an amber knob, in the nearest colours of the menu palette.
#include "datakit/option_pictures.h"

#include "datakit/frontend_data.h"

namespace {

constexpr int KEY_INDEX = 113, FILL_INDEX = 255;

// Finds the palette entry with the smallest squared RGB distance, skipping the two reserved
// indices so that no drawn pixel can take either. On a tie the lower index wins.
uint8_t Nearest(int r, int g, int b) {
    const TSD_PALETTE_IMAGE& palette = FrontEndPalette();
    // The starting distance is above the largest possible, 3 * 255 * 255 = 195075, so the first
    // entry tried always replaces it.
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 256; i++) {
        if (i == KEY_INDEX || i == FILL_INDEX) continue;
        const uint32_t c = palette.colours[i];
        const int dr = int(c >> 16 & 255) - r, dg = int(c >> 8 & 255) - g, db = int(c & 255) - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) bestDistance = distance, best = i;
    }
    return uint8_t(best);
}

KIT_PICTURE SliderBar() {
    KIT_PICTURE bar{"SLIDER", SLIDER_BAR_WIDTH, SLIDER_BAR_HEIGHT, {}};
    const uint8_t rim = Nearest(200, 200, 220), groove = Nearest(30, 30, 50), mark = Nearest(110, 110, 140);
    for (int y = 0; y < bar.height; y++)
        for (int x = 0; x < bar.width; x++) {
            const bool edge = y == 0 || y == bar.height - 1 || x == 0 || x == bar.width - 1;
            // With a height of 10 the ticks lie on row 5, at columns 8, 24 and so on up to 120.
            const bool tick = y == bar.height / 2 && x % 16 == 8;
            // Pixels are appended row by row from the top, and the rim wins over a tick.
            bar.pixels.push_back(edge ? rim : tick ? mark : groove);
        }
    return bar;
}

// The shade runs down the right column and along the bottom row, leaving a 7 by 9 face.
KIT_PICTURE SliderKnob() {
    KIT_PICTURE knob{"SLIDEBOX", SLIDER_KNOB_WIDTH, SLIDER_KNOB_HEIGHT, {}};
    const uint8_t face = Nearest(255, 204, 0), shade = Nearest(150, 100, 0);
    for (int y = 0; y < knob.height; y++)
        for (int x = 0; x < knob.width; x++)
            knob.pixels.push_back(x == knob.width - 1 || y == knob.height - 1 ? shade : face);
    return knob;
}

}  // namespace

std::vector<KIT_PICTURE> BuildOptionPictures() { return {SliderBar(), SliderKnob()}; }
