// The replay director's icon bar: its tables, the keys that drive it and the moves between icons.
#include "interface/DirectorIcons.h"

#include "interface/Director.h"
#include "platform/general.h"
#include "platform/input.h"

// Turns key presses into moves over tables of linked icons. GetDirectorControls condenses the
// keyboard into CONTROL_ flags, and ReplayMenuHandler applies them to the selected icon, either
// stepping along the links or running its command. The selection is an icon id kept in
// DirectorState, so it outlasts a change of table, while lookups search just the table
// CurrentIconTable points at. An id from another table is therefore not found, and the handler
// then does nothing.
constexpr int SELECTED_ICON_WORD = 7;
// Non-zero makes GetDirectorControls report one key hit at a time; zero makes it report all the
// held keys together.
constexpr int MENU_KEYS_WORD = 16;

// caption, texture, 0, column, row, flags, parent, right, down, texture, id
DIRECTOR_ICON DirectorPauseIcons[] = {
    {249, "PAUSE", 0, 0, 0, 0, 0, 0, 0, nullptr, 27},
    {-1, "", 0, 0, 0, 0, 0, 0, 0, nullptr, ICON_END},
};

// Parent, right and down hold icon ids, not array positions, and 0 means no link. Icon 9, for
// example, sits in column 5, row 1, with flags 9 (ICON_DROPPED and ICON_CHOOSE_FIRST), parent 6,
// right 28 and down 10. No id is the target of two links, which is what lets Left and Up follow
// the links backwards. The ICON_END row must stay last, since the searches stop on it and not on a
// count.
DIRECTOR_ICON DirectorBarIcons[] = {
    {250, "PLAYPAU", 0, 0, 0, 8, 0, 2, 0, nullptr, 1},
    {251, "AUTO", 0, 1, 0, 0, 0, 3, 0, nullptr, 2},
    {252, "PLAYCAM", 0, 2, 0, 0, 0, 4, 0, nullptr, 3},
    {253, "FRAMEADV", 0, 3, 0, 0, 0, 5, 0, nullptr, 4},
    {254, "RESTREP", 0, 4, 0, 0, 0, 6, 0, nullptr, 5},
    {255, "ADDCAM", 0, 5, 0, 0x10, 0, 7, 9, nullptr, 6},
    {256, "EDITCAM", 0, 6, 0, 0x10, 0, 8, 13, nullptr, 7},
    {257, "OK", 0, 7, 0, 0, 0, 0, 0, nullptr, 8},
    {258, "INCAR", 0, 5, 1, 9, 6, 28, 10, nullptr, 9},
    {259, "CHASEC", 0, 5, 2, 9, 6, 30, 11, nullptr, 10},
    {260, "FIXEDCA", 0, 5, 3, 9, 6, 19, 12, nullptr, 11},
    {261, "OK", 0, 5, 4, 1, 6, 0, 0, nullptr, 12},
    {258, "INCAR", 0, 6, 1, 9, 7, 29, 14, nullptr, 13},
    {259, "CHASEC", 0, 6, 2, 9, 7, 34, 15, nullptr, 14},
    {260, "FIXEDCA", 0, 6, 3, 9, 7, 23, 16, nullptr, 15},
    {262, "CLOCK", 0, 6, 4, 5, 7, 0, 17, nullptr, 16},
    {263, "DELCAM", 0, 6, 5, 5, 7, 0, 18, nullptr, 17},
    {264, "OK", 0, 6, 6, 1, 7, 0, 0, nullptr, 18},
    {265, "MOVECAM", 0, 6, 3, 0, 11, 20, 0, nullptr, 19},
    {266, "LOOKCAR", 0, 7, 3, 0, 11, 21, 0, nullptr, 20},
    {267, "MOVECMP", 0, 8, 3, 0, 11, 22, 0, nullptr, 21},
    {268, "LENSCHA", 0, 9, 3, 4, 11, 0, 0, nullptr, 22},
    {265, "MOVECAM", 0, 7, 3, 0, 15, 24, 0, nullptr, 23},
    {266, "LOOKCAR", 0, 8, 3, 0, 15, 25, 0, nullptr, 24},
    {267, "MOVECMP", 0, 9, 3, 0, 15, 26, 0, nullptr, 25},
    {268, "LENSCHA", 0, 10, 3, 4, 15, 0, 0, nullptr, 26},
    {269, "CHOOSECA", 0, 6, 1, 0, 9, 0, 0, nullptr, 28},
    {269, "CHOOSECA", 0, 7, 1, 0, 13, 0, 0, nullptr, 29},
    {269, "CHOOSECAR", 0, 6, 2, 0, 10, 31, 0, nullptr, 30},
    {265, "MOVECAM", 0, 7, 2, 0, 10, 32, 0, nullptr, 31},  // 32 does not exist: Right stops here
    {269, "CHOOSECAR", 0, 7, 2, 0, 14, 35, 0, nullptr, 34},
    {265, "MOVECAM", 0, 8, 2, 0, 14, 0, 0, nullptr, 35},
    {-1, "", 0, 0, 0, 0, 0, 0, 0, nullptr, ICON_END},
};

