// The bars, the speedometer and the per-frame HUD pass over the 3D view.
#include "interface/hud.h"

#include <cmath>
#include <cstdio>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "frontend/gameselect.h"
#include "frontend/gvars.h"
#include "interface/overmap.h"
#include "missions/modes.h"
#include "missions/variables.h"
#include "platform/draw2d.h"
#include "platform/gameloop.h"
#include "platform/gamestart.h"
#include "platform/general.h"
#include "platform/text.h"
#include "vehicles/cars.h"
#include "vehicles/chopper.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"
#include "world/textures.h"

// Sets up and draws the damage, felony and opponent bars, the speedometer and the radar's frame
// state. InitHudBars runs first: it shows the bars the game type needs, finds the textures and
// pins the map page. DrawHud then copies the bars, fills the copies with current values and
// labels, and draws from them, so the bars that other code reads do not change while drawing.
// Layout is in 640 x 480 units and is scaled to the screen as it is drawn.
HUD_BAR DamageBar, FelonyBar, OpponentBar;
// Null when the texture was not found, so users must test it first, as DrawFullscreenMap does.
const TEXTURE_DETAIL* MapTexture;
const TEXTURE_DETAIL* DotTexture;
const TEXTURE_DETAIL* BeaconTexture;
// Both are recomputed by PlaceRadar for a frame before its radar is drawn.
float RadarScale;
FLOAT_POINT RadarCentre;

constexpr uint32_t DAMAGE_BAR_COLOUR = 0xff0000;
constexpr uint32_t FELONY_BAR_COLOUR = 0x0000ff;
constexpr uint32_t OPPONENT_BAR_COLOUR = 0x00ff00;
constexpr float FELONY_BAR_MAX = 4095.0f;
constexpr float CRATES_BAR_MAX = 80.0f;
constexpr int32_t LAST_REAL_CITY = 3;  // above it the interview and training levels
constexpr int BAR_LABEL_PALETTE = 24;
// Multiplied by the screen width: 640 pixels give a scale of about 1.42 at full window scale.
constexpr float RADAR_SCALE_PER_PIXEL = 0.0022216798f;
constexpr FLOAT_POINT RADAR_CENTRE_VIRTUAL = {540.0f, 380.0f};

// The mission-variable rows whose texts label the bars, -1 when the table has no such row.
static int DamageBarRow = -1, FelonyBarRow = -1, OpponentBarRow = -1;

// Interface lines missing from the language file print as nothing.
static const char* HudText(int line) {
    // A line number outside the table is handled like a missing line, so callers can print the
    // result without a test.
    const char* text = line >= 0 && line < TEXT_LINE_COUNT ? InterfaceText[line] : nullptr;
    return text ? text : "";
}

// ---- Set-up ------------------------------------------------------------------------------

void InitHudBar(HUD_BAR* bar, float max, uint32_t colour, const char* label, int rightAligned, int row) {
    // For a right-aligned bar, x is the right edge and DrawHudBar subtracts the width. Row 1 lies
    // at y 75 and other rows at 30, so a left and a right bar can share a row.
    bar->flags = rightAligned ? HUD_BAR_RIGHT_ALIGNED : 0;
    bar->x = rightAligned ? 624.0f : 16.0f;
    bar->y = row == 1 ? 75.0f : 30.0f;
    bar->width = HUD_BAR_WIDTH;
    bar->height = HUD_BAR_HEIGHT;
    bar->value = 0.0f;
    bar->max = max;
    // The colour is packed as 0xRRGGBB: 0x0000ff gives r 0, g 0, b 255.
    bar->r = float((colour >> 16) & 0xff);
    bar->g = float((colour >> 8) & 0xff);
    bar->b = float(colour & 0xff);
    // Only the pointer is kept, so the text must outlive the bar's use of it.
    bar->label = label;
    bar->visible = 1;
}

// The other fields keep their values, so hiding a bar does not reset it.
void HideHudBar(HUD_BAR* bar) { bar->visible = 0; }

void SetHudBarLabel(HUD_BAR* bar, const char* text) { bar->label = text; }

// The game types whose cops do not matter: the trail, timed and lap games and the no-damage run.
static bool HasFelonyBar(uint32_t type) {
    // A type not listed gets the felony bar, so a new game type without one has to be added here.
    switch (type) {
    case 1: case 2: case 3: case 6: case 7: case 11: return false;
    default: return true;
    }
}

// A missing texture is logged with what will be absent and returned as null; set-up goes on
// without it.
static const TEXTURE_DETAIL* FindHudTexture(const char* name, const char* without) {
    const TEXTURE_DETAIL* texture = FindTexture(name);
    if (!texture) {
        char line[128];
        std::snprintf(line, sizeof line, "InitHudBars: texture %s missing, %s", name, without);
        WriteDebugLog(line);
    }
    return texture;
}

