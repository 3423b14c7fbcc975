// The checkpoint's pop-up logos and marker: found at level start, the marker and the race
// countdown drawn in the world pass, the clock and the logos in the HUD pass.
#include "missions/checkpoint.h"

#include <cstring>

#include "missions/runtime.h"
#include "platform/text.h"
#include "vehicles/ground.h"
#include "world/models.h"
#include "world/popups.h"

// Logo models are looked up by name for the current language when the level starts, and the
// checkpoint record is cleared with them. Each frame the world pass fixes the marker's height and
// draws the marker and the countdown digits, while the HUD pass draws the clock and at most one
// logo. Timer.Frames or the flags choose the model, and FrameCounter, kept by the tick code, is
// passed along with it.
struct LOGO_NAMES {
    const char* go;
    const char* checkpoint;
    const char* finish;
};

// By LanguageIndex.
static const LOGO_NAMES LogoNames[LANGUAGE_COUNT] = {
    {"GO", "CHECKPOINT", "FINISHED"},
    {"GO", "CHECKPOINT", "FR_TERMINE"},
    {"GR_LOS", "GR_KONTROLLPUNKT", "GR_GESCHAFFT"},
    {"SP_ADELANTE", "SP_PUNTO-DE-CONTROL", "SP_SE-ACABO"},
    {"IT_VIA", "IT_POSTO-DI-CONTROLLO", "IT_FINE"},
    {"GO", "CHECKPOINT", "FINISHED"},
};

void InitCheckpointLogos() {
    ThreeLogoModel = FindModel("3");
    TwoLogoModel = FindModel("2");
    OneLogoModel = FindModel("1");
    // The three worded logos stay null when LanguageIndex is outside the table, so no model from
    // an earlier level is kept.
    GoLogoModel = CheckpointLogoModel = FinishLogoModel = nullptr;
    if (LanguageIndex >= 0 && LanguageIndex < LANGUAGE_COUNT) {
        const LOGO_NAMES& names = LogoNames[LanguageIndex];
        GoLogoModel = FindModel(names.go);
        CheckpointLogoModel = FindModel(names.checkpoint);
        FinishLogoModel = FindModel(names.finish);
    }
    // Flags becomes 0, which makes the update and draw functions skip the record until something
    // sets a flag. RadiusSquared is cleared as well and must be set before a marker can be
    // reached.
    Checkpoint = CHECKPOINT_STATE{};
    Checkpoint.Timer.Flags = LAP_TIMER_FLAGS;
}

// The three counts of the countdown, 30 ticks of the timer each.
void DrawRaceCountdown(CHECKPOINT_STATE* checkpoint) {
    const int32_t frames = checkpoint->Timer.Frames;
    // Frames 0 to 29 show three, 30 to 59 two and 60 to 89 one; from 90 on nothing is drawn. The
    // limits match the beeps in UpdateRaceCountdown and have to change with them.
    if (frames < 30) DrawPopupModel(POPUP_THREE, checkpoint->FrameCounter);
    else if (frames < 60) DrawPopupModel(POPUP_TWO, checkpoint->FrameCounter);
    else if (frames < 90) DrawPopupModel(POPUP_ONE, checkpoint->FrameCounter);
}

void DrawCheckpoint(CHECKPOINT_STATE* checkpoint) {
    if (!checkpoint || checkpoint->Flags == 0) return;
    const int32_t ground[3] = {checkpoint->X, 0, checkpoint->Z};
    // Drawing writes the height back into the record with its sign turned. MirrorIntoTargetZero
    // passes it on to target 0 at a later tick, so this must run even when no marker is drawn.
    checkpoint->Y = -GetGroundHeightInt(ground);
    if (checkpoint->Flags & CHECKPOINT_TARGET_SET) DrawCheckpointMarker(checkpoint);
    if (checkpoint->Kind == CHECKPOINT_KIND_COUNTDOWN) DrawRaceCountdown(checkpoint);
}

void DrawCheckpointLogo(CHECKPOINT_STATE* checkpoint) {
    if (!checkpoint || checkpoint->Flags == 0) return;
    DrawMissionTimer(&checkpoint->Timer);
    // The clock is drawn during the countdown too, but no HUD logo is, as the digits belong to the
    // world pass.
    if (checkpoint->Kind == CHECKPOINT_KIND_COUNTDOWN) return;
    // The first match wins: a CHECKPOINT logo hides FINISHED, and either hides GO. GO depends only
    // on the clock being below 30, as it is just after the countdown resets it.
    if (checkpoint->Flags & CHECKPOINT_LOGO_SHOWN) DrawPopupModel(POPUP_CHECKPOINT, checkpoint->FrameCounter);
    else if (MissionState.Objective == OBJECTIVE_RACE_COMPLETE) DrawPopupModel(POPUP_FINISHED, checkpoint->FrameCounter);
    else if (checkpoint->Timer.Frames < 30) DrawPopupModel(POPUP_GO, checkpoint->FrameCounter);
}
