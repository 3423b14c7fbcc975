// The compile rules the keyword table points at; shared by the compiler's files only.
#pragma once

#include <cstdint>

#include "frontend/gvars.h"
#include "missions/compiler.h"

// Gives the keyword rules one common signature, COMMAND_COMPILER, so that a table row can point at
// any of them and CompileScriptCommand can call it without knowing which it is. Each rule takes
// what it needs from the front of ScriptLine and answers with a SCRIPT code, where SCRIPT_COMPILED
// means the line may hold further commands. The first group builds the program and its labels; the
// second works on the game's settings directly.
int32_t CompileGeneralCommand(const MISSION_COMMAND* row);
int32_t CompileSet(const MISSION_COMMAND* row);
int32_t CompileCounterStep(const MISSION_COMMAND* row);
int32_t CompileAddOrSubtract(const MISSION_COMMAND* row);
int32_t CompileConditional(const MISSION_COMMAND* row);
// The count is 0 to 3 and three numbers follow for each: a count of 2 reads six more and emits 2 +
// 6 = 8 words.
int32_t CompileSpawnCops(const MISSION_COMMAND* row);
// Word 2 holds the text's length with its terminator, and the text starts at word 3.
int32_t CompileNumberAndText(const MISSION_COMMAND* row);
int32_t CompileTextCommand(const MISSION_COMMAND* row);
int32_t CompileJump(const MISSION_COMMAND* row);
// The label gets the current program size as its index, so it names the instruction emitted next.
int32_t CompileLabel(const MISSION_COMMAND* row);

// A replay being played back keeps what its set-up record restored.
inline int IsReplayPlaying() { return GameMode != 0; }

// The keywords that act at compile time and emit nothing.
int32_t CompilePlayerPosition(const MISSION_COMMAND* row);
int32_t CompilePlayerRotation(const MISSION_COMMAND* row);
int32_t CompileLastPlayerPosition(const MISSION_COMMAND* row);
int32_t CompileRaining(const MISSION_COMMAND* row);
int32_t CompileSnowing(const MISSION_COMMAND* row);
int32_t CompileFoggy(const MISSION_COMMAND* row);
int32_t CompileNight(const MISSION_COMMAND* row);
int32_t CompileDarkNight(const MISSION_COMMAND* row);
int32_t CompileLightning(const MISSION_COMMAND* row);
int32_t CompileDusk(const MISSION_COMMAND* row);
int32_t CompileDawn(const MISSION_COMMAND* row);
int32_t CompileRandomWeather(const MISSION_COMMAND* row);
int32_t CompileLoadMap(const MISSION_COMMAND* row);
int32_t CompileOverheadMap(const MISSION_COMMAND* row);
int32_t CompileRandomChase(const MISSION_COMMAND* row);
int32_t CompileCrates(const MISSION_COMMAND* row);
int32_t CompilePlayerCarType(const MISSION_COMMAND* row);
int32_t CompileStoredCarType(const MISSION_COMMAND* row);
int32_t CompilePlayerCarDamage(const MISSION_COMMAND* row);
int32_t CompileLeadCarModel(const MISSION_COMMAND* row);
int32_t CompileLeadCarPalette(const MISSION_COMMAND* row);
int32_t CompileQuickRender(const MISSION_COMMAND* row);
int32_t CompileNotSoQuickRender(const MISSION_COMMAND* row);
int32_t CompileLoseTailSounds(const MISSION_COMMAND* row);
int32_t CompileTrainingMode(const MISSION_COMMAND* row);
int32_t CompileTraining(const MISSION_COMMAND* row);
