// The interview's sprites and HUD: the stopwatch, the checklist paper with its ticks and
// crosses, the messages; the training ghost's ribbon recorded behind the lead car and checked
// against the player.
#include <cmath>
#include <cstring>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/3dfx/transform.h"
#include "platform/draw2d.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "missions/interview.h"
#include "missions/runtime.h"
#include "platform/gamestart.h"
#include "platform/maths.h"
#include "platform/text.h"
#include "vehicles/car_models.h"
#include "vehicles/cars.h"
#include "vehicles/ground.h"
#include "vehicles/roadusers.h"
#include "world/level.h"
#include "world/textures.h"

// Puts the interview's HUD and the ghost ribbon on the screen and keeps the ribbon's data. Sprites
// are looked up by name once, then drawn through DrawSpriteRect, which scales from the 640 x 480
// virtual screen. The ribbon lives in Interview.ghost, a ring of 40 segments: RecordGhostTrail
// writes it, CheckGhostTrail measures the player's car against it, and DrawGhostTrail joins
// neighbouring segments from the newest backwards. LoadGhostSprite has to run before any of these,
// because it empties the ring and prepares the texture coordinates the quads use.
const TEXTURE_DETAIL* StopwatchSprite;
const TEXTURE_DETAIL* PaperSprite;
const TEXTURE_DETAIL* TickSprite;
const TEXTURE_DETAIL* CrossSprite;
TEXTURE_DETAIL GhostSprite;
int32_t GhostSpriteFound;

const int16_t ChecklistBoxes[MANOEUVRE_COUNT][4] = {{21, 79, 20, 28},  {17, 91, 31, 39},  {18, 67, 41, 49},
                                                     {21, 59, 52, 59},  {23, 58, 62, 69},  {20, 109, 72, 80},
                                                     {25, 71, 83, 90},  {25, 101, 93, 101}, {31, 62, 104, 111}};

constexpr int32_t TRAINING_MISSION = 201;
constexpr int32_t MESSAGE_OFF_TRAIL = 292;
constexpr int32_t PAGE_SIDE_TEXELS = 256;

static bool IsInterviewLevel() { return CurrentCity == CITY_INTERVIEW; }
// A stored width of 0 stands for a full 256 texels; the height below follows the same rule.
static float SpriteWidth(const TEXTURE_DETAIL* s) { return s->width ? s->width : 256.0f; }
static float SpriteHeight(const TEXTURE_DETAIL* s) { return s->height ? s->height : 256.0f; }
// One factor serves both axes and comes from the screen's width: 1280 pixels with a window scale
// of 1 gives 2.
static float VirtualScale() { return ViewWindowScale * float(ScreenWidth) / 640.0f; }

// ---- Sprites -----------------------------------------------------------------------------------

static void DrawSpriteRect(float x, float y, float scaleX, float scaleY, float width, const TEXTURE_DETAIL* sprite,
                           TEXT_RGB colour) {
    MapVirtualCoords(&x, &y);
    const float scale = VirtualScale();
    // As text does: a sprite writing depth would hide the lines drawn over it, the stopwatch's hand.
    const int depthMask = SetDepthMask(0);
    DrawTextureRect(x, y, scale * scaleX, scale * scaleY, sprite->u, sprite->v, width, SpriteHeight(sprite),
                    sprite->page, colour);
    SetDepthMask(depthMask);
}

// CurrentAlphaMode is set along with the hardware test so the two stay in step. Turning it off
// selects GR_CMP_ALWAYS, whatever was set before, so callers leave it off when they finish.
static void SetAlphaTest(bool on) {
    if (!RenderInterfaceReady) return;
    RenderInterface.grAlphaTestFunction(on ? GR_CMP_GREATER : GR_CMP_ALWAYS);
    CurrentAlphaMode = on ? 1 : 0;
}

void DrawVirtualSprite(float x, float y, const TEXTURE_DETAIL* sprite, int r, int g, int b) {
    if (!sprite) return;
    DrawSpriteRect(x, y, 1.0f, 1.0f, SpriteWidth(sprite), sprite, TEXT_RGB{uint8_t(r), uint8_t(g), uint8_t(b)});
}

