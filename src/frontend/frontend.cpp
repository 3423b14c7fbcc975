// The front end's skeleton and the way into and out of the 2D menus.
#include "frontend/frontend.h"

#include <cstdio>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/bitmaps.h"
#include "frontend/config.h"
#include "frontend/gameselect.h"
#include "frontend/gvars.h"
#include "frontend/highscores.h"
#include "frontend/keytables.h"
#include "frontend/ladder.h"
#include "frontend/mainmenu.h"
#include "frontend/menus.h"
#include "frontend/rungame.h"
#include "frontend/texturesets.h"
#include "interface/Director.h"
#include "interface/replays.h"
#include "platform/cdaudio.h"
#include "platform/fmv.h"
#include "platform/gameloop.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/text.h"
#include "vehicles/cosmetics.h"

uint32_t JoystickBindWait;
int32_t DemoPlaying;
int32_t NextDemo;
const char* const DemoNames[DEMO_COUNT + 1] = {"DEMO0", "DEMO1", "DEMO2", "DEMO3", nullptr};

constexpr int SWAP_CHAIN_BUFFERS = 4;
constexpr int FRONT_END_PALETTE = 2;
constexpr int OVERLAY_PALETTE = 3;
constexpr uint8_t FRONT_END_KEY_COLOUR = 113;
constexpr uint8_t FRONT_END_FILL_COLOUR = 255;
constexpr int TITLE_CD_TRACK = 2;

static void ShowBootPictures() {
    const char* const logos[3] = {LanguageIndex == 5 ? "DATA\\USCOPYRIGHT.BMP" : "DATA\\COPYRIGHT.BMP", "DATA\\VQ.BMP",
                                  "DATA\\BRIMVAL.BMP"};
    for (const char* logo : logos) {
        if (!FrontEndWindowOpen()) return;
        ClearAllBuffers(SWAP_CHAIN_BUFFERS);
        ShowLogo(logo, LOGO_SECONDS);
    }
}

// ---- Entering and leaving --------------------------------------------------------------------

static int UseTextureSet() {
    if (!LoadTextureSet(FRONT_END_TEXTURE_SET)) return 0;
    if (!PalettePresent[FRONT_END_PALETTE] || !PalettePresent[OVERLAY_PALETTE]) {
        WriteDebugLog("StartFrontEnd: DATA\\FRONTEND.TSD has no menu palettes (slots 2 and 3)");
        return 0;
    }
    BuildPaletteTables(PaletteTable[OVERLAY_PALETTE], OverlayWords, FRONT_END_KEY_COLOUR, FRONT_END_FILL_COLOUR);
    BuildPaletteTables(PaletteTable[FRONT_END_PALETTE], MenuWords, FRONT_END_KEY_COLOUR, FRONT_END_FILL_COLOUR);
    SetPresentWords(MenuWords);
    return 1;
}

static void LoadFrontEndFonts() {
    LoadFont("F1_", 0, -3, 8, 2);
    LoadFont("F2_", 1, -2, 8, 2);
    LoadFont("F3_", 2, -2, 6, 2);
    LoadFont("F4_", 3, -2, 6, 2);
}

// The menus are drawn and heard from the origin, not from where the last game left the camera.
static void ResetFrontEndCamera() {
    CameraPosition = {};
    CameraAngles = {};
    IdentityMatrix(&CameraMatrix);
    IdentityMatrix(&CameraMatrixTransposed);
    SetListenerPosition(0.0f, 0.0f, 0.0f);
}

int StartFrontEnd() {
    ResetFrontEndCamera();
    LoadHighScores();
    ReadConfig();
    if (ScreenWidth != FRAME_BUFFER_WIDTH || ScreenHeight != FRAME_BUFFER_HEIGHT)
        SetScreenSize(FRAME_BUFFER_WIDTH, FRAME_BUFFER_HEIGHT);
    ClearAllBuffers(SWAP_CHAIN_BUFFERS);
    if (RenderInterfaceReady) RenderInterface.grClipWindow(0, MENU_BAND_TOP, FRAME_BUFFER_WIDTH, MENU_BAND_BOTTOM);
    if (!InitFrameBuffer()) FatalError("Failed to allocate display");
    MenuInputMode = 1;
    FrontEnd2D = 1;
    if (!UseTextureSet()) return 0;
    LoadFrontEndFonts();
    TexelInset = 0.0f;
    MenuFading = 0;
    FreeAllSamples();
    LoadSampleList("TITLE.DSS", 0);
    SetReverbPreset(0);
    if (CdMusicEnabled) PlayCDTrack(TITLE_CD_TRACK);
    WaitFrameTicks(0);
    MenuFrameCountdown = 1;
    return 1;
}

