// The sample city's pedestrians: four jointed figures of boxes (each a base model followed by
// its body parts, numbered as the skeleton's leaves say), their texture block and its five
// palettes, and the motion files the figures play, made procedurally.
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/city_meshes.h"
#include "vehicles/mocap.h"

constexpr int PED_FIGURES = 4;
constexpr int PED_PARTS = 11;  // models per figure
constexpr int PED_HEAD_PART = 2;
constexpr int PED_BONES = 11;
// The figures' texels sit on this 8-bit page and are drawn with these palettes.
constexpr uint8_t PED_TEXTURE_PAGE = CITY_PAGE_WALLS_B;
constexpr int PED_PALETTE_SLOTS[] = {14, 26, 28, 29, 30};

// Appends the 44 figure models to the city's list.
void AddPedestrianModels(std::vector<CITY_MESH>& models);
// Paints the figures' texels and adds their palettes (after the city's own pages exist).
void AddPedestrianTextures();

// One motion file in memory before it is encoded.
struct MCD_SPEC {
    bool hasSkeleton = true;
    int32_t bones = PED_BONES;
    std::vector<std::array<float, 3>> offsets;  // per bone
    std::vector<MOCAP_ENTRY> hierarchy;          // 48 entries
    struct FRAME {
        std::array<float, 3> root;
        std::vector<std::array<float, 4>> rotations;  // x, y, z, w per bone
    };
    std::vector<FRAME> frames;
};
enum PED_MOTION { PED_MOTION_WALK, PED_MOTION_RUN, PED_MOTION_DIVE, PED_MOTION_SIT, PED_MOTION_JUMP };
MCD_SPEC BuildPedestrianMotion(PED_MOTION motion);
std::vector<uint8_t> EncodeMCD(const MCD_SPEC& spec);
// "WALK.MCD", "RUN.MCD", "DIVE.MCD", "SITTING.MCD" and "KORBJUMP.MCD" in the directory.
int WritePedestrianMotion(const char* outDir);
