// The lights mirrored on the wet road: queued by the world and car light producers each frame,
// drawn as tapering streaks from under the light toward the viewer, the farthest first.
#include "world/weather.h"

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "platform/draw2d.h"
#include "platform/maths.h"
#include "vehicles/ground.h"
#include "world/light_sprites.h"
#include "world/textures.h"
#include "world/weather_draw.h"

// Collects lights during a frame and draws each as a streak on the road. AddRoadGlint only stores
// the light; DrawRoadGlints has ListRoadGlints work out the screen corners and link the drawable
// entries by distance, then draws the list in that order. The links point into this array, so
// entries must stay put until drawing is done. Drawing leaves RoadGlintCount alone, so the queue
// has to be emptied separately before the next frame's lights are added.
ROAD_GLINT RoadGlints[ROAD_GLINT_COUNT];
int32_t RoadGlintCount;

namespace {

constexpr float NEAR_DEPTH = 50.0f;
constexpr int32_t GLINT_LIFT = 28;  // the streak lies this far over the road
constexpr int BLEND_MULTIPLY_ADD = 5;

float GroundUnder(float x, float z) {
    VECTOR at = {x, 0.0f, z, 0.0f};
    // With y negative upward, a ground height of 100 gives -128, which is 28 above the road.
    return float(-GetGroundHeight(&at) - GLINT_LIFT);
}

bool InDepth(const VECTOR& v) { return v.z >= NEAR_DEPTH && v.z < DrawDistance; }

// The screen corners of a glint; false when either end cannot be drawn.
bool PlaceGlint(ROAD_GLINT& glint) {
    const float g = GroundUnder(glint.position[0], glint.position[2]);
    // Height of the light over the lifted road: a light at y = -428 over g = -28 gives 400. Higher
    // lights make wider streaks.
    const int32_t t = int32_t(g - glint.position[1]);
    const VECTOR p = WorldToCamera(glint.position[0], g, glint.position[2]);
    if (!InDepth(p)) return false;
    const PROJECTED light = ProjectCameraPoint(p);
    // The far edge is half of this value wide, centred on the light. For t = 400 and a scale of
    // 0.5 it is (50 + 80) x 0.5 = 65, so a lies 16 pixels left of centre and b 32 right of a.
    const int32_t length = int32_t(float((t >> 3) + 80) * light.scale);
    glint.a = {int32_t(light.x - float(length >> 2)), int32_t(light.y)};
    glint.b = {glint.a.x + (length >> 1), glint.a.y};
    glint.lightReciprocal = light.reciprocal;
    // The share of the way from camera to light at which the near end lies: 0.5 at depth 1600, and
    // 0.3 from depth 3200 on.
    float fade = 0.7f - p.z / 8000.0f;
    if (fade < 0.3f) fade = 0.3f;
    if (!(glint.a.x > 0 && glint.a.x < ScreenWidth && glint.a.y > 0 && glint.a.y < ScreenHeight)) return false;
    const float qx = CameraPosition.x + float(int32_t((glint.position[0] - CameraPosition.x) * fade));
    const float qz = CameraPosition.z + float(int32_t((glint.position[2] - CameraPosition.z) * fade));
    // The road height is sampled again here, so the streak follows a slope.
    const VECTOR q = WorldToCamera(qx, GroundUnder(qx, qz), qz);
    if (!InDepth(q)) return false;
    const PROJECTED viewer = ProjectCameraPoint(q);
    const int32_t near = int32_t(float((t >> 3) + 20) * viewer.scale);
    // The near edge is a quarter of its value wide, with e as its middle point.
    glint.d = {int32_t(viewer.x - float(near >> 3)), int32_t(viewer.y)};
    glint.e = {glint.d.x + (near >> 3), glint.d.y};
    glint.c = {glint.d.x + (near >> 2), glint.d.y};
    glint.viewerReciprocal = viewer.reciprocal;
    return true;
}

// Sorted by the viewer end's depth reciprocal, smallest (farthest) first.
ROAD_GLINT* Insert(ROAD_GLINT* head, ROAD_GLINT* glint) {
    // Strict here and not strict in the loop below, so a glint goes behind those of equal depth
    // already in the list.
    if (!head || glint->viewerReciprocal < head->viewerReciprocal) {
        glint->next = head;
        return glint;
    }
    ROAD_GLINT* at = head;
    while (at->next && at->next->viewerReciprocal <= glint->viewerReciprocal) at = at->next;
    glint->next = at->next;
    at->next = glint;
    return head;
}

GrVertex GlintVertex(SCREEN_POINT p, float r, float grey[3], int u, int v) {
    GrVertex vertex{};
    vertex.x = float(p.x);
    vertex.y = float(p.y);
    vertex.oow = r;
    vertex.r = grey[0], vertex.g = grey[1], vertex.b = grey[2];
    vertex.a = 255.0f;
    vertex.tmuvtx[0].sow = float(u) * r;
    vertex.tmuvtx[0].tow = float(v) * r;
    vertex.tmuvtx[0].oow = r;
    return vertex;
}

// Car and siren lamps add; the others take the road's own colour up.
void UseGlintBlend(uint8_t type) {
    // Chosen glint by glint, because the list is ordered by depth and mixes the types.
    if (type == 5 || type == 9) {
        UseBlendMode(BLEND_ADDITIVE);
        return;
    }
    if (CurrentBlendMode == BLEND_MULTIPLY_ADD) return;
    // The result is source x road + road: 0.5 over a road value of 0.4 gives 0.6, while a black
    // road stays black. Recording the mode lets a run of such glints skip this call.
    RenderInterface.grAlphaBlendFunction(GR_BLEND_DST_COLOR, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO);
    CurrentBlendMode = BLEND_MULTIPLY_ADD;
}

void DrawGlint(const ROAD_GLINT& glint, const TEXTURE_DETAIL* t) {
    UseGlintBlend(glint.lightType);
    // A type beyond the table uses entry 0.
    const LIGHT_TYPE& c = LightTypes[glint.lightType < LIGHT_TYPE_COUNT ? glint.lightType : 0];
    // The shift by 9 halves the product's range: 255 x 255 gives 127.
    float colour[3] = {float((glint.brightness * c.r) >> 9), float((glint.brightness * c.g) >> 9),
                       float((glint.brightness * c.b) >> 9)};
    const float r = glint.lightReciprocal, r2 = glint.viewerReciprocal;
    const GrVertex a = GlintVertex(glint.a, r, colour, t->u, t->v);
    const GrVertex b = GlintVertex(glint.b, r, colour, t->width, t->v);
    const GrVertex d = GlintVertex(glint.d, r2, colour, t->u, t->height);
    const GrVertex e = GlintVertex(glint.e, r2, colour, (t->u + t->width) / 2, t->height);
    const GrVertex cc = GlintVertex(glint.c, r2, colour, t->width, t->height);
    // Three triangles fill the tapering shape, meeting at e in the middle of the near edge.
    RenderInterface.guDrawTriangleWithClip(&e, &b, &cc);
    RenderInterface.guDrawTriangleWithClip(&a, &e, &d);
    RenderInterface.guDrawTriangleWithClip(&a, &e, &b);
}

uint8_t ToByte(int32_t value) { return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value); }

}  // namespace

