// The mission's texts over the view: the clock, the failure and target messages, the message
// line, the time bonus and the script's debug lines. Drawing reads the mission's state; it
// decides nothing the tick depends on. The only things it changes are display marks (the
// lose-tail message is taken when shown) and the once-only mission sounds, which nothing in the
// tick reads.
#include <cstdio>

#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "missions/interpreter.h"
#include "missions/messages.h"
#include "missions/modes.h"
#include "missions/runtime.h"
#include "missions/trail.h"
#include "missions/variables.h"
#include "platform/debug.h"
#include "platform/debugtext.h"
#include "platform/gameloop.h"
#include "platform/text.h"
#include "vehicles/cars.h"
#include "vehicles/pedestrians.h"

constexpr int HUD_PALETTE = 24;
constexpr int SMALL_FONT = 0;
constexpr int CLOCK_FONT = 1;
// With the mirror on, the top of the screen is the mirror's: the clock goes to the bottom left.
constexpr int CLOCK_MIRROR_X = 10;
constexpr int CLOCK_MIRROR_Y = 424;
constexpr int CLOCK_CENTRE_X = 320;
constexpr int CLOCK_TOP_Y = 2;
// The hundredths sit a little lower, so that the smaller font shares the clock's baseline.
constexpr int HUNDREDTHS_DROP = 2;
constexpr int MESSAGE_X = 320;
constexpr int MESSAGE_Y = 240;
constexpr int TIME_BONUS_Y = 80;
constexpr int DEBUG_ROWS_FROM_BOTTOM = 9;
constexpr int DEBUG_ROW_PIXELS = 8;

// The failure messages by reason 1..4; the car that sank has none.
static const char* const FailureMessageNames[] = {"FAILEDMESSAGE", "SMASHEDMESSAGE", "OUTOFRANGEMESSAGE",
                                                   "CARGOTAWAYMESSAGE"};
constexpr int32_t WINDOW_SOUND = 5;
constexpr int32_t LOSE_TAIL_SOUND = 6;

static int32_t CountLivePedestrians() { return LivePedestrianCount; }

static void PlayMissionSampleOnce(int32_t& sample) {
    if (sample == -1) return;
    PlayMissionSample(GetBankSample(sample));
    sample = -1;
}

void ShowMissionMessage(const char* text) {
    if (GamePaused) return;
    PrintStringShadowed(MESSAGE_X, MESSAGE_Y, text, SMALL_FONT, TEXT_CENTRED, 255, 255, 255);
}

