// The process: start-up and shut-down order, the game window and its procedure, the message
// pump, the fatal exit and the last-resort exception handler.
#pragma once

#include <cstdint>

#include "host/win32.h"

extern HWND MainWindow;
extern HINSTANCE AppInstance;
extern int32_t AppActive;
extern int32_t FullScreen;
extern int32_t GlideActive;
extern HANDLE ProcessHandle;
extern int32_t SavedScreenSaver;
extern int32_t ProgramExitCode;
extern int32_t GameRunning;
extern char FatalErrorText[256];
extern HCURSOR SavedCursor;

// Exit code of a fatal error or an unhandled exception: never mistaken for success.
constexpr int FATAL_EXIT_CODE = 1;

int InitWindow(HINSTANCE instance, int showCommand);
LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ProcessWindowMessages();
[[noreturn]] void FatalError(const char* text);
int StartGraphics(HINSTANCE instance, int showCommand, int mode);
void InstallExceptionFilter();
void RemoveExceptionFilter();
long ExceptionFilter(EXCEPTION_POINTERS* exception);
int InitSystems();
void ShutdownSystems();
void RemoveTempReplayFiles();
void StopDirector();
void ClearWindowHandles();
