// DirectShow multimedia streaming as the movie player uses it: a multimedia stream reading an
// MPEG movie, whose primary video stream puts each frame into a DirectDraw surface and whose
// primary audio stream plays through the audio stand-in; and an audio-only stream on a filter
// graph for streamed wave files, whose position interface gives the duration. Answered by the
// host over FFmpeg. Only the calls, records and values the game uses are declared, in our words;
// the values are ours.
#pragma once

#include <cstdint>

#include "host/ddraw.h"
#include "host/winmm.h"

// Results: S_OK is the only full success; the end of a stream is a success of its own.
constexpr HRESULT S_OK = 0;
constexpr HRESULT MS_S_ENDOFSTREAM = 0x40001;
constexpr HRESULT E_FAIL = -0x4001;
constexpr HRESULT E_NOINTERFACE = -0x4002;
constexpr HRESULT E_INVALIDARG = -0x4003;
constexpr HRESULT E_UNEXPECTED = -0x4004;      // a call out of order
constexpr HRESULT VFW_E_CANNOT_RENDER = -0x4005;  // the file cannot be read or decoded
constexpr HRESULT VFW_E_NO_AUDIO_HARDWARE = -0x4006;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// Classes and interfaces.
extern const GUID CLSID_AMMultiMediaStream;
extern const GUID CLSID_FilterGraph;
extern const GUID IID_IAMMultiMediaStream;
extern const GUID IID_IGraphBuilder;
extern const GUID IID_IMediaPosition;
extern const GUID IID_IDirectDrawMediaStream;
// The purposes of a stream.
extern const GUID MSPID_PrimaryVideo;
extern const GUID MSPID_PrimaryAudio;

enum STREAM_TYPE : DWORD { STREAMTYPE_READ = 0 };
enum STREAM_STATE : DWORD { STREAMSTATE_STOP = 0, STREAMSTATE_RUN = 1 };

// Multimedia stream flags: AddMediaStream's default renderer, Initialize's lack of a graph thread.
constexpr DWORD AMMSF_ADDDEFAULTRENDERER = 0x1;
constexpr DWORD AMMSF_NOGRAPHTHREAD = 0x1;

using REFTIME = double;  // seconds

// Every object counts its references; the last Release frees it.
struct IUnknown {
    virtual HRESULT QueryInterface(const GUID& interfaceId, void** object) = 0;
    virtual DWORD AddRef() = 0;
    virtual DWORD Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IGraphBuilder : IUnknown {};

struct IMediaPosition : IUnknown {
    // The length of what the graph plays: the file its multimedia stream opened.
    virtual HRESULT get_Duration(REFTIME* length) = 0;
};

struct IMediaStream : IUnknown {};

struct IDirectDrawStreamSample : IUnknown {
    // Flags and the asynchronous-completion arguments must be 0 and null: the update is
    // synchronous. The next frame is put into the sample's surface when it is due (at once when
    // headless); MS_S_ENDOFSTREAM after the last one, a failure when the frame cannot be decoded.
    virtual HRESULT Update(DWORD flags, void* event, void* completion, DWORD_PTR completionData) = 0;
};

struct IDirectDrawMediaStream : IMediaStream {
    // The movie's frame size: dwWidth and dwHeight of current. The palette, the desired format
    // and the flags may be null and are not filled.
    virtual HRESULT GetFormat(DDSURFACEDESC2* current, IDirectDrawPalette** palette, DDSURFACEDESC2* desired,
                              DWORD* flags) = 0;
    // A sample putting frames into the rectangle of surface (a 16- or 32-bit RGB surface).
    virtual HRESULT CreateSample(IDirectDrawSurface4* surface, const RECT* rect, DWORD flags,
                                 IDirectDrawStreamSample** sample) = 0;
};

struct IAMMultiMediaStream : IUnknown {
    // graph: the filter graph to work on, or null for one of its own.
    virtual HRESULT Initialize(STREAM_TYPE type, DWORD flags, IGraphBuilder* graph) = 0;
    // The primary video stream on a DirectDraw object, or the primary audio stream with the
    // default renderer (the directDraw argument null); stream may be null.
    virtual HRESULT AddMediaStream(IDirectDraw* directDraw, const GUID* purpose, DWORD flags,
                                   IMediaStream** stream) = 0;
    // A game path (backslashes, any case), widened character by character.
    virtual HRESULT OpenFile(const wchar_t* file, DWORD flags) = 0;
    virtual HRESULT GetMediaStream(const GUID& purpose, IMediaStream** stream) = 0;
    // Running starts the sound and the movie's clock; stopping silences it.
    virtual HRESULT SetState(STREAM_STATE state) = 0;
};

HRESULT CoCreateInstance(const GUID& classId, IUnknown* outer, DWORD context, const GUID& interfaceId,
                         void** object);

// ---- The host's side: movies for the data kit and the tests ----

// An MPEG-1 movie (MPEG-1 video in an MPEG program stream, with MPEG audio layer 2 when audio
// is given) of frameCount frames of width x height RGB pixels (3 bytes each, rows top down),
// and mono 16-bit audio at 44100 Hz. Width and height are multiples of 16. 1 on success.
struct HOST_MOVIE {
    int width, height;
    int framesPerSecond;  // 25 or 30
    int frameCount;
    const uint8_t* frames;  // frameCount pictures one after the other
    const int16_t* audio;   // may be null
    int audioSamples;
};
int WriteHostMovie(const char* path, const HOST_MOVIE& movie);
