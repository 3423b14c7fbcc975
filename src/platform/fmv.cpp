// Movies through DirectShow multimedia streaming onto a DirectDraw display of their own: the
// game's screen and sound are released first and taken back afterwards.
#include "platform/fmv.h"

#include <cstdio>
#include <cstring>

#include "Engine/3dfx/screen.h"
#include "Engine/d3d/d3d.h"
#include "frontend/config.h"
#include "host/files.h"
#include "interface/Director.h"
#include "platform/file.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/startup.h"

// PlayFMV drives the sequence: it finds the movie file, opens a DirectDraw display and hands the
// path to PlayMovie. There OpenVideo builds the stream, StartVideo runs it, and UpdateMovieFrame
// fetches each frame into FmvMovieSurface and stretches it onto FmvPrimary until the stream ends
// or Escape is hit. The steps share the globals below, so the display must be open before the
// stream, and the stream is released before the display. An opening step that fails returns at
// once and leaves what it created in the globals, for CloseFMVDisplay or ReleaseVideo to release.
char MoviePath[272];
char MovieCDRoot[256];
int32_t MovieSkipped;

IDirectDraw* FmvDirectDraw;
IDirectDraw4* FmvDirectDraw4;
IDirectDrawSurface4* FmvPrimary;
IDirectDrawClipper* FmvClipper;
IDirectDrawSurface4* FmvMovieSurface;

IAMMultiMediaStream* MovieStream;
IMediaStream* MoviePrimaryVideo;
IDirectDrawMediaStream* MovieVideoStream;
IDirectDrawStreamSample* MovieSample;
int32_t MovieWidth, MovieHeight;

