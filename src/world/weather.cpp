// Rain and snow particles: one pool of 100 handed out through a stack of free indices. The tick
// and the drawing visit exactly the particles handed out.
#include "world/weather.h"

#include <cstdlib>
#include <cstring>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "platform/draw2d.h"
#include "platform/maths.h"
#include "vehicles/ground.h"
#include "world/textures.h"
#include "world/weather_draw.h"

// Keeps rain and snow falling in front of the camera. An init function empties the pool and looks
// up the textures, the spawners fill free slots at random camera-space offsets turned into world
// positions, and the updates move each particle, project it and free it once it is too low or out
// of depth range. The drawers reuse the screen positions stored by the last update instead of
// projecting again, so spawning and updating have to come before drawing. Splashes are separate
// from the pool: they are scattered afresh at each drawing.
int32_t Snowing;
WEATHER_POOL MainWeatherPool;
WEATHER_POOL* WeatherParticles = &MainWeatherPool;
const TEXTURE_DETAIL* SplashTexture;
const TEXTURE_DETAIL* RainTexture;
const TEXTURE_DETAIL* SnowTexture;
// The wind creeps toward its target in whole units, so a new target does not make the flakes jump
// sideways.
SNOW_WIND SnowWind, SnowWindTarget;
int32_t SnowWindTimer, SnowWindPeriod;

namespace {

constexpr int SPAWN_ATTEMPTS = 100;
constexpr int32_t RAIN_FALL = 50, SNOW_FALL = 10;
// World y grows downward, so a particle is finished when its y rises above this value.
constexpr int32_t LOWEST_Y = 50;
constexpr float NEAR_DEPTH = 50.0f, RAIN_FAR_DEPTH = 1536.0f, SNOW_FAR_DEPTH = 4096.0f;

uint8_t SaturatedByte(int value) { return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value); }

// The loaded rectangle less its left column and top row, as left, top, right, bottom.
void InsetTexture(const TEXTURE_DETAIL* texture) {
    // Changes the table's record in place: afterwards width and height hold the right and bottom
    // texel, not a size. With u = 10 and width = 32 the record becomes u = 11, width = 42. Each
    // further call would add the offsets again, so a loaded record must be converted once only.
    if (!texture) return;
    TEXTURE_DETAIL* t = const_cast<TEXTURE_DETAIL*>(texture);
    const int u = t->u, v = t->v;
    t->u = SaturatedByte(u + 1);
    t->v = SaturatedByte(v + 1);
    // Uses the u saved before the inset, so the right edge stays where it was. Saturation matters
    // at the page border: 192 + 64 would wrap to 0 in a byte, but is held at 255.
    t->width = SaturatedByte(u + t->width);
    t->height = SaturatedByte(v + t->height);
}

// The same conversion to edges without the inset. The texture must not be null.
void EdgeTexture(const TEXTURE_DETAIL* texture) {
    TEXTURE_DETAIL* t = const_cast<TEXTURE_DETAIL*>(texture);
    t->width = SaturatedByte(t->u + t->width);
    t->height = SaturatedByte(t->v + t->height);
}

VECTOR CameraToWorld(float x, float y, float z) {
    VECTOR p = {x, y, z, 0.0f};
    // ApplyMatrixTransposed works on CurrentMatrix, so the matrix has to be selected first. It
    // stays selected afterwards.
    CurrentMatrix = &CameraMatrix;
    ApplyMatrixTransposed(&p);
    return {p.x + CameraPosition.x, p.y + CameraPosition.y, p.z + CameraPosition.z, 0.0f};
}

// The callback may free the particle it is given: the loop runs over the indices and not over the
// free stack, so nothing is skipped or visited twice.
template <typename VISIT>
void VisitParticles(WEATHER_POOL* pool, VISIT visit) {
    for (int i = 0; i < WEATHER_PARTICLE_COUNT; i++)
        if (pool->handedOut[i]) visit(i, pool->particles[i]);
}

// Stores the screen position; false when the particle lies outside the depth range.
bool ProjectParticle(WEATHER_PARTICLE& p, float far) {
    const VECTOR v = WorldToCamera(float(p.x), float(p.y), float(p.z));
    // On failure nothing has been written, and the particle keeps its earlier screen position.
    if (v.z < NEAR_DEPTH || v.z >= far) return false;
    const PROJECTED s = ProjectCameraPoint(v);
    p.screenX = s.x;
    p.screenY = s.y;
    p.depthReciprocal = s.reciprocal;
    return true;
}