void DrawMissionTimer(MISSION_TIMER* timer) {
    if (GetDirectorMode() != 0) return;
    char clock[32], hundredths[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d", timer->Minutes, timer->Seconds);
    std::snprintf(hundredths, sizeof hundredths, ".%02d", timer->Hundredths);
    const float width = MeasureTextInFont(clock, CLOCK_FONT);
    if (MirrorEnabled) {
        PrintStringShadowed(CLOCK_MIRROR_X, CLOCK_MIRROR_Y, clock, CLOCK_FONT, 0, 255, 255, 255);
        PrintStringShadowed(int(float(CLOCK_MIRROR_X) + width), CLOCK_MIRROR_Y + HUNDREDTHS_DROP, hundredths,
                            SMALL_FONT, 0, 255, 255, 255);
        return;
    }
    PrintStringShadowed(CLOCK_CENTRE_X, CLOCK_TOP_Y, clock, CLOCK_FONT, TEXT_CENTRED, 255, 255, 255);
    PrintStringShadowed(int(float(CLOCK_CENTRE_X) + width / 2.0f), CLOCK_TOP_Y + HUNDREDTHS_DROP, hundredths,
                        SMALL_FONT, 0, 255, 255, 255);
}

// The message a target has due, in the order window, lose tail, over-speed; a variable without
// text gives none. The lose-tail mark is taken once its message is found.
static const char* FindTargetMessage(MISSION_TARGET& target) {
    if (target.Flags & TARGET_WINDOW_DUE) {
        if (const char* text = GetStringVariable("WINDOWMESSAGE")) {
            PlayMissionSampleOnce(MissionSamples[WINDOW_SOUND]);
            return text;
        }
    }
    if ((target.Flags & TARGET_LOSE_TAIL_DUE) && !(target.Flags & TARGET_NO_TAIL_MESSAGE)) {
        target.Flags &= ~TARGET_LOSE_TAIL_DUE;
        if (const char* text = GetStringVariable("LOSETAILMESSAGE")) {
            PlayMissionSampleOnce(MissionSamples[LOSE_TAIL_SOUND]);
            return text;
        }
    }
    if (target.Flags & TARGET_SPEED_DUE) return GetStringVariable("MAXSPEEDMESSAGE");
    return nullptr;
}

int DrawTargetMessages() {
    if (TrainingGame || InterviewActive) return 0;
    for (MISSION_TARGET& target : MissionTargets) {
        if (!(target.Flags & TARGET_ON)) continue;
        if (const char* text = FindTargetMessage(target)) {
            ShowMissionMessage(text);
            return 1;
        }
    }
    return 0;
}

// The failure's text, with its sound if the tick has not played it yet; 1 when a text was shown.
static int DrawFailureMessage() {
    const int32_t reason = MissionState.FailReason;
    if (reason < FAIL_TIME_RAN_OUT || reason > FAIL_CAR_GOT_AWAY) return 0;
    PlayMissionSampleOnce(MissionSamples[reason - 1]);
    const char* text = GetStringVariable(FailureMessageNames[reason - 1]);
    if (!text) return 0;
    ShowMissionMessage(text);
    return 1;
}

void DrawTimeBonusText() {
    if (TimeBonusFrames <= 0) return;
    PrintStringShadowed(MESSAGE_X, TIME_BONUS_Y, TimeBonusText, SMALL_FONT, TEXT_CENTRED, 255, 255, 255);
}

static void PrintDebugLine(const char* format, int32_t value) {
    char line[96];
    std::snprintf(line, sizeof line, format, value);
    PrintDebugText(line);
}

void DrawScriptDebugInfo() {
    if (!MissionState.DebugInfo || DebugInfoOff) return;
    const CAR_STATE& car = Cars[PLAYER_CAR];
    SetDebugTextPos(0, ScreenHeight / DEBUG_ROW_PIXELS - DEBUG_ROWS_FROM_BOTTOM);
    PrintDebugText("-== Debug Information ==-\n");
    PrintDebugLine("Player car X position = %d\n", car.position[0]);
    PrintDebugLine("Player car Y position = %d\n", car.position[1]);
    PrintDebugLine("Player car Z position = %d\n", car.position[2]);
    char line[96];
    std::snprintf(line, sizeof line, "Player car Y rotation = %d, Current damage = %d\n", car.yaw, PlayerDamage);
    PrintDebugText(line);
    PrintDebugLine("Player car speed = %d\n", car.speed);
    std::snprintf(line, sizeof line, "Number of pedestrians active: %d ( out of %d )\n", CountLivePedestrians(),
                  MaxPedestrians);
    PrintDebugText(line);
    if (RecordedConeCount > 0) PrintDebugLine("Number of cones recorded: %d\n", RecordedConeCount);
}

void DrawMissionHud() {
    if (!MissionState.MissionLoaded) return;
    DrawScriptDebugInfo();
    SelectPalette(HUD_PALETTE);
    SetPrintColour(255, 255, 255);
    if (MissionTimer.Flags & TIMER_VISIBLE) DrawMissionTimer(&MissionTimer);
    const int shown = MissionState.Objective == OBJECTIVE_FAILED ? DrawFailureMessage() : DrawTargetMessages();
    if (!shown && MissionState.MessageFrames > 0) ShowMissionMessage(MissionState.MessageText);
    DrawTimeBonusText();
}
