// The map drawing's cost at 640 x 480 through the Glide stand-in: a city block of 40 x 40 map
// cells with a building on every cell and the ground under them, drawn with the sky from fixed
// cameras at the block's centre, one frame after another.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "datakit/level_writer.h"
#include "datakit/map_lumps.h"
#include "datakit/model_writer.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/maths.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "world/map.h"
#include "world/mapdraw.h"
#include "world/models.h"
#include "world/spans.h"

namespace {

// Measures the time to draw whole frames of a small made-up city from a camera that stands still.
// CityModels and CityMap encode the city as lump bytes in memory, and OpenCity passes them through
// Feed to the engine's loaders once the tables, the screen and the device are set up. What they
// load lives in the engine's globals, so OpenCity has to succeed before a frame is drawn. Each run
// then sets only the camera and repeats the drawing calls.
constexpr int32_t SIDE = 40;

// The loaders read from a FILE*, so the bytes go through a temporary file, rewound so that reading
// starts at the first byte. Without such a file the result is 0, which OpenCity takes as failure.
int Feed(LUMP_READER reader, const LUMP_BYTES& bytes) {
    FILE* file = std::tmpfile();
    if (!file) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    const int result = reader(file, int32_t(bytes.size()));
    std::fclose(file);
    return result;
}

// Cells are 3000 wide and the block is centred on 0: cell 0 gives -58500, cell 20 gives 1500 and
// cell 39 gives 58500.
float CellCentre(int32_t cell) { return float(cell * 3000 - SIDE * 1500 + 1500); }

PackedModelSpec Coloured(PackedModelSpec spec, uint16_t flags, uint8_t shade) {
    spec.flags = flags;
    for (PackedPolygon& p : spec.polygons) p.colours[0] = {shade, uint8_t(shade / 2 + 60), uint8_t(255 - shade)};
    return spec;
}

// Models 0-3 the sky (inside-out boxes), 4 the ground, 5-9 buildings of several sizes.
LUMP_BYTES CityModels() {
    std::vector<std::vector<uint8_t>> records;
    for (int i = 0; i < 4; i++) {
        PackedModelSpec sky = Coloured(CubeModel(1, 8000.0f), 0, 180);
        // Negating all four numbers keeps the plane where it is and turns its facing round.
        for (PLANE& plane : sky.planes) plane = {-plane.nx, -plane.ny, -plane.nz, -plane.d};
        records.push_back(WritePackedModel(sky));
    }
    PackedModelSpec ground = Coloured(CubeModel(1, 1500.0f), 0, 90);
    for (auto& v : ground.vertices) v[1] = v[1] > 0 ? 10.0f : 0.0f;
    records.push_back(WritePackedModel(ground));
    for (int b = 0; b < 5; b++)
        records.push_back(WritePackedModel(Coloured(CubeModel(17, 250.0f + 120.0f * float(b)), 0x0031, uint8_t(60 + 35 * b))));
    return WriteModelLump(records);
}

LUMP_BYTES CityMap() {
    MAP_REGION_SPEC region;
    region.firstLinks.assign(size_t(SIDE * SIDE), CELL_LINK_END);
    for (int32_t z = 0; z < SIDE; z++) {
        for (int32_t x = 0; x < SIDE; x++) {
            const int32_t cell = x + z * SIDE, model = 5 + (x * 7 + z * 3) % 5;
            // The same formula as in CityModels, so that y = -half rests the building on the
            // ground at 0. For x = 1, z = 0 the model is 5 + 7 % 5 = 7 and half is 490.
            const float half = 250.0f + 120.0f * float(model - 5);
            region.objects.push_back({4, false, CellCentre(x), 0.0f, CellCentre(z), 0});
            region.objects.push_back({uint16_t(model), false, CellCentre(x) + 600.0f, -half, CellCentre(z) + 600.0f,
                                      int16_t((cell % 3) * 1024 + (cell % 2) * 300)});
            // Each cell has a chain of two links. Cell 3 starts at link 6, which names object 6
            // and leads to link 7, which names object 7 and ends the chain. This relies on objects
            // and links being added in cell order, two a cell.
            region.firstLinks[size_t(cell)] = uint16_t(region.links.size());
            region.links.push_back({uint16_t(2 * cell), uint16_t(region.links.size() + 1)});
            region.links.push_back({uint16_t(2 * cell + 1), CELL_LINK_END});
        }
    }
    MAP_LUMP_SPEC spec{MakeMapHeader(SIDE, SIDE, SIDE), {}, {region}};
    spec.header.light[0] = 0.4f;
    spec.header.light[1] = 0.7f;
    spec.header.light[2] = -0.6f;
    return EncodeMapLump(spec);
}

bool OpenCity() {
    setenv("VARNIX_HEADLESS", "1", 0);
    for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
    ScreenWidth = 640;
    ScreenHeight = 480;
    ViewWindowScale = 1.0f;
    SelectRenderDevice(0, 0, 0);
    int glide = -1;
    for (int i = 0; i < RenderDeviceCount && glide < 0; i++)
        if (RenderDevices[i].type == RENDER_DEVICE_GLIDE) glide = i;
    if (glide < 0 || SelectRenderDevice(uint32_t(glide), 0, 0) != 1 || InitRenderHardware() != 1) return false;
    if (OpenScreen(nullptr, 1, 0) != 1 || !BuildRotationTable(1)) return false;
    InvCellSize = 1.0f / 3000.0f;
    ResetTextureCache();
    FrustumSpanTable = BuildFrustumTable();
    FrustumSpans = &FrustumSpanTable;
    BuildDrawSpans();
    ActiveSpanTable = MainSpanTable;
    AllocRegionData();
    AllocRoadTiles();
    if (Feed(LoadModels, CityModels()) != 1 || Feed(LoadMapCells, CityMap()) != 1) return false;
    Cars[PLAYER_CAR].position[0] = 0;
    Cars[PLAYER_CAR].position[2] = 0;
    CameraPosition = {0, -400, 0, 0};
    InitMapRegions();
    SetupSky();
    return true;
}

void BM_DrawMapAt640x480(benchmark::State& state) {
    // The library calls this function for each heading and again while it settles the iteration
    // count; the static opens the city once and keeps the answer.
    static const bool open = OpenCity();
    if (!open) {
        state.SkipWithError("the Glide stand-in or the city did not open");
        return;
    }
    const int16_t heading = int16_t(state.range(0));
    CameraPosition = {CellCentre(SIDE / 2), -400, CellCentre(SIDE / 2), 0};
    CameraAngles = {60, heading, 0};
    UpdateCameraMatrix();
    SetupViewFrustum();
    for (auto _ : state) {
        ClearScreen();
        RenderFrameCount++;
        DrawMap(0);
        DrawMap(1);
        DrawDeferredModels();
        DrawSky();
        DrawLateModels();
        // Waits until the board has drawn what was queued, so that the work counts in this
        // iteration's time.
        RenderInterface.grSstIdle();
    }
    state.counters["frames/s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawMapAt640x480)->Arg(0)->Arg(512)->Arg(1024)->Arg(2900)->Unit(benchmark::kMillisecond);

}  // namespace
