// The cut-scene's set-up: its points, figures, camera and the wait for it to end.
#include "missions/cutscene.h"
#include "missions/interpreter_ops.h"
#include "vehicles/cars.h"
#include "vehicles/script_cars.h"

// Fills MocapScene, the shared description of one cut-scene, piece by piece from script
// instructions: points, figures, gait, heights and two camera positions. Setting these starts
// nothing; RunActivateScene raises a request, and RunWaitForScene then holds the script while the
// request or the scene is live. Order matters where a handler reads what an earlier one stored:
// the replay-car offset must be set before the replay position is used. Both camera instructions
// go through SetSceneCamera, which also counts them.
constexpr float FOCAL_SCALE = 3.86f;
// Equals a script focal length of 100 after scaling: 100 * 3.86 = 386.
constexpr float DEFAULT_FOCAL_LENGTH = 386.0f;
constexpr int32_t SMALLEST_FOCAL = 50;
constexpr int32_t LARGEST_FOCAL = 200;
constexpr int32_t CAMERA_HEIGHT_OFFSET = 200;

static void SetScenePoint(float* point, float x, float y, float z) {
    point[0] = x;
    point[1] = y;
    point[2] = z;
}

static void SetScenePointFromOperands(float* point, const SCRIPT_INSTRUCTION* instruction) {
    SetScenePoint(point, float(GetOperand(instruction, 0)), float(GetOperand(instruction, 1)),
                  float(GetOperand(instruction, 2)));
}

static int32_t RunSetStartCoord(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    SetScenePointFromOperands(MocapScene.StartPoint, instruction);
    return SCRIPT_OK;
}

static int32_t RunSetEndCoord(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    SetScenePointFromOperands(MocapScene.EndPoint, instruction);
    return SCRIPT_OK;
}

// Start and end become the same point. A later start or end instruction moves just one of them.
static int32_t RunSetDoorCoord(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    SetScenePointFromOperands(MocapScene.StartPoint, instruction);
    SetScenePointFromOperands(MocapScene.EndPoint, instruction);
    return SCRIPT_OK;
}

// Where the chase ended, moved by the replay-car offset.
static int32_t RunUseReplayCarPosition(const SCRIPT_INSTRUCTION*, int32_t*) {
    // The offset has two parts, for x and z, so its element 1 pairs with element 2 of the
    // position; the height is taken unchanged. A car that ended at x 1000 with an offset of 50
    // gives 1050. The sum is made now, so changing the offset afterwards does not move the points.
    const float x = ReplayCarPosition[0] + MocapScene.ReplayCarOffset[0];
    const float z = ReplayCarPosition[2] + MocapScene.ReplayCarOffset[1];
    SetScenePoint(MocapScene.StartPoint, x, ReplayCarPosition[1], z);
    SetScenePoint(MocapScene.EndPoint, x, ReplayCarPosition[1], z);
    return SCRIPT_OK;
}

static int32_t RunReplayCarOffset(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    MocapScene.ReplayCarOffset[0] = float(GetOperand(instruction, 0));
    MocapScene.ReplayCarOffset[1] = float(GetOperand(instruction, 1));
    return SCRIPT_OK;
}

static int32_t RunSetDoorAxis(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    MocapScene.DoorAxis = GetOperand(instruction, 0);
    return SCRIPT_OK;
}

static int32_t RunSetFigureCount(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    MocapScene.FigureCount = GetOperand(instruction, 0);
    return SCRIPT_OK;
}

static int32_t RunSetGait(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    // Serves both gait opcodes: the run opcode stores 1, the walk opcode 0.
    MocapScene.Run = instruction->opcode == OP_MCS_SETRUN;
    return SCRIPT_OK;
}

static int32_t RunSetStartHeight(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    const int32_t height = GetOperand(instruction, 0);
    MocapScene.SceneStartHeight = height;
    // The camera height is the negated start height less 200, so 300 gives -500. Negating through
    // unsigned keeps the lowest int32 value, which has no positive counterpart, from overflowing.
    MocapScene.SceneCameraHeight = WrapAdd(int32_t(0u - uint32_t(height)), -CAMERA_HEIGHT_OFFSET);
    return SCRIPT_OK;
}