void SpawnRainDrop(WEATHER_POOL* pool) {
    const int index = AllocWeatherParticle(pool);
    if (index < 0) return;
    const float x = float((std::rand() & 1023) - 512);
    const float y = float(512 - (std::rand() & 1023));
    const float z = float((std::rand() & 4095) - 1024);
    const VECTOR w = CameraToWorld(x, y, z);
    // The slot is taken before the position is known, so a drop under cover has to give it back.
    if (IsSheltered(w.x, w.y, w.z)) {
        FreeWeatherParticle(pool, index);
        return;
    }
    WEATHER_PARTICLE& p = pool->particles[index];
    // Clearing the slot sets the stage back to 0; otherwise the new drop could be drawn as a
    // streak from the last position of the slot's previous user.
    p = WEATHER_PARTICLE{};
    p.x = int32_t(w.x), p.y = int32_t(w.y), p.z = int32_t(w.z);
    p.ownIndex = int16_t(index);
}

void StepWind(int32_t* wind, int32_t target) {
    if (*wind < target) ++*wind;
    else if (*wind > target) --*wind;
}

}  // namespace

int AllocWeatherParticle(WEATHER_POOL* pool) {
    if (pool->count >= WEATHER_PARTICLE_COUNT) return -1;
    // count is both the number in use and the position of the next free index. After a reset the
    // first call returns 0; if 7 is then the last index freed, the next call returns 7.
    const int index = pool->freeIndices[pool->count];
    if (index < 0 || index >= WEATHER_PARTICLE_COUNT || pool->handedOut[index]) return -1;
    pool->count++;
    pool->handedOut[index] = 1;
    return index;
}

void FreeWeatherParticle(WEATHER_POOL* pool, int index) {
    // Freeing an index twice would put it on the stack twice and hand one slot to two particles,
    // so the second call does nothing.
    if (index < 0 || index >= WEATHER_PARTICLE_COUNT || !pool->handedOut[index] || pool->count <= 0) return;
    pool->handedOut[index] = 0;
    pool->freeIndices[--pool->count] = index;
}

void ResetWeatherPool(WEATHER_POOL* pool) {
    std::memset(pool, 0, sizeof *pool);
    for (int i = 0; i < WEATHER_PARTICLE_COUNT; i++) {
        pool->freeIndices[i] = i;
        pool->particles[i].ownIndex = int16_t(i);
    }
}

// The pointers lead into the texture table and must not outlive it. The drawers treat null as
// nothing to draw.
void ForgetWeatherTextures() { SplashTexture = RainTexture = SnowTexture = nullptr; }

void InitRain(WEATHER_POOL* pool) {
    WeatherParticles = pool ? pool : &MainWeatherPool;
    ResetWeatherPool(WeatherParticles);
    SplashTexture = FindTexture("SPLASH");
    InsetTexture(SplashTexture);
    RainTexture = FindTexture("RFLECT");
    if (RainTexture) {
        EdgeTexture(RainTexture);
        // The road glints are drawn with this texture as well, so their queue starts empty here.
        RoadGlintCount = 0;
    }
}

void InitSnow(WEATHER_POOL* pool) {
    WeatherParticles = pool ? pool : &MainWeatherPool;
    SnowWindTimer = 0;
    SnowWind = SnowWindTarget = SNOW_WIND{0, 0};
    SnowWindPeriod = std::rand() & 255;
    ResetWeatherPool(WeatherParticles);
    SnowTexture = FindTexture("SNOW");
    InsetTexture(SnowTexture);
    // Without its texture there is nothing to show, so snowfall is switched off.
    if (!SnowTexture) Snowing = 0;
}

void SpawnRain() {
    if (GamePaused == 1 || !WeatherParticles) return;
    // Sheltered drops return their slot and leave the count unchanged, so under a roof the pool
    // might not fill; the limit on attempts ends the loop.
    for (int i = 0; i < SPAWN_ATTEMPTS && WeatherParticles->count < WEATHER_PARTICLE_COUNT; i++)
        SpawnRainDrop(WeatherParticles);
}