// Clearing the pointer makes a second release harmless, which PlayFMV needs: it can call
// CloseFMVDisplay between two attempts and calls it again at the end.
template <typename T>
static void ReleaseObject(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

static bool CanOpen(const char* path) {
    FILE* file = OpenGameFile(path, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// The name comes from the number alone, in the working directory or else on a CD.
static bool FindMovie(int32_t movie) {
    char name[32];
    // Movie 7 gives FMVDATA\RENDER07.MPG. PlayFMV has already limited the number to 0 to 99.
    std::snprintf(name, sizeof name, "FMVDATA\\RENDER%02d.MPG", int(movie));
    MovieCDRoot[0] = 0;
    if (CanOpen(name)) {
        std::snprintf(MoviePath, sizeof MoviePath, "%s", name);
        return true;
    }
    if (!FindCDDrive(name, MovieCDRoot)) return false;
    // A CD root too long for the path would name another file: no movie then.
    const int length = std::snprintf(MoviePath, sizeof MoviePath, "%s%s", MovieCDRoot, name);
    // snprintf returns the length it needed without the terminator, so 272 or more means the path
    // was cut.
    if (length < 0 || size_t(length) >= sizeof MoviePath) return false;
    return CanOpen(MoviePath);
}

// Escape during the message ends it; the timer ends it a second after its duration.
static void PlayAnswerphoneMessage(int32_t message) {
    char path[40];
    std::snprintf(path, sizeof path, "AUDIO\\MOTEL\\ANS%03d.WAV", int(message));
    PlayStreamedWave(path);
    // StreamedWaveDone is set from another thread; meanwhile this loop keeps the window's messages
    // and the keyboard state moving.
    while (!StreamedWaveDone) {
        ProcessWindowMessages();
        PollInput();
        if (IsKeyHit(KEY_ESCAPE)) {
            MovieSkipped = 1;
            break;
        }
    }
    StopStreamedWave();
}

// Ten attempts with half a second after each give the display about five seconds to come back
// before the game gives up.
static void ReopenGameScreen() {
    for (int attempt = 0; attempt < SCREEN_REOPEN_ATTEMPTS; attempt++) {
        if (OpenScreen(MainWindow, FullScreen, 0)) return;
        Sleep(SCREEN_REOPEN_WAIT_MS);
        ProcessWindowMessages();
    }
    FatalError("Can't reallocate display hardware");
}

static bool IsPlainNumber(int32_t number, int32_t last) { return number >= 0 && number <= last; }

void PlayFMV(HWND window, int32_t movie, int32_t message) {
    if (movie == NO_MOVIE || !MoviesEnabled) return;
    if (!IsPlainNumber(movie, LAST_MOVIE_NUMBER)) {
        WriteDebugLog("PlayFMV: no such movie number");
        return;
    }
    // The search comes before anything is closed, so a missing movie leaves the game's screen and
    // sound untouched.
    if (!FindMovie(movie)) return;
    if (FullScreen) {
        ShowWindow(window, SW_SHOWMAXIMIZED);
        UpdateWindow(window);
    }
    // From here on there is no early return: each path must reach the end, where the display is
    // closed and the game's screen and sound are opened again.
    CloseScreen();
    ShutdownSound();
    MovieSkipped = 0;
    int played = 0;
    if (OpenFMVDisplay(window, 32)) {
        played = PlayMovie(MoviePath);
        // PlayMovie also reports success for a movie ended by Escape, so skipping never starts the
        // 16-bit attempt.
        if (!played) {
            WriteDebugLog("Failed to initialise FMV in 32bpp, trying 16bpp");
            // The first display must go before the second is opened, because OpenFMVDisplay
            // overwrites the same global pointers.
            CloseFMVDisplay();
            if (OpenFMVDisplay(window, 16)) played = PlayMovie(MoviePath);
            if (!played) WriteDebugLog("Failed to initialise FMV in 16bpp, aborting...");
        }
        if (played && !MovieSkipped && message != NO_MESSAGE) {
            if (IsPlainNumber(message, LAST_MESSAGE_NUMBER))
                PlayAnswerphoneMessage(message);
            else
                WriteDebugLog("PlayFMV: no such message number");
        }
    }
    // This also clears up after an OpenFMVDisplay that failed halfway.
    CloseFMVDisplay();
    SetForegroundWindow(window);
    ProcessWindowMessages();
    ReopenGameScreen();
    InitSound(SoundDevice, SoundBufferMode, EaxEnabled);
}

// Returns 1 once the stream has started, however it ends, and 0 when it could not be opened or
// run. ReleaseVideo is called in both cases because OpenVideo can fail with some of its objects
// already created.
int PlayMovie(const char* path) {
    const int opened = OpenVideo(path);
    int played = 0;
    if (opened && StartVideo()) {
        const int32_t savedInputMode = MenuInputMode;
        MenuInputMode = 1;
        while (UpdateMovieFrame()) {
            ProcessWindowMessages();
            PollInput();
            if (IsKeyHit(KEY_ESCAPE)) {
                MovieSkipped = 1;
                break;
            }
        }
        MenuInputMode = savedInputMode;
        played = 1;
    }
    if (opened) StopVideo();
    ReleaseVideo();
    return played;
}

// Returns 0 at the first step that fails; the caller then has to call CloseFMVDisplay. In a window
// the desktop's mode stays and bitsPerPixel has no effect.
int OpenFMVDisplay(HWND window, int bitsPerPixel) {
    if (FAILED(DirectDrawCreate(D3DAdapterGuid, &FmvDirectDraw, nullptr))) return 0;
    if (FAILED(FmvDirectDraw->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&FmvDirectDraw4)))) return 0;
    const DWORD level = FullScreen ? DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN : DDSCL_NORMAL;
    if (FAILED(FmvDirectDraw4->SetCooperativeLevel(window, level))) return 0;
    if (FullScreen &&
        FAILED(FmvDirectDraw4->SetDisplayMode(FMV_SCREEN_WIDTH, FMV_SCREEN_HEIGHT, DWORD(bitsPerPixel), 0, 0)))
        return 0;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (FAILED(FmvDirectDraw4->CreateSurface(&desc, &FmvPrimary, nullptr))) return 0;
    // The clipper follows the window, so blits to the primary surface touch only its visible part.
    if (FAILED(FmvDirectDraw4->CreateClipper(0, &FmvClipper, nullptr))) return 0;
    if (FAILED(FmvPrimary->SetClipper(FmvClipper))) return 0;
    return FAILED(FmvClipper->SetHWnd(0, window)) ? 0 : 1;
}

void CloseFMVDisplay() {
    ReleaseObject(FmvMovieSurface);
    ReleaseObject(FmvClipper);
    if (FmvPrimary) {
        DDBLTFX fill{};
        fill.dwSize = sizeof fill;
        fill.dwFillColor = 0;
        // Paints the primary surface black, so the last frame does not stay on the screen.
        FmvPrimary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);
        ReleaseObject(FmvPrimary);
    }
    if (FmvDirectDraw4) {
        // Gives up exclusive mode before the interface is released.
        FmvDirectDraw4->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
        ReleaseObject(FmvDirectDraw4);
    }
    ReleaseObject(FmvDirectDraw);
}