// May be null: the lookups then find nothing, so keys and hit tests have no effect.
DIRECTOR_ICON* CurrentIconTable;
int32_t OverlayHidden;

int32_t GetSelectedIcon() { return int32_t(DirectorState.words[SELECTED_ICON_WORD]); }
void SetSelectedIcon(int32_t id) { DirectorState.words[SELECTED_ICON_WORD] = uint32_t(id); }

static void LoadIconTextures(DIRECTOR_ICON* table) {
    // Icons without a texture name get null, which DrawIcon shows as a plain coloured square.
    for (DIRECTOR_ICON* icon = table; icon->id != ICON_END; icon++)
        icon->texture = icon->textureName && icon->textureName[0] ? FindTexture(icon->textureName) : nullptr;
}

void LoadDirectorIcons() {
    LoadIconTextures(DirectorBarIcons);
    LoadIconTextures(DirectorPauseIcons);
}

// ---- Keys ----

enum : uint32_t {
    KEY_ENTER_CODE = 28, KEY_SPACE_CODE = 57, KEY_DOWN_CODE = 208, KEY_UP_CODE = 200, KEY_RIGHT_CODE = 205,
    KEY_LEFT_CODE = 203, KEY_PAD_PLUS = 78, KEY_PAD_MINUS = 74, KEY_LSHIFT = 42, KEY_RSHIFT = 54, KEY_END_CODE = 207,
};

static uint32_t ReadMenuKeyHit() {
    // The first match wins, so exactly one flag comes back even when several keys were hit: Enter
    // together with Right gives CONTROL_SELECT. ReplayMenuHandler relies on this, as it compares
    // the whole value. The End key is reported only by the held-key reading.
    if (IsKeyHit(KEY_ENTER_CODE) || IsKeyHit(KEY_SPACE_CODE)) return CONTROL_SELECT;
    if (IsKeyHit(KEY_DOWN_CODE)) return CONTROL_DOWN;
    if (IsKeyHit(KEY_UP_CODE)) return CONTROL_UP;
    if (IsKeyHit(KEY_RIGHT_CODE)) return CONTROL_RIGHT;
    if (IsKeyHit(KEY_LEFT_CODE)) return CONTROL_LEFT;
    if (IsKeyHit(KEY_PAD_PLUS)) return CONTROL_PLUS;
    if (IsKeyHit(KEY_PAD_MINUS)) return CONTROL_MINUS;
    if (IsKeyHit(KEY_LSHIFT) || IsKeyHit(KEY_RSHIFT)) return CONTROL_FAST;
    return 0;
}

