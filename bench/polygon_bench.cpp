// Speed of the model drawing and the polygon routines: a scene of a few thousand polygons of
// small cubes drawn through the host's "glide2x.dll", and the routines alone on one model.
// Run with VARNIX_HEADLESS=1.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/polygon/polygons.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "world/models.h"

namespace {

// The unpacked form of a cube of lit quads of the type, laid out as the level loader leaves it.
std::vector<uint8_t> BuildCube(uint8_t type) {
    const POLYGON_LAYOUT layout = LayoutOfType(type);
    const int polygons = 6, vertices = 8;
    // Everything sits in one block: header, 8 vertices, 6 planes, 6 normals, then the polygons.
    // Past the header the planes start at 128, the normals at 224 and the polygons at 320. The
    // pointers set below aim into this block; moving the vector keeps them valid, but a copy's
    // pointers would still aim at the first block.
    std::vector<uint8_t> bytes(size_t(MODEL_HEADER_BYTES + 16 * vertices + 16 * polygons + 16 * polygons +
                                      layout.size * polygons));
    MODEL* m = reinterpret_cast<MODEL*>(bytes.data());
    m->sharedModel = OWN_GEOMETRY;
    m->flags = MODEL_LIT | MODEL_FIXED_UP;
    m->vertexCount = vertices;
    m->polygonCount = polygons;
    m->normalCount = polygons;
    // The corners lie 100 * sqrt(3) = 173.2 from the centre, rounded up here.
    m->radius = 174;
    uint8_t* at = bytes.data() + MODEL_HEADER_BYTES;
    m->vertices = reinterpret_cast<VECTOR*>(at);
    for (int i = 0; i < vertices; i++)
        m->vertices[i] = {(i & 1) ? 100.0f : -100.0f, (i & 2) ? 100.0f : -100.0f, (i & 4) ? 100.0f : -100.0f, 1};
    m->planes = reinterpret_cast<PLANE*>(at + 16 * vertices);
    m->normals = reinterpret_cast<VECTOR*>(at + 16 * vertices + 16 * polygons);
    m->polygons = at + 16 * vertices + 32 * polygons;
    // Bits 0, 1 and 2 of a vertex number choose the sign of x, y and z. Face 0 takes the four
    // vertices with bit 0 set, all at x = 100, in agreement with row 0 of the normals.
    const std::array<int, 4> corners[6] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < polygons; f++) {
        // Planes and normals are stored pointing inwards. A point p of the face meets n . p = d:
        // on face 0, -1 * 100 = -100.
        m->planes[f] = {-normals[f][0], -normals[f][1], -normals[f][2], -100};
        m->normals[f] = {-normals[f][0], -normals[f][1], -normals[f][2], 1};
        uint8_t* p = m->polygons + f * layout.size;
        p[0] = type;
        p[1] = POLYGON_OWNS_PLANE;
        std::memcpy(p + 4, &f, 4);
        for (int k = 0; k < 4; k++) {
            std::memcpy(p + 8 + 4 * k, &corners[f][size_t(k)], 4);
            // An offset of 0 means that the type has no normals. Otherwise all four corners name
            // the face's one normal, which keeps the face flat.
            if (layout.normals) std::memcpy(p + layout.normals + 4 * k, &f, 4);
        }
        float* colour = PolygonFloats(p, layout.colour);
        for (int c = 0; c < 3 * layout.colours; c++) colour[c] = 180;
    }
    return bytes;
}

struct Scene {
    Scene() {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        ScreenWidth = 640;
        ScreenHeight = 480;
        ViewWindowScale = 1.0f;
        // Each step runs only if the one before returned 1, so ready is true only with the screen
        // open.
        ready = SelectRenderDevice(0, 0, 0) == 1 && InitRenderHardware() == 1 && OpenScreen(nullptr, 1, 0) == 1;
        CameraPosition = {0, 0, 0, 0};
        CameraAngles = {0, 0, 0};
        UpdateCameraMatrix();
        SetupViewFrustum();
        LightDirection = {0, 0.6f, 0.8f, 0};
    }
    ~Scene() {
        // Only a screen that was opened is closed, and that before the devices are shut down.
        if (ready) CloseScreen();
        ShutdownRenderDevices();
    }
    bool ready = false;
};

// 20 x 25 cubes of lit flat quads, 3000 polygons, about half of them facing the camera.
void BM_DrawCubeScene(benchmark::State& state) {
    Scene scene;
    if (!scene.ready) return state.SkipWithError("no Glide board");
    std::vector<uint8_t> cube = BuildCube(uint8_t(state.range(0)));
    MODEL* m = reinterpret_cast<MODEL*>(cube.data());
    const ANGLES angles{200, 300, 0};
    MATRIX turn;
    MatrixFromAngles(&turn, &angles);
    int64_t polygons = 0;
    for (auto _ : state) {
        ClearScreen();
        for (int row = 0; row < 20; row++)
            for (int column = 0; column < 25; column++) {
                const float position[3] = {float(column - 12) * 250.0f, float(row - 10) * 250.0f, 6000.0f};
                DrawModel(m, &turn, position, 0);
                // Counts the polygons handed over, 6 a cube and 3000 a frame, including those that
                // face away.
                polygons += m->polygonCount;
            }
    }
    state.counters["polygons/s"] = benchmark::Counter(double(polygons), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawCubeScene)->Arg(17)->Arg(19)->Arg(23)->Unit(benchmark::kMillisecond);

}  // namespace
