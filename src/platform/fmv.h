// Full-screen movies and the answerphone message after them. A movie needs the display and the
// sound device for itself: the game's screen and sound are closed around it and opened again.
#pragma once

#include <cstdint>

#include "host/dshow.h"
#include "host/win32.h"

constexpr int32_t NO_MOVIE = -1;
constexpr int32_t NO_MESSAGE = -1;
// Movie numbers make two digits of the file name, message numbers three.
constexpr int32_t LAST_MOVIE_NUMBER = 99;
constexpr int32_t LAST_MESSAGE_NUMBER = 999;
constexpr int FMV_SCREEN_WIDTH = 640;
constexpr int FMV_SCREEN_HEIGHT = 480;
constexpr int SCREEN_REOPEN_ATTEMPTS = 10;
constexpr DWORD SCREEN_REOPEN_WAIT_MS = 500;
constexpr uint32_t KEY_ESCAPE = 1;

extern char MoviePath[272];
extern char MovieCDRoot[256];
extern int32_t MovieSkipped;  // Escape ended the movie or the message

// The movie display.
extern IDirectDraw* FmvDirectDraw;
extern IDirectDraw4* FmvDirectDraw4;
extern IDirectDrawSurface4* FmvPrimary;
extern IDirectDrawClipper* FmvClipper;
extern IDirectDrawSurface4* FmvMovieSurface;

// The movie stream.
extern IAMMultiMediaStream* MovieStream;
extern IMediaStream* MoviePrimaryVideo;
extern IDirectDrawMediaStream* MovieVideoStream;
extern IDirectDrawStreamSample* MovieSample;
extern int32_t MovieWidth, MovieHeight;

// The streamed wave. StreamedWaveDone is set by the timer thread.
extern double StreamedWaveDuration;  // seconds
extern volatile int32_t StreamedWaveDone;
extern int32_t StreamedWaveTimer;  // -1: none

void PlayFMV(HWND window, int32_t movie, int32_t message);
int PlayMovie(const char* path);
int OpenFMVDisplay(HWND window, int bitsPerPixel);
void CloseFMVDisplay();
int OpenVideo(const char* path);
int StartVideo();
int UpdateMovieFrame();
void StopVideo();
void ReleaseVideo();
// Where a movie of height lines is shown on the 640 x 480 display.
RECT GetMovieRectangle(int32_t height);

int PlayStreamedWave(const char* path);
void StopStreamedWave();
void StreamedWaveFinished();
