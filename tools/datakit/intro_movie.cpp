// The intro movie: four seconds down a night avenue behind a getaway car, the city's skyline
// ahead, a police light closing in, and the title rising out of the dark. Every picture is
// drawn here; the sound is an engine that climbs with a siren coming up behind it.
#include "datakit/intro_movie.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "datakit/frontend_data.h"
#include "datakit/glyphs.h"
#include "host/dshow.h"

namespace {

constexpr int WIDTH = INTRO_MOVIE_WIDTH, HEIGHT = INTRO_MOVIE_HEIGHT;
// The row where sky and road meet. The skyline stands on it, and road, lamps and police light are
// placed from it.
constexpr int HORIZON = 62;
constexpr int AUDIO_RATE = 44100;
constexpr double TWO_PI = 6.283185307179586;
constexpr double DEPTH_SCALE = 900.0;  // a row's depth is this over its distance below the horizon
// At 1.2 units a frame a dash repeats after about 8.3 frames and a lamp after about 20.8.
constexpr double DASH_PERIOD = 10.0, LAMP_PERIOD = 25.0, SPEED = 1.2;  // depth units, per frame

struct RGB8 {
    int r, g, b;
};

// Set, Blend and Fill clip at the picture's edges, so the drawing functions may run past them
// freely. Get does not check. Fill leaves out x1 and y1.
struct CANVAS {
    std::vector<uint8_t> rgb = std::vector<uint8_t>(size_t(WIDTH) * HEIGHT * 3);
    void Set(int x, int y, RGB8 c) {
        if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) return;
        uint8_t* p = &rgb[(size_t(y) * WIDTH + size_t(x)) * 3];
        p[0] = uint8_t(std::clamp(c.r, 0, 255));
        p[1] = uint8_t(std::clamp(c.g, 0, 255));
        p[2] = uint8_t(std::clamp(c.b, 0, 255));
    }
    RGB8 Get(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * WIDTH + size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }
    void Blend(int x, int y, RGB8 c, int alpha) {
        if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) return;
        const RGB8 u = Get(x, y);
        Set(x, y, {u.r + (c.r - u.r) * alpha / 255, u.g + (c.g - u.g) * alpha / 255, u.b + (c.b - u.b) * alpha / 255});
    }
    void Fill(int x0, int y0, int x1, int y1, RGB8 c) {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) Set(x, y, c);
    }
};

// The same skyline on every frame: blocks of towers with a few lit windows, from a fixed seed.
void DrawSkyline(CANVAS& canvas) {
    uint32_t seed = 0x1a7e5;
    // The result comes from the upper bits, as the low bits of such a generator repeat after few
    // steps. Every draw moves the seed on, so one more call changes all the towers after it.
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(range));
    };
    for (int x = 0; x < WIDTH;) {
        // Towers are 10..27 wide and rise 8..41 rows above the horizon. The width is at least 10,
        // so the loop ends, and the last tower is clipped at the edge.
        const int width = 10 + next(18), top = HORIZON - 8 - next(34);
        canvas.Fill(x, top, x + width, HORIZON, {14, 16, 30});
        for (int wy = top + 3; wy < HORIZON - 2; wy += 4)
            for (int wx = x + 2; wx < x + width - 2; wx += 3)
                if (next(7) == 0) canvas.Set(wx, wy, {230, 200, 110});
        x += width + next(3);
    }
}

void DrawSky(CANVAS& canvas) {
    for (int y = 0; y < HORIZON; y++) canvas.Fill(0, y, WIDTH, y + 1, {4, 6, 20 + y * 40 / HORIZON});
    DrawSkyline(canvas);
}

// The avenue in one-point perspective: asphalt, kerbs and the dashes running at the camera.
void DrawRoad(CANVAS& canvas, int frame) {
    for (int y = HORIZON; y < HEIGHT; y++) {
        // Counting from 1 keeps the division finite in the horizon's row. The half width grows by
        // two pixels a row.
        const int below = y - HORIZON + 1;
        const double depth = DEPTH_SCALE / below;
        const int half = below * 2, kerb = std::max(1, below / 12);
        canvas.Fill(0, y, WIDTH, y + 1, {10, 14, 10});
        canvas.Fill(WIDTH / 2 - half - kerb, y, WIDTH / 2 + half + kerb, y + 1, {90, 90, 96});
        canvas.Fill(WIDTH / 2 - half, y, WIDTH / 2 + half, y + 1, {38, 38, 44});
        // Adding the distance driven brings the dashes nearer frame by frame. The row with below =
        // 90 has depth 10: in frame 0 the remainder is 0 and a dash is drawn, in frame 5 it is 6
        // and there is a gap.
        if (std::fmod(depth + frame * SPEED, DASH_PERIOD) < DASH_PERIOD / 2) {
            const int dash = std::max(1, below / 20);
            canvas.Fill(WIDTH / 2 - dash, y, WIDTH / 2 + dash, y + 1, {220, 200, 90});
        }
    }
}

