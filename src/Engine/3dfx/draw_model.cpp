/*
 * Draws one model at a time by lighting it, building its model-to-camera matrix and handing its
 * polygon records to the routines chosen for the clip mode. The drawing functions pass their state
 * through file statics and globals: BeginModel sets the translation and arrays, the light step
 * fills intensities in model space, UseCombined leaves the final matrix and the eye, and EndModel
 * moves the transform stamp on. Faces are culled and lit in model space, so plane normals are
 * never rotated. The walks step through packed records of varying size with CurrentPolygon.
 * Quarter-turned, sea, single-polygon and car models have paths of their own.
 */
#include "Engine/3dfx/draw_model.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/polygon/polygons.h"
#include "Engine/polygon/shine.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/general.h"
#include "missions/MScript.h"
#include "vehicles/car_models.h"
#include "world/lighting.h"

// Indexed by plane number. The polygon that owns a plane writes its entry and later polygons on
// that plane reuse it, so an owner must come before its sharers in the model; otherwise they would
// read what an earlier model left here.
uint8_t PlaneFacing[PLANE_FACING_COUNT];

// The per-model state of the member being drawn.
static POLYGON_ROUTINE* Routines;
static MATRIX Combined;   // model to camera, transposed, as CurrentMatrix hands it to the routines
static VECTOR ModelLight;  // LightDirection in model space
static VECTOR Eye;         // the eye in model space

// ---- Common set-up -------------------------------------------------------------------------

static void BeginModel(const MODEL* m, const float* position, int32_t clipMode) {
    // The count must be cleared when no dynamic light exists, or the lights counted for an earlier
    // model would stay in force.
    if (DynamicLightCount) GatherObjectLights(position, m);
    else ModelLightCount = 0;
    Routines = RoutinesForClipMode(clipMode);
    // The position is the model's origin in camera space. The mirror pass negates its x here and
    // the matrix's x column in UseCombined; both are needed for the whole model to be reflected.
    const float translation[3] = {MirrorPass ? -position[0] : position[0], position[1], position[2]};
    SetTransformTranslation(translation);
    CurrentVertices = m->vertices;
    CurrentPlanes = m->planes;
}

// Every heading must pass this test before it indexes RotationTable or the angle matrix cache,
// neither of which is checked again at the point of use.
static bool HasHeading(int32_t heading) { return RotationTable && heading >= 0 && heading < RotationTableEntries; }

// The camera-facing models always show the camera the same side.
static int32_t FacingHeading(const MODEL* m, int32_t heading) {
    // The mask wraps a negated angle back to a positive heading: -1 becomes ANGLE_MASK.
    return (m->flags & MODEL_FACES_CAMERA) ? (-CameraAngles.y) & ANGLE_MASK : heading;
}

static const MATRIX* ModelRotation(const MODEL* m, const MATRIX* rotation) {
    if (!(m->flags & MODEL_FACES_CAMERA)) return rotation;
    const int32_t heading = FacingHeading(m, 0);
    return HasHeading(heading) ? &RotationTable[heading].matrix : rotation;
}

// The transposed rotation takes the light into model space, so each normal then costs one dot
// product. CurrentMatrix is left on the bare rotation, which is why UseMatrix or UseCombined has
// to follow before anything is drawn.
static void ComputeModelLight(const MATRIX* rotation) {
    ModelLight = LightDirection;
    CurrentMatrix = rotation;
    ApplyMatrixTransposed(&ModelLight);
}

// Models sharing a heading share one product per frame: the stamp holds the frame in which the
// entry was computed, and a different frame number forces a new multiplication.
static const MATRIX* HeadingCombined(int32_t heading) {
    if (AngleMatrixStamps[heading] != RenderFrameCount) {
        MultiplyMatrixTransposed(&CameraMatrix, &RotationTable[heading].matrix, &AngleMatrixCache[heading].matrix);
        AngleMatrixStamps[heading] = RenderFrameCount;
    }
    return &AngleMatrixCache[heading].matrix;
}

