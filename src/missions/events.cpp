// The event runtime: triggers, the per-tick step of every running event and the byte-code
// handlers its models run. Every operand read is checked against the model's code, so a
// damaged code stream ends the model's program instead of reading past it.
#include "missions/events.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "interface/pause.h"
#include "missions/eventscript.h"
#include "platform/maths.h"
#include "vehicles/cars.h"
#include "vehicles/collisions.h"
#include "vehicles/cosmetics.h"
#include "vehicles/roadusers.h"
#include "world/models.h"
#include "world/regions.h"

// Runs the script events in EventList, each a trigger with a list of models that carry their own
// byte-code, cursor and movement state. UpdateEvents starts cell and radius events, TriggerEvent
// starts value events by id, and both use StartEvent to reset the models and StepEvent to run each
// model's code and then move it. Handlers work on RunEvent and RunModel, which StepEvent sets;
// they return 1 to go on to the next command in the same tick and 0 to end the model's turn.
constexpr int32_t EVENT_BOX_CARS = 65;  // the player and the 64 traffic slots
constexpr float STOP_BOX_LEAST_FACTOR = 0.3f;

// Set by StepEvent for the model whose code is running. TriggerEvent puts them back after its
// work, since a handler can step another event in the middle of a program.
static SCRIPT_EVENT* RunEvent;
static EVENT_MODEL* RunModel;

using EVENT_HANDLER = int (*)();

// ---- Reading the code --------------------------------------------------------------------------

static int32_t CursorOffset() { return int32_t(RunModel->cursor - RunModel->code); }

// 1 when the whole command of that size stands at the cursor.
static bool HasCommand(int32_t size) {
    // The size includes the two opcode bytes: at offset 10 of a 24-byte code a 14-byte command
    // fits and a 16-byte one does not. On failure the handlers return 0 and leave the cursor, so
    // the model stays at that command.
    return RunModel->code && CursorOffset() >= 0 && CursorOffset() + size <= RunModel->codeLength;
}

// Offsets count from the first operand, behind the opcode. The bytes are copied because operands
// need not be aligned, and the caller has to check HasCommand first.
static int16_t ReadInt16(int32_t offset) {
    int16_t value;
    std::memcpy(&value, RunModel->cursor + 2 + offset, 2);
    return value;
}

static float ReadFloat(int32_t offset) {
    float value;
    std::memcpy(&value, RunModel->cursor + 2 + offset, 4);
    return value;
}

static int GoOn(int32_t size) {
    RunModel->cursor += size;
    return 1;
}

static int Stay() { return 0; }

static float Distance3(const float a[3], const float b[3]) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The callers index the result from 0 to 2, which relies on x, y and z standing next to each other
// in EVENT_MODEL.
static float* ModelPosition(EVENT_MODEL* model) { return &model->x; }

// Float to a wrapped 16-bit value as a 32-bit conversion and truncation would give; values
// out of any range read as 0.
static uint16_t WrapToU16(double value) {
    // The limit lies just under the largest int64_t, beyond which the conversion is undefined.
    // 65537.9 gives 1 and -1.0 gives 65535.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18) return 0;
    return uint16_t(int64_t(value));
}