// Lamp posts on both kerbs pass the camera, their heads glowing orange.
void DrawLamps(CANVAS& canvas, int frame) {
    const double phase = std::fmod(frame * SPEED, LAMP_PERIOD);
    // Lamps are drawn from far to near so that the near ones cover the others. As the phase nears
    // 25 a lamp reaches the place where the next nearer one began, so the wrap to 0 shows no jump.
    // The phase stays under 25, which keeps the depth above 0.
    for (int i = 36; i >= 0; i--) {
        const double depth = i * LAMP_PERIOD + LAMP_PERIOD - phase;
        // With phase 0, lamp 3 has depth 100 and below 9: its foot is at row 71, its height 27,
        // and it stands 20 pixels from the middle.
        const int below = int(DEPTH_SCALE / depth);
        // A foot up to 39 rows under the picture is still drawn, because the post above it can be
        // seen.
        if (below < 1 || HORIZON + below >= HEIGHT + 40) continue;
        const int foot = HORIZON + below, height = below * 3, offset = below * 2 + below / 6 + 1;
        const int head = std::max(1, below / 8);
        for (int side : {-1, 1}) {
            const int x = WIDTH / 2 + side * offset;
            canvas.Fill(x, foot - height, x + std::max(1, below / 16), foot, {60, 60, 66});
            for (int dy = -head * 3; dy <= head * 3; dy++)
                for (int dx = -head * 3; dx <= head * 3; dx++) {
                    const int d2 = dx * dx + dy * dy, r2 = head * head * 9;
                    // The glow is strongest in the middle and fades with the square of the
                    // distance: for a head of 1 the alpha goes from 255 to 26 at the rim.
                    if (d2 <= r2) canvas.Blend(x + dx, foot - height + dy, {255, 170, 60}, 255 - 255 * d2 / (r2 + 1));
                }
        }
    }
}

// The getaway car from behind, swaying a little, with its tail lights and exhaust glow.
void DrawCar(CANVAS& canvas, int frame) {
    // The sway reaches 6 pixels to either side and repeats after about 70 frames. The parts below
    // all hang on cx and bottom, so the car moves as one, and later parts paint over earlier ones.
    const int sway = int(std::lround(6.0 * std::sin(frame * 0.09)));
    const int cx = WIDTH / 2 + sway, bottom = 146;
    canvas.Fill(cx - 34, bottom - 24, cx + 34, bottom, {120, 16, 24});
    canvas.Fill(cx - 26, bottom - 40, cx + 26, bottom - 24, {96, 12, 20});
    canvas.Fill(cx - 22, bottom - 37, cx + 22, bottom - 26, {20, 26, 40});
    canvas.Fill(cx - 30, bottom - 18, cx - 18, bottom - 12, {255, 40, 30});
    canvas.Fill(cx + 18, bottom - 18, cx + 30, bottom - 12, {255, 40, 30});
    canvas.Fill(cx - 10, bottom - 14, cx + 10, bottom - 8, {230, 230, 210});
    canvas.Fill(cx - 36, bottom - 2, cx - 22, bottom + 8, {8, 8, 8});
    canvas.Fill(cx + 22, bottom - 2, cx + 36, bottom + 8, {8, 8, 8});
}

// From the second second a police light grows on the horizon behind the car, red and blue in
// turn.
void DrawPoliceLight(CANVAS& canvas, int frame) {
    if (frame < INTRO_MOVIE_FRAMES / 4) return;
    // The radius starts at 2 and grows by one every 6 frames, while the colour changes every 4.
    const int grow = (frame - INTRO_MOVIE_FRAMES / 4) / 6 + 2;
    const RGB8 colour = (frame / 4) % 2 ? RGB8{255, 40, 40} : RGB8{60, 90, 255};
    const int x = WIDTH / 2 + 60, y = HORIZON + 4;
    for (int dy = -grow; dy <= grow; dy++)
        for (int dx = -grow; dx <= grow; dx++) {
            const int d2 = dx * dx + dy * dy;
            if (d2 <= grow * grow) canvas.Blend(x + dx, y + dy, colour, 255 - 255 * d2 / (grow * grow + 1));
        }
}

struct TITLE_FONT {
    std::vector<GLYPH_IMAGE> glyphs;
    // The pointer leads into the glyph list and holds only while the list is unchanged; null means
    // that the font lacks the character.
    const GLYPH_IMAGE* Find(char c) const {
        for (const GLYPH_IMAGE& glyph : glyphs)
            if (glyph.code == uint8_t(c)) return &glyph;
        return nullptr;
    }
};

// Measures first, then draws. Characters without a glyph are skipped in both passes and take no
// room, so the text must keep to the codes its font was rendered with.
void PrintCentred(CANVAS& canvas, const TITLE_FONT& font, const char* text, int top, RGB8 colour, int alpha) {
    int width = 0;
    for (const char* p = text; *p; p++)
        if (const GLYPH_IMAGE* glyph = font.Find(*p)) width += glyph->width;
    int pen = (WIDTH - width) / 2;
    for (const char* p = text; *p; p++) {
        const GLYPH_IMAGE* glyph = font.Find(*p);
        if (!glyph) continue;
        for (int y = 0; y < glyph->height; y++)
            for (int x = 0; x < glyph->width; x++)
                if (glyph->At(x, y)) canvas.Blend(pen + x, top + y, colour, glyph->At(x, y) * alpha / 255);
        pen += glyph->width;
    }
}