// The map window's page stays resident and takes new texels as the radar scrolls.
static void PrepareMapPage() {
    // Levels above the last real city use the font's page instead of the map's. With neither a map
    // texture nor a valid page there is nothing to prepare.
    int page = -1;
    if (CurrentCity > LAST_REAL_CITY) page = FontTexturePage;
    else if (MapTexture) page = MapTexture->page;
    if (page < 0 || page >= TEXTURE_PAGE_COUNT) return;
    TexturePages[page].flags |= PAGE_PINNED;
    LoadTexturePage8(page, nullptr, nullptr);
}

void InitHudBars() {
    ArrowBob = 0;
    const int invincible = OptionToggles.CheatInvincible;
    // With invincibility on, the damage bar is neither hidden nor set up; DrawBars skips it by
    // testing the same option. The other bars are hidden first, so those of an earlier game do not
    // linger.
    if (!invincible) HideHudBar(&DamageBar);
    HideHudBar(&FelonyBar);
    HideHudBar(&OpponentBar);
    // The question mark stands until GetShownBars finds a label in the mission variables.
    if (!invincible) InitHudBar(&DamageBar, float(MaxPlayerDamage), DAMAGE_BAR_COLOUR, "?", 0, 0);
    DamageBarRow = FindMissionVariable("DAMAGEBAR");
    FelonyBarRow = FindMissionVariable("FELONYBAR");
    OpponentBarRow = FindMissionVariable("OPPONENTBAR");
    if (HasFelonyBar(GameSelection.type)) InitHudBar(&FelonyBar, FELONY_BAR_MAX, FELONY_BAR_COLOUR, "?", 0, 1);
    // Chase mode takes the opponent bar before the crates do, and GetShownBars must pick its value
    // in the same order.
    if (ChaseHqMode) InitHudBar(&OpponentBar, float(ChaseModeHits), OPPONENT_BAR_COLOUR, "?", 1, 0);
    else if (CratesOn) InitHudBar(&OpponentBar, CRATES_BAR_MAX, OPPONENT_BAR_COLOUR, "?", 1, 0);
    MapTexture = FindHudTexture("MAP_X", "no overhead map");
    DotTexture = FindHudTexture("DOT", "no radar dots");
    BeaconTexture = FindHudTexture("CARLIGHT", "no target beacons");
    MapPulse = RadarPulse = 0.0f;
    // Must follow the texture lookup, since the page is taken from MapTexture.
    PrepareMapPage();
}

// ---- Bars --------------------------------------------------------------------------------

struct BAR_RECT {
    float x, y, width, height;
};

static BAR_RECT GetBarRect(const HUD_BAR* bar, float left) {
    // The position goes through ScaleX and ScaleY, the size only through the factors: at 1280 x
    // 960 and full window scale a bar doubles in both directions.
    const float sx = float(ScreenWidth) / 640.0f, sy = float(ScreenHeight) / 480.0f, z = ViewWindowScale;
    return {ScaleX(left), ScaleY(bar->y), bar->width * sx * z, bar->height * sy * z};
}

static void DrawBarFrame(const BAR_RECT& r) {
    constexpr uint32_t grey = 0x808080;
    // The one-pixel lines lie just outside the rectangle, so the fill never covers them. The sides
    // start at the top line and end where the bottom line begins.
    DrawSolidRect(r.x - 1.0f, r.y - 1.0f, r.width + 2.0f, 1.0f, grey);
    DrawSolidRect(r.x - 1.0f, r.y + r.height, r.width + 2.0f, 1.0f, grey);
    DrawSolidRect(r.x - 1.0f, r.y - 1.0f, 1.0f, r.height + 1.0f, grey);
    DrawSolidRect(r.x + r.width, r.y - 1.0f, 1.0f, r.height + 1.0f, grey);
}

// The share of the bar that is filled; a bar without a positive max (a scare bar whose script
// set no maximum) has nothing to show rather than a division by zero.
static float GetBarFill(const HUD_BAR* bar) {
    // Testing for not greater than zero also catches a NaN, which would pass a plain "less or
    // equal" test. A value above max counts as full, and 20 crates of 80 give 0.25.
    if (!(bar->max > 0.0f) || !(bar->value > 0.0f)) return 0.0f;
    const float value = bar->value > bar->max ? bar->max : bar->value;
    return value / bar->max;
}

static GrVertex MakeFillVertex(float x, float y, float r, float g, float b) {
    // Fields not set here start at zero; the alpha of 255 makes the fill opaque.
    GrVertex v{};
    v.x = x;
    v.y = y;
    v.r = r;
    v.g = g;
    v.b = b;
    v.a = 255.0f;
    v.oow = Get2DVertexW();
    return v;
}

