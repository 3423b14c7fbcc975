// Messages and sounds: the message line, dash messages, the texts of the string variables and
// the mission's samples.
#include <cstdio>

#include "missions/MScript.h"
#include "missions/interpreter_ops.h"
#include "missions/messages.h"
#include "missions/variables.h"
#include "platform/sound.h"
#include "platform/speech.h"

// The handlers here turn an instruction's operands into calls on the message line, the dash
// messages and the sound code. A text comes either from the instruction's own words or, in the
// by-id forms, from the mission's text lines, where NO_TEXT_ID stands for no text. None of them
// changes the step, so the script always moves on to the next instruction; a few end the tick
// first. Sounds part by route: plain samples alternate between two voices, positioned ones use the
// fixed voice below, and banked ones are played as speech.
constexpr int32_t SCRIPT_3D_SOUND_VOICE = 12;

// Word 1 is the display time, word 2 the text's length, word 3 on the text.
static int32_t RunInformPlayer(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    // The time is handed on as it stands, while the by-id form converts its operand from seconds
    // to ticks.
    ShowMessageLine(GetInstructionText(instruction, 3), GetOperand(instruction, 0));
    return SCRIPT_OK;
}

static int32_t RunInformPlayerById(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    const int32_t id = GetOperand(instruction, 1);
    // Without a text nothing is shown and the tick ends; the script resumes at the next
    // instruction on the following tick.
    if (id == NO_TEXT_ID) return SCRIPT_END_TICK;
    ShowMessageLine(GetMissionTextLine(id), ConvertSecondsToTicks(GetOperand(instruction, 0)));
    return SCRIPT_OK;
}

static int32_t RunAddDashMessage(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    AddDashMessage(GetInstructionText(instruction, 3), GetOperand(instruction, 0));
    return SCRIPT_OK;
}

static int32_t RunAddDashMessageById(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    const int32_t id = GetOperand(instruction, 1);
    // A missing text is only passed over here: unlike in RunInformPlayerById, the script goes on
    // in the same tick.
    if (id != NO_TEXT_ID) AddDashMessage(GetMissionTextLine(id), GetOperand(instruction, 0));
    return SCRIPT_OK;
}

// Looking the band up may fail the mission: the clock is past the last band.
static int32_t RunShowDashMessage(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    // Tested before the lookup, so a hidden clock neither shows a message nor reaches the lookup
    // that can fail the mission.
    if (!(MissionTimer.Flags & TIMER_VISIBLE)) return SCRIPT_OK;
    if (const char* text = GetDashMessage(MissionTimer.Frames))
        ShowMessageLine(text, ConvertSecondsToTicks(GetOperand(instruction, 0)));
    return SCRIPT_OK;
}

static int32_t RunClearDashData(const SCRIPT_INSTRUCTION*, int32_t*) {
    FreeDashMessages();
    return SCRIPT_OK;
}

// Ties an opcode to the name of the string variable it fills, so that one handler can serve all
// these commands.
struct TEXT_ID_COMMAND {
    int32_t opcode;
    const char* variable;
};

static const TEXT_ID_COMMAND TextIdCommands[] = {
    {OP_FAILEDMESSAGEID, "FAILEDMESSAGE"},         {OP_WINDOWMESSAGEID, "WINDOWMESSAGE"},
    {OP_LOSETAILMESSAGEID, "LOSETAILMESSAGE"},     {OP_SMASHEDMESSAGEID, "SMASHEDMESSAGE"},
    {OP_OUTOFRANGEMESSAGEID, "OUTOFRANGEMESSAGE"}, {OP_CARGOTAWAYMESSAGEID, "CARGOTAWAYMESSAGE"},
    {OP_OPPONENTBARID, "OPPONENTBAR"},             {OP_DAMAGEBARID, "DAMAGEBAR"},
    {OP_FELONYBARID, "FELONYBAR"},                 {OP_MAXSPEEDMESSAGEID, "MAXSPEEDMESSAGE"},
};