static int32_t RunDropOff(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    MocapScene.DropOff = GetOperand(instruction, 0);
    return SCRIPT_OK;
}

// Mode 1 places the camera relative to the player's car; a focal length out of range takes the
// default.
static void SetSceneCamera(const SCRIPT_INSTRUCTION* instruction, float* point, float* focal) {
    // The script's height operand is stored with its sign flipped: 300 becomes -300. This must
    // come before the car's position is added, or the car's own height would be flipped too.
    SetScenePoint(point, float(GetOperand(instruction, 1)), -float(GetOperand(instruction, 2)),
                  float(GetOperand(instruction, 3)));
    // The car's position is read once, when the instruction runs, so the point does not follow the
    // car afterwards. In other modes the operands stand as they are.
    if (GetOperand(instruction, 0) == 1)
        for (int i = 0; i < 3; i++) point[i] += float(Cars[PLAYER_CAR].position[i]);
    // Both limits are inclusive: 50 gives 193 and 200 gives 772, while 49 and 201 fall back to
    // 386.
    const int32_t length = GetOperand(instruction, 4);
    *focal = length >= SMALLEST_FOCAL && length <= LARGEST_FOCAL ? float(length) * FOCAL_SCALE : DEFAULT_FOCAL_LENGTH;
    // Counts instructions, not distinct points: setting the same end twice adds two.
    MocapScene.CameraPointCount++;
}

static int32_t RunSetCameraStart(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    SetSceneCamera(instruction, MocapScene.CameraStart, &MocapScene.CameraStartFocal);
    return SCRIPT_OK;
}

static int32_t RunSetCameraEnd(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    SetSceneCamera(instruction, MocapScene.CameraEnd, &MocapScene.CameraEndFocal);
    return SCRIPT_OK;
}

static int32_t RunActivateScene(const SCRIPT_INSTRUCTION*, int32_t*) {
    MocapScene.MocapSceneRequest = 1;
    return SCRIPT_OK;
}

static int32_t RunWaitForScene(const SCRIPT_INSTRUCTION*, int32_t* step) {
    // The request is tested as well as the active flag to cover the gap after RunActivateScene,
    // when the scene is asked for but not yet running. Without it the script would run straight
    // past the wait.
    if (!MocapScene.MocapSceneActive && !MocapScene.MocapSceneRequest) return SCRIPT_OK;
    *step = STEP_WAIT;
    return SCRIPT_END_TICK;
}

static int32_t RunCutToCar(const SCRIPT_INSTRUCTION*, int32_t*) {
    MocapScene.CutToCar = 1;
    return SCRIPT_OK;
}

// The run and walk opcodes share RunSetGait, which tells them apart by the opcode itself.
static const OPCODE_ROW Rows[] = {
    {OP_MCS_SETSTARTCOORD, RunSetStartCoord},
    {OP_MCS_SETENDCOORD, RunSetEndCoord},
    {OP_MCS_SETDOORCOORD, RunSetDoorCoord},
    {OP_MCS_USEREPLAYCARPOSITION, RunUseReplayCarPosition},
    {OP_MCS_REPLAYCAROFFSET, RunReplayCarOffset},
    {OP_MCS_SETDOORAXIS, RunSetDoorAxis},
    {OP_MCS_SETNUMBADGUYS, RunSetFigureCount},
    {OP_MCS_SETRUN, RunSetGait},
    {OP_MCS_SETWALK, RunSetGait},
    {OP_MCS_SETSTARTHEIGHT, RunSetStartHeight},
    {OP_MCS_DROPOFF, RunDropOff},
    {OP_MCS_SETCAMERASTART, RunSetCameraStart},
    {OP_MCS_SETCAMERAEND, RunSetCameraEnd},
    {OP_MCS_ACTIVATE, RunActivateScene},
    {OP_MCS_WAITFORSCENE, RunWaitForScene},
    {OP_CUTTOCAR, RunCutToCar},
};

const std::span<const OPCODE_ROW> SceneOpcodes = Rows;