// Fractions of the rectangle: (u0, v0) top left, (u1, v1) bottom right.
static void DrawBarFill(const HUD_BAR* bar, const BAR_RECT& r, float u0, float v0, float u1, float v1) {
    const float x0 = r.x + u0 * r.width, x1 = r.x + u1 * r.width;
    const float y0 = r.y + v0 * r.height, y1 = r.y + v1 * r.height;
    // The colour runs from full strength at the top to a quarter at the bottom, so 255 falls to
    // 63.75. The shading spans the filled part, not the whole bar.
    const GrVertex corners[4] = {
        MakeFillVertex(x0, y0, bar->r, bar->g, bar->b),
        MakeFillVertex(x1, y0, bar->r, bar->g, bar->b),
        MakeFillVertex(x1, y1, bar->r / 4.0f, bar->g / 4.0f, bar->b / 4.0f),
        MakeFillVertex(x0, y1, bar->r / 4.0f, bar->g / 4.0f, bar->b / 4.0f),
    };
    UseColourCombine(COMBINE_VERTEX_COLOUR);
    UseBlendMode(BLEND_OPAQUE);
    RenderInterface.grDrawPolygonVertexList(4, corners);
    CurrentColorCombine = -1;
}

void DrawHudBar(const HUD_BAR* bar) {
    if (!bar->visible || !RenderInterfaceReady) return;
    // The left edge is worked out in layout units because the label below is placed from it too.
    const float left = bar->flags & HUD_BAR_RIGHT_ALIGNED ? bar->x - bar->width : bar->x;
    const BAR_RECT r = GetBarRect(bar, left);
    DrawBarFrame(r);
    DrawTranslucentRect(r.x, r.y, r.width, r.height, 0x303030);
    const float f = GetBarFill(bar);
    if (f > 0.0f) {
        // Vertical bars fill from the bottom, right-aligned ones from the right edge: at f = 0.25
        // the latter covers 0.75 to 1. The vertical flag wins if both are set.
        if (bar->flags & HUD_BAR_VERTICAL) DrawBarFill(bar, r, 0.0f, 1.0f - f, 1.0f, 1.0f);
        else if (bar->flags & HUD_BAR_RIGHT_ALIGNED) DrawBarFill(bar, r, 1.0f - f, 0.0f, 1.0f, 1.0f);
        else DrawBarFill(bar, r, 0.0f, 0.0f, f, 1.0f);
    }
    if (!bar->label) return;
    SelectPalette(BAR_LABEL_PALETTE);
    SetPrintColour(255, 255, 255);
    // The label is printed twice above the bar, first shifted by 2 units and then in place, so the
    // second copy lies on top.
    PrintStringBlend(left + 2.0f, bar->y - bar->height + 2.0f, bar->label, 0, -1);
    PrintStringBlend(left, bar->y - bar->height, bar->label, 0, 1);
}

// ---- Speedometer -------------------------------------------------------------------------

constexpr int TEXT_SPEED_UNIT = 299;
constexpr int32_t SPEED_WARNING = 200;

void DrawSpeedometer() {
    if (TrainingGame || InterviewActive) return;
    const int32_t speed = Cars[PLAYER_CAR].speed;
    char text[64];
    // Multiplying before the integer division keeps the precision: a speed of 205 shows as 61,
    // where dividing first would give 60.
    std::snprintf(text, sizeof text, "%d%s", speed * 3 / 10, HudText(TEXT_SPEED_UNIT));
    // Above the limit the text pulses from red to white while the felony bar is in use: green and
    // blue climb from 0 to 248 in steps of 8 and restart after 32 ticks. The limit applies to the
    // raw speed, not the number shown.
    const int c = speed > SPEED_WARNING && FelonyBar.visible ? int((TickCounter * 8) & 0xff) : 255;
    PrintStringShadowed(605, 450, text, 0, TEXT_RIGHT, 255, c, c);
}

// ---- The frame's pass --------------------------------------------------------------------

static const char* GetRowText(int row) {
    // Null means no label, and DrawHudBar then draws the bar without text. Rows that do not hold a
    // string are treated the same way.
    if (row < 0 || row >= MISSION_VARIABLE_COUNT || MissionVariables[row].type != VARIABLE_STRING) return nullptr;
    return MissionVariables[row].text;
}

// The bars as this frame shows them. The script's and the speech cues' values in the bars
// themselves stay as the ticks left them: drawing does not decide what the mission sees.
struct SHOWN_BARS {
    HUD_BAR damage, felony, opponent;
};