// The surface copies the primary's pixel format, since a DirectDraw blit is not a general format
// converter. It needs MovieWidth and MovieHeight to be set first.
static bool CreateMovieSurface() {
    DDPIXELFORMAT format{};
    format.dwSize = sizeof format;
    if (FAILED(FmvPrimary->GetPixelFormat(&format))) return false;
    format.dwFlags &= ~DDPF_ALPHAPIXELS;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = DWORD(MovieWidth);
    desc.dwHeight = DWORD(MovieHeight);
    desc.ddpfPixelFormat = format;
    return !FAILED(FmvDirectDraw4->CreateSurface(&desc, &FmvMovieSurface, nullptr));
}

static bool OpenMovieFile(const char* path) {
    // The size in bytes of MoviePath serves as a count of wide characters: 272, terminator
    // included. A path that does not fit makes the conversion return 0.
    wchar_t wide[sizeof MoviePath];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, int(sizeof MoviePath)) == 0) return false;
    return !FAILED(MovieStream->OpenFile(wide, 0));
}

int OpenVideo(const char* path) {
    if (!FmvDirectDraw || !FmvPrimary) return 0;
    if (FAILED(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream,
                                reinterpret_cast<void**>(&MovieStream))))
        return 0;
    if (FAILED(MovieStream->Initialize(STREAMTYPE_READ, AMMSF_NOGRAPHTHREAD, nullptr))) return 0;
    if (FAILED(MovieStream->AddMediaStream(FmvDirectDraw, &MSPID_PrimaryVideo, 0, nullptr))) return 0;
    // A failure here is only logged, and the movie goes on without sound.
    if (FAILED(MovieStream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr)))
        WriteDebugLog("OpenVideo: Audio initialisation error");
    if (!OpenMovieFile(path)) return 0;
    if (FAILED(MovieStream->GetMediaStream(MSPID_PrimaryVideo, &MoviePrimaryVideo))) return 0;
    if (FAILED(MoviePrimaryVideo->QueryInterface(IID_IDirectDrawMediaStream,
                                                 reinterpret_cast<void**>(&MovieVideoStream))))
        return 0;
    DDSURFACEDESC2 format{};
    format.dwSize = sizeof format;
    // The movie's size is known only once the file is open, so the surface and the sample come
    // last.
    if (FAILED(MovieVideoStream->GetFormat(&format, nullptr, nullptr, nullptr))) return 0;
    MovieWidth = int32_t(format.dwWidth);
    MovieHeight = int32_t(format.dwHeight);
    if (!CreateMovieSurface()) return 0;
    const RECT whole{0, 0, MovieWidth, MovieHeight};
    // The sample is tied to the whole of FmvMovieSurface, so each Update writes its frame there.
    return FAILED(MovieVideoStream->CreateSample(FmvMovieSurface, &whole, 0, &MovieSample)) ? 0 : 1;
}

// Call only after OpenVideo has returned 1; MovieStream is not checked here.
int StartVideo() { return FAILED(MovieStream->SetState(STREAMSTATE_RUN)) ? 0 : 1; }

void StopVideo() {
    if (MovieStream) MovieStream->SetState(STREAMSTATE_STOP);
}

void ReleaseVideo() {
    ReleaseObject(MovieSample);
    ReleaseObject(MovieVideoStream);
    ReleaseObject(MoviePrimaryVideo);
    ReleaseObject(MovieStream);
}

// Shown at full width and twice its height, centred; a movie taller than half the screen is
// squeezed to the screen's height rather than cut.
RECT GetMovieRectangle(int32_t height) {
    int32_t shown = 2 * height;
    if (shown > FMV_SCREEN_HEIGHT) shown = FMV_SCREEN_HEIGHT;
    const int32_t top = (FMV_SCREEN_HEIGHT - shown) / 2;
    return RECT{0, top, FMV_SCREEN_WIDTH, top + shown};
}

int UpdateMovieFrame() {
    // The end of the stream is reported by a success code other than S_OK, so a FAILED test would
    // miss it. Without flags the call waits for the frame.
    if (MovieSample->Update(0, nullptr, nullptr, 0) != S_OK) return 0;
    const RECT target = GetMovieRectangle(MovieHeight);
    return FAILED(FmvPrimary->Blt(&target, FmvMovieSurface, nullptr, DDBLT_WAIT, nullptr)) ? 0 : 1;
}
