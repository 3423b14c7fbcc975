// The replay director's overlay: the icon bar and its submenus, the camera timeline along the
// bottom and the blinking mode text of the attract demos.
#include <algorithm>

#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "interface/Director.h"
#include "interface/DirectorIcons.h"
#include "interface/DirectorStorage.h"
#include "missions/interview.h"
#include "platform/draw2d.h"
#include "platform/text.h"

// Draws the director's screen furniture from state that other code sets: the selected icon, the
// icon table in force, the stored cameras and the words of DirectorState. DrawDirectorOverlay
// picks the parts by mode. The icon menu is rebuilt on each draw by climbing from the selected
// icon through its parents, so no record of open submenus is kept. The timeline maps one frame to
// one pixel, with the current frame in the middle.
constexpr int CURRENT_FRAME_WORD = 3;
constexpr int INDICATOR_COUNTER_WORD = 8;
constexpr int INDICATOR_PLACE_WORD = 9;
constexpr int HIGHLIGHT_COLOUR_WORD = 11;
constexpr int QUIT_ON_PAUSE_WORD = 19;
constexpr int TIMELINE_WORD = 20;
constexpr int ICON_PALETTE = 27;
constexpr uint32_t ICON_COLOUR = 0xff8b00, ICON_DISABLED_COLOUR = 0x804500;

static int32_t IconX(const DIRECTOR_ICON* icon) { return icon->column * ICON_CELL + ICON_MARGIN; }
static int32_t IconY(const DIRECTOR_ICON* icon) { return icon->row * ICON_CELL + ICON_MARGIN; }

void DrawIcon(const DIRECTOR_ICON* icon) {
    uint32_t colour = ICON_COLOUR;
    // Selection outranks the disabled colour, so a selected icon that is disabled still blinks;
    // its dimmed caption shows the difference.
    if (int32_t(icon->id) == GetSelectedIcon()) colour = DirectorState.words[HIGHLIGHT_COLOUR_WORD];
    else if (icon->flags & ICON_DISABLED) colour = ICON_DISABLED_COLOUR;
    const float x = float(IconX(icon)), y = float(IconY(icon));
    const TEXTURE_DETAIL* texture = icon->texture;
    // A zero width or height would divide by zero in the scale below. A texture 64 wide is scaled
    // by 45/64 to fill the icon.
    if (texture && texture->width && texture->height)
        DrawSpriteScaled(x, y, float(ICON_SIZE) / texture->width, float(ICON_SIZE) / texture->height, texture, colour);
    else
        DrawCornerColourRectScaled(x, y, float(ICON_SIZE), float(ICON_SIZE), colour, colour, colour, colour);
}

void DrawIconHighlight(const DIRECTOR_ICON* icon) {
    if (icon->caption < 0 || icon->caption >= TEXT_LINE_COUNT || !InterfaceText[icon->caption]) return;
    // Bar captions go below the icon: in row 0 the icon ends at 61 and the text starts at 65.
    // Dropped icons have another icon beneath them, so their caption goes 4 pixels to the right
    // instead, with its lower edge level with the icon's.
    int x = IconX(icon), y = icon->row * ICON_CELL + 65;
    if (icon->flags & ICON_DROPPED) {
        x = icon->column * ICON_CELL + 65;
        y = icon->row * ICON_CELL + 61 - GetFontHeight(0);
    }
    const int level = (icon->flags & ICON_DISABLED) ? 64 : 255;
    PrintStringShadowed(x, y, InterfaceText[icon->caption], 0, 0, level, level, level);
}

// A list runs down from a submenu's bar icon, else to the right.
template <typename Visit>
static void WalkIconList(const DIRECTOR_ICON* first, Visit visit) {
    // Decided once from the first icon. From 6 the walk goes down through 9, 10, 11 and 12; from
    // 11 it goes right through 19 to 22. The step limit ends a walk whose links form a loop.
    const bool downward = (first->flags & ICON_SUBMENU) != 0;
    const DIRECTOR_ICON* icon = first;
    for (int step = 0; icon && step < 64; step++) {
        visit(icon);
        icon = FindDirectorIcon(downward ? icon->down : icon->right);
    }
}