void DrawSpriteScaled(float x, float y, float scaleX, float scaleY, const TEXTURE_DETAIL* sprite, uint32_t rgb) {
    if (!sprite) return;
    DrawSpriteRect(x, y, scaleX, scaleY, SpriteWidth(sprite), sprite,
                   TEXT_RGB{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
}

// Draws only the left widthShown texels, unstretched across, so a growing width uncovers the
// sprite from left to right. Zero draws nothing, and the cap at fullWidth keeps neighbouring
// texels of the page from showing.
void DrawSpritePart(const TEXTURE_DETAIL* sprite, float x, float y, float widthShown, float fullWidth) {
    if (!sprite || widthShown <= 0.0f) return;
    if (widthShown > fullWidth) widthShown = fullWidth;
    SetAlphaTest(true);
    DrawSpriteRect(x, y, 1.0f, 1.1f, widthShown, sprite, TEXT_RGB{255, 255, 255});
    SetAlphaTest(false);
}

void DrawChecklistSprite(const TEXTURE_DETAIL* sprite, float x, float y, float scaleX, float scaleY) {
    if (!sprite) return;
    SetAlphaTest(true);
    DrawSpriteRect(x, y, scaleX, scaleY, SpriteWidth(sprite), sprite, TEXT_RGB{255, 255, 255});
    SetAlphaTest(false);
}

// The rows of the language's paper over the English one, when both have the same size.
void CopyLanguagePaper(const TEXTURE_DETAIL* paper, const char* name) {
    // The pixels are replaced inside the English paper's own page, so PaperSprite and its
    // coordinates stay valid and nothing that draws the paper has to know the language.
    const TEXTURE_DETAIL* source = FindTexture(name);
    if (!paper || !source || source->width != paper->width || source->height != paper->height) return;
    const int32_t width = int32_t(SpriteWidth(paper)), height = int32_t(SpriteHeight(paper));
    const TEXTURE_DETAIL* rects[2] = {paper, source};
    // Either rectangle running over its page's edge cancels the whole copy: u 200 with width 100
    // would end at 300, past 256, and the rows would spill into the next ones.
    for (const TEXTURE_DETAIL* rect : rects)
        if (rect->u + width > PAGE_SIDE_TEXELS || rect->v + height > PAGE_SIDE_TEXELS) return;
    uint8_t* to = static_cast<uint8_t*>(TexturePages[paper->page].pixels);
    const uint8_t* from = static_cast<const uint8_t*>(TexturePages[source->page].pixels);
    if (!to || !from) return;
    // The page's own texel size: a 16-bit page has rows of 512 bytes.
    const size_t texel = SkyPageIs16Bit ? 2 : 1, row = PAGE_SIDE_TEXELS * texel;
    // Source and target may share a page, so memmove is used, which allows a row's two ranges to
    // overlap.
    for (int32_t y = 0; y < height; y++)
        std::memmove(to + (paper->v + y) * row + paper->u * texel, from + (source->v + y) * row + source->u * texel,
                     size_t(width) * texel);
    RefreshTexturePage(paper->page, to);
}

void LoadInterviewSprites() {
    StopwatchSprite = FindTexture("STOPWATCH");
    PaperSprite = FindTexture("ELPAPEL");
    TickSprite = FindTexture("LINE");
    CrossSprite = FindTexture("CROSS");
    // By LanguageIndex: English, French, German, Spanish, Italian, US.
    static const char* const papers[] = {nullptr, "PAPER_FR", "PAPER_GE", "PAPER_SP", "PAPER_IT", nullptr};
    // A null entry, as for English and US, keeps the paper already on the page. The range test
    // comes first because LanguageIndex indexes the array.
    if (LanguageIndex >= 0 && LanguageIndex < LANGUAGE_COUNT && papers[LanguageIndex])
        CopyLanguagePaper(PaperSprite, papers[LanguageIndex]);
    std::memset(Interview.done, 0, sizeof Interview.done);
}

// Emptying the ring clears every valid mark, which is what stops DrawGhostTrail from joining
// segments of an earlier run.
void LoadGhostSprite() {
    for (GHOST_SEGMENT& segment : Interview.ghost) segment = GHOST_SEGMENT{};
    Interview.ghostWrite = 0;
    Interview.ghostWrapped = 0;
    const TEXTURE_DETAIL* ghost = FindTexture("GHOST");
    GhostSpriteFound = ghost != nullptr;
    if (!ghost) return;
    // Half a texel in from each edge, so the ribbon's ends do not bleed; the width and height
    // become the texel coordinates of the far edges.
    GhostSprite = *ghost;
    // The near edges must move first, since the far ones are computed from the new u and v. With u
    // 10 and width 32, u becomes 11 and width 32 + 11 - 2 = 41, one texel inside the old edge at
    // 42. A full page also works: u 0 and width 0 give 1 and, wrapped to a byte, 255.
    GhostSprite.u = uint8_t(GhostSprite.u + 1);
    GhostSprite.v = uint8_t(GhostSprite.v + 1);
    GhostSprite.width = uint8_t(GhostSprite.width + GhostSprite.u - 2);
    GhostSprite.height = uint8_t(GhostSprite.height + GhostSprite.v - 2);
}

// ---- The HUD -----------------------------------------------------------------------------------

void DrawStopwatch() {
    // While flashing, only green and blue drop, so the watch turns red: a level of 100 gives 255,
    // 155, 155.
    const int flashed = Interview.flashStep != 0 ? 255 - Interview.flashLevel : 255;
    DrawVirtualSprite(0.0f, 0.0f, StopwatchSprite, 255, flashed, flashed);
    // The hand is 32 long around (47, 87). Angle 0 points straight up to (47, 55), as y grows
    // downward, and a quarter turn of 1024 points right to (79, 87).
    const int t = int(Interview.stopwatch) & ANGLE_MASK;
    DrawLine2D(47.0f, 87.0f, 47.0f + 32.0f * GetSine(t), 87.0f - 32.0f * GetCosine(t), 0x000000);
}

static float PaperX() { return PaperSprite ? 640.0f - SpriteWidth(PaperSprite) : 640.0f; }

void DrawChecklistTick(int index) {
    if (index < 0 || index >= MANOEUVRE_COUNT) return;
    // Box x values are relative to the paper's left edge; the y values need no offset because the
    // paper is drawn at y 0.
    const int16_t* box = ChecklistBoxes[index];
    const float x = PaperX();
    if (TickSprite) {
        DrawSpritePart(TickSprite, x + box[0], box[2], float(Interview.wipe[index]), SpriteWidth(TickSprite));
        return;
    }
    DrawLine2D(x + box[0], box[2], x + box[1], box[3], 0x000000);
    DrawLine2D(x + box[1], box[2], x + box[0], box[3], 0x000000);
}

void DrawChecklist() {
    const float paperX = PaperX();
    if (PaperSprite) DrawVirtualSprite(paperX, 0.0f, PaperSprite, 255, 255, 255);
    for (int i = 0; i < MANOEUVRE_COUNT; i++)
        if (Interview.done[i]) DrawChecklistTick(i);
    float x = paperX + 11.0f;
    for (int i = 0; i < Interview.crashCount; i++) {
        if (CrossSprite) {
            DrawChecklistSprite(CrossSprite, x, 10.0f, 0.5f, 0.5f);
            // The step is the sprite's full width while the cross is drawn at half size, so the
            // gap equals the cross: a 20-wide sprite is drawn 10 wide, every 20.
            x += SpriteWidth(CrossSprite);
        } else {
            DrawLine2D(x, 10.0f, x + 10.0f, 18.0f, 0xFF0000);
            DrawLine2D(x, 18.0f, x + 10.0f, 10.0f, 0xFF0000);
            x += 20.0f;
        }
    }
}

void UpdateChecklistTicks() {
    if (!IsInterviewLevel()) return;
    // Without a tick sprite the wipe stays at 0, which does no harm since the crossed lines drawn
    // instead ignore it. With a sprite 58 wide, the tick is complete after 20 calls.
    const int32_t full = TickSprite ? int32_t(SpriteWidth(TickSprite)) : 0;
    for (int i = 0; i < MANOEUVRE_COUNT; i++) {
        if (!Interview.done[i]) continue;
        Interview.wipe[i] += 3;
        if (Interview.wipe[i] > full) Interview.wipe[i] = full;
    }
}

void DrawInterviewHud() {
    if (IsInterviewLevel()) {
        // The ribbon is drawn first so that the watch, the paper and the message lie over it.
        if (MissionNumber == TRAINING_MISSION) DrawGhostTrail();
        DrawStopwatch();
        DrawChecklist();
        if (Interview.messageTicks > 0 && Interview.message) ShowMissionMessage(Interview.message);
    } else if (CurrentCity == CITY_TRAINING && TrainingGame) {
        DrawGhostTrail();
    }
}

// ---- The ghost ribbon --------------------------------------------------------------------------

static bool IsGhostRecorded() { return (TrainingGame && TrainingMode == 1) || MissionNumber == TRAINING_MISSION; }

// The thresholds keep the unsigned bytes from wrapping below 0. Red falls more slowly than green
// and blue, so the ribbon reddens with age: after 63 calls 255, 255, 255 has become 66, 3, 3.
static void FadeGhost() {
    for (GHOST_SEGMENT& segment : Interview.ghost) {
        if (segment.r > 2) segment.r -= 3;
        if (segment.g > 3) segment.g -= 4;
        if (segment.b > 3) segment.b -= 4;
    }
}

// The car's matrix supplies only x and z; the height comes from the ground there, so the ribbon
// lies on the road even when the car leans or jumps. The height is negated because y grows
// downward, and the further 10 lifts the ribbon clear of the surface.
static void PlaceEdgePoint(float out[4], float side, const CAR_STATE& lead, const MATRIX& m) {
    const float local[3] = {side, 0.0f, -200.0f};
    const float x = m.m[0][0] * local[0] + m.m[0][1] * local[1] + m.m[0][2] * local[2] + float(lead.position[0]);
    const float z = m.m[2][0] * local[0] + m.m[2][1] * local[1] + m.m[2][2] * local[2] + float(lead.position[2]);
    VECTOR ground = {x, 0.0f, z, 0.0f};
    out[0] = x;
    out[1] = float(-GetGroundHeight(&ground)) - 10.0f;
    out[2] = z;
    out[3] = 0.0f;
}

void RecordGhostTrail() {
    if (!IsGhostRecorded() || GamePaused) return;
    FadeGhost();
    // Fading runs on every unpaused call, but a segment is added only on every fourth tick, so the
    // full ring covers 160 ticks.
    if (TickCounter & 3) return;
    const int32_t at = Interview.ghostWrite;
    GHOST_SEGMENT& segment = Interview.ghost[at];
    // The newest segment starts black and the one before it is lit to full white, so the ribbon's
    // leading end blends in from nothing. At index 0 the previous segment is number 39, which
    // exists only once the ring has wrapped.
    segment.r = segment.g = segment.b = 0;
    segment.valid = 1;
    if (at > 0 || Interview.ghostWrapped) {
        GHOST_SEGMENT& previous = Interview.ghost[at > 0 ? at - 1 : GHOST_SEGMENT_COUNT - 1];
        previous.r = previous.g = previous.b = 255;
    }
    const CAR_STATE& lead = Cars[LEAD_CAR];
    PlaceEdgePoint(segment.left, 200.0f, lead, CarMatrix[LEAD_CAR].matrix);
    PlaceEdgePoint(segment.right, -200.0f, lead, CarMatrix[LEAD_CAR].matrix);
    if (++Interview.ghostWrite == GHOST_SEGMENT_COUNT) {
        Interview.ghostWrite = 0;
        Interview.ghostWrapped = 1;
    }
}

void CheckGhostTrail() {
    if (!IsGhostRecorded() || GamePaused) return;
    if (Interview.offTrailCooldown > 0) Interview.offTrailCooldown--;
    // Until the ring wraps, the newest segment is left out, so the check begins with the second
    // one recorded.
    const int32_t count = Interview.ghostWrapped ? GHOST_SEGMENT_COUNT : Interview.ghostWrite - 1;
    if (count <= 0) return;
    const CAR_STATE& car = Cars[PlayerCarIndex];
    const float x = float(car.position[0]), z = float(car.position[2]);
    float nearest = 0.0f;
    int32_t nearestIndex = -1;
    for (int32_t i = 0; i < count; i++) {
        const GHOST_SEGMENT& s = Interview.ghost[i];
        // This sums the x and z distances to both edges, 400 apart. With the ribbon along an axis,
        // a car at a segment's centre scores 200 + 200 = 400; one 1750 to the side scores 1550 +
        // 1950 = 3500 and still counts as on the trail.
        const float d = std::fabs(x - s.left[0]) + std::fabs(z - s.left[2]) + std::fabs(x - s.right[0]) +
                        std::fabs(z - s.right[2]);
        if (nearestIndex < 0 || d < nearest) {
            nearest = d;
            nearestIndex = i;
        }
    }
    // Further away than this, nearestSegment keeps the last segment the car was close to.
    if (nearest < 800.0f) Interview.nearestSegment = nearestIndex;
    if (nearest < 3501.0f) return;
    ShowInterviewMessage(MESSAGE_OFF_TRAIL, 150, 0);
    // The message is renewed on every call off the trail, but the count rises at most once in 30
    // calls.
    if (Interview.offTrailCooldown == 0) {
        Interview.offTrailCount++;
        Interview.offTrailCooldown = 30;
    }
}

static void MoveIntoView(const float world[4], float view[4]) {
    VECTOR p = {world[0] - CameraPosition.x, world[1] - CameraPosition.y, world[2] - CameraPosition.z, 0.0f};
    // ApplyMatrixTransposed takes no matrix argument, so the camera's must be made current first,
    // and it remains so afterwards.
    CurrentMatrix = &CameraMatrixTransposed;
    ApplyMatrixTransposed(&p);
    view[0] = p.x;
    view[1] = p.y;
    view[2] = p.z;
    view[3] = 0.0f;
}

static GrVertex ProjectGhostPoint(const float view[4], const GHOST_SEGMENT& segment, float u, float v) {
    const TRANSFORMED_VERTEX point = ProjectViewPoint(view[0], view[1], view[2]);
    const float oow = point.oow;
    GrVertex vertex{};
    vertex.x = point.x;
    vertex.y = point.y;
    vertex.oow = oow;
    vertex.r = segment.r;
    vertex.g = segment.g;
    vertex.b = segment.b;
    vertex.a = 255.0f;
    // Glide expects texture coordinates already multiplied by 1/w; without that the texture would
    // swim across quads seen at an angle.
    vertex.tmuvtx[0].sow = u * oow;
    vertex.tmuvtx[0].tow = v * oow;
    return vertex;
}

// The quad between two neighbouring segments, when all four corners are ahead of the camera.
static void DrawGhostQuad(const GHOST_SEGMENT& near, const GHOST_SEGMENT& far) {
    const float* corners[4] = {near.leftView, near.rightView, far.rightView, far.leftView};
    // A single corner at or behind the near plane drops the whole quad, because projecting it
    // would divide by a depth near zero or negative.
    for (const float* corner : corners)
        if (corner[2] <= NEAR_PLANE_Z) return;
    // LoadGhostSprite turned the width and height into the far edges' texel coordinates.
    const float u0 = GhostSprite.u, v0 = GhostSprite.v;
    const float u1 = GhostSprite.width, v1 = GhostSprite.height;
    GrVertex a = ProjectGhostPoint(near.leftView, near, u0, v0);
    GrVertex b = ProjectGhostPoint(near.rightView, near, u1, v0);
    GrVertex c = ProjectGhostPoint(far.rightView, far, u1, v1);
    GrVertex d = ProjectGhostPoint(far.leftView, far, u0, v1);
    RenderInterface.guDrawTriangleWithClip(&a, &b, &c);
    RenderInterface.guDrawTriangleWithClip(&c, &d, &a);
}

void DrawGhostTrail() {
    if (!RenderInterfaceReady || !GhostSpriteFound) return;
    // The camera moves between frames, so view positions are worked out anew for each drawing and
    // never reused.
    for (GHOST_SEGMENT& segment : Interview.ghost) {
        MoveIntoView(segment.left, segment.leftView);
        MoveIntoView(segment.right, segment.rightView);
    }
    UseColourCombine(COMBINE_TEXTURE_TIMES_VERTEX);
    UseBlendMode(BLEND_ADDITIVE);
    if (!UseTexturePage(GhostSprite.page)) return;
    int32_t at = Interview.ghostWrite - 1;
    if (at < 0) at = GHOST_SEGMENT_COUNT - 1;
    // Forty segments make at most 39 quads; a fortieth would join the oldest to the newest across
    // the ring's seam. With three recorded, 2-1 and 1-0 are drawn and the unused segment 39 ends
    // the loop.
    for (int i = 0; i + 1 < GHOST_SEGMENT_COUNT; i++) {
        const int32_t before = at > 0 ? at - 1 : GHOST_SEGMENT_COUNT - 1;
        const GHOST_SEGMENT& near = Interview.ghost[at];
        const GHOST_SEGMENT& far = Interview.ghost[before];
        if (!near.valid || !far.valid) break;
        DrawGhostQuad(near, far);
        at = before;
    }
}
