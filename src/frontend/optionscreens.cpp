// The row-of-settings screens on the menu engine.
#include "frontend/optionscreens.h"

#include <array>
#include <cmath>
#include <utility>

#include "frontend/motel.h"
#include "frontend/screens.h"
#include "platform/text.h"
#include "world/level.h"

const OPTION_SCREEN* ActiveOptionScreen;
MENU_TEXT OptionTexts[3 + 2 * OPTION_MAX_ROWS];
MENU_STATIC OptionStatics[2 * OPTION_MAX_SLIDERS + 1];

// The row with the focus in the motel, where it is shown red rather than in the larger font.
static int MotelFocusedRow = -1;

static void ColourMotelRow(int row, int focused) {
    ColourMotelText(&OptionTexts[1 + 2 * row], focused);
    ColourMotelText(&OptionTexts[2 + 2 * row], focused);
}

const char* OnOffText(uint32_t value) { return Caption(value ? 1 : 2); }

int KnobOffset(float fraction) { return int(std::lround(fraction * float(SLIDER_TRAVEL))); }

void RefreshOptionScreen() {
    const OPTION_SCREEN& screen = *ActiveOptionScreen;
    OptionTexts[0] = {40, 150, 0, 0, Caption(screen.title), 255, 255, 255};
    int slider = 0;
    for (int n = 0; n < screen.count; n++) {
        const OPTION_ROW& row = screen.rows[n];
        MENU_TEXT& label = OptionTexts[1 + 2 * n];
        MENU_TEXT& value = OptionTexts[2 + 2 * n];
        // The motel has only the level's own fonts.
        const uint8_t font = MotelActive ? 0 : label.text ? label.font : 2;
        label = {row.labelX, row.y, font, 0, Caption(row.caption), 255, 255, 255};
        value = {row.valueX, row.y, font, TEXT_RIGHT, row.value ? row.value() : "", 255, 255, 255};
        if (row.fraction && slider < OPTION_MAX_SLIDERS) {
            OptionStatics[2 * slider] = {row.barX, row.barY, "SLIDER", STATIC_TEXTURE, 0, 0, 0, 0, 0};
            OptionStatics[2 * slider + 1] = {int16_t(row.barX + 2 + KnobOffset(row.fraction())), row.barY, "SLIDEBOX",
                                             STATIC_TEXTURE, 0, 0, 0, 0, 0};
            slider++;
        }
    }
    OptionTexts[1 + 2 * screen.count] = {};
    if (screen.heading)
        OptionTexts[1 + 2 * screen.count] = {screen.headingX, screen.headingY, 0, 0, Caption(screen.heading), 255, 255, 255};
    OptionTexts[2 + 2 * screen.count] = {};
    OptionStatics[2 * slider] = {0, 0, nullptr, STATIC_END, 0, 0, 0, 0, 0};
    if (MotelActive && MotelFocusedRow >= 0 && MotelFocusedRow < screen.count) ColourMotelRow(MotelFocusedRow, 1);
}

// The screen's sliders drawn in the room: bars and fills as screen quads, the focused one red.
static void DrawOptionSliders3D() {
    const OPTION_SCREEN& screen = *ActiveOptionScreen;
    for (int n = 0; n < screen.count; n++) {
        const OPTION_ROW& row = screen.rows[n];
        if (!row.fraction) continue;
        const float fraction = row.fraction();
        DrawMotelSliders(&fraction, 1, row.barY, 0, n == MotelFocusedRow ? 0 : -1);
    }
}

void ChangeOptionRow(const OPTION_SCREEN* screen, int row, int direction) {
    const OPTION_ROW& r = screen->rows[row];
    const bool change = direction >= -1 && direction <= 1;
    if (direction == 0 && r.activate) r.activate();
    if (change && direction != 0 && r.step) r.step(direction);
    if (change && screen->changed) screen->changed(row);
    const OPTION_SCREEN* outer = ActiveOptionScreen;
    ActiveOptionScreen = screen;
    RefreshOptionScreen();
    ActiveOptionScreen = outer;
}

