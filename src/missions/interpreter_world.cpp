// The world the script changes: events, script lamps and models, cars and cops, the player and
// the helicopter.
#include <cstdio>
#include <cstring>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "missions/events.h"
#include "missions/interpreter_ops.h"
#include "platform/general.h"
#include "vehicles/chopper.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"
#include "vehicles/script_cars.h"
#include "world/map_reset.h"
#include "world/smashables.h"

// Applies script instructions to the world outside the mission's own bookkeeping: events, lamps,
// models, cars, cops, the player and the helicopter. Handlers mostly check the script's index,
// write a global or call the system concerned, and carry on. A few end the script's tick: the map
// reset, freezing or releasing the player, and the gang car while it has no slot. Pairs of on and
// off opcodes share one handler, which reads the opcode to tell them apart. Two paths raise the
// felony rating, both through RaiseFelonyForCops.
constexpr int32_t FELONY_PER_COP = 853;
constexpr int32_t FELONY_COP_OFFSET = 171;
// A model name this long (with its zero) is left out of the log line.
constexpr int32_t LOGGED_MODEL_NAME_LIMIT = 89;

static int32_t RunTriggerEvent(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    // The number is narrowed to 16 bits, so operands from -32768 to 32767 arrive unchanged.
    TriggerEvent(int16_t(GetOperand(instruction, 0)));
    return SCRIPT_OK;
}

static int32_t RunKillEvent(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    StopEvent(GetOperand(instruction, 0));
    return SCRIPT_OK;
}

// Lamps outside the five are ignored.
static LAMP_LIGHT* GetScriptLamp(int32_t index) {
    // Null stands for a bad index, so the lamp handlers can test and use the lamp in one if
    // statement.
    return index >= 0 && index < MISSION_LAMP_COUNT ? &MissionLamps[index] : nullptr;
}

static int32_t RunLampPosition(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    // Operand 0 is the lamp, operands 1 to 3 its x, y and z. With a bad index the loop is skipped
    // and the script goes on.
    if (LAMP_LIGHT* lamp = GetScriptLamp(GetOperand(instruction, 0)))
        for (int i = 0; i < 3; i++) lamp->position[i] = float(GetOperand(instruction, 1 + i));
    return SCRIPT_OK;
}

static int32_t RunLampColour(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    if (LAMP_LIGHT* lamp = GetScriptLamp(GetOperand(instruction, 0)))
        for (int i = 0; i < 3; i++) lamp->colour[i] = GetOperand(instruction, 1 + i);
    return SCRIPT_OK;
}

static int32_t RunLampType(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    if (LAMP_LIGHT* lamp = GetScriptLamp(GetOperand(instruction, 0))) lamp->type = GetOperand(instruction, 1);
    return SCRIPT_OK;
}

static int32_t RunLampRange(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    if (LAMP_LIGHT* lamp = GetScriptLamp(GetOperand(instruction, 0))) lamp->range = float(GetOperand(instruction, 1));
    return SCRIPT_OK;
}

static int32_t RunSwitchLamp(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    const int32_t index = GetOperand(instruction, 0);
    // GetScriptLamp serves just as the range check here; the switch itself is in MissionLampOn,
    // which uses the same index as MissionLamps.
    if (GetScriptLamp(index)) MissionLampOn[index] = instruction->opcode == OP_ENABLELAMP;
    return SCRIPT_OK;
}

static int32_t RunNoLensFlare(const SCRIPT_INSTRUCTION*, int32_t*) {
    // No opcode in this family turns the flare back on.
    LensFlareEnabled = 0;
    return SCRIPT_OK;
}

// Word 1 is the name's length with its zero, word 2 on the name.
static int32_t RunSwitchModel(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    const char* name = GetInstructionText(instruction, 2);
    const int enable = instruction->opcode == OP_ENABLEMODEL;
    const int model = FindModelIndex(name);
    // A negative index means the name was not found. That is logged and the script goes on.
    if (model >= 0) {
        SetModelEnabled(model, enable);
        return SCRIPT_OK;
    }
    const char* command = enable ? "EnableModel" : "DisableModel";
    char line[160];
    // Operand 0 is the name's length: at 89 the name is still printed, at 90 it is not. With 88
    // letters and the longer command the line comes to 150 characters, which fits the 160.
    if (GetOperand(instruction, 0) > LOGGED_MODEL_NAME_LIMIT)
        std::snprintf(line, sizeof line, "%s: Unknown model name provided, function failed.", command);
    else
        std::snprintf(line, sizeof line, "%s: Unknown model name provided (%s), function failed.", command, name);
    WriteDebugLog(line);
    return SCRIPT_OK;
}