static int32_t RunTextIdSetter(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    const int32_t id = GetOperand(instruction, 0);
    // The variable keeps its present text, and the tick ends.
    if (id == NO_TEXT_ID) return SCRIPT_END_TICK;
    for (const TEXT_ID_COMMAND& command : TextIdCommands) {
        if (command.opcode != instruction->opcode) continue;
        // Looked up by name on each run; a negative index means there is no such variable and the
        // command changes nothing. OP_DAMAGEBARID, for example, puts its text into DAMAGEBAR.
        const int index = FindMissionVariable(command.variable);
        if (index >= 0) SetStringVariableText(&MissionVariables[index], GetMissionTextLine(id));
    }
    return SCRIPT_OK;
}

static int32_t RunPlaySound(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    // Goes through the shared helper, which flips between voices 13 and 14, so two sounds in a row
    // get different voices.
    PlayMissionSample(GetOperand(instruction, 0));
    return SCRIPT_OK;
}

static int32_t RunPlay3dSound(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    PlaySampleAt(GetOperand(instruction, 0), SCRIPT_3D_SOUND_VOICE, float(GetOperand(instruction, 1)),
                 float(GetOperand(instruction, 2)), float(GetOperand(instruction, 3)));
    return SCRIPT_OK;
}

static int32_t RunSetFailedSound(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    // Only stores the sample number in slot 0; nothing is played here.
    MissionSamples[0] = GetOperand(instruction, 0);
    return SCRIPT_OK;
}

static int32_t RunLoadSoundBank(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    char name[32];
    // Operand 3 gives BANK3.DSS. Even the longest 32-bit number fits the 32 bytes.
    std::snprintf(name, sizeof name, "BANK%d.DSS", GetOperand(instruction, 0));
    LoadSampleList(name, MISSION_SAMPLE_BANK);
    return SCRIPT_OK;
}

static int32_t RunPlayBankedSound(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    // The operand counts from the bank's base, the same one RunLoadSoundBank loads to: sample 2 is
    // 0xF002.
    PlaySpeech(GetBankSample(GetOperand(instruction, 0)));
    return SCRIPT_OK;
}

// A new text id command needs a row here and one in TextIdCommands; with only this row it would
// run and set nothing.
static const OPCODE_ROW Rows[] = {
    {OP_INFORMPLAYER, RunInformPlayer},
    {OP_INFORMPLAYERBYID, RunInformPlayerById},
    {OP_ADDDASHMESSAGE, RunAddDashMessage},
    {OP_ADDDASHMESSAGEBYID, RunAddDashMessageById},
    {OP_SHOWDASHMESSAGE, RunShowDashMessage},
    {OP_CLEARDASHDATA, RunClearDashData},
    {OP_FAILEDMESSAGEID, RunTextIdSetter},
    {OP_WINDOWMESSAGEID, RunTextIdSetter},
    {OP_LOSETAILMESSAGEID, RunTextIdSetter},
    {OP_SMASHEDMESSAGEID, RunTextIdSetter},
    {OP_OUTOFRANGEMESSAGEID, RunTextIdSetter},
    {OP_CARGOTAWAYMESSAGEID, RunTextIdSetter},
    {OP_OPPONENTBARID, RunTextIdSetter},
    {OP_DAMAGEBARID, RunTextIdSetter},
    {OP_FELONYBARID, RunTextIdSetter},
    {OP_MAXSPEEDMESSAGEID, RunTextIdSetter},
    {OP_PLAYSOUND, RunPlaySound},
    {OP_PLAY3DSOUND, RunPlay3dSound},
    {OP_SETFAILEDSOUND, RunSetFailedSound},
    {OP_LOADSOUNDBANK, RunLoadSoundBank},
    {OP_PLAYBANKEDSOUND, RunPlayBankedSound},
};

const std::span<const OPCODE_ROW> MessageOpcodes = Rows;
