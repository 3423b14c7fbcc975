// The career's own jobs, the motel's free drives and the other cities' driving games.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t KIT_PICK_UP_MISSION = 4;  // the cut-scene
constexpr int32_t KIT_BOMB_MISSION = 5;     // the crates and the bomb box, from the pick-up's end
constexpr int32_t KIT_PAYBACK_MISSION = 6;  // the gang car and the civilian-car targets
constexpr int32_t KIT_STREET_RACE_MISSION = 7;  // the checkpoint race against a rival
constexpr int32_t KIT_FRIGHTENERS_MISSION = 8;  // the scare, the roadblocks and a drop-off scene
constexpr int32_t KIT_SF_JOB_MISSION = 10;  // the helicopter
constexpr int32_t KIT_LA_JOB_MISSION = 20;
constexpr int32_t KIT_NY_JOB_MISSION = 30;

struct CAREER_SCRIPT {
    int32_t number;
    int city;  // 0 Miami ... 3 New York, 5 the training level
    std::string text;
    std::string trailName, trailBytes;  // the trail file a placed game loads, or empty
};

std::vector<CAREER_SCRIPT> BuildCareerScripts();