// The eye is found before the mirror turns camera x around.
static void UseCombined(const MATRIX* combined, const float* position) {
    // Work on a copy, because the argument may be an entry of the angle matrix cache, and the
    // mirror's sign change below must not reach other models with that heading.
    Combined = *combined;
    CurrentMatrix = &Combined;
    Eye = {position[0], position[1], position[2], 0};
    ApplyMatrix(&Eye);
    // The model's origin, turned into model axes and negated, is the camera's place as the model
    // sees it. Unrotated and at (0, 0, 1000), a model has its eye at (0, 0, -1000).
    Eye = {-Eye.x, -Eye.y, -Eye.z, 0};
    if (MirrorPass)
        for (int r = 0; r < 3; r++) Combined.m[r][0] = -Combined.m[r][0];
    CurrentMatrix = &Combined;
}

static void UseMatrix(const MATRIX* rotation, const float* position) {
    MATRIX combined;
    MultiplyMatrixTransposed(&CameraMatrix, rotation, &combined);
    UseCombined(&combined, position);
}

static void EndModel() { TransformStamp++; }

// ---- Light ---------------------------------------------------------------------------------

static float Intensity(float nx, float ny, float nz) {
    // Ambient light is the floor and 1 the ceiling. With an ambient level of 0.3, a dot product of
    // 0.5 gives 0.8, 0.9 gives 1.0 and -0.4 gives 0.3.
    const float i = ModelLight.x * nx + ModelLight.y * ny + ModelLight.z * nz;
    if (std::signbit(i)) return AmbientLight;
    return std::fmin(AmbientLight + i, 1.0f);
}

static void ComputeVertexIntensities(const MODEL* m) {
    for (int k = 0; k < m->normalCount; k++)
        VertexIntensities[k] = Intensity(m->normals[k].x, m->normals[k].y, m->normals[k].z);
}

// A face is visible when the eye lies on the negative side of its plane, so normals point away
// from the viewer. For normal (0, 0, 1), d = -100 and an eye at z = -1000 the result is -900,
// which is visible. An eye exactly in the plane gives zero and the face is skipped.
static bool FacesEye(const PLANE& n) { return std::signbit(n.nx * Eye.x + n.ny * Eye.y + n.nz * Eye.z - n.d); }

// ---- The polygon walks ---------------------------------------------------------------------

enum FACE_LIGHT { FACE_LIGHT_NONE, FACE_LIGHT_FULL, FACE_LIGHT_AMBIENT };

uint32_t PolygonTypesDrawn[MODEL_TYPE_COUNT];

void ResetPolygonTypesDrawn() { std::memset(PolygonTypesDrawn, 0, sizeof PolygonTypesDrawn); }

void LogPolygonTypesDrawn() {
    // Room for the heading plus four characters per type: a space and at most three digits, since
    // types are single bytes.
    char line[32 + 4 * MODEL_TYPE_COUNT] = "Polygon types drawn:";
    for (int type = 0; type < MODEL_TYPE_COUNT; type++)
        if (PolygonTypesDrawn[type]) std::snprintf(line + std::strlen(line), sizeof line - std::strlen(line), " %d", type);
    WriteDebugLog(line);
}

static void DrawPolygonOfType(uint8_t type, int32_t blend) {
    PolygonTypesDrawn[type % MODEL_TYPE_COUNT]++;
    Routines[type](blend);
}

// Only the skipping branch advances CurrentPolygon, by the record's size in bytes; the walks rely
// on the drawing routine to move past a record it has drawn. If either step were wrong, all later
// records would be read from the wrong place.
static void DrawOrSkip(bool draw, uint8_t type, int32_t blend) {
    if (draw) DrawPolygonOfType(type, blend);
    else CurrentPolygon += PolygonSizeTable[type];
}

