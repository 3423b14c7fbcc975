// Streamed wave files: the answerphone message after a movie, played by an audio-only
// multimedia stream on a filter graph, whose position interface gives its duration. A one-shot
// timer on the timer thread says when it is over: its duration and one second more.
#include <cmath>

#include "platform/fmv.h"
#include "platform/timers.h"

// Plays one wave at a time through COM objects held in file statics. PlayStreamedWave clears away
// the previous wave, opens the new one, runs it and starts the timer, whose callback does no more
// than set StreamedWaveDone. The stream and graph therefore outlive the sound, until
// StopStreamedWave or the next play releases them.
double StreamedWaveDuration;
volatile int32_t StreamedWaveDone = 1;
int32_t StreamedWaveTimer = -1;

static IGraphBuilder* WaveGraph;
static IMediaPosition* WavePosition;
static IAMMultiMediaStream* WaveStream;

template <typename T>
static void ReleaseObject(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// A failure returns at once and leaves the objects made so far in the statics; PlayStreamedWave
// releases them.
static int OpenAudioStream(const char* path) {
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&WaveGraph))))
        return 0;
    if (FAILED(WaveGraph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&WavePosition)))) return 0;
    if (FAILED(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream,
                                reinterpret_cast<void**>(&WaveStream))))
        return 0;
    if (FAILED(WaveStream->Initialize(STREAMTYPE_READ, AMMSF_NOGRAPHTHREAD, WaveGraph))) return 0;
    if (FAILED(WaveStream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr))) return 0;
    // Room for 63 characters and the NUL; a longer path fails the conversion and so the play.
    wchar_t wide[64];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, int(std::size(wide))) == 0) return 0;
    if (FAILED(WaveStream->OpenFile(wide, 0))) return 0;
    return FAILED(WavePosition->get_Duration(&StreamedWaveDuration)) ? 0 : 1;
}

static int StartAudioStream() {
    if (FAILED(WaveStream->SetState(STREAMSTATE_RUN))) return 0;
    // Cleared before the timer starts, or an early callback's 1 could be overwritten and the wave
    // never be reported over.
    StreamedWaveDone = 0;
    // A wave of 2.5 seconds gives 3500 ms.
    const double milliseconds = (StreamedWaveDuration + 1.0) * 1000.0;
    StreamedWaveTimer = StartTimer(uint32_t(std::fmax(milliseconds, 1.0)), TIME_ONESHOT, StreamedWaveFinished);
    // Without a timer nothing would signal the end, so this counts as a failed play.
    return StreamedWaveTimer >= 0 ? 1 : 0;
}

static void StopAudioStream() {
    if (WaveStream) WaveStream->SetState(STREAMSTATE_STOP);
    if (StreamedWaveTimer >= 0) StopTimer(StreamedWaveTimer);
    StreamedWaveTimer = -1;
    StreamedWaveDone = 1;
}

static void ReleaseAudioStream() {
    ReleaseObject(WaveStream);
    ReleaseObject(WavePosition);
    ReleaseObject(WaveGraph);
}

int PlayStreamedWave(const char* path) {
    StopStreamedWave();
    if (!OpenAudioStream(path) || !StartAudioStream()) {
        StopStreamedWave();
        return 0;
    }
    return 1;
}

void StopStreamedWave() {
    StopAudioStream();
    ReleaseAudioStream();
}

void StreamedWaveFinished() { StreamedWaveDone = 1; }