static SHOWN_BARS GetShownBars() {
    const int invincible = OptionToggles.CheatInvincible;
    SHOWN_BARS shown = {DamageBar, FelonyBar, OpponentBar};
    // A bar whose row was not found keeps the label it already has.
    if (DamageBarRow >= 0 && !invincible) shown.damage.label = GetRowText(DamageBarRow);
    if (FelonyBarRow >= 0) shown.felony.label = GetRowText(FelonyBarRow);
    if (OpponentBarRow >= 0) shown.opponent.label = GetRowText(OpponentBarRow);
    if (ChaseHqMode) shown.opponent.value = float(HeavyImpactCount);
    else if (CratesOn) shown.opponent.value = float(ExplosionTimer);
    // In levels outside the real cities the felony bar keeps the value stored in it instead of the
    // player's rating.
    if (CurrentCity >= 0 && CurrentCity <= LAST_REAL_CITY) shown.felony.value = float(FelonyRating);
    if (!invincible) shown.damage.value = float(PlayerDamage);
    // The maximum is read again for the frame, so a change to MaxPlayerDamage after set-up shows
    // at once.
    shown.damage.max = float(MaxPlayerDamage);
    return shown;
}

static void PlaceRadar() {
    // Worked out per frame, so a new resolution or window scale takes effect without set-up
    // running again.
    RadarScale = float(ScreenWidth) * RADAR_SCALE_PER_PIXEL * ViewWindowScale;
    RadarCentre = {ScaleX(RADAR_CENTRE_VIRTUAL.x), ScaleY(RADAR_CENTRE_VIRTUAL.y)};
}

static void DrawBars(const SHOWN_BARS& shown) {
    const int invincible = OptionToggles.CheatInvincible;
    // Training, interview and demo play hide the bars, except that the two lap types still show
    // damage.
    if (TrainingGame || InterviewActive || DemoMission) {
        const uint32_t type = GameSelection.type;
        if ((type == GAME_TYPE_LAPS || type == GAME_TYPE_BEST_LAP) && !invincible) DrawHudBar(&shown.damage);
        return;
    }
    if (!invincible) DrawHudBar(&shown.damage);
    DrawHudBar(&shown.felony);
    DrawHudBar(&shown.opponent);
}

// The radar is drawn with point sampling, so that its map pixels stay sharp.
static void DrawRadarAndCops() {
    if (!RadarEnabled || TrainingGame || InterviewActive) return;
    if (CopsSeePlayer && FelonyRating > 681 && !MirrorEnabled) DrawCopIndicators();
    // The filter mode stays set in the renderer, so bilinear has to be restored after the radar or
    // later textures would be point sampled too. The cop indicators come before the switch.
    if (RenderInterfaceReady) RenderInterface.grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_POINT_SAMPLED);
    DrawRadar();
    if (RenderInterfaceReady) RenderInterface.grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
}

void DrawHud() {
    // Any director mode other than 0 leaves the whole HUD out.
    if (GetDirectorMode() != 0) return;
    const SHOWN_BARS shown = GetShownBars();
    // DrawRadar needs this frame's scale and centre, so they are placed first. The bars come last
    // and lie over whatever was drawn before.
    PlaceRadar();
    DrawRadarAndCops();
    DrawSpeedometer();
    DrawBars(shown);
}

// ---- The unused gauge --------------------------------------------------------------------

struct GAUGE_COLOURS {
    uint32_t full, empty;
};

// Indexed by the kind passed to DrawTwoColourGauge, which checks it against this table's size.
static const GAUGE_COLOURS GaugeColours[] = {
    {0x00ff00, 0xff0000},
    {0x0000ff, 0x000040},
    {0xffff00, 0x404000},
};

void DrawTwoColourGauge(float value, float y, int kind) {
    if (!RenderInterfaceReady || kind < 0 || kind >= int(sizeof GaugeColours / sizeof GaugeColours[0])) return;
    // The value is a share from 0 to 1, clamped at both ends; a NaN fails both tests and counts as
    // empty.
    const float f = value > 1.0f ? 1.0f : value > 0.0f ? value : 0.0f;
    // The gauge is centred: on a 640-wide screen it is 260 wide and starts at x = 190. The height
    // is the difference of two scaled positions, so it matches 12 layout units.
    const float width = float(ScreenWidth) * 0.40625f, height = ScaleY(y + 12.0f) - ScaleY(y);
    const float x = (float(ScreenWidth) - width) / 2.0f, top = ScaleY(y);
    // Three layers are painted over one another: a grey box one pixel larger that shows as the
    // border, the empty colour across the whole width, then the filled share from the left.
    DrawSolidRect(x - 1.0f, top - 1.0f, width + 2.0f, height + 2.0f, 0x808080);
    DrawSolidRect(x, top, width, height, GaugeColours[kind].empty);
    if (f > 0.0f) DrawSolidRect(x, top, width * f, height, GaugeColours[kind].full);
}