// A negative fixedBlend means each polygon takes the blend of its type; any other value is used
// for the whole model.
static void WalkPolygons(const MODEL* m, FACE_LIGHT light, int32_t fixedBlend) {
    CurrentPolygon = m->polygons;
    for (int i = 0; i < m->polygonCount; i++) {
        const MODEL_POLYGON* p = reinterpret_cast<const MODEL_POLYGON*>(CurrentPolygon);
        bool draw = PlaneFacing[p->plane];
        if (p->flags & POLYGON_OWNS_PLANE) {
            const PLANE& n = m->planes[p->plane];
            draw = FacesEye(n);
            PlaneFacing[p->plane] = draw;
            // The owner's type decides whether the plane gets an intensity, which its sharers then
            // find under the same plane number. FACE_LIGHT_AMBIENT gives all such faces one level
            // just above ambient, for example 0.51 for an ambient level of 0.5.
            if (draw && light != FACE_LIGHT_NONE && PolygonLitTable[p->type])
                FaceIntensities[p->plane] = light == FACE_LIGHT_FULL ? Intensity(n.nx, n.ny, n.nz)
                                                                     : std::fmin(AmbientLight + 0.01f, 1.0f);
        }
        DrawOrSkip(draw, p->type, fixedBlend < 0 ? PolygonBlendTable[p->type] : fixedBlend);
    }
}

// For an unlit model ModelLight still belongs to an earlier one, so the returned FACE_LIGHT_NONE
// keeps the walk from computing face intensities with it.
static FACE_LIGHT LightModel(const MODEL* m, const MATRIX* rotation, FACE_LIGHT light) {
    if (!(m->flags & MODEL_LIT)) return FACE_LIGHT_NONE;
    ComputeModelLight(rotation);
    ComputeVertexIntensities(m);
    return light;
}

// ---- Members -------------------------------------------------------------------------------

void DrawModel(MODEL* m, const MATRIX* rotation, const float* position, int32_t clipMode) {
    BeginModel(m, position, clipMode);
    const MATRIX* r = ModelRotation(m, rotation);
    const FACE_LIGHT light = LightModel(m, r, FACE_LIGHT_FULL);
    // This must come after the light step, which leaves CurrentMatrix pointing at the rotation
    // alone.
    UseMatrix(r, position);
    WalkPolygons(m, light, -1);
    EndModel();
}

void DrawModelTranslucent(MODEL* m, const MATRIX* rotation, const float* position, int32_t clipMode) {
    BeginModel(m, position, clipMode);
    const MATRIX* r = ModelRotation(m, rotation);
    const FACE_LIGHT light = LightModel(m, r, FACE_LIGHT_AMBIENT);
    UseMatrix(r, position);
    WalkPolygons(m, light, (m->flags & MODEL_LIT) ? BLEND_ADDITIVE : BLEND_DARKEN_BY_COLOUR);
    EndModel();
}

void DrawModelAtAngle(MODEL* m, int32_t heading, const float* position, int32_t clipMode) {
    heading = FacingHeading(m, heading);
    // Tested after the camera-facing substitution, as that may replace an unusable heading, and
    // before BeginModel, so that a rejected model changes no drawing state.
    if (!HasHeading(heading)) return;
    BeginModel(m, position, clipMode);
    const FACE_LIGHT light = LightModel(m, &RotationTable[heading].matrix, FACE_LIGHT_FULL);
    UseCombined(HeadingCombined(heading), position);
    WalkPolygons(m, light, -1);
    EndModel();
}

// AxisFaceLight index of the world face a model face of axis class 1..6 points to, by quarter turn.
static constexpr uint8_t QuarterTurnFaces[4][7] = {
    {0, AXIS_FACE_MINUS_X, AXIS_FACE_PLUS_X, AXIS_FACE_PLUS_Z, AXIS_FACE_MINUS_Z, AXIS_FACE_MINUS_Y, AXIS_FACE_PLUS_Y},
    {0, AXIS_FACE_PLUS_Z, AXIS_FACE_MINUS_Z, AXIS_FACE_PLUS_X, AXIS_FACE_MINUS_X, AXIS_FACE_MINUS_Y, AXIS_FACE_PLUS_Y},
    {0, AXIS_FACE_PLUS_X, AXIS_FACE_MINUS_X, AXIS_FACE_MINUS_Z, AXIS_FACE_PLUS_Z, AXIS_FACE_MINUS_Y, AXIS_FACE_PLUS_Y},
    {0, AXIS_FACE_MINUS_Z, AXIS_FACE_PLUS_Z, AXIS_FACE_MINUS_X, AXIS_FACE_PLUS_X, AXIS_FACE_MINUS_Y, AXIS_FACE_PLUS_Y},
};