void UpdateRain() {
    WEATHER_POOL* pool = WeatherParticles;
    if (GamePaused == 1 || !pool || pool->count == 0) return;
    VisitParticles(pool, [pool](int index, WEATHER_PARTICLE& p) {
        p.y += RAIN_FALL;
        if (p.y > LOWEST_Y) return FreeWeatherParticle(pool, index);
        // Saved before ProjectParticle overwrites them; they become the tail of the streak.
        const float lastX = p.screenX, lastY = p.screenY;
        if (!ProjectParticle(p, RAIN_FAR_DEPTH)) return FreeWeatherParticle(pool, index);
        // The first update has no earlier projection, so the tail it stores is the cleared 0, 0.
        // The second stores a real one and brings the stage to 2, from which DrawRain shows the
        // drop.
        if (p.stage < 2) p.stage++;
        p.previousX = int32_t(lastX);
        p.previousY = int32_t(lastY);
        p.brightness = uint8_t(std::rand() & 31);
    });
}

void SpawnSnow() {
    WEATHER_POOL* pool = WeatherParticles;
    // Snow tests cover once, at the camera, and not for each flake as rain does.
    if (GamePaused == 1 || !pool || IsSheltered(CameraPosition.x, CameraPosition.y, CameraPosition.z)) return;
    for (int i = 0; i < SPAWN_ATTEMPTS && pool->count < WEATHER_PARTICLE_COUNT; i++) {
        const int index = AllocWeatherParticle(pool);
        if (index < 0) return;
        const float x = float((std::rand() & 2047) - 1024);
        const float y = float((std::rand() & 2047) - 1024);
        // Depths run from -1024 to 7167, wider than the drawn range; UpdateSnow frees the flakes
        // that fall outside it.
        const float z = float((std::rand() & 8191) - 1024);
        const VECTOR w = CameraToWorld(x, y, z);
        WEATHER_PARTICLE& p = pool->particles[index];
        p = WEATHER_PARTICLE{};
        p.x = int32_t(w.x), p.y = int32_t(w.y), p.z = int32_t(w.z);
        p.ownIndex = int16_t(index);
    }
}

void UpdateSnow() {
    WEATHER_POOL* pool = WeatherParticles;
    if (GamePaused == 1 || !pool) return;
    if (++SnowWindTimer > SnowWindPeriod) {
        SnowWindPeriod = std::rand() & 255;
        SnowWindTimer = 0;
        // Targets lie between -8 and 7 on each axis.
        SnowWindTarget.x = (std::rand() & 15) - 8;
        SnowWindTarget.z = (std::rand() & 15) - 8;
    }
    // One step every fourth tick: going from 0 to -8 takes 8 steps, about 32 ticks. This happens
    // before the empty-pool test, so the wind goes on changing without flakes.
    if ((TickCounter & 3) == 0) {
        StepWind(&SnowWind.x, SnowWindTarget.x);
        StepWind(&SnowWind.z, SnowWindTarget.z);
    }
    if (pool->count == 0) return;
    VisitParticles(pool, [pool](int index, WEATHER_PARTICLE& p) {
        p.x += SnowWind.x;
        p.y += SNOW_FALL;
        p.z += SnowWind.z;
        if (p.y > LOWEST_Y || !ProjectParticle(p, SNOW_FAR_DEPTH)) FreeWeatherParticle(pool, index);
    });
}

// ---- Drawing ----------------------------------------------------------------------------------