void AddRoadGlint(const float position[3], int32_t type, int32_t intensity) {
    // When the queue is full the light is dropped and the stored ones are kept.
    if (RoadGlintCount < 0 || RoadGlintCount >= ROAD_GLINT_COUNT) return;
    ROAD_GLINT& glint = RoadGlints[RoadGlintCount++];
    glint = ROAD_GLINT{};
    for (int i = 0; i < 3; i++) glint.position[i] = position[i];
    glint.lightType = ToByte(type);
    glint.brightness = ToByte(intensity);
}

ROAD_GLINT* ListRoadGlints() {
    ROAD_GLINT* head = nullptr;
    const int32_t count = RoadGlintCount < ROAD_GLINT_COUNT ? RoadGlintCount : ROAD_GLINT_COUNT;
    for (int32_t i = count - 1; i >= 0; i--) {
        RoadGlints[i].next = nullptr;
        // Entries that fail PlaceGlint stay in the array but are not linked.
        if (PlaceGlint(RoadGlints[i])) head = Insert(head, &RoadGlints[i]);
    }
    return head;
}

void DrawRoadGlints() {
    const TEXTURE_DETAIL* t = RainTexture;
    if (!t || !RenderInterfaceReady) return;
    ROAD_GLINT* head = ListRoadGlints();
    WEATHER_DRAWING drawing;
    // The list is built first, so no render state is touched when there is nothing to draw.
    if (!head || !BeginWeatherDrawing(t, &drawing)) return;
    for (const ROAD_GLINT* glint = head; glint; glint = glint->next) DrawGlint(*glint, t);
    EndWeatherDrawing(drawing);
}