// An axis-aligned plane needs one coordinate of the eye, not a dot product.
static float AxisSide(int axisClass, const PLANE& n) {
    // Classes 1 to 6 stand for normals along -x, +x, +z, -z, -y and +y. For class 2 with d = -50
    // and Eye.x = -200 the result is -150, negative and therefore visible, just as FacesEye would
    // find.
    switch (axisClass) {
        case 1: return -Eye.x - n.d;
        case 2: return Eye.x - n.d;
        case 3: return Eye.z - n.d;
        case 4: return -Eye.z - n.d;
        case 5: return -Eye.y - n.d;
        case 6: return Eye.y - n.d;
        default: return n.nx * Eye.x + n.ny * Eye.y + n.nz * Eye.z - n.d;
    }
}

static void WalkQuarterTurn(const MODEL* m, int turn, bool lit) {
    CurrentPolygon = m->polygons;
    for (int i = 0; i < m->polygonCount; i++) {
        const MODEL_POLYGON* p = reinterpret_cast<const MODEL_POLYGON*>(CurrentPolygon);
        bool draw = PlaneFacing[p->plane];
        if (p->flags & POLYGON_OWNS_PLANE) {
            const PLANE& n = m->planes[p->plane];
            const int axisClass = p->flags & POLYGON_AXIS_MASK;
            draw = std::signbit(AxisSide(axisClass, n));
            PlaneFacing[p->plane] = draw;
            // A quarter turn carries an axis-aligned face onto another world axis, so its light
            // can be looked up: at turn 1 a class 1 face takes the light of AXIS_FACE_PLUS_Z.
            // Classes 5 and 6 stay the same at every turn, because the model turns about y. Class
            // 0 faces need the full dot product.
            if (draw && lit && axisClass) FaceIntensities[p->plane] = AxisFaceLight[QuarterTurnFaces[turn][axisClass]];
            else if (draw && lit && PolygonLitTable[p->type]) FaceIntensities[p->plane] = Intensity(n.nx, n.ny, n.nz);
        }
        DrawOrSkip(draw, p->type, PolygonBlendTable[p->type]);
    }
}

void DrawModelQuarterTurn(MODEL* m, int32_t heading, const float* position, int32_t clipMode) {
    // Headings between quarter turns take the general path. So do those outside the table, which
    // draw nothing there unless the model faces the camera and gets a new heading.
    if ((heading & (ANGLE_RIGHT - 1)) || !HasHeading(heading)) return DrawModelAtAngle(m, heading, position, clipMode);
    const int turn = (heading / ANGLE_RIGHT) & 3;
    // Before the frame's preparation the cached light and matrices are another frame's.
    if (AngleMatrixStamps[heading] != RenderFrameCount) PrepareQuarterTurnMatrices();
    BeginModel(m, position, clipMode);
    const bool lit = m->flags & MODEL_LIT;
    if (lit) {
        // The prepared light is already in this turn's model space, so ComputeModelLight is not
        // needed.
        ModelLight = QuarterTurnLights[turn];
        ComputeVertexIntensities(m);
    }
    UseCombined(&AngleMatrixCache[heading].matrix, position);
    WalkQuarterTurn(m, turn, lit);
    EndModel();
}

// Draws just the first polygon, with no facing test, so it shows from both sides. Its light is
// that of an upward world face, stored in slot 0.
void DrawSinglePolygonModel(MODEL* m, int32_t heading, const float* position, int32_t clipMode) {
    if (!HasHeading(heading) || m->polygonCount == 0) return;
    BeginModel(m, position, clipMode);
    FaceIntensities[0] = AxisFaceLight[AXIS_FACE_PLUS_Y];
    UseCombined(HeadingCombined(heading), position);
    CurrentPolygon = m->polygons;
    DrawPolygonOfType(*CurrentPolygon, BLEND_OPAQUE);
    EndModel();
}

// ---- The sea -------------------------------------------------------------------------------

constexpr float SeaColour[3] = {159.0f, 168.0f, 192.0f};
constexpr int SEA_SWAY_PHASE = 1737;