void DrawIconList(const DIRECTOR_ICON* first) {
    if (first) WalkIconList(first, [](const DIRECTOR_ICON* icon) { DrawIcon(icon); });
}

void DrawIconHighlights(const DIRECTOR_ICON* first) {
    if (!first) return;
    WalkIconList(first, [](const DIRECTOR_ICON* icon) {
        if (int32_t(icon->id) == GetSelectedIcon()) DrawIconHighlight(icon);
    });
}

// The selected icon's ancestors' lists (nearest first), the bar and the pause icon.
static int CollectMenuLists(const DIRECTOR_ICON* lists[], int capacity) {
    int count = 0;
    const DIRECTOR_ICON* icon = FindDirectorIcon(GetSelectedIcon());
    // With icon 19 selected this collects 11, then 6, and stops there because 6 has no parent. A
    // bar icon collects nothing, so its submenu appears only once an icon inside it is selected.
    // Two places are held back for the entries added after the loop.
    for (int step = 0; icon && icon->parent != 0 && count < capacity - 2 && step < 64; step++) {
        const DIRECTOR_ICON* parent = FindDirectorIcon(icon->parent);
        if (!parent) break;
        lists[count++] = parent;
        icon = parent;
    }
    // Either lookup gives null when its icon is not in the table in force; the list drawing skips
    // null entries.
    lists[count++] = FindDirectorIcon(1);
    lists[count++] = FindDirectorIcon(ICON_PAUSE);
    return count;
}

void DrawIconMenu() {
    SelectPalette(ICON_PALETTE);
    const DIRECTOR_ICON* lists[16];
    const int count = CollectMenuLists(lists, 16);
    for (int i = 0; i < count; i++) DrawIconList(lists[i]);
    // A second pass, so that no icon is drawn over the caption of the selected one.
    for (int i = 0; i < count; i++) DrawIconHighlights(lists[i]);
}

// ---- The timeline ----

constexpr int32_t TIMELINE_HALF = 304, TIMELINE_LEFT = 16, TIMELINE_RIGHT = 624;
constexpr int32_t TIMELINE_TOP = 432, TIMELINE_BOTTOM = 464;

struct TIMELINE_COLOURS {
    uint32_t bright, mid, dark;
};

static TIMELINE_COLOURS CameraColours(int32_t type) {
    switch (type) {
        case 0: return {0xff0000, 0x7f0000, 0x3f0000};
        case 2: return {0x00ff00, 0x007f00, 0x003f00};
        case 16: return {0xffff00, 0x7f7f00, 0x3f3f00};
        case 17: return {0x46ffff, 0x237f7f, 0x113f3f};
        default: return {0, 0, 0};
    }
}

static void DrawTimelineCameras(int32_t frame) {
    const int32_t count = GetCameraCount(), low = frame - TIMELINE_HALF, high = frame + TIMELINE_HALF;
    for (int32_t i = 0; i < count; i++) {
        const DIRECTOR_CAMERA* camera = GetCamera(i);
        if (!camera) continue;
        const DIRECTOR_CAMERA* next = i + 1 < count ? GetCamera(i + 1) : nullptr;
        // Clipped to the visible window. At frame 500 the window is 196 to 804; a camera starting
        // at 300 with the next at 601 runs from 299 to 601, drawn at x 119 and 302 wide. The end
        // comes from the next camera in the list, so the list must be in order of start frame.
        const int32_t start = std::max(camera->startFrame - 1, low);
        const int32_t end = std::min(next ? next->startFrame : GetReplayLength(), high);
        // Leaves out cameras that lie wholly outside the window.
        if (end <= start) continue;
        const TIMELINE_COLOURS c = CameraColours(camera->type);
        DrawCornerColourRectScaled(float(start - low + TIMELINE_LEFT), float(TIMELINE_TOP), float(end - start),
                                   float(TIMELINE_BOTTOM - TIMELINE_TOP), c.bright, c.mid, c.dark, c.mid);
    }
}