namespace {

GrVertex WeatherVertex(float x, float y, float r, float grey, int u, int v) {
    GrVertex vertex{};
    vertex.x = x;
    vertex.y = y;
    vertex.oow = r;
    vertex.r = vertex.g = vertex.b = grey;
    vertex.a = 255.0f;
    // Glide interpolates s/w and t/w, so texel coordinates are multiplied by the same reciprocal
    // that goes into oow.
    vertex.tmuvtx[0].sow = float(u) * r;
    vertex.tmuvtx[0].tow = float(v) * r;
    vertex.tmuvtx[0].oow = r;
    return vertex;
}

// The corners must follow each other round the quad; it is split along the diagonal from v1 to v3.
void DrawQuad(const GrVertex& v1, const GrVertex& v2, const GrVertex& v3, const GrVertex& v4) {
    RenderInterface.guDrawTriangleWithClip(&v1, &v2, &v3);
    RenderInterface.guDrawTriangleWithClip(&v1, &v3, &v4);
}

// Splashes are kept on the real screen, whatever its size.
void DrawSplashes() {
    const TEXTURE_DETAIL* t = SplashTexture;
    if (!t || GamePaused == 1) return;
    WEATHER_DRAWING drawing;
    if (!BeginWeatherDrawing(t, &drawing)) return;
    for (int k = 49; k >= 0; k--) {
        const int dx = (std::rand() & 4095) - 2048;
        const int dz = (std::rand() & 4095) - 2048;
        VECTOR ground = {CameraPosition.x + float(dx), 0.0f, CameraPosition.z + float(dz), 0.0f};
        const float h = float(GetGroundHeight(&ground));
        // Already relative to the camera, so it only needs rotating. The ground height is negated
        // because y is negative upward, and 50 lifts the splash off the ground.
        VECTOR v = {float(dx), -h - CameraPosition.y - 50.0f, float(dz), 0.0f};
        CurrentMatrix = &CameraMatrixTransposed;
        ApplyMatrixTransposed(&v);
        if (v.z < NEAR_DEPTH || v.z >= RAIN_FAR_DEPTH) continue;
        const PROJECTED s = ProjectCameraPoint(v);
        if (!(s.x > 0 && s.x < float(ScreenWidth) && s.y > 0 && s.y < float(ScreenHeight))) continue;
        // A splash is 32 world units wide, cut to whole pixels: a scale of 0.5 gives 16.
        const float q = float(int(32.0f * s.scale));
        const float grey = float((std::rand() & 31) + 40);
        // Every other splash is mirrored left to right for variety.
        const bool odd = k & 1;
        const int leftU = odd ? t->u : t->width, rightU = odd ? t->width : t->u;
        DrawQuad(WeatherVertex(s.x, s.y, s.reciprocal, grey, leftU, t->v),
                 WeatherVertex(s.x + q, s.y, s.reciprocal, grey, rightU, t->v),
                 WeatherVertex(s.x + q, s.y + q, s.reciprocal, grey, rightU, t->height),
                 WeatherVertex(s.x, s.y + q, s.reciprocal, grey, leftU, t->height));
    }
    EndWeatherDrawing(drawing);
}

}  // namespace

void DrawRain() {
    WEATHER_POOL* pool = WeatherParticles;
    if (!pool || pool->count == 0 || !RenderInterfaceReady) return;
    // Splashes set up and restore their own render state, so they must finish before the rain
    // texture is selected.
    DrawSplashes();
    const TEXTURE_DETAIL* t = RainTexture;
    WEATHER_DRAWING drawing;
    if (!t || !BeginWeatherDrawing(t, &drawing)) return;
    // Streak width follows the resolution: 640 pixels across give 2.
    const float w = float(ScreenWidth >> 8);
    VisitParticles(pool, [&](int, WEATHER_PARTICLE& p) {
        if (p.stage != 2) return;
        // The tail gets half the head's brightness: a stored 10 gives 50 at the head and 25 at the
        // tail.
        const float r = p.depthReciprocal, c = float(40 + p.brightness), old = c / 2;
        const float px = float(p.previousX), py = float(p.previousY);
        DrawQuad(WeatherVertex(p.screenX, p.screenY, r, c, t->u, t->v),
                 WeatherVertex(p.screenX + w, p.screenY, r, c, t->width, t->v),
                 WeatherVertex(px + w, py, r, old, t->width, t->height), WeatherVertex(px, py, r, old, t->u, t->height));
    });
    EndWeatherDrawing(drawing);
}

void DrawSnow() {
    WEATHER_POOL* pool = WeatherParticles;
    const TEXTURE_DETAIL* t = SnowTexture;
    if (!pool || pool->count == 0 || !t || !RenderInterfaceReady) return;
    WEATHER_DRAWING drawing;
    if (!BeginWeatherDrawing(t, &drawing)) return;
    VisitParticles(pool, [&](int, WEATHER_PARTICLE& p) {
        // A flake is 16 world units across, so it shrinks with distance.
        const float r = p.depthReciprocal, d = FocalLength * r * 16.0f, x = p.screenX, y = p.screenY;
        const GrVertex v1 = WeatherVertex(x, y, r, 255, t->u, t->v), v2 = WeatherVertex(x + d, y, r, 255, t->width, t->v);
        const GrVertex v3 = WeatherVertex(x + d, y + d, r, 255, t->width, t->height);
        const GrVertex v4 = WeatherVertex(x, y + d, r, 255, t->u, t->height);
        RenderInterface.guDrawTriangleWithClip(&v3, &v1, &v2);
        RenderInterface.guDrawTriangleWithClip(&v4, &v1, &v3);
    });
    EndWeatherDrawing(drawing);
}
