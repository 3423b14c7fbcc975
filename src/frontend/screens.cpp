// The line-menu screens. Item handlers take no argument, so each item slot has its own handler
// instance that finds its screen through ActiveLineMenu; a screen opened from another one puts
// the outer screen back when it ends.
#include "frontend/screens.h"

#include <array>
#include <utility>

#include "platform/text.h"

LINE_MENU* ActiveLineMenu;

const char* Caption(int line) {
    const char* text = line >= 0 && line < TEXT_LINE_COUNT ? InterfaceText[line] : nullptr;
    return text ? text : "";
}

void GreyLines(MENU_TEXT* texts, int first, int last) {
    for (int i = 0; texts[i].text; i++) {
        if (i >= first && i <= last)
            texts[i].flags |= TEXT_TRANSLUCENT;
        else
            texts[i].flags &= uint8_t(~TEXT_TRANSLUCENT);
    }
}

namespace {

void SetLineFont(const LINE_MENU& menu, int item, uint8_t font) {
    menu.texts[menu.firstLine + item].font = font;
    if (menu.pairedLine) menu.texts[menu.firstLine + item + menu.pairedLine].font = font;
}

template <int N>
void FocusLine(int phase) {
    LINE_MENU* menu = ActiveLineMenu;
    SetLineFont(*menu, N, menu->focusFont);
    if (phase == 0) {
        IdleSeconds.store(0);
        if (menu->focus) menu->focus(N);
    }
}

// The line keeps its focus font through the "off" half of the blink, so a screen shows the
// same picture whenever it is drawn.
template <int N>
void BlurLine(int phase) {
    if (phase == 0) SetLineFont(*ActiveLineMenu, N, ActiveLineMenu->normalFont);
}

template <int N>
int ActivateLine() {
    return ActiveLineMenu->activate(N);
}

struct LINE_HANDLERS {
    void (*focus)(int);
    void (*blur)(int);
    int (*activate)();
};

template <size_t... N>
constexpr auto MakeHandlers(std::index_sequence<N...>) {
    return std::array<LINE_HANDLERS, sizeof...(N)>{LINE_HANDLERS{FocusLine<N>, BlurLine<N>, ActivateLine<N>}...};
}

constexpr auto LineHandlers = MakeHandlers(std::make_index_sequence<LINE_MENU_MAX_ITEMS>());

void BuildLineItems(MENU_ITEM* items, int count) {
    for (int n = 0; n < count; n++) {
        const LINE_HANDLERS& h = LineHandlers[size_t(n)];
        items[n] = {h.focus, h.blur, h.activate, uint8_t(n), uint8_t(n), uint8_t((n + count - 1) % count),
                    uint8_t((n + 1) % count)};
    }
    items[count] = {};
}

int StepLineMenu(LINE_MENU* menu, MENU_ITEM* items, int* current) {
    const int result = RunMenuStep(items, current);
    if (result == -1) {
        FadeOutMenu();
        return -1;
    }
    // An activation that left the screen faded out and stays comes back to it.
    if (result == 0 && MenuFadeStep == MENU_FADE_STEPS && FrontEndWindowOpen()) {
        ActiveLineMenu = menu;
        InitMenu(items, *current);
        SetMenuScreen(menu->statics, menu->texts);
    }
    return result;
}

}  // namespace

int RunLineMenu(LINE_MENU* menu, int start) {
    LINE_MENU* outer = ActiveLineMenu;
    ActiveLineMenu = menu;
    MENU_ITEM items[LINE_MENU_MAX_ITEMS + 1];
    BuildLineItems(items, menu->count);
    int current = start >= 0 && start < menu->count ? start : 0;
    InitMenu(items, current);
    SetMenuScreen(menu->statics, menu->texts);
    int result = 0;
    while (!result) {
        result = StepLineMenu(menu, items, &current);
        ActiveLineMenu = menu;
    }
    ActiveLineMenu = outer;
    return result == -1 ? 0 : result;
}

static MENU_TEXT TitleTexts[2];

static int CloseTitleScreen() { return 1; }
static void IgnorePhase(int) {}

int RunTitleScreen(int titleLine) {
    TitleTexts[0] = {40, 150, 0, 0, Caption(titleLine), 255, 255, 255};
    TitleTexts[1] = {};
    MENU_ITEM items[2] = {{IgnorePhase, IgnorePhase, CloseTitleScreen, 0, 0, 0, 0}, {}};
    int current = 0;
    SetMenuScreen(nullptr, TitleTexts);
    while (!RunMenuStep(items, &current)) {
    }
    FadeOutMenu();
    return 0;
}