// Word 1 is the bonus, word 2 the name's length, word 3 on the name.
static int32_t RunModelBonus(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    const int model = FindModelIndex(GetInstructionText(instruction, 3));
    // The upper bound is checked as well, because ModelBonusTable has a fixed size and the index
    // comes from a search by name.
    if (model >= 0 && model < MODEL_TABLE_SIZE)
        ModelBonusTable[model] = GetOperand(instruction, 0);
    else
        WriteDebugLog("ModelBonus: Error: Could not find specified model!");
    return SCRIPT_OK;
}

static int32_t RunResetMap(const SCRIPT_INSTRUCTION*, int32_t*) {
    ResetMapRegions();
    // Ends the tick, so the instructions after the reset do not run in the same tick as it.
    return SCRIPT_END_TICK;
}

// The target of a civilian car is off until the script enables it.
static void MakeCivilianCarTarget(MISSION_TARGET* target, int32_t scriptId) {
    // The limit is taken from the mission as it stands now; a later change to TargetDamage does
    // not reach this target.
    target->DamageLimit = MissionState.TargetDamage;
    target->ScriptCar = scriptId;
    // Assigned, not or-ed, so a slot used before loses TARGET_ON, any event link and its other
    // flags.
    target->Flags = TARGET_CIVILIAN_CAR;
}

static int32_t RunAddCivilianCar(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    const int32_t index = GetOperand(instruction, 0);
    // Checked before the car is made, so a bad index gives neither car nor target.
    // RunAddCivilianCarAtReplay makes the car first.
    if (index < 0 || index >= MISSION_TARGET_COUNT) {
        WriteDebugLog("Script Error: AddCivCar - Illegal index value supplied.\n");
        return SCRIPT_OK;
    }
    const int32_t id = GetOperand(instruction, 1);
    CreateScriptCar(id, GetOperand(instruction, 2), GetOperand(instruction, 3), GetOperand(instruction, 4),
                    GetOperand(instruction, 5), GetOperand(instruction, 6));
    MakeCivilianCarTarget(&MissionTargets[index], id);
    return SCRIPT_OK;
}

// The car is made at the chase's end point even with a bad index; only the target is refused.
static int32_t RunAddCivilianCarAtReplay(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    const int32_t index = GetOperand(instruction, 0);
    const int32_t id = GetOperand(instruction, 1);
    // The chase's end point takes the place of the last two position operands. The casts drop the
    // fraction, so 1200.9 becomes 1200.
    CreateScriptCar(id, GetOperand(instruction, 2), GetOperand(instruction, 3), GetOperand(instruction, 4),
                    int32_t(ReplayCarPosition[0]), int32_t(ReplayCarPosition[2]));
    if (index < 0 || index >= MISSION_TARGET_COUNT) {
        WriteDebugLog("Script Error: AddCivCarAtReplay - Illegal index value supplied.");
        return SCRIPT_OK;
    }
    MakeCivilianCarTarget(&MissionTargets[index], id);
    return SCRIPT_OK;
}

static int32_t RunCreateGangCar(const SCRIPT_INSTRUCTION* instruction, int32_t* step) {
    // A negative slot means no suitable parked car right now. Nothing is stored then, and the
    // script waits at this instruction to try again.
    const int32_t slot = PickOffscreenParkedCar();
    if (slot < 0) {
        *step = STEP_WAIT;
        return SCRIPT_END_TICK;
    }
    MissionState.GangCarSlot = slot;
    MissionState.GangCarDamageLimit = GetOperand(instruction, 0);
    return SCRIPT_OK;
}

// The rating is raised to the level at which that many cops would chase the player.
static void RaiseFelonyForCops(int32_t cops) {
    // Without cops to account for, or with the no-felony cheat on, neither the rating nor the
    // respawn timer is touched.
    if (cops <= 0 || OptionToggles.CheatNoFelony) return;
    // Worked in 64 bits since the script may give any count. One cop needs 853 - 171 = 682, three
    // need 2559 - 171 = 2388, and large results are capped at FELONY_MAX.
    const int64_t floor = int64_t(cops) * FELONY_PER_COP - FELONY_COP_OFFSET;
    const int32_t wanted = int32_t(floor > FELONY_MAX ? FELONY_MAX : floor);
    // The rating can go up here but not down, so a player who is already wanted more keeps the
    // higher value.
    if (FelonyRating < wanted) FelonyRating = wanted;
    // Set even when the rating was high enough already. The wrapping add keeps the largest
    // CopRespawn from overflowing.
    CopRespawnTimer = WrapAdd(CopRespawn, 1);
}