// Lit and translucent variants pass too. The test guards RewriteSeaPolygon, which writes eight
// texel floats and so needs a record with four textured corners.
static bool IsTexturedQuad(uint8_t type) { return (type & ~(POLY_TRANSLUCENT | POLY_LIT)) == (POLY_TEXTURED | POLY_QUAD); }

static void WarnOnce(bool* warned, const char* text) {
    if (*warned) return;
    *warned = true;
    WriteDebugLog(text);
}

// Texel coordinates swaying once every 256 ticks inside the SEA texture.
static void RewriteSeaPolygon(uint8_t* p) {
    const POLYGON_LAYOUT layout = LayoutOfType(p[0]);
    // The margin equals the largest sway, which keeps the corners inside the texture. With a width
    // of 64, k is 2: the left edge moves between 0 and 4 and the right between 60 and 64, relative
    // to the texture's own u.
    const int k = SeaTexture->width / 32;
    const int t = int(TickCounter & 255);
    const float a = SineTable[16 * t] * float(k);
    // The phase puts this sway out of step with the first. The index can reach 16 * 255 + 1737 =
    // 5817, so it is masked back into the table.
    const float b = SineTable[(16 * t + SEA_SWAY_PHASE) & ANGLE_MASK] * float(k);
    const float u0 = float(SeaTexture->u + k), v0 = float(SeaTexture->v + k);
    const float u1 = float(SeaTexture->u + SeaTexture->width - k), v1 = float(SeaTexture->v + SeaTexture->height - k);
    const float uv[8] = {u0 + a, v0 + b, u1 + b, v0 - a, u1 - a, v1 - b, u0 - b, v1 + b};
    float* texels = PolygonFloats(p, layout.texels);
    for (int i = 0; i < 8; i++) texels[i] = uv[i];
    float* colour = PolygonFloats(p, layout.colour);
    for (int i = 0; i < 3; i++) colour[i] = SeaColour[i];
}

void DrawSeaModel(MODEL* m, int32_t heading, const float* position, int32_t clipMode) {
    static bool warned;
    if (!SeaTexture || m->polygonCount == 0 || !IsTexturedQuad(m->polygons[0]))
        return WarnOnce(&warned, "A sea model needs the SEA texture and a textured quad: it is not drawn.\n");
    if (!HasHeading(heading)) return;
    BeginModel(m, position, clipMode);
    FaceIntensities[0] = AxisFaceLight[AXIS_FACE_PLUS_Y];
    UseCombined(HeadingCombined(heading), position);
    CurrentPolygon = m->polygons;
    // Overwrites the model's own record on each draw, and has to happen before the routine reads
    // it.
    RewriteSeaPolygon(CurrentPolygon);
    DrawPolygonOfType(*CurrentPolygon, TranslucencyEnabled ? BLEND_ADDITIVE : BLEND_OPAQUE);
    EndModel();
}

// ---- Cars ----------------------------------------------------------------------------------

enum CAR_PATH { CAR_PLAIN, CAR_SHINE, CAR_GHOST };

constexpr float SHINE_LEVEL_SCALE = 50.0f;
constexpr float GHOST_SHINE_LEVEL = 100.0f;

// Shine needs the CARSHINE texture and a body within the shine tables.
static CAR_PATH ChooseCarPath(const MODEL* m, int32_t car, float shineAmount) {
    if (!CarShineTexture || car < 0 || car >= CAR_COUNT || m->normalCount > SHINE_TEXCOORD_COUNT) return CAR_PLAIN;
    if (TrainingGame && car == LEAD_CAR) return CAR_GHOST;  // a training game's lead car is its ghost
    // Tested after the ghost, which therefore keeps its look even when car shine is switched off
    // or the amount is zero.
    if (CarShineEnabled && shineAmount != 0.0f) return CAR_SHINE;
    return CAR_PLAIN;
}

// A texture side below 2 halves to zero, and the guard avoids dividing by it. The result keeps the
// sign of the value, so callers must lift negative ones themselves.
static int32_t Remainder(int32_t value, int32_t divisor) { return divisor ? value % divisor : 0; }

