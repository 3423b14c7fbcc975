// The motion-capture cut-scene: the figures that walk between the player's car and a point in
// the street while a special camera watches.
#pragma once

#include <cstdint>

constexpr int MOCAP_FIGURE_COUNT = 4;

struct MOCAP_FIGURE {
    uint8_t state;  // 1 moving, 0 arrived
    uint8_t gait;   // 1 walk, 2 run
    uint16_t startDelay;
    int32_t frame;
    float x, y, z, w;
};
static_assert(sizeof(MOCAP_FIGURE) == 24);

struct MOCAP_SCENE {
    int32_t PathLength;
    float CameraEnd[3];
    float CameraEndFocal;
    int32_t LeadDistance;
    int32_t SceneStartHeight;
    int32_t SceneCameraHeight;
    MOCAP_FIGURE Figures[MOCAP_FIGURE_COUNT];
    int32_t MocapSceneActive;
    float EndPoint[4];
    float TargetPoint[4];
    int32_t DropOff;  // 0 pick-up, 1 drop-off, 2 walk
    int32_t Run;
    int32_t DoorAxis;  // 0: start positions spread along x, otherwise along z
    float CameraStartFocal;
    int32_t CurrentFigure;
    float CameraStart[3];
    int32_t CameraPointCount;
    int32_t CutToCar;
    float StartPoint[4];
    int32_t MocapSceneRequest;
    int32_t FigureCount;
    int32_t EndDelay;
    int32_t CarPointAhead;
    float ReplayCarOffset[2];  // x, z
};

extern MOCAP_SCENE MocapScene;

// The car point nearer the start becomes the target; the path length (start to end point for
// a walk).
int32_t ChooseSceneSide();
void StartMocapScene();
// The camera of camera mode 7 while a scene is active.
void UpdateSceneCamera();
