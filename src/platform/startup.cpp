// The process: start-up and shut-down in their fixed order, the window and its procedure, the
// message pump, the fatal exit and the last-resort exception handler.
#include "platform/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/frontend.h"
#include "frontend/gvars.h"
#include "host/files.h"
#include "host/host.h"
#include "interface/Director.h"
#include "interface/DirectorStorage.h"
#include "missions/trail.h"
#include "platform/cdaudio.h"
#include "platform/debug.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/timers.h"
#include "vehicles/chairs.h"
#include "vehicles/traffic.h"

// Runs the process: WinMain calls StartUp, then the front end, then ShutDown, and returns
// ProgramExitCode. StartUp makes the window first, because StartGraphics opens the screen on
// MainWindow, and then reads the configuration and starts graphics, timers and the remaining
// services. Besides ShutDown there are two other ways out, FatalError and ExceptionFilter, each
// with its own shorter clean-up. Window messages reach WndProc through ProcessWindowMessages, and
// it passes moves and activation to the renderer with HWSstControl.
HWND MainWindow;
HINSTANCE AppInstance;
int32_t AppActive;
int32_t FullScreen;
int32_t GlideActive;
HANDLE ProcessHandle;
int32_t SavedScreenSaver;
int32_t ProgramExitCode;
int32_t GameRunning;
char FatalErrorText[256];
HCURSOR SavedCursor;

// Set only when CoInitialize succeeded, so that CoUninitialize is called exactly once for it.
static bool ComStarted;

static const char* const BannerLines[] = {
    "Varnix - Log File -",
    "Varnix V1.3 - city pursuit",
    "",
    "Log opened at start-up; every line is written through to disk.",
    "Lines start with the reporting routine or a tag.",
    "",
};

static void ResetStartupOptions() {
    OptionToggles = OPTION_TOGGLES{};
    for (uint32_t& unlock : SecretUnlocks) unlock = 0;
    LanguageIndex = 1;
    GameRunning = 0;
}

// The configuration or the graphics could not be started: the text comes from the language
// file, which is loaded only to show it.
[[noreturn]] static void FailStartup() {
    LoadLanguage();
    // The text is copied because FatalError shows it after the language file has been freed.
    std::snprintf(FatalErrorText, sizeof FatalErrorText, "%s", InterfaceText[TEXT_CANT_START]);
    FreeLanguage();
    // FatalError does not free the director's blocks itself, and its leak report frees whatever is
    // left, so they go first.
    StopDirector();
    FatalError(FatalErrorText);
}

static void StartProcessServices() {
    ProcessHandle = GetCurrentProcess();
    SetPriorityClass(ProcessHandle, HIGH_PRIORITY_CLASS);
    SavedCursor = SetCursor(nullptr);
    // Preset to 1, so a failed query leaves the screen saver recorded as on.
    BOOL active = 1;
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    SavedScreenSaver = active;
    // The setting belongs to the whole desktop, not to this process, so each orderly exit has to
    // put it back through RestoreScreenSaver.
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0);
}

static void RestoreScreenSaver() {
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, UINT(SavedScreenSaver), nullptr, 0);
}

static void StartUp(HINSTANCE instance, int showCommand) {
    ResetStartupOptions();
    UseFrontEnd = 1;
    InitMemoryTracking();
    // InitWindow sizes the window from these, so they are set before it runs.
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenDepth = 16;
    for (const char* line : BannerLines) WriteDebugLog(line);
    // Must precede InitWindow: WM_CREATE fills AppInstance and InitWindow fills MainWindow, and
    // both are nulled here.
    ClearWindowHandles();
    RemoveTempReplayFiles();
    if (!InitWindow(instance, showCommand)) FatalError("[WinMain] InitWindow failed");
    DebugTextOff = 1;
    if (!ReadConfig()) FailStartup();
    // StartGraphics takes its options from ConfigBody, hence the configuration is read first. Mode
    // 2 means full screen, as only 1 gives a window.
    if (!StartGraphics(instance, showCommand, 2)) FailStartup();
    if (!InitTimers()) {
        StopDirector();
        FatalError("[WinMain] Failed to initialise timers.");
    }
    StartProcessServices();
    InitSystems();
    InstallExceptionFilter();
    DebugInfoOff = 1;
    // The debug keys stay off unless the developer's switch asks for them.
    DebugKeys = IsHostDebugKeysRequested();
    RecordTrail = DebugKeys;
}

static void ShutDown() {
    ProcessWindowMessages();
    ShutdownTimers();
    SetPriorityClass(ProcessHandle, NORMAL_PRIORITY_CLASS);
    RemoveExceptionFilter();
    ShutdownSystems();
    CloseScreen();
    SetCursor(SavedCursor);
    // Messages queued while the screen was closing are dispatched before the render devices go.
    ProcessWindowMessages();
    ShutdownRenderDevices();
    // The director's blocks are freed by their owner before the leak report, which frees what
    // is left: the other way round they would be freed twice.
    StopDirector();
    ReportMemoryLeaks();
    RestoreScreenSaver();
}

int WinMain(HINSTANCE instance, HINSTANCE, char*, int showCommand) {
    StartUp(instance, showCommand);
    RunFrontEnd();
    ShutDown();
    return ProgramExitCode;
}