static int32_t ToInt(float value) {
    if (!std::isfinite(value)) return 0;
    // 2147483520 is the largest float below 2 to the 31st, so larger values saturate instead of
    // overflowing; infinities have already become 0.
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

// ---- Handlers ----------------------------------------------------------------------------------

static int RunNothing() { return Stay(); }

static int RunSetModel() {
    if (!HasCommand(16)) return Stay();
    // An event that is a clone or has clones keeps the model number it already holds; the operand
    // is passed over.
    if (!(RunEvent->flags & (EVENT_HAS_CLONES | EVENT_IS_CLONE))) RunModel->modelNumber = ReadInt16(0);
    RunModel->x = ReadFloat(2);
    RunModel->y = ReadFloat(6);
    RunModel->z = ReadFloat(10);
    // Wipes the flags except the destroyed one, so an earlier target, running curve or collision
    // switch no longer counts. Speed and stop box are separate fields and stay.
    RunModel->flags &= MODEL_DESTROYED;
    return GoOn(16);
}

static int RunSetRotation() {
    if (!HasCommand(8)) return Stay();
    for (int i = 0; i < 3; i++) RunModel->angles[i] = ReadInt16(2 * i);
    return GoOn(8);
}

static int RunModelTarget() {
    if (!HasCommand(14)) return Stay();
    for (int i = 0; i < 3; i++) RunModel->target[i] = ReadFloat(4 * i);
    // Dropping the player flag matters because MoveModel would otherwise overwrite this target on
    // the next move.
    RunModel->flags &= ~(MODEL_TARGET_SET | MODEL_TARGETS_PLAYER | MODEL_ARRIVED);
    RunModel->flags |= MODEL_TARGET_SET;
    return GoOn(14);
}

// ---- The stop box ------------------------------------------------------------------------------

int EventBoxHitsCar(int32_t x, int32_t z, int32_t heading, int32_t halfLength, int32_t halfWidth) {
    GROUND_RECT box{};
    box.centre[0] = x;
    box.centre[1] = z;
    box.angle = heading & ANGLE_MASK;
    box.half[0] = halfLength;
    box.half[1] = halfWidth;
    for (int32_t i = 0; i < EVENT_BOX_CARS; i++) {
        // The player's car is tested without a slot check; traffic slots count just while active.
        if (i != PLAYER_CAR && !IsTrafficSlotActive(i)) continue;
        const CAR_STATE& car = Cars[i];
        // The unsigned remainder keeps the index inside the table even for a negative model
        // number.
        const CAR_COSMETICS& cosmetics = CarCosmetics[uint32_t(car.model) % COSMETICS_COUNT];
        GROUND_RECT carBox{};
        carBox.centre[0] = car.position[0];
        carBox.centre[1] = car.position[2];
        carBox.angle = car.heading & ANGLE_MASK;
        carBox.half[0] = cosmetics.halfLength;
        carBox.half[1] = cosmetics.halfWidth;
        if (RectsOverlap(&carBox, &box)) return 1;
    }
    return 0;
}

// The share of its speed a model with a stop box moves by this tick, going along (dx, dz): all
// of it while no car is in the box; with one there, the distance to the player's car over the
// box's width, and nothing (it waits) below 0.3 of it.
static float GetStopBoxFactor(const EVENT_MODEL* model, float dx, float dz) {
    if (!model->stopBoxOn || model->stopBoxLength == 0 || model->stopBoxWidth == 0) return 1.0f;
    const int32_t heading = ArcTan2(ToInt(dx), ToInt(dz));
    if (!EventBoxHitsCar(ToInt(model->x), ToInt(model->z), heading, model->stopBoxLength / 2, model->stopBoxWidth / 2))
        return 1.0f;
    const CAR_STATE& player = Cars[PlayerCarIndex];
    const float ax = std::fabs(float(player.position[0]) - model->x);
    const float az = std::fabs(float(player.position[2]) - model->z);
    const float distance = ax > az ? ax + az / 2 : az + ax / 2;
    // With a box 600 wide, a player 300 away gives 0.5, and one 150 away gives 0.25, which becomes
    // 0. The distance is to the player alone, so with a traffic car in the box and the player 600
    // or more away the share is still 1.
    const float factor = distance / float(std::abs(int32_t(model->stopBoxWidth)));
    if (factor < STOP_BOX_LEAST_FACTOR) return 0.0f;
    return factor < 1.0f ? factor : 1.0f;
}

// Needs no size check, as RunModelCode has already checked the two opcode bytes and there are no
// operands. MoveModel fills in the target from the car at each step.
static int RunTargetPlayer() {
    RunModel->flags &= ~(MODEL_TARGET_SET | MODEL_ARRIVED);
    RunModel->flags |= MODEL_TARGETS_PLAYER;
    return GoOn(2);
}

// Stays on its command until less than one step is left. At speed 10 and distance 25 the model has
// 15 to go after one tick and 5 after two; on the third it is put on the target and the program
// goes on. A stop box share of 0 makes it wait in place.
static int RunMoveTo() {
    if (!HasCommand(14)) return Stay();
    for (int i = 0; i < 3; i++) RunModel->target[i] = ReadFloat(4 * i);
    RunModel->flags &= ~MODEL_ARRIVED;
    const float speed = RunModel->speed;
    // Without speed the model would never arrive, so the command is passed with the target stored
    // and MODEL_ARRIVED clear.
    if (speed == 0.0f) return GoOn(14);
    float* position = ModelPosition(RunModel);
    const float length = Distance3(RunModel->target, position);
    if (length >= speed && length > 0.0f) {
        const float step = speed * GetStopBoxFactor(RunModel, RunModel->target[0] - position[0],
                                                    RunModel->target[2] - position[2]);
        for (int i = 0; i < 3; i++) position[i] += step * (RunModel->target[i] - position[i]) / length;
        return Stay();
    }
    for (int i = 0; i < 3; i++) position[i] = RunModel->target[i];
    RunModel->flags |= MODEL_ARRIVED;
    return GoOn(14);
}

// Sets the speed but not MODEL_MOVING, so MoveModel does not carry the model unless another
// command has set that flag.
static int RunMove() {
    if (!HasCommand(18)) return Stay();
    RunModel->speed = ReadFloat(0);
    for (int i = 0; i < 3; i++) RunModel->direction[i] = ReadFloat(4 + 4 * i);
    return GoOn(18);
}

static int RunStop() {
    RunModel->speed = 0.0f;
    return GoOn(2);
}

static int RunVelocity() {
    if (!HasCommand(6)) return Stay();
    RunModel->speed = ReadFloat(0);
    return GoOn(6);
}

// Lowers the speed once a tick and holds the program until the limit is reached: from 20 with
// limit 10 and step 4 the speed goes 16, 12, 10. MODEL_MOVING stays set, so the model keeps
// rolling afterwards.
static int RunSlow() {
    if (!HasCommand(10)) return Stay();
    const float limit = ReadFloat(0);
    RunModel->flags |= MODEL_MOVING;
    RunModel->speed -= ReadFloat(4);
    if (RunModel->speed > limit) return Stay();
    RunModel->speed = limit;
    return GoOn(10);
}

// The counterpart of RunSlow: from 10 with limit 20 and step 4 the speed goes 14, 18, 20. A model
// already faster than the limit drops to it at once.
static int RunSpeed() {
    if (!HasCommand(10)) return Stay();
    const float limit = ReadFloat(0);
    RunModel->flags |= MODEL_MOVING;
    RunModel->speed += ReadFloat(4);
    if (RunModel->speed < limit) return Stay();
    RunModel->speed = limit;
    return GoOn(10);
}

// The counter lives in the code, so a loop's next pass waits as long again.
static int RunWait() {
    if (!HasCommand(6)) return Stay();
    // The first operand holds the length, the second counts down in place. A counter of 3 holds
    // the program for three ticks; the fourth passes and writes the length back. Since this
    // changes the code, SaveEventState has to store the code bytes too.
    const int16_t counter = ReadInt16(2);
    if (counter != 0) {
        const int16_t next = int16_t(counter - 1);
        std::memcpy(RunModel->cursor + 4, &next, 2);
        return Stay();
    }
    const int16_t ticks = ReadInt16(0);
    std::memcpy(RunModel->cursor + 4, &ticks, 2);
    return GoOn(6);
}

// StepEvent skips the model from now on, until StartEvent clears its flags. The cursor still moves
// past the command.
static int RunDestroy() {
    RunModel->flags |= MODEL_DESTROYED;
    GoOn(2);
    return 0;
}

// Ends the whole event, not just this model: StepEvent sees the flag gone and leaves the models
// further down the list unstepped.
static int RunTerminate() {
    RunEvent->flags &= ~EVENT_RUNNING;
    GoOn(2);
    return 0;
}

static int RunSendMessage() {
    if (!HasCommand(6)) return Stay();
    const int16_t kind = ReadInt16(0), value = ReadInt16(2);
    // Kind 1 switches slope following on or off and kind 2 sets the palette; other kinds pass
    // without effect.
    if (kind == 1) {
        if (value) RunModel->flags |= MODEL_FOLLOWS_SLOPE;
        else RunModel->flags &= ~MODEL_FOLLOWS_SLOPE;
    } else if (kind == 2) {
        RunModel->palette = value;
    }
    return GoOn(6);
}

// These step over the operands without acting on them, so that the next command is read from the
// right place.
static int RunSkip16() { return HasCommand(16) ? GoOn(16) : Stay(); }
static int RunSkip4() { return HasCommand(4) ? GoOn(4) : Stay(); }

// Back to the first command after the DO; a distance that leaves the code ends the program.
static int RunLoop() {
    if (!HasCommand(4)) return Stay();
    // The distance leads back to the DO, and 2 more skips its opcode: a loop at offset 30 with
    // distance 20 goes on at 12. The last place with room for an opcode is two bytes before the
    // end, hence the upper bound.
    const int32_t target = CursorOffset() - ReadInt16(0) + 2;
    if (target < 0 || target > RunModel->codeLength - 2) {
        RunModel->cursor = RunModel->code + RunModel->codeLength - 2;
        return Stay();
    }
    RunModel->cursor = RunModel->code + target;
    return 1;
}

static int RunTrigger() {
    if (!HasCommand(4)) return Stay();
    const int16_t id = ReadInt16(0);
    // The cursor moves on before the call, so this command is finished while other events run.
    // TriggerEvent skips running events, so events that trigger each other do not recurse without
    // end.
    GoOn(4);
    TriggerEvent(id);
    return 1;
}

// The operands are full sizes, which GetStopBoxFactor halves for the overlap test; a 0 in either
// means no box.
static int RunStopBox() {
    if (!HasCommand(6)) return Stay();
    RunModel->stopBoxOn = 1;
    RunModel->stopBoxLength = ReadInt16(0);
    RunModel->stopBoxWidth = ReadInt16(2);
    return GoOn(6);
}

static int RunTurnToTarget() {
    // A toggle: the same command switches the turning on and, when met again, off.
    RunModel->flags ^= MODEL_TURNS_TO_TARGET;
    return GoOn(2);
}

// The step's movement along the yaw carries the model until it is within a step of the target.
static int RunWaitForTarget() {
    RunModel->flags |= MODEL_MOVING;
    RunModel->flags &= ~MODEL_ARRIVED;
    if (RunModel->speed == 0.0f) {
        RunModel->flags &= ~MODEL_MOVING;
        return GoOn(2);
    }
    float* position = ModelPosition(RunModel);
    // The program holds here while MoveModel does the moving, for which MODEL_MOVING was set
    // above. The last piece, shorter than a step, is covered by putting the model on the target.
    if (Distance3(RunModel->target, position) >= RunModel->speed) return Stay();
    for (int i = 0; i < 3; i++) position[i] = RunModel->target[i];
    RunModel->flags |= MODEL_ARRIVED;
    RunModel->flags &= ~MODEL_MOVING;
    return GoOn(2);
}

static int RunTrigNext() {
    if (!HasCommand(4)) return Stay();
    const int16_t id = ReadInt16(0);
    const SCRIPT_EVENT* event = RunEvent;
    GoOn(4);
    // With a clone next in the list the operand is ignored and the following trigger value is
    // used: an event with value 7 triggers 8. Otherwise an id of 0 triggers nothing.
    if (event->next && (event->next->flags & EVENT_IS_CLONE))
        TriggerEvent(int16_t(event->triggerValue + 1));
    else if (id != 0)
        TriggerEvent(id);
    return 1;
}

// A quarter turn along an arc of the radius at the current speed.
static int RunTurn() {
    if (!HasCommand(8)) return Stay();
    const float radius = ReadFloat(0);
    const int16_t k = ReadInt16(4);
    // A quarter arc is radius times pi/2 long and spans 1024 angle units, so this is the yaw
    // change per tick: speed 10 on radius 100 gives 65.
    const uint16_t d = WrapToU16(double(RunModel->speed) * 1024.0 / (double(radius) * M_PI / 2.0));
    // The low two bits of k name the quarter the turn starts from; k above 3 turns downwards to
    // the quarter below, other values upwards to the next one.
    const int32_t e = (k & 3) * 1024;
    int32_t yaw = RunModel->angles[1];
    if (!(RunModel->flags & MODEL_CURVE_RUNNING)) yaw = e;
    // MODEL_ARRIVED keeps MoveModel from turning the model to its target while the curve sets the
    // yaw. MODEL_CURVE_RUNNING marks that the starting yaw has been set.
    RunModel->flags |= MODEL_MOVING | MODEL_ARRIVED | MODEL_CURVE_RUNNING;
    uint16_t f;
    if (k > 3) {
        yaw = (yaw - d) & ANGLE_MASK;
        f = uint16_t(yaw - ((k + 3) & 3) * 1024);
    } else {
        const int32_t t = yaw + d;
        f = uint16_t(e - t + 1024);
        yaw = t & ANGLE_MASK;
    }
    RunModel->angles[1] = int16_t(yaw);
    // f is the angle left. With k = 1 and d = 65 the yaw climbs from 1024 to 1999 in 15 ticks; the
    // remaining 49 is less than a step, so the turn ends there.
    if (f >= d) return Stay();
    RunModel->flags &= ~(MODEL_CURVE_RUNNING | MODEL_MOVING);
    return GoOn(8);
}

// Leaves y alone, as a speed curve moves the model in x and z.
static void ArriveAtCurveEnd() {
    RunModel->x = RunModel->target[0];
    RunModel->z = RunModel->target[2];
    RunModel->flags |= MODEL_ARRIVED;
    RunModel->flags &= ~MODEL_CURVE_RUNNING;
}

// A move to (x, z) whose speed eases in over the first quarter (shape 1) and out over the
// last (shape 2).
static int RunSpeedCurve() {
    if (!HasCommand(20)) return Stay();
    const int16_t shape = ReadInt16(0);
    const float s0 = ReadFloat(10), s1 = ReadFloat(14);
    RunModel->flags &= ~MODEL_ARRIVED;
    RunModel->target[0] = ReadFloat(2);
    RunModel->target[2] = ReadFloat(6);
    const float dx = RunModel->target[0] - RunModel->x, dz = RunModel->target[2] - RunModel->z;
    const float g = std::sqrt(dx * dx + dz * dz);
    if (!(RunModel->flags & MODEL_CURVE_RUNNING)) {
        // Already there: nothing to ease over.
        if (g == 0.0f) {
            ArriveAtCurveEnd();
            return GoOn(20);
        }
        // Taken once, on the first pass, because later passes need the full distance to tell how
        // much of the way is done.
        RunModel->inverseStartDistance = 1.0f / g;
        RunModel->flags |= MODEL_CURVE_RUNNING;
    }
    // Runs from 0 at the start to 2048 at the target. For 1000 units the easing in ends with 750
    // left and the easing out begins with 250 left; in between l is 1024, where the sine is 1 and
    // the speed is s1.
    const float h = 2048.0f - g * 2048.0f * RunModel->inverseStartDistance;
    float l = 1024.0f;
    // Stretches the first quarter over table entries 0 to 1024, where the sine climbs from 0 to 1;
    // the last quarter uses 1024 to 2048, where it falls back and the speed returns to s0.
    if (h < 512.0f && (shape & 1)) l = 2.0f * h;
    else if (h > 1536.0f && (shape & 2)) l = (h - 1536.0f) * 2.0f + 1024.0f;
    // Moving away from the target would read before the table.
    const int index = l < 0.0f ? 0 : l > 2048.0f ? 2048 : int(l);
    RunModel->speed = s0 + (s1 - s0) * SineTable[index];
    if (g >= RunModel->speed) {
        if (g > 0.0f) {
            RunModel->x += RunModel->speed * dx / g;
            RunModel->z += RunModel->speed * dz / g;
        } else {
            RunModel->x += dx;
            RunModel->z += dz;
        }
        return Stay();
    }
    ArriveAtCurveEnd();
    return GoOn(20);
}

// A step of 2048..4095 turns backwards by 4096 - step; a negative step never finishes.
static int RunRotate() {
    if (!HasCommand(8)) return Stay();
    const int16_t axis = ReadInt16(0);
    const int32_t step = uint16_t(ReadInt16(2)), target = uint16_t(ReadInt16(4));
    // The axis indexes angles, so an unknown one is passed over.
    if (axis < 0 || axis > 2) return GoOn(8);
    const int32_t e = step < 2048 ? step : 4096 - step;
    int16_t& angle = RunModel->angles[axis];
    // Step 4000 counts as 96 backwards: from 100 to target 0 the angle goes to 4, which is less
    // than a step away, and then to 0.
    if (std::abs(target - angle) >= e) {
        angle = int16_t((angle + step) & ANGLE_MASK);
        return Stay();
    }
    angle = int16_t(target);
    return GoOn(8);
}

static int RunCollisionsOff() {
    // GetRunningEventModel passes over such a model, while its code and movement go on.
    RunModel->flags |= MODEL_COLLISIONS_OFF;
    return GoOn(2);
}

// The opcode is the index, so the order is fixed by the script code. The check below compares the
// count and would not notice two swapped entries.
static const EVENT_HANDLER EventOpcodeHandlers[] = {
    RunNothing,     RunNothing,     RunNothing,       RunNothing,    RunSetModel,     RunSetRotation,   RunModelTarget,
    RunTargetPlayer, RunMoveTo,     RunMove,          RunStop,       RunVelocity,     RunSlow,          RunSpeed,
    RunWait,        RunDestroy,     RunTerminate,     RunSendMessage, RunSkip16,      RunNothing,       RunLoop,
    RunNothing,     RunTrigger,     RunSkip4,         RunStopBox,    RunNothing,      RunTurnToTarget,  RunWaitForTarget,
    RunTrigNext,    RunTurn,        RunSpeedCurve,    RunRotate,     RunCollisionsOff};
static_assert(std::size(EventOpcodeHandlers) == EVENT_OPCODE_COUNT);

// ---- Stepping ----------------------------------------------------------------------------------

int32_t GetPlayerEventCell() {
    if (MapCellSize <= 0) return -1;
    const CAR_STATE& car = Cars[PlayerCarIndex];
    // World positions run either side of 0; adding half the map's cells makes the count start at
    // its edge. Without a cell size there is no cell, hence the -1 above.
    const int32_t cx = car.position[0] / MapCellSize + MapHalfCellsAcross;
    const int32_t cz = car.position[2] / MapCellSize + MapHalfCellsDown;
    return cx + cz * MapCellsAcross;
}

static double SquaredDistanceToPlayer(double x, double z) {
    const CAR_STATE& car = Cars[PlayerCarIndex];
    // Doubles hold the squares, which pass 32 bits once a difference exceeds 46340.
    const double dx = car.position[0] - x, dz = car.position[2] - z;
    return dx * dx + dz * dz;
}

static bool IsRadiusTrigger(const SCRIPT_EVENT* event) {
    return !(event->flags & (EVENT_CELL_TRIGGER | EVENT_VALUE_TRIGGER));
}

void TurnModelTowardTarget(EVENT_MODEL* model, const int32_t vector[3]) {
    const int32_t a = ArcTan2(vector[2], vector[0]);
    const int32_t yaw = model->angles[1] & ANGLE_MASK;
    // The shorter way round as -2048 to 2047: from yaw 4000 to 100 it is 196, so the model turns
    // up by 32 to 4032 instead of going back 3900. Below 32 the yaw is set to the target's angle.
    const int32_t c = ((a - yaw + 2048) & ANGLE_MASK) - 2048;
    const int32_t turned = std::abs(c) >= 32 ? yaw + (c > 0 ? 32 : -32) : a;
    model->angles[1] = int16_t(turned & ANGLE_MASK);
}

// Clearing the flags brings back destroyed models, and the cursor returns to the start. The
// position is 0 until the model's code places it.
static void StartEvent(SCRIPT_EVENT* event) {
    event->flags |= EVENT_RUNNING;
    for (EVENT_MODEL* model = event->firstModel; model; model = model->next) {
        model->x = model->y = model->z = 0.0f;
        model->direction[0] = model->direction[1] = model->direction[2] = 0.0f;
        model->angles[0] = model->angles[1] = model->angles[2] = 0;
        model->flags = 0;
        model->cursor = model->code;
    }
}

static void RunModelCode() {
    // The limit gives control back when a program loops without waiting; the cursor stays, so the
    // next tick goes on from there. An unknown opcode also ends the turn without moving the
    // cursor.
    for (int i = 0; i < MAX_COMMANDS_PER_TICK; i++) {
        if (!HasCommand(2)) return;
        uint16_t opcode;
        std::memcpy(&opcode, RunModel->cursor, 2);
        if (opcode >= EVENT_OPCODE_COUNT || !EventOpcodeHandlers[opcode]()) return;
    }
}

// Looks at the command the cursor rests on after the model's code has run; too little code left
// for an opcode counts as not waiting.
static bool IsWaitingForTarget(const EVENT_MODEL* model) {
    uint16_t opcode = EV_END;
    if (model->cursor && model->cursor + 2 <= model->code + model->codeLength) std::memcpy(&opcode, model->cursor, 2);
    return opcode == EV_WAITFORTARGET;
}

static void MoveModel(EVENT_MODEL* model) {
    // The target is refreshed before the turn, and the turn comes before the move, so the step
    // goes along the new yaw.
    if (model->flags & MODEL_TARGETS_PLAYER) {
        const CAR_STATE& car = Cars[PlayerCarIndex];
        model->target[0] = float(car.position[0]);
        model->target[1] = float(-car.position[1]);
        model->target[2] = float(car.position[2]);
    }
    if ((model->flags & MODEL_TURNS_TO_TARGET) && !(model->flags & MODEL_ARRIVED)) {
        const int32_t vector[3] = {ToInt(model->target[0] - model->x), ToInt(model->target[1] - model->y),
                                   ToInt(model->target[2] - model->z)};
        TurnModelTowardTarget(model, vector);
    }
    if (model->speed != 0.0f && (model->flags & MODEL_MOVING)) {
        const float c = GetCosine(model->angles[1]), s = GetSine(model->angles[1]);
        // RunWaitForTarget leaves its movement to this step, so the stop box has to count here.
        // The factor 4096 keeps the direction usable when GetStopBoxFactor cuts it to whole
        // numbers.
        const float share = IsWaitingForTarget(model) ? GetStopBoxFactor(model, c * 4096.0f, s * 4096.0f) : 1.0f;
        const float speed = model->speed * share;
        model->x += speed * c;
        model->z += speed * s;
    }
}

// A cell or radius trigger that no longer holds stops the event where its models stand.
static bool TriggerStillHolds(const SCRIPT_EVENT* event) {
    if (event->flags & EVENT_CELL_TRIGGER) return GetPlayerEventCell() == event->triggerCell;
    // A value event has no standing condition: it runs until its code terminates it or StopEvent
    // is called.
    if (!IsRadiusTrigger(event)) return true;
    return SquaredDistanceToPlayer(ToInt(event->x), ToInt(event->z)) <= double(event->radiusSquared);
}

static void StepEvent(SCRIPT_EVENT* event) {
    if (GamePaused) return;
    if (!TriggerStillHolds(event)) {
        // When the trigger holds again, UpdateEvents starts the event from the beginning instead
        // of resuming it.
        event->flags &= ~EVENT_RUNNING;
        return;
    }
    for (EVENT_MODEL* model = event->firstModel; model; model = model->next) {
        if (model->flags & MODEL_DESTROYED) continue;
        RunEvent = event;
        RunModel = model;
        RunModelCode();
        // Checked straight after the code, which may have terminated the event or, in the next
        // test, destroyed the model.
        if (!(event->flags & EVENT_RUNNING)) return;
        if (!(model->flags & MODEL_DESTROYED)) MoveModel(model);
    }
}

void UpdateEvents() {
    for (SCRIPT_EVENT* event = EventList; event; event = event->next) {
        if (event->flags & EVENT_RUNNING) {
            StepEvent(event);
        } else if (event->flags & EVENT_CELL_TRIGGER) {
            if (GetPlayerEventCell() != event->triggerCell) continue;
            StartEvent(event);
            // Stepped in the same tick because StartEvent leaves the models at the origin until
            // their code places them.
            StepEvent(event);
        } else if (IsRadiusTrigger(event)) {
            if (SquaredDistanceToPlayer(event->x, event->z) > double(event->radiusSquared)) continue;
            StartEvent(event);
            StepEvent(event);
        }
    }
}

// The cursors are kept around the call, so a handler may trigger events.
void TriggerEvent(int16_t id) {
    SCRIPT_EVENT* keptEvent = RunEvent;
    EVENT_MODEL* keptModel = RunModel;
    // More than one event can carry the id, so the search does not stop at the first match.
    for (SCRIPT_EVENT* event = EventList; event; event = event->next) {
        if (!(event->flags & EVENT_VALUE_TRIGGER) || (event->flags & EVENT_RUNNING) || event->triggerValue != id)
            continue;
        StartEvent(event);
        StepEvent(event);
    }
    RunEvent = keptEvent;
    RunModel = keptModel;
}

// Clears just the running flag; the models keep their place until a new trigger resets them.
void StopEvent(int32_t id) {
    for (SCRIPT_EVENT* event = EventList; event; event = event->next)
        if ((event->flags & EVENT_VALUE_TRIGGER) && (event->flags & EVENT_RUNNING) && event->triggerValue == id)
            event->flags &= ~EVENT_RUNNING;
}

// Answers whether or not the event is running, from the first model of the first match. On 0 the
// two results are left unwritten.
int FindEventModelPosition(int32_t triggerValue, int32_t* x, int32_t* z) {
    for (const SCRIPT_EVENT* event = EventList; event; event = event->next) {
        if (!(event->flags & EVENT_VALUE_TRIGGER) || event->triggerValue != triggerValue || !event->firstModel)
            continue;
        *x = ToInt(event->firstModel->x);
        *z = ToInt(event->firstModel->z);
        return 1;
    }
    return 0;
}

// ---- What the collisions and the drawing see ---------------------------------------------------

const MODEL* GetEventModelRecord(const EVENT_MODEL* model) {
    if (model->modelNumber < 0 || model->modelNumber >= EventModelCount) return nullptr;
    return EventModelTable[model->modelNumber];
}

int GetRunningEventModel(int32_t index, CELL_OBJECT* object, const MODEL** record) {
    for (const SCRIPT_EVENT* event = EventList; event; event = event->next) {
        if (!(event->flags & EVENT_RUNNING)) continue;
        for (const EVENT_MODEL* model = event->firstModel; model; model = model->next) {
            if (model->flags & (MODEL_DESTROYED | MODEL_COLLISIONS_OFF) || !GetEventModelRecord(model)) continue;
            // Counts down over the models that pass the test, across events, so index 2 gives the
            // third. The numbering shifts as events start and stop, so an index does not name a
            // model from one tick to the next.
            if (index-- > 0) continue;
            *object = CELL_OBJECT{};
            object->model = -1;
            object->x = model->x;
            object->y = model->y;
            object->z = model->z;
            object->w = 1.0f;
            object->rotation = model->angles[1] & ANGLE_MASK;
            *record = GetEventModelRecord(model);
            return 1;
        }
    }
    return 0;
}

// ---- Saving and restoring the state ------------------------------------------------------------

// The flat form: the event and model counts, then each event's record followed by each of its
// models' records, cursor offsets and code.
struct SAVED_MODEL {
    // The record holds raw pointers, which mean nothing later, so the cursor is kept as an offset
    // into the code.
    EVENT_MODEL model;
    int32_t cursorOffset;
};

static void CountEventsAndModels(uint32_t* events, uint32_t* models, int64_t* codeBytes) {
    *events = *models = 0;
    *codeBytes = 0;
    for (const SCRIPT_EVENT* event = EventList; event; event = event->next) {
        (*events)++;
        for (const EVENT_MODEL* model = event->firstModel; model; model = model->next) {
            (*models)++;
            *codeBytes += model->code ? model->codeLength : 0;
        }
    }
}

static int32_t CodeBytesOf(const EVENT_MODEL* model) { return model->code ? model->codeLength : 0; }

int32_t SaveEventState(uint8_t* buffer) {
    uint32_t events = 0, models = 0;
    int64_t codeBytes = 0;
    CountEventsAndModels(&events, &models, &codeBytes);
    const int64_t total = 8 + int64_t(events) * int64_t(sizeof(SCRIPT_EVENT)) +
                          int64_t(models) * int64_t(sizeof(SAVED_MODEL)) + codeBytes;
    // Without a buffer just the needed size is returned. The buffer's own size is not passed in,
    // so the caller has to provide at least this much.
    if (!buffer) return int32_t(total);
    uint8_t* at = buffer;
    std::memcpy(at, &events, 4);
    std::memcpy(at + 4, &models, 4);
    at += 8;
    for (const SCRIPT_EVENT* event = EventList; event; event = event->next) {
        std::memcpy(at, event, sizeof *event);
        at += sizeof *event;
        for (const EVENT_MODEL* model = event->firstModel; model; model = model->next) {
            SAVED_MODEL saved{*model, model->cursor && model->code ? int32_t(model->cursor - model->code) : 0};
            std::memcpy(at, &saved, sizeof saved);
            at += sizeof saved;
            if (CodeBytesOf(model) > 0) std::memcpy(at, model->code, size_t(CodeBytesOf(model)));
            at += CodeBytesOf(model);
        }
    }
    return int32_t(at - buffer);
}

// Walks the buffer against the live lists; with apply the records are put back, keeping the
// live links and code pointers.
static bool WalkSavedState(const uint8_t* buffer, int32_t bytes, bool apply) {
    const uint8_t* at = buffer + 8;
    const uint8_t* end = buffer + bytes;
    for (SCRIPT_EVENT* event = EventList; event; event = event->next) {
        if (end - at < int64_t(sizeof(SCRIPT_EVENT))) return false;
        if (apply) {
            SCRIPT_EVENT saved;
            std::memcpy(&saved, at, sizeof saved);
            // The saved links are addresses from the time of saving, so the live ones replace them
            // before the record is written back.
            saved.next = event->next;
            saved.firstModel = event->firstModel;
            *event = saved;
        }
        at += sizeof(SCRIPT_EVENT);
        for (EVENT_MODEL* model = event->firstModel; model; model = model->next) {
            SAVED_MODEL saved;
            if (end - at < int64_t(sizeof saved)) return false;
            std::memcpy(&saved, at, sizeof saved);
            at += sizeof saved;
            const int32_t length = CodeBytesOf(model);
            // The saved code has to be as long as the live one, since it is copied over it. An
            // offset equal to the length is allowed: the cursor may stand right behind the last
            // command.
            if (saved.model.codeLength != model->codeLength || saved.cursorOffset < 0 || saved.cursorOffset > length ||
                end - at < length)
                return false;
            if (apply) {
                EVENT_MODEL* next = model->next;
                uint8_t* code = model->code;
                *model = saved.model;
                model->next = next;
                model->code = code;
                model->cursor = code ? code + saved.cursorOffset : nullptr;
                if (length > 0) std::memcpy(code, at, size_t(length));
            }
            at += length;
        }
    }
    // Leftover bytes mean the buffer does not match the live lists.
    return at == end;
}

int RestoreEventState(const uint8_t* buffer, int32_t bytes) {
    if (!buffer || bytes < 8) return 0;
    uint32_t events = 0, models = 0, savedEvents = 0, savedModels = 0;
    int64_t codeBytes = 0;
    CountEventsAndModels(&events, &models, &codeBytes);
    std::memcpy(&savedEvents, buffer, 4);
    std::memcpy(&savedModels, buffer + 4, 4);
    // A first walk checks the whole buffer without writing, so a rejected one leaves the live
    // events unchanged. The lists must already hold the same events in the same order; just the
    // counts and code lengths are compared.
    if (savedEvents != events || savedModels != models || !WalkSavedState(buffer, bytes, false)) return 0;
    WalkSavedState(buffer, bytes, true);
    return 1;
}