static int32_t RunSpawnCops(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    const int32_t count = GetOperand(instruction, 0);
    // Done before the cops are made, and from the same count. A count of zero or less leaves the
    // rating alone and makes the loop below run no times.
    RaiseFelonyForCops(count);
    // The operands after the count come in threes: cop 0 uses 1 to 3, cop 1 uses 4 to 6.
    for (int32_t i = 0; i < count; i++)
        CreateScriptCop(GetOperand(instruction, 1 + 3 * i), GetOperand(instruction, 2 + 3 * i),
                        GetOperand(instruction, 3 + 3 * i));
    return SCRIPT_OK;
}

static int32_t RunForceFelonyRating(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    // Raises the rating just as RunSpawnCops does for the same count, but creates no cops.
    RaiseFelonyForCops(GetOperand(instruction, 0));
    return SCRIPT_OK;
}

static int32_t RunSetMaximumCops(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    MaxCops = GetOperand(instruction, 0);
    return SCRIPT_OK;
}

static int32_t RunSwitchCops(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    CopsEnabled = instruction->opcode == OP_COPS_ON;
    return SCRIPT_OK;
}

static int32_t RunFreezePlayer(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    PlayerFrozen = instruction->opcode == OP_STOPPLAYER;
    // Both freezing and releasing end the tick, so what follows in the script runs with the new
    // state from a later tick.
    return SCRIPT_END_TICK;
}

static int32_t RunSwitchPlayerDamage(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    if (instruction->opcode == OP_ENABLEPLAYERDAMAGE)
        MissionState.Flags |= MISSION_DAMAGE_LIMIT_ON;
    else
        MissionState.Flags &= ~MISSION_DAMAGE_LIMIT_ON;
    return SCRIPT_OK;
}

// Operand 1 is used twice, as the position's y and as ChopperHeight. The yaw is kept whole in
// ChopperBaseYaw and cut to 16 bits in ChopperYaw.
static int32_t RunChopper(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    for (int i = 0; i < 3; i++) ChopperPosition[i] = float(GetOperand(instruction, i));
    ChopperHeight = GetOperand(instruction, 1);
    ChopperBaseYaw = GetOperand(instruction, 3);
    ChopperYaw = int16_t(ChopperBaseYaw);
    // Overwrites any start second, so RunChopperStart must be issued after this instruction to
    // have an effect.
    ChopperStartSecond = CHOPPER_NEVER;
    HelicopterOn = 1;
    return SCRIPT_OK;
}

static int32_t RunChopperForce(const SCRIPT_INSTRUCTION*, int32_t*) {
    ChopperFlying = 1;
    return SCRIPT_OK;
}

static int32_t RunChopperStart(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    ChopperStartSecond = GetOperand(instruction, 0);
    return SCRIPT_OK;
}

static const OPCODE_ROW Rows[] = {
    {OP_TRIGGEREVENT, RunTriggerEvent},
    {OP_KILLEVENT, RunKillEvent},
    {OP_LAMPPOSITION, RunLampPosition},
    {OP_LAMPCOLOR, RunLampColour},
    {OP_LAMPTYPE, RunLampType},
    {OP_LAMPRANGE, RunLampRange},
    {OP_ENABLELAMP, RunSwitchLamp},
    {OP_DISABLELAMP, RunSwitchLamp},
    {OP_NOLENSFLARE, RunNoLensFlare},
    {OP_ENABLEMODEL, RunSwitchModel},
    {OP_DISABLEMODEL, RunSwitchModel},
    {OP_MODELBONUS, RunModelBonus},
    {OP_RESETMAP, RunResetMap},
    {OP_ADDCIVCAR, RunAddCivilianCar},
    {OP_ADDCIVCARATREPLAY, RunAddCivilianCarAtReplay},
    {OP_CREATEGANGCAR, RunCreateGangCar},
    {OP_SPAWNCOPS, RunSpawnCops},
    {OP_FORCEFELONYRATING, RunForceFelonyRating},
    {OP_SETMAXIMUMCOPS, RunSetMaximumCops},
    {OP_COPS_OFF, RunSwitchCops},
    {OP_COPS_ON, RunSwitchCops},
    {OP_STOPPLAYER, RunFreezePlayer},
    {OP_RELEASEPLAYER, RunFreezePlayer},
    {OP_ENABLEPLAYERDAMAGE, RunSwitchPlayerDamage},
    {OP_DISABLEPLAYERDAMAGE, RunSwitchPlayerDamage},
    {OP_CHOPPER, RunChopper},
    {OP_CHOPPER_FORCE, RunChopperForce},
    {OP_CHOPPER_START, RunChopperStart},
};

const std::span<const OPCODE_ROW> WorldOpcodes = Rows;