void StopFrontEnd() {
    StopIdleTimer();
    MenuInputMode = 0;
    FrontEnd2D = 0;
    if (CdMusicEnabled) StopCDTrack();
    FreeAllSamples();
    FreeTextureSet();
    TexelInset = 0.5f;
    ClearAllBuffers(SWAP_CHAIN_BUFFERS);
    SaveHighScores();
}

// Without its textures the front end cannot show a single screen: the program ends, saying why.
// A window closed during a game is not reopened: the menus then unwind to the end of the run.
static void EnterFrontEnd() {
    if (!FrontEndWindowOpen() || StartFrontEnd()) return;
    StopFrontEnd();
    FatalError("The front end's textures DATA\\FRONTEND.TSD are missing or damaged; please reinstall.");
}

// ---- Handing play to the games ---------------------------------------------------------------

void PlayGame(int keepMission, int watchReplay) {
    StopFrontEnd();
    if (!keepMission) MissionNumber = 0;
    RunGame(watchReplay);
    EnterFrontEnd();
}

void PlayDemo(int index) {
    const int demo = index >= 0 && index < DEMO_COUNT ? index : NextDemo;
    if (index < 0) NextDemo = DemoNames[NextDemo + 1] ? NextDemo + 1 : 0;
    DemoPlaying = 1;
    DemoReplay = 1;
    if (LoadReplayConfig(DemoNames[demo])) {
        PlayGame(1, 1);
    } else {
        char line[96];
        std::snprintf(line, sizeof line, "PlayDemo: the replay %s cannot be loaded; the demo is skipped", DemoNames[demo]);
        WriteDebugLog(line);
    }
    DemoReplay = 0;
    DemoPlaying = 0;
}

// A saved career continues only from a ROOM step of the ladder just compiled; its city and the
// cities it unlocked are kept within the four cities, its car within the player's cars.
static int RestoreSavedCareer() {
    if (!RestoreLadderPosition(SaveGameBuffer.ladderRecord)) return 0;
    const uint32_t saved = SaveGameBuffer.citiesUnlocked < 4 ? SaveGameBuffer.citiesUnlocked : 4;
    CitiesUnlocked = CitiesUnlocked > saved ? CitiesUnlocked : saved;
    LadderCity = SaveGameBuffer.ladderCity < 4 ? SaveGameBuffer.ladderCity : 0;
    LadderTriggerBits = SaveGameBuffer.ladderTriggerBits;
    CareerCar = SaveGameBuffer.careerCar;
    if (CareerCar >= uint32_t(PLAYER_CAR_TYPE_COUNT)) {
        WriteDebugLog("RestoreSavedCareer: the save's car is none of the player's cars; the first is used");
        CareerCar = 0;
    }
    WriteConfig();
    return 1;
}

void StartCareer(int continueSaved) {
    StopFrontEnd();
    // A new career starts in the first car, whatever a save loaded earlier held.
    if (!continueSaved) CareerCar = 0;
    if (CompileLadder()) {
        if (DisplayWidth != ScreenWidth || DisplayHeight != ScreenHeight) SetScreenSize(DisplayWidth, DisplayHeight);
        if (!continueSaved || RestoreSavedCareer()) RunLadder();
    }
    EnterFrontEnd();
}

// ---- The main loop ---------------------------------------------------------------------------

static bool QuitQuestionOpen;

// One step of the main screen; true once the player has chosen to quit (or closed the window).
static bool StepMainMenu() {
    ProcessWindowMessages();
    if (!FrontEndWindowOpen()) return true;
    PollInput();
    if (!AppActive) {
        IdleSeconds.store(0);
        WaitFrameTicks(0);
        return false;
    }
    if (IdleSeconds.load() >= IDLE_DEMO_SECONDS) {
        FadeOutMenu();
        PlayDemo(-1);
        ShowMainMenu();
    } else if (QuitQuestionOpen) {
        const int result = UpdateMenu(QuitMenuItems, &QuitMenuCursor);
        if (result == 1) return true;
        if (result == -1) {
            QuitQuestionOpen = false;
            CloseQuitQuestion();
        }
    } else {
        const int result = UpdateMenu(MainMenuItems, &MainMenuCursor);
        if (result == -1) {
            QuitQuestionOpen = true;
            OpenQuitQuestion();
        } else if (result == 1) {
            ShowMainMenu();
        }
    }
    GameSelection.type = 0;
    DrawMenuFrame();
    return false;
}

void RunFrontEnd() {
    LoadKeyNames();
    ShowBootPictures();
    if (FrontEndWindowOpen()) PlayFMV(MainWindow, 0, -1);
    if (FrontEndWindowOpen()) {
        EnterFrontEnd();
        GameSelection.type = 0;
        MainMenuCursor = 0;
        QuitQuestionOpen = false;
        InitMenu(MainMenuItems, 0);
        ShowMainMenu();
        while (!StepMainMenu()) {
        }
        FadeOutMenu();
        StopFrontEnd();
    }
    WriteConfig();
}
