// The replay director's icon bar: the icon tables, the keys and the moves between icons.
#pragma once

#include <cstdint>

#include "world/textures.h"

constexpr uint32_t ICON_END = 0xffff;
enum : int32_t {
    ICON_DROPPED = 1,    // in a dropped-down column
    ICON_DISABLED = 4,
    ICON_CHOOSE_FIRST = 8,  // Right waits until the icon has been chosen
    ICON_SUBMENU = 0x10,
};
enum : uint32_t {
    CONTROL_LEFT = 1,
    CONTROL_RIGHT = 2,
    CONTROL_UP = 4,
    CONTROL_DOWN = 8,
    CONTROL_SELECT = 0x10,
    CONTROL_MINUS = 0x20,
    CONTROL_PLUS = 0x40,
    CONTROL_FAST = 0x80,
    CONTROL_END = 0x100,
};
constexpr int32_t ICON_PAUSE = 27;
constexpr int32_t ICON_CELL = 53, ICON_MARGIN = 16, ICON_SIZE = 45;

// In memory in natural form (it holds pointers); 44 bytes in the 32-bit layout.
struct DIRECTOR_ICON {
    int32_t caption;  // interface text, -1 none
    const char* textureName;
    int32_t zero;
    int32_t column, row;
    int32_t flags;
    int32_t parent, right, down;
    const TEXTURE_DETAIL* texture;
    uint32_t id;
};

extern DIRECTOR_ICON DirectorBarIcons[];
extern DIRECTOR_ICON DirectorPauseIcons[];
// The table in force: the bar, the pause icon or none.
extern DIRECTOR_ICON* CurrentIconTable;
extern int32_t OverlayHidden;

int32_t GetSelectedIcon();
void SetSelectedIcon(int32_t id);

void LoadDirectorIcons();
uint32_t GetDirectorControls();
void ReplayMenuHandler(uint32_t flags);
DIRECTOR_ICON* FindDirectorIcon(int32_t id);
DIRECTOR_ICON* FindIconOwner(int32_t id);
DIRECTOR_ICON* FindIconParent(int32_t id);
int EnableDirectorIcon(int32_t id, int on);
int32_t HitTestDirectorIcon(int32_t x, int32_t y);

// The command of an icon; defined with the director's modes.
void DoDirectorMenuItem(int32_t id);
void SaveLiveCamera();
void RestoreLiveCamera();
void DropLiveCamera();

// ---- The overlay ----
void DrawDirectorOverlay();
void DrawIconMenu();
void DrawIconList(const DIRECTOR_ICON* first);
void DrawIconHighlights(const DIRECTOR_ICON* first);
void DrawIcon(const DIRECTOR_ICON* icon);
void DrawIconHighlight(const DIRECTOR_ICON* icon);
void DrawDirectorTimeline(int32_t frame);
void DrawModeIndicator();