static void DrawTick(int32_t x, int32_t top) {
    // Callers pass positions beyond the bar and rely on this check to drop them.
    if (x >= TIMELINE_LEFT && x <= TIMELINE_RIGHT) DrawLine2D(float(x), float(TIMELINE_BOTTOM), float(x), float(top), 0);
}

static void DrawTimelineFrame(int32_t frame) {
    DrawLine2D(320, TIMELINE_TOP, 320, TIMELINE_BOTTOM, 0);
    DrawLine2D(TIMELINE_LEFT, TIMELINE_TOP, TIMELINE_RIGHT, TIMELINE_TOP, 0);
    DrawLine2D(TIMELINE_LEFT, TIMELINE_BOTTOM, TIMELINE_RIGHT, TIMELINE_BOTTOM, 0);
    DrawLine2D(TIMELINE_LEFT, TIMELINE_TOP, TIMELINE_LEFT, TIMELINE_BOTTOM, 0);
    DrawLine2D(TIMELINE_RIGHT, TIMELINE_TOP, TIMELINE_RIGHT, TIMELINE_BOTTOM, 0);
    int32_t m = frame - 354;
    // Rounds up to a multiple of 50. The double remainder keeps it right for negative values early
    // in a replay: at frame 10, m is -344, the remainder becomes 6, and m moves to -300. Starting
    // 50 frames before the window lets the small ticks of a large tick off the left edge still
    // appear.
    m += ((m % 50) + 50) % 50 == 0 ? 0 : 50 - ((m % 50) + 50) % 50;
    for (; m <= frame + 354; m += 50) {
        const int32_t x = m - frame + 322;
        DrawTick(x, 456);
        for (int k = 1; k <= 3; k++) DrawTick(x + 12 * k, 460);
    }
}

void DrawDirectorTimeline(int32_t frame) {
    if (!DirectorState.words[TIMELINE_WORD]) return;
    // Depth writes are off while the flat bars are drawn, and the earlier setting is put back
    // afterwards. The frame and ticks follow the cameras so that they stay visible on top.
    const int wasOn = DepthMaskEnabled;
    SetDepthMask(0);
    DrawTimelineCameras(frame);
    DrawTimelineFrame(frame);
    SetDepthMask(wasOn);
}

// ---- The mode text ----

void DrawModeIndicator() {
    // The text shows only while its counter is below 32, which makes it blink as the counter runs
    // on.
    if (!DirectorState.words[QUIT_ON_PAUSE_WORD] || DirectorState.words[INDICATOR_COUNTER_WORD] >= 32) return;
    const char* text = InterfaceText[270];
    if (!text) return;
    const int h = GetFontHeight(0);
    const struct {
        int x, y, flags;
    } places[] = {{16, 16, 0}, {624, 16, TEXT_RIGHT}, {16, 464 - h, 0},
                  {624, 464 - h, TEXT_RIGHT}, {320, 240, TEXT_CENTRED}};
    // Limited to the last entry, the screen centre, so that a larger stored value cannot read past
    // the table.
    const uint32_t place = std::min<uint32_t>(DirectorState.words[INDICATOR_PLACE_WORD], 4);
    SetPrintColour(255, 0, 0);
    PrintString(float(places[place].x), float(places[place].y), text, 0, places[place].flags);
}

void DrawDirectorOverlay() {
    // Hides the mode text as well as the icons and the timeline.
    if (OverlayHidden) return;
    const int32_t frame = int32_t(DirectorState.words[CURRENT_FRAME_WORD]);
    switch (DirectorState.words[DIRECTOR_MODE_WORD]) {
        case 1: case 3: case 4: case 6: case 8: case 9: case 10: case 12:
            DrawIconMenu();
            DrawDirectorTimeline(frame);
            break;
        case 5:
            DrawDirectorTimeline(frame);
            SetPrintColour(255, 255, 255);
            DrawIconMenu();
            break;
        default:
            break;
    }
    // Outside the switch, so the text can appear in modes that show neither icons nor timeline.
    DrawModeIndicator();
}