int InitWindow(HINSTANCE instance, int showCommand) {
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = "Varnix";
    RegisterClassA(&windowClass);
    // Windows sends WM_CREATE from inside this call, so WndProc runs before MainWindow is assigned
    // and must use its own window argument.
    MainWindow = CreateWindowExA(0, "Varnix", "Varnix V1.3", WS_POPUP, 0, 0, ScreenWidth, ScreenHeight, nullptr, nullptr,
                                 instance, nullptr);
    if (!MainWindow) return 0;
    ShowWindow(MainWindow, showCommand);
    return 1;
}

static void ActivateRendering(bool active) { HWSstControl(active ? CONTROL_ACTIVATE : CONTROL_DEACTIVATE); }

static void HandleActivate(WPARAM wParam) {
    // The high word is nonzero for a minimised window, so one activated while minimised still
    // counts as inactive. AppActive is raised after rendering resumes and dropped before it stops.
    if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
        ActivateRendering(true);
        AppActive = 1;
    } else {
        AppActive = 0;
        ActivateRendering(false);
    }
}

static void HandleActivateApp(WPARAM wParam) {
    AppActive = int32_t(wParam);
    ActivateRendering(wParam != 0);
    // With another application in front the process falls to idle priority, leaving the processor
    // to others.
    SetPriorityClass(ProcessHandle, wParam ? HIGH_PRIORITY_CLASS : IDLE_PRIORITY_CLASS);
}

LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        AppInstance = reinterpret_cast<const CREATESTRUCTA*>(lParam)->hInstance;
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_MOVE:
        // A result of 0 closes the program: the default handling of WM_CLOSE destroys the window,
        // and WM_DESTROY then posts the quit message. Posting lets the current message finish
        // first.
        if (HWSstControl(CONTROL_MOVE) == 0) PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    case WM_ACTIVATE:
        HandleActivate(wParam);
        break;
    case WM_ACTIVATEAPP:
        HandleActivateApp(wParam);
        break;
    case WM_SETCURSOR:
        SetCursor(FullScreen == 1 ? nullptr : LoadCursorA(nullptr, IDC_ARROW));
        // Returning here keeps the default handler from putting the class's arrow back over a
        // hidden cursor.
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Keys end here, so the default actions of system keys, such as Alt+F4 closing the window,
        // do not happen.
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void ProcessWindowMessages() {
    MSG msg;
    // The message is only peeked at, so GetMessageA is called when one is waiting and the loop
    // returns once the queue is empty.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        GetMessageA(&msg, nullptr, 0, 0);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Does not return. The text must not belong to anything ShutdownSystems frees, since it is shown
// after that. The screen is closed before the message box opens.
void FatalError(const char* text) {
    ShutdownTimers();
    ShutdownSystems();
    CloseScreen();
    ShutdownRenderDevices();
    RemoveExceptionFilter();
    MessageBoxA(MainWindow, text, "ERROR", MB_OK);
    ReportMemoryLeaks();
    RestoreScreenSaver();
    std::exit(FATAL_EXIT_CODE);
}

int StartGraphics(HINSTANCE, int, int mode) {
    FullScreen = mode == 1 ? 0 : 1;
    SelectRenderDevice(RenderDeviceIndex, ConfigBody.no8BitTexturesOption, ConfigBody.tripleBufferOption);
    if (!InitRenderHardware()) return 0;
    GlideActive = IsD3DDevice() == 0 ? 1 : 0;
    if (!OpenScreen(MainWindow, FullScreen, 0)) {
        // Undoes whatever part of the opening was done; the caller then reports the failure.
        CloseScreen();
        return 0;
    }
    GetRenderCaps(&RenderCaps);
    return 1;
}

void InstallExceptionFilter() { SetUnhandledExceptionFilter(ExceptionFilter); }

void RemoveExceptionFilter() { SetUnhandledExceptionFilter(nullptr); }

long ExceptionFilter(EXCEPTION_POINTERS*) {
    // Removed first, so a second fault during this clean-up goes to the system instead of entering
    // here again.
    SetUnhandledExceptionFilter(nullptr);
    ShutdownTimers();
    CloseScreen();
    ShutdownRenderDevices();
    ShutdownSound();
    MessageBoxA(nullptr, "Application Error\nClick OK to close.", "Varnix Exception Handler", MB_ICONERROR);
    // Ends the process without the system's own error box.
    return EXCEPTION_EXECUTE_HANDLER;
}

int InitSystems() {
    ComStarted = CoInitialize(nullptr) >= 0;
    InitInput();
    LoadLanguage();
    EnumerateSoundDevices();
    // The result is not looked at, so start-up goes on without sound when the device cannot be
    // opened.
    InitSound(SoundDevice, SoundBufferMode, EaxEnabled);
    InitCDAudio();
    return 1;
}

// Each step is safe when its service never started: a fatal error at start-up comes here too.
void ShutdownSystems() {
    FreeChairs();
    ShutdownInput();
    ShutdownSound();
    CloseCDAudio();
    FreeLanguage();
    if (ComStarted) CoUninitialize();
    // Cleared so that another call does not uninitialise COM twice.
    ComStarted = false;
}

void RemoveTempReplayFiles() {
    RemoveWaypointFile();
    RemoveGameFile("REPLAYDATA\\USER\\$TEMP$.CAMS");
    ClearMemory(&DirectorState, sizeof DirectorState);
    SetDirectorMode(0, 0, 0);
}

// Frees the cameras and waypoints and resets the mode; it has to run before ReportMemoryLeaks on
// every path that reaches it.
void StopDirector() {
    FreeDirectorCameras();
    FreeWaypoints();
    SetDirectorMode(0, 0, 0);
}

void ClearWindowHandles() {
    MainWindow = nullptr;
    AppInstance = nullptr;
    InitChairSlots();
}
