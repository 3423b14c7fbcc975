// The window, message pump, cursor, message boxes and process services the game calls,
// answered by our SDL2 layer. Only the calls and values the game uses are declared here.
#pragma once

#include <cstddef>
#include <cstdint>

using UINT = uint32_t;
using DWORD = uint32_t;
using BOOL = int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct HostWindow;
struct HostInstance;
struct HostCursor;
struct HostIcon;
struct HostBrush;
struct HostProcess;
struct HostModule;
using HWND = HostWindow*;
using HINSTANCE = HostInstance*;
using HCURSOR = HostCursor*;
using HICON = HostIcon*;
using HBRUSH = HostBrush*;
using HANDLE = HostProcess*;
using HMODULE = HostModule*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Window messages the game handles or sends.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;

// WM_ACTIVATE's low word.
constexpr UINT WA_INACTIVE = 0;
constexpr UINT WA_ACTIVE = 1;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr DWORD WS_POPUP = 0x80000000u;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWDEFAULT = 10;

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

// Message-box styles and answers.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr int IDOK = 1;

// Priority classes.
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD IDLE_PRIORITY_CLASS = 0x00000040;
constexpr DWORD HIGH_PRIORITY_CLASS = 0x00000080;

constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;
constexpr UINT SPI_SETSCREENSAVEACTIVE = 0x0011;

// Stock resources named by number.
constexpr uintptr_t IDC_ARROW = 32512;
constexpr uintptr_t IDI_APPLICATION = 32512;
constexpr int BLACK_BRUSH = 4;

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_CDROM = 5;

constexpr long EXCEPTION_EXECUTE_HANDLER = 1;

#define LOWORD(w) ((uint16_t)((uintptr_t)(w) & 0xffff))
#define HIWORD(w) ((uint16_t)(((uintptr_t)(w) >> 16) & 0xffff))

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

struct CREATESTRUCTA {
    void* lpCreateParams;
    HINSTANCE hInstance;
    int cy, cx, y, x;
    DWORD style;
    const char* lpszName;
    const char* lpszClass;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

struct EXCEPTION_POINTERS {
    int signal;  // the fatal signal that stands for the exception
};
using LPTOP_LEVEL_EXCEPTION_FILTER = long (*)(EXCEPTION_POINTERS*);

// The game's entry point, called by the host's main().
int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);

// Windows and messages.
uint16_t RegisterClassA(const WNDCLASSA* windowClass);
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, void* menu, HINSTANCE instance, void* param);
BOOL ShowWindow(HWND window, int showCommand);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The window is drawn by the game alone: there is nothing to repaint.
BOOL UpdateWindow(HWND window);
BOOL SetForegroundWindow(HWND window);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlag);
BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);

// Cursor, icons, brushes.
HCURSOR LoadCursorA(HINSTANCE instance, uintptr_t name);
HICON LoadIconA(HINSTANCE instance, uintptr_t name);
HBRUSH GetStockObject(int object);
HCURSOR SetCursor(HCURSOR cursor);

// Message boxes: SDL's box on a display; headless the text goes to standard error and IDOK
// comes back at once.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Process services.
HANDLE GetCurrentProcess();
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);
DWORD GetPriorityClass(HANDLE process);
BOOL SystemParametersInfoA(UINT action, UINT param, void* value, UINT winIni);
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
long CoInitialize(void* reserved);
void CoUninitialize();
void Sleep(DWORD milliseconds);
// Every code page is taken as Latin-1: each byte becomes the character of the same number.
// length -1 includes the terminating zero; with wideLength 0 the characters needed come back.
constexpr UINT CP_ACP = 0;
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, wchar_t* wide, int wideLength);

// Drives: the working directory is C:\, the CD directory (VARNIX_CDROM) is D:\ when it exists.
DWORD GetLogicalDriveStringsA(DWORD bufferLength, char* buffer);
UINT GetDriveTypeA(const char* root);

// Libraries.
HMODULE LoadLibraryA(const char* name);
void* GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
