// A small city for the map drawing: one region of 40 x 40 map cells with objects placed in
// cells, its models, a PVS where a test asks for one, the data kit's frustum table, and the
// camera opened on the Glide stand-in at 320 x 240. Every part goes through the level's own
// readers (lumps 1, 2 and 14, "FRUSTRUM.DAT"'s table) and the real span and map builders.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <utility>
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
#include "platform/general.h"
#include "platform/maths.h"
#include "roads_fixture.h"
#include "support/picture.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "world/lighting.h"
#include "world/map.h"
#include "world/mapdraw.h"
#include "world/models.h"
#include "world/smashables.h"
#include "world/spans.h"

namespace mapdraw {

constexpr int32_t SIDE = 40;
constexpr int32_t CENTRE = 20;

struct OBJECT_SPEC {
    int32_t cellX, cellZ;
    uint16_t model;
    float y = 0.0f;
    int16_t rotation = 0;
    bool hidden = false;
    // Further cells whose chains also name this object.
    std::vector<std::pair<int32_t, int32_t>> alsoIn = {};
    float dx = 0.0f, dz = 0.0f;  // from the cell's centre
};

struct MODEL_SPEC {
    PackedModelSpec model;
    uint32_t attributes = 0;
};

struct SCENE {
    std::vector<MODEL_SPEC> models;
    std::vector<OBJECT_SPEC> objects;
    // Window maps by cell index within the region; the other cells see everything.
    std::map<int32_t, PVS_WINDOW> windows;
    // Regions in a row along x; only region 0 holds objects.
    int32_t regionsAcross = 1;
    // The level's light, as the map header gives it.
    float ambient = 0.5f;
    std::array<float, 3> light = {0.0f, -1.0f, 0.0f};
};

// Across a map of that many cells (the loaded map's by default).
inline float CellCentreX(int32_t cellX, int32_t across = MapCellsAcross) {
    return float(cellX * 3000 - across * 1500 + 1500);
}
inline float CellCentreZ(int32_t cellZ) { return float(cellZ * 3000 - SIDE * 1500 + 1500); }

inline LUMP_BYTES ModelLump(const std::vector<MODEL_SPEC>& models) {
    std::vector<std::vector<uint8_t>> records;
    for (const MODEL_SPEC& m : models) {
        // The unpacker lays the models end to end, so each one's run-time size is kept a
        // multiple of 8 (with byte-block padding) for the next to stay aligned.
        PackedModelSpec spec = m.model;
        for (;;) {
            records.push_back(WritePackedModel(spec));
            MODEL_ERROR error{};
            if (MeasurePackedModel(records.back().data(), records.back().size(), &error) % 8 == 0) break;
            records.pop_back();
            spec.byteBlock.push_back(0);
        }
        Put32(records.back(), 8, m.attributes);
    }
    return WriteModelLump(records);
}

inline MAP_LUMP_SPEC MapLump(const SCENE& scene) {
    MAP_REGION_SPEC region;
    region.firstLinks.assign(size_t(SIDE * SIDE), CELL_LINK_END);
    std::map<int32_t, std::vector<uint16_t>> chains;
    for (size_t j = 0; j < scene.objects.size(); j++) {
        const OBJECT_SPEC& o = scene.objects[j];
        region.objects.push_back({o.model, o.hidden, CellCentreX(o.cellX, SIDE * scene.regionsAcross) + o.dx, o.y, CellCentreZ(o.cellZ) + o.dz,
                                  o.rotation});
        chains[o.cellX + o.cellZ * SIDE].push_back(uint16_t(j));
        for (const auto& [x, z] : o.alsoIn) chains[x + z * SIDE].push_back(uint16_t(j));
    }
    for (const auto& [cell, objects] : chains) {
        region.firstLinks[size_t(cell)] = uint16_t(region.links.size());
        for (size_t i = 0; i < objects.size(); i++) {
            const bool last = i + 1 == objects.size();
            region.links.push_back({objects[i], last ? CELL_LINK_END : uint16_t(region.links.size() + 1)});
        }
    }
    MAP_LUMP_SPEC spec{MakeMapHeader(SIDE * scene.regionsAcross, SIDE, SIDE), {}, {region}};
    for (int32_t r = 1; r < scene.regionsAcross; r++) spec.regions.push_back({});
    spec.header.ambient = scene.ambient;
    for (int k = 0; k < 3; k++) spec.header.light[k] = scene.light[size_t(k)];
    return spec;
}

class MapScene : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ViewWindowScale = 1.0f;
        FogOn = Night = Dawn = Dusk = Raining = 0;
        MotelActive = 0;
        CurrentCity = 2;
        CameraMode = CAMERA_CHASE;
        TranslucencyEnabled = 1;
        ShadowsEnabled = 1;
        // As a fresh program has it, so that opening the screen gives the engine's own default
        // whatever an earlier test set.
        DrawDistance = 0.0f;
        CameraZoomEnabled = 0;
        SelectRenderDevice(0, 0, 0);
        int glide = -1;
        for (int i = 0; i < RenderDeviceCount && glide < 0; i++)
            if (RenderDevices[i].type == RENDER_DEVICE_GLIDE) glide = i;
        ASSERT_GE(glide, 0);
        ASSERT_EQ(SelectRenderDevice(uint32_t(glide), 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        ASSERT_NE(BuildRotationTable(1), nullptr);
        InvCellSize = 1.0f / 3000.0f;
        ResetTextureCache();
        FrustumSpanTable = BuildFrustumTable();
        FrustumSpans = &FrustumSpanTable;
        BuildDrawSpans();
        ASSERT_NE(MainSpanTable, nullptr);
        ActiveSpanTable = MainSpanTable;
        ClearDynamicLights();
        MirrorPass = 0;
    }
    void TearDown() override {
        FreeMapRegions();
        FreeRegionData();
        FreeRoadTiles();
        FreeModelArena();
        FreeMemory(VisibilityBlock);
        VisibilityBlock = nullptr;
        FreeMemory(MainSpanTable);
        MainSpanTable = ActiveSpanTable = nullptr;
        FreeRotationTable();
        CloseScreen();
        ShutdownRenderDevices();
        for (uint8_t& enabled : ModelEnabled) enabled = 1;
        Night = 0;
    }

    // Reads the scene's lumps as a level load does; the light is the header's.
    void Load(const SCENE& scene) {
        AllocRegionData();
        AllocRoadTiles();
        ASSERT_EQ(FeedLump(LoadModels, ModelLump(scene.models)).result, 1);
        ASSERT_EQ(FeedLump(LoadMapCells, EncodeMapLump(MapLump(scene))).result, 1);
        if (!scene.windows.empty()) {
            std::vector<std::vector<PVS_WINDOW>> pvs(1, std::vector<PVS_WINDOW>(size_t(SIDE * SIDE)));
            for (const auto& [cell, window] : scene.windows) pvs[0][size_t(cell)] = window;
            ASSERT_EQ(FeedLump(LoadVisibility, EncodeVisibilityLump(pvs)).result, 1);
        }
    }

    // The camera at the centre of a cell, eye height above the ground, looking along heading;
    // the player's car beside it streams the map.
    static void PlaceCamera(int32_t cellX, int32_t cellZ, int16_t heading, int16_t pitch = 0, float height = 300.0f) {
        Cars[PLAYER_CAR].position[0] = int32_t(CellCentreX(cellX));
        Cars[PLAYER_CAR].position[2] = int32_t(CellCentreZ(cellZ));
        CameraPosition = {CellCentreX(cellX), -height, CellCentreZ(cellZ), 0};
        CameraAngles = {pitch, heading, 0};
        UpdateCameraMatrix();
        SetupViewFrustum();
    }

    // The tick's pass and the frame's, in a new frame.
    static void DrawFrame() {
        RenderFrameCount++;
        TransformStamp++;
        DrawMap(0);
        DrawMap(1);
    }

    static std::vector<CELL_OBJECT*> Listed(const DRAW_LIST& list) {
        return std::vector<CELL_OBJECT*>(list.objects, list.objects + list.count);
    }

    // The region object j of slot 0.
    static CELL_OBJECT* Object(int32_t j) { return &CellObjects[StaticObjectCount + j]; }

    static Picture Frame() {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr),
                                      int(info.lfb.strideInBytes / 2), 0, 0, 320, 240);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }

    TestDirectory directory;
};

// A flat-shaded box of one model-flag set.
inline MODEL_SPEC Box(uint16_t flags, uint32_t attributes = 0, float half = 200.0f, uint8_t type = 1) {
    MODEL_SPEC spec{CubeModel(type, half), attributes};
    spec.model.flags = flags;
    return spec;
}

}  // namespace mapdraw