static uint32_t ReadHeldKeys() {
    const struct {
        uint32_t key, flag;
    } keys[] = {{KEY_LSHIFT, CONTROL_FAST},   {KEY_RSHIFT, CONTROL_FAST},    {KEY_PAD_MINUS, CONTROL_MINUS},
                {KEY_PAD_PLUS, CONTROL_PLUS}, {KEY_LEFT_CODE, CONTROL_LEFT}, {KEY_RIGHT_CODE, CONTROL_RIGHT},
                {KEY_UP_CODE, CONTROL_UP},    {KEY_DOWN_CODE, CONTROL_DOWN}, {KEY_ENTER_CODE, CONTROL_SELECT},
                {KEY_SPACE_CODE, CONTROL_SELECT}, {KEY_END_CODE, CONTROL_END}};
    uint32_t flags = 0;
    // Flags add up, so left Shift with Left gives 0x80 | 1 = 0x81. Both Shift keys share one flag,
    // as do Enter and Space.
    for (const auto& k : keys)
        if (KeyState[k.key]) flags |= k.flag;
    return flags;
}

uint32_t GetDirectorControls() { return DirectorState.words[MENU_KEYS_WORD] ? ReadMenuKeyHit() : ReadHeldKeys(); }

// ---- Looking icons up ----

DIRECTOR_ICON* FindDirectorIcon(int32_t id) {
    if (id == 0 || !CurrentIconTable) return nullptr;
    for (DIRECTOR_ICON* icon = CurrentIconTable; icon->id != ICON_END; icon++)
        if (int32_t(icon->id) == id) return icon;
    return nullptr;
}

// Searches the links backwards: the owner of 2 is icon 1 by its right link, the owner of 9 is icon
// 6 by its down link. Callers must check which of the two links matched.
DIRECTOR_ICON* FindIconOwner(int32_t id) {
    if (id == 0 || !CurrentIconTable) return nullptr;
    for (DIRECTOR_ICON* icon = CurrentIconTable; icon->id != ICON_END; icon++)
        if (icon->right == id || icon->down == id) return icon;
    return nullptr;
}

DIRECTOR_ICON* FindIconParent(int32_t id) {
    const DIRECTOR_ICON* icon = FindDirectorIcon(id);
    return icon ? FindDirectorIcon(icon->parent) : nullptr;
}

// Returns whether the icon was enabled before, so a caller can put the state back. The result is
// also 0 when the id is not in the table in force, in which case nothing changes.
int EnableDirectorIcon(int32_t id, int on) {
    DIRECTOR_ICON* icon = FindDirectorIcon(id);
    if (!icon) return 0;
    const int wasEnabled = (icon->flags & ICON_DISABLED) == 0;
    if (on) icon->flags &= ~ICON_DISABLED;
    else icon->flags |= ICON_DISABLED;
    return wasEnabled;
}

int32_t HitTestDirectorIcon(int32_t x, int32_t y) {
    if (!CurrentIconTable) return 0;
    for (const DIRECTOR_ICON* icon = CurrentIconTable; icon->id != ICON_END; icon++) {
        // Cells are 53 apart but icons only 45 wide, so gaps hit nothing: column 1 covers x 69 to
        // 113, column 2 starts at 122. Table order decides when two icons share a cell.
        const int32_t left = icon->column * ICON_CELL + ICON_MARGIN, top = icon->row * ICON_CELL + ICON_MARGIN;
        if (x >= left && x < left + ICON_SIZE && y >= top && y < top + ICON_SIZE) return int32_t(icon->id);
    }
    return 0;
}

// ---- Moving the selection ----

static bool IsDisabled(const DIRECTOR_ICON* icon) { return (icon->flags & ICON_DISABLED) != 0; }

// The icon whose right link is the id; null when none (or when it is reached by a down link).
static DIRECTOR_ICON* FindLeftOf(int32_t id) {
    const DIRECTOR_ICON* owner = FindIconOwner(id);
    return owner && owner->right == id ? const_cast<DIRECTOR_ICON*>(owner) : nullptr;
}

static DIRECTOR_ICON* FindAbove(int32_t id) {
    const DIRECTOR_ICON* owner = FindIconOwner(id);
    return owner && owner->down == id ? const_cast<DIRECTOR_ICON*>(owner) : nullptr;
}

// Each step bounded by the table's size so that a loop of disabled icons cannot hang the game.
constexpr int MAX_STEPS = 64;