static void ComputeShineTexCoords(const MODEL* m, int32_t car) {
    const TEXTURE_DETAIL* t = CarShineTexture;
    const int32_t hw = t->width / 2, hh = t->height / 2;
    // The shine scrolls one texel for every 256 units the car moves. A z of -1280 gives -5, which
    // with a half height of 32 is lifted to 27.
    const int32_t x = int32_t(float(Cars[car].position[0]) * (1.0f / 256.0f));
    const int32_t z = int32_t(float(Cars[car].position[2]) * (1.0f / 256.0f));
    int32_t ox = Remainder(-x, hw), oz = Remainder(z, hh);
    if (ox < 0) ox += hh;  // the texture's half height also for u: how the shine has always scrolled
    if (oz < 0) oz += hh;
    const auto& r = CarMatrix[car].matrix.m;
    for (int k = 0; k < m->normalCount; k++) {
        const VECTOR& n = m->normals[k];
        const float a = n.x * r[0][0] + n.y * r[1][0] + n.z * r[2][0];
        const float b = n.x * r[0][2] + n.y * r[1][2] + n.z * r[2][2];
        // For a unit normal the first term spans half the texture and the scroll adds less than
        // another half. In v, with a height of 64, that is at most 32 + 31 = 63 texels past the
        // texture's origin.
        ShineTexCoords[k].u = uint8_t(int32_t((1.0f - a) * float(hw / 2) + float(ox) + float(t->u)));
        ShineTexCoords[k].v = uint8_t(int32_t((1.0f - b) * float(hh / 2) + float(oz) + float(t->v)));
    }
}

static void SetShineState(CAR_PATH path, uint8_t shine, float shineAmount) {
    // A code above 2 changes nothing, so the polygon is drawn with the shine state already set.
    if (shine > 2) return;
    if (path == CAR_SHINE) {
        ShineMode = shine ? 1 : 0;
        if (shine) ShineLevel = SHINE_LEVEL_SCALE * shineAmount;
    } else {
        ShineMode = 2;
        // A ghost polygon with code 0 still gets mode 2 but keeps the level set earlier.
        if (shine) ShineLevel = GHOST_SHINE_LEVEL;
    }
}

// Car models need one plane per polygon in the same order: the polygon's index serves as its plane
// number, and PlaneFacing is not used.
static void WalkCarPolygons(const MODEL* m, CAR_PATH path, const uint8_t* shineRow, float shineAmount) {
    CurrentPolygon = m->polygons;
    for (int i = 0; i < m->polygonCount; i++) {
        const uint8_t type = *CurrentPolygon;
        const PLANE& n = m->planes[i];
        const bool draw = FacesEye(n);
        if (draw && PolygonLitTable[type]) FaceIntensities[i] = Intensity(n.nx, n.ny, n.nz);
        // Polygons past the end of the row, or cars without a row, count as code 0.
        if (draw && path != CAR_PLAIN) SetShineState(path, i < CAR_POLYGON_LIMIT && shineRow ? shineRow[i] : 0, shineAmount);
        DrawOrSkip(draw, type, PolygonBlendTable[type]);
    }
}

void DrawCarModel(MODEL* m, const MATRIX* rotation, const float* position, int32_t clipMode, int32_t car,
                  int32_t shineRow, float shineAmount) {
    BeginModel(m, position, clipMode);
    // Cars are lit whether or not MODEL_LIT is set.
    ComputeModelLight(rotation);
    ComputeVertexIntensities(m);
    UseMatrix(rotation, position);
    // The filter is changed only when it differs, and stays bilinear afterwards;
    // CurrentTextureFilter must be kept in step with it.
    if (CurrentTextureFilter != 1) {
        RenderInterface.grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
        CurrentTextureFilter = 1;
    }
    const CAR_PATH path = ChooseCarPath(m, car, shineAmount);
    if (path != CAR_PLAIN) ComputeShineTexCoords(m, car);
    ShineMode = 0;
    const uint8_t* row = shineRow >= 0 && shineRow < CAR_MODEL_COUNT ? ShineCodes[shineRow] : nullptr;
    WalkCarPolygons(m, path, row, shineAmount);
    // Cleared again so that the next model does not inherit the last polygon's shine.
    ShineMode = 0;
    EndModel();
}