// 0..255 over the frames from first to first + length.
int Ramp(int frame, int first, int length) { return std::clamp((frame - first) * 255 / length, 0, 255); }

void DrawTitle(CANVAS& canvas, const TITLE_FONT& big, const TITLE_FONT& small, int frame) {
    // The title starts 15 rows low and is in place at frame 60. Its fade begins at frame 30, when
    // 7 rows are left to climb.
    const int rise = std::max(0, 60 - frame) / 4;
    PrintCentred(canvas, big, "VARNIX", 4 + rise, {255, 255, 255}, Ramp(frame, 30, 25));
    PrintCentred(canvas, small, "city pursuit", 46, {255, 210, 120}, Ramp(frame, 55, 15));
}

void FadeToBlack(CANVAS& canvas, int frame) {
    // The last frame gets 11 * 255 / 12 = 233, so white is down to 22 there.
    const int dark = Ramp(frame, INTRO_MOVIE_FRAMES - 12, 12);
    if (dark == 0) return;
    for (uint8_t& byte : canvas.rgb) byte = uint8_t(byte * (255 - dark) / 255);
}

// An engine note that climbs through the movie under a two-tone siren closing in; both fall away
// in the last half second.
std::vector<int16_t> BuildIntroSound() {
    const int samples = INTRO_MOVIE_FRAMES * AUDIO_RATE / INTRO_MOVIE_FRAMES_PER_SECOND;
    std::vector<int16_t> sound(static_cast<size_t>(samples));
    double enginePhase = 0, sirenPhase = 0;
    for (int i = 0; i < samples; i++) {
        const double t = double(i) / samples, seconds = double(i) / AUDIO_RATE;
        // Adding up the phase sample by sample keeps the wave unbroken while its pitch climbs from
        // 60 to 150 Hz; the siren's jumps between two pitches need the same.
        enginePhase += (60.0 + 90.0 * t) / AUDIO_RATE;
        const double engine = std::sin(TWO_PI * enginePhase) * 0.5 + std::sin(TWO_PI * 2 * enginePhase) * 0.3 +
                              std::sin(TWO_PI * 3 * enginePhase) * 0.2;
        sirenPhase += (std::fmod(seconds, 0.8) < 0.4 ? 740.0 : 990.0) / AUDIO_RATE;
        // The siren is silent for the first quarter, as long as the police light is dark, and
        // reaches its full 0.6 at t = 0.65.
        const double siren = std::sin(TWO_PI * sirenPhase) * std::clamp((t - 0.25) * 1.5, 0.0, 0.6);
        const double fade = std::clamp((1.0 - t) * 8.0, 0.0, 1.0);
        // Engine and siren together stay within 0.7 + 0.3 = 1, so samples stay within 9000 and fit
        // 16 bits.
        sound[size_t(i)] = int16_t(std::lround(9000.0 * fade * (engine * 0.7 + siren * 0.5)));
    }
    return sound;
}

}  // namespace

std::vector<uint8_t> BuildIntroFrame(int frame) {
    // The fonts are rendered once, on the first frame. The big one has capitals only; the small
    // one starts at 32 because its text has a space. If the font file cannot be read the lists
    // stay empty and the frames have no title.
    static const TITLE_FONT big = [] {
        TITLE_FONT font;
        RenderGlyphs(GLYPH_FONT_FILE, 40, 1, CodeRange(65, 90), &font.glyphs);
        return font;
    }();
    static const TITLE_FONT small = [] {
        TITLE_FONT font;
        RenderGlyphs(GLYPH_FONT_FILE, 11, 1, CodeRange(32, 122), &font.glyphs);
        return font;
    }();
    CANVAS canvas;
    DrawSky(canvas);
    // The road is painted after the light and covers its lower part, so the light appears above
    // the horizon only once its radius reaches 5, 18 frames after it starts.
    DrawPoliceLight(canvas, frame);
    DrawRoad(canvas, frame);
    DrawLamps(canvas, frame);
    DrawCar(canvas, frame);
    DrawTitle(canvas, big, small, frame);
    // The fade comes last so that it darkens the title too.
    FadeToBlack(canvas, frame);
    return canvas.rgb;
}

int WriteIntroMovie(const char* path) {
    std::vector<uint8_t> frames;
    for (int frame = 0; frame < INTRO_MOVIE_FRAMES; frame++) {
        const std::vector<uint8_t> picture = BuildIntroFrame(frame);
        frames.insert(frames.end(), picture.begin(), picture.end());
    }
    const std::vector<int16_t> sound = BuildIntroSound();
    // The movie record points into frames and sound, so both must live until WriteHostMovie
    // returns.
    const HOST_MOVIE movie{WIDTH, HEIGHT, INTRO_MOVIE_FRAMES_PER_SECOND, INTRO_MOVIE_FRAMES, frames.data(),
                           sound.data(), int(sound.size())};
    return WriteHostMovie(path, movie);
}