// Follows right links backwards, passing over disabled icons, and wraps from icon 1 to icon 8. If
// the chain ends before an enabled icon turns up, the selection stays where it was. Icon 9 has no
// left neighbour, for instance, because it hangs from a down link.
static int32_t StepLeft(int32_t from) {
    int32_t id = from;
    for (int step = 0; step < MAX_STEPS; step++) {
        const DIRECTOR_ICON* next = id == 1 ? FindDirectorIcon(8) : FindLeftOf(id);
        if (!next) return from;
        id = int32_t(next->id);
        if (!IsDisabled(next)) return id;
    }
    return from;
}

static int32_t StepRight(const DIRECTOR_ICON* icon) {
    if (icon->id == 8) return FindDirectorIcon(1) ? 1 : 8;
    // Icon 1 carries the flag too but is exempt, otherwise Right could never leave the start of
    // the bar.
    if ((icon->flags & ICON_CHOOSE_FIRST) && icon->id != 1) return int32_t(icon->id);
    const DIRECTOR_ICON* next = icon;
    for (int step = 0; step < MAX_STEPS; step++) {
        // A right link of 0, or one to an id not in the table, finds null and ends the walk on the
        // starting icon.
        next = FindDirectorIcon(next->right);
        if (!next) return int32_t(icon->id);
        if (!IsDisabled(next)) return int32_t(next->id);
    }
    return int32_t(icon->id);
}

// Moving up from the top of a dropped column reaches its bar icon, as 9 is the down link of 6;
// this is how Up leaves a submenu.
static int32_t StepUp(int32_t from) {
    int32_t id = from;
    for (int step = 0; step < MAX_STEPS; step++) {
        const DIRECTOR_ICON* next = FindAbove(id);
        if (!next) return from;
        id = int32_t(next->id);
        if (!IsDisabled(next)) return id;
    }
    return from;
}

static int32_t StepDown(const DIRECTOR_ICON* icon) {
    // Icons 6 and 7 do have down links, but Down does not follow them; their columns are not
    // entered by this key.
    if (icon->flags & ICON_SUBMENU) return int32_t(icon->id);
    const DIRECTOR_ICON* next = icon;
    for (int step = 0; step < MAX_STEPS; step++) {
        next = FindDirectorIcon(next->down);
        if (!next) return int32_t(icon->id);
        if (!IsDisabled(next)) return int32_t(next->id);
    }
    return int32_t(icon->id);
}

// Opening a camera submenu keeps the live camera; leaving it puts the camera back.
static void KeepLiveCameraAcrossSubmenu(int32_t before, int32_t after) {
    // Only these exact pairs count, between a bar icon and the top of its column: 6 with 9, and 7
    // with 13. Renumbering those icons in the table means changing the pairs here as well.
    if ((before == 6 && after == 9) || (before == 7 && after == 13)) SaveLiveCamera();
    if ((before == 13 && after == 7) || (before == 9 && after == 6)) RestoreLiveCamera();
}

void ReplayMenuHandler(uint32_t flags) {
    const int32_t before = GetSelectedIcon();
    const DIRECTOR_ICON* icon = FindDirectorIcon(before);
    if (!icon) return;
    // The whole value is compared, not single bits, so a combination such as Left with Up (5)
    // matches no case and is logged.
    switch (flags) {
        case 0:
            break;
        case CONTROL_LEFT:
            SetSelectedIcon(StepLeft(before));
            break;
        case CONTROL_RIGHT:
            SetSelectedIcon(StepRight(icon));
            break;
        case CONTROL_UP:
            SetSelectedIcon(StepUp(before));
            break;
        case CONTROL_DOWN:
            SetSelectedIcon(StepDown(icon));
            break;
        case CONTROL_SELECT:
            DoDirectorMenuItem(before);
            break;
        default:
            WriteDebugLog("ReplayMenuHandler: Error! - Unknown movement/selection.");
            break;
    }
    // The selection is read again here so that a change made by the icon's command counts as well
    // as one made by a step.
    KeepLiveCameraAcrossSubmenu(before, GetSelectedIcon());
}
