// A small street drawn from a camera through the Glide stand-in: the ground, buildings at a
// quarter turn and at an angle, a lamp lit only at night, a ground shadow, and the sky behind
// everything, lit by the level's light at day, at night and at dawn. The pixels asserted
// beside each comparison say what the picture must show.
#include "mapdraw_fixture.h"
#include "world/sky.h"

namespace mapdraw {
namespace {

constexpr uint16_t AXIS_PLANES = 0x30;
constexpr uint16_t GROUND_SHADOW = 0x800;
constexpr uint32_t NIGHT_ONLY = 0x800;
constexpr uint8_t FLAT_QUAD = 1;
constexpr uint8_t LIT_FLAT_QUAD = 17;

using Corner = std::array<float, 3>;

// One flat quad; the eye must lie on the side opposite the normal to see it.
MODEL_SPEC Quad(std::array<Corner, 4> corners, PLANE plane, std::array<uint8_t, 3> colour, uint8_t type = FLAT_QUAD,
                uint16_t flags = 0) {
    MODEL_SPEC spec;
    for (const Corner& c : corners) spec.model.vertices.push_back(c);
    spec.model.planes = {plane};
    spec.model.normals = {{plane.nx, plane.ny, plane.nz}};
    PackedPolygon p;
    p.type = type;
    p.colours[0] = colour;
    spec.model.polygons = {p};
    spec.model.flags = flags;
    return spec;
}

// The sky's four walls around the camera; the one ahead along +z is a light blue.
std::vector<MODEL_SPEC> SkyWalls() {
    const float d = 6000, h = 5000;
    return {
        Quad({{{-d, -h, d}, {d, -h, d}, {d, 200, d}, {-d, 200, d}}}, {0, 0, 1, d}, {110, 160, 230}),
        Quad({{{d, -h, -d}, {d, -h, d}, {d, 200, d}, {d, 200, -d}}}, {1, 0, 0, d}, {90, 140, 210}),
        Quad({{{-d, -h, -d}, {d, -h, -d}, {d, 200, -d}, {-d, 200, -d}}}, {0, 0, -1, d}, {90, 140, 210}),
        Quad({{{-d, -h, -d}, {-d, -h, d}, {-d, 200, d}, {-d, 200, -d}}}, {-1, 0, 0, d}, {90, 140, 210}),
    };
}

MODEL_SPEC Building(std::array<uint8_t, 3> colour, float half) {
    MODEL_SPEC spec = Box(0x0001 | AXIS_PLANES, 0, half, LIT_FLAT_QUAD);
    for (PackedPolygon& p : spec.model.polygons) p.colours[0] = colour;
    return spec;
}

class MapPicture : public MapScene {
protected:
    // Models 0-3 the sky; 4 the ground; 5 and 6 buildings; 7 the night lamp; 8 a shadow.
    SCENE Street() {
        SCENE scene;
        scene.models = SkyWalls();
        const float g = 1500;
        scene.models.push_back(Quad({{{-g, 0, -g}, {g, 0, -g}, {g, 0, g}, {-g, 0, g}}}, {0, 1, 0, 0}, {90, 90, 80}));
        scene.models.push_back(Building({200, 180, 150}, 300));
        scene.models.push_back(Building({150, 60, 50}, 250));
        MODEL_SPEC lamp = Box(0, NIGHT_ONLY, 60);
        for (PackedPolygon& p : lamp.model.polygons) p.colours[0] = {255, 240, 120};
        scene.models.push_back(lamp);
        scene.models.push_back(Quad({{{-400, 0, -400}, {400, 0, -400}, {400, 0, 400}, {-400, 0, 400}}}, {0, 1, 0, 0},
                                    {20, 20, 20}, FLAT_QUAD, GROUND_SHADOW));
        for (int32_t dz = 0; dz <= 3; dz++)
            for (int32_t dx = -1; dx <= 1; dx++) scene.objects.push_back({CENTRE + dx, CENTRE + dz, 4});
        scene.objects.push_back({CENTRE, CENTRE + 2, 5, -300.0f, 1024, false, {}, -900.0f, 0.0f});
        scene.objects.push_back({CENTRE, CENTRE + 3, 6, -250.0f, 300, false, {}, 900.0f, 0.0f});
        scene.objects.push_back({CENTRE, CENTRE + 1, 7, -400.0f, 0, false, {}, 300.0f, 0.0f});
        scene.objects.push_back({CENTRE, CENTRE + 1, 8, 0.0f, 0, false, {}, -300.0f, 0.0f});
        scene.light = {0.5f, 0.6f, -0.6f};
        scene.ambient = 0.4f;
        return scene;
    }

    Picture DrawStreet() {
        Load(Street());
        PlaceCamera(CENTRE, CENTRE, 0, 100);
        CameraPosition.z -= 1200.0f;
        InitMapRegions();
        SetupSky();
        ClearScreen();
        DrawFrame();
        DrawDeferredModels();
        DrawSky();
        DrawLateModels();
        return Frame();
    }
};

struct Rgb5 {
    int r, g, b;
};
Rgb5 Channels(uint16_t p) { return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3}; }

TEST_F(MapPicture, TheStreetByDay) {
    const Picture frame = DrawStreet();
    EXPECT_TRUE(MatchesPicture("world_map_day", frame));
    const Rgb5 sky = Channels(frame.At(160, 5));
    EXPECT_GT(sky.b, sky.r) << "the sky fills the top, behind everything";
    EXPECT_GT(sky.b, 150);
    EXPECT_EQ(frame.At(200, 15), frame.At(160, 5)) << "no night lamp by day";
    EXPECT_LT(Channels(frame.At(115, 72)).r, Channels(frame.At(115, 120)).r - 40) << "the shadow darkens the ground";
    EXPECT_GT(Channels(frame.At(85, 30)).r, 60) << "the building in daylight";
}

TEST_F(MapPicture, TheStreetAtNight) {
    Night = 1;
    const Picture frame = DrawStreet();
    EXPECT_TRUE(MatchesPicture("world_map_night", frame));
    const Rgb5 lamp = Channels(frame.At(200, 15));
    EXPECT_GT(lamp.r, 200);
    EXPECT_GT(lamp.g, 200);
    EXPECT_LT(lamp.b, 150);
    EXPECT_EQ(frame.At(115, 72), frame.At(115, 120)) << "no ground shadows at night";
    EXPECT_LT(Channels(frame.At(85, 30)).r, 30) << "the building in the night's light";
}

TEST_F(MapPicture, TheStreetAtDawn) {
    Dawn = 1;
    const Picture frame = DrawStreet();
    EXPECT_TRUE(MatchesPicture("world_map_dawn", frame));
    EXPECT_EQ(frame.At(200, 15), frame.At(160, 5)) << "the night is over for the lamps";
    EXPECT_LT(Channels(frame.At(85, 30)).r, 30) << "the light starts from the night's";
}

}  // namespace
}  // namespace mapdraw