namespace {

// Items 0..count-1 are the rows; a slider row's Left and Right point at two hidden items past
// them whose focus handler steps the slider.
MENU_ITEM OptionItems[3 * OPTION_MAX_ROWS + 1];

void SetRowFont(int row, uint8_t font) {
    OptionTexts[1 + 2 * row].font = font;
    OptionTexts[2 + 2 * row].font = font;
}

template <int N>
void FocusRow(int phase) {
    if (phase == 2) {
        MotelFocusedRow = N;
        ColourMotelRow(N, 1);
    } else {
        SetRowFont(N, 3);
    }
    MenuSliderMode = ActiveOptionScreen->rows[N].step ? 1 : 0;
}

template <int N>
void BlurRow(int phase) {
    if (phase == 1) return;
    if (phase == 2) ColourMotelRow(N, 0);
    else SetRowFont(N, 2);
    MenuSliderMode = 0;
}

template <int N>
int ActivateRow() {
    if (ActiveOptionScreen->rows[N].activate) ChangeOptionRow(ActiveOptionScreen, N, 0);
    return 0;
}

// Hidden item N steps slider row N / 2, down for even N.
template <int N>
void StepRow(int) {
    ChangeOptionRow(ActiveOptionScreen, N / 2, N % 2 ? 1 : -1);
}

void IgnorePhase(int) {}
int Stay() { return 0; }

template <size_t... N>
void BuildItems(const OPTION_SCREEN& screen, std::index_sequence<N...>) {
    constexpr MENU_ITEM rows[] = {{FocusRow<N>, BlurRow<N>, ActivateRow<N>, 0, 0, 0, 0}...};
    // Row n's Left and Right: the hidden items 2n and 2n + 1.
    constexpr std::array<void (*)(int), 2> steps[] = {{StepRow<2 * N>, StepRow<2 * N + 1>}...};
    const int count = screen.count;
    int hidden = count;
    for (int n = 0; n < count; n++) {
        MENU_ITEM& item = OptionItems[n];
        item = rows[n];
        item.up = uint8_t((n + count - 1) % count);
        item.down = uint8_t((n + 1) % count);
        if (screen.rows[n].step) {
            OptionItems[hidden] = {steps[n][0], IgnorePhase, Stay, 0, 0, 0, 0};
            OptionItems[hidden + 1] = {steps[n][1], IgnorePhase, Stay, 0, 0, 0, 0};
            item.left = uint8_t(hidden);
            item.right = uint8_t(hidden + 1);
            hidden += 2;
        } else {
            item.left = uint8_t(screen.side ? screen.side(n, -1) : n);
            item.right = uint8_t(screen.side ? screen.side(n, 1) : n);
        }
    }
    // The hidden items lie past the end marker, so the engine never blurs or lists them.
    for (int i = hidden - 1; i >= count; i--) OptionItems[i + 1] = OptionItems[i];
    for (int n = 0; n < count; n++) {
        if (!screen.rows[n].step) continue;
        OptionItems[n].left++;
        OptionItems[n].right++;
    }
    OptionItems[count] = {};
}

}  // namespace

int RunOptionScreen(const OPTION_SCREEN* screen) {
    const OPTION_SCREEN* outer = ActiveOptionScreen;
    ActiveOptionScreen = screen;
    for (MENU_TEXT& text : OptionTexts) text = {};
    RefreshOptionScreen();
    BuildItems(*screen, std::make_index_sequence<OPTION_MAX_ROWS>());
    int current = 0;
    MenuSliderMode = 0;
    const MOTEL_OVERLAY keptOverlay = MotelScreenOverlay;
    if (MotelActive) MotelScreenOverlay = DrawOptionSliders3D;
    InitMenu(OptionItems, 0);
    SetMenuScreen(OptionStatics, OptionTexts);
    while (!RunMenuStep(OptionItems, &current)) {
        // A row that opened another screen comes back to this one: in the front end that screen
        // faded out, in the motel (no fades) it left its own texts on show.
        const bool otherScreenLeft = MotelActive ? MenuTexts != OptionTexts : MenuFadeStep == MENU_FADE_STEPS;
        if (otherScreenLeft && FrontEndWindowOpen()) {
            ActiveOptionScreen = screen;
            RefreshOptionScreen();
            BuildItems(*screen, std::make_index_sequence<OPTION_MAX_ROWS>());
            InitMenu(OptionItems, current);
            SetMenuScreen(OptionStatics, OptionTexts);
        }
    }
    MenuSliderMode = 0;
    FadeOutMenu();
    MotelScreenOverlay = keptOverlay;
    ActiveOptionScreen = outer;
    return 0;
}
