// The objects behind the interfaces: the filter graph and its position, the multimedia stream,
// its primary video stream and the samples that take its pictures.
#include <algorithm>
#include <cstring>
#include <thread>

#include "dshow_internal.h"
#include "host/dsound.h"
#include "host/files.h"
#include "host/host.h"

// Plays a movie's pictures onto DirectDraw surfaces and its sound through a SoundVoice, behind
// reference-counted interfaces that CoCreateInstance hands out. The calls go in order: Initialize,
// AddMediaStream for the picture, the sound or both, OpenFile, SetState to run, then
// Sample::Update once per picture. The multimedia stream, its video streams and their samples
// share one StreamState, and a graph shares its GraphState with its position interface. The
// objects can therefore be released in any order, and the state goes with its last holder.
const GUID CLSID_AMMultiMediaStream = {0x56617202, 0x4d4d, 0x0001, {'V', 'a', 'r', 'n', 'i', 'x', 'M', 'S'}};
const GUID CLSID_FilterGraph = {0x56617202, 0x4647, 0x0002, {'V', 'a', 'r', 'n', 'i', 'x', 'F', 'G'}};
const GUID IID_IAMMultiMediaStream = {0x56617202, 0x4d4d, 0x0003, {'V', 'a', 'r', 'n', 'i', 'x', 'A', 'M'}};
const GUID IID_IGraphBuilder = {0x56617202, 0x4742, 0x0004, {'V', 'a', 'r', 'n', 'i', 'x', 'G', 'B'}};
const GUID IID_IMediaPosition = {0x56617202, 0x4d50, 0x0005, {'V', 'a', 'r', 'n', 'i', 'x', 'M', 'P'}};
const GUID IID_IDirectDrawMediaStream = {0x56617202, 0x4444, 0x0006, {'V', 'a', 'r', 'n', 'i', 'x', 'D', 'S'}};
const GUID MSPID_PrimaryVideo = {0x56617202, 0x5056, 0x0007, {'V', 'a', 'r', 'n', 'i', 'x', 'P', 'V'}};
const GUID MSPID_PrimaryAudio = {0x56617202, 0x5041, 0x0008, {'V', 'a', 'r', 'n', 'i', 'x', 'P', 'A'}};

namespace host::dshow {
namespace {

// A wide game path back to its bytes; characters beyond one byte cannot be in our paths.
bool ResolveWidePath(const wchar_t* wide, std::string* hostPath) {
    if (!wide) return false;
    std::string narrow;
    for (const wchar_t* c = wide; *c; ++c) {
        // Testing below 1 also catches negative values where wchar_t is signed. Paths of 260
        // characters or more are refused, and hostPath is left as it was on failure.
        if (*c < 1 || *c > 0xff || narrow.size() >= 259) return false;
        narrow += char(*c);
    }
    char resolved[1024];
    if (!ResolveGamePath(narrow.c_str(), resolved, sizeof resolved)) return false;
    *hostPath = resolved;
    return true;
}

// Holds the graph's state rather than the graph, so it keeps working after the graph is released.
class PositionFace final : public IMediaPosition {
public:
    explicit PositionFace(std::shared_ptr<GraphState> g) : graph(std::move(g)) {}
    HRESULT QueryInterface(const GUID&, void** object) override {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    DWORD AddRef() override { return count.AddReference(); }
    DWORD Release() override {
        // Here and in the classes below, Release answers 1 for as long as references remain, not
        // their number.
        if (!count.DropReference()) return 1;
        delete this;
        return 0;
    }
    HRESULT get_Duration(REFTIME* length) override {
        if (!length) return E_INVALIDARG;
        *length = graph->duration;
        return S_OK;
    }

private:
    Counted count;
    std::shared_ptr<GraphState> graph;
};

class FilterGraph final : public IGraphBuilder {
public:
    HRESULT QueryInterface(const GUID& id, void** object) override {
        if (!object) return E_INVALIDARG;
        *object = nullptr;
        if (id == IID_IMediaPosition) {
            *object = static_cast<IMediaPosition*>(new PositionFace(state));
            return S_OK;
        }
        if (!(id == IID_IGraphBuilder)) return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IGraphBuilder*>(this);
        return S_OK;
    }
    DWORD AddRef() override { return count.AddReference(); }
    DWORD Release() override {
        if (!count.DropReference()) return 1;
        delete this;
        return 0;
    }

    // Public so that GraphStateOf can reach it from outside the class.
    std::shared_ptr<GraphState> state = std::make_shared<GraphState>();

private:
    Counted count;
};

class MultiMediaStream final : public IAMMultiMediaStream {
public:
    HRESULT QueryInterface(const GUID& id, void** object) override {
        if (!object) return E_INVALIDARG;
        *object = nullptr;
        if (!(id == IID_IAMMultiMediaStream)) return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IAMMultiMediaStream*>(this);
        return S_OK;
    }
    DWORD AddRef() override { return count.AddReference(); }
    DWORD Release() override {
        if (!count.DropReference()) return 1;
        delete this;
        return 0;
    }
    HRESULT Initialize(STREAM_TYPE type, DWORD, IGraphBuilder* graph) override;
    HRESULT AddMediaStream(IDirectDraw* directDraw, const GUID* purpose, DWORD flags, IMediaStream** stream) override;
    HRESULT OpenFile(const wchar_t* file, DWORD flags) override;
    HRESULT GetMediaStream(const GUID& purpose, IMediaStream** stream) override;
    HRESULT SetState(STREAM_STATE state) override;

private:
    Counted count;
    std::shared_ptr<StreamState> state = std::make_shared<StreamState>();
};

// Works once per stream. Without a graph the stream gets a private GraphState, so OpenFile always
// has somewhere to put the duration.
HRESULT MultiMediaStream::Initialize(STREAM_TYPE type, DWORD, IGraphBuilder* graph) {
    if (type != STREAMTYPE_READ) return E_INVALIDARG;
    if (state->initialised) return E_UNEXPECTED;
    state->graph = graph ? GraphStateOf(graph) : std::make_shared<GraphState>();
    if (!state->graph) return E_INVALIDARG;
    state->initialised = true;
    return S_OK;
}

// Accepts the primary video and the primary audio at most once each, and only between Initialize
// and OpenFile, because OpenFile decides by them what to decode.
HRESULT MultiMediaStream::AddMediaStream(IDirectDraw* directDraw, const GUID* purpose, DWORD flags,
                                         IMediaStream** stream) {
    if (stream) *stream = nullptr;
    if (!state->initialised || state->opened) return E_UNEXPECTED;
    if (!purpose) return E_INVALIDARG;
    if (*purpose == MSPID_PrimaryVideo) {
        if (!directDraw || state->directDraw) return E_INVALIDARG;
        directDraw->AddRef();
        // A set directDraw also serves as the sign that video was asked for. The reference taken
        // above is given back by StreamState's destructor.
        state->directDraw = directDraw;
        if (stream) *stream = NewVideoStream(state);
        return S_OK;
    }
    if (!(*purpose == MSPID_PrimaryAudio) || !(flags & AMMSF_ADDDEFAULTRENDERER) || state->audioAdded)
        return E_INVALIDARG;
    // The output is taken before the flag is set, so after a failure the caller can carry on
    // without sound or try again. No stream object is handed out for audio; *stream stays null.
    if (!state->voice.Acquire()) return VFW_E_NO_AUDIO_HARDWARE;
    state->audioAdded = true;
    return S_OK;
}

// The whole sound is decoded here, so that a movie's sound is ready when it starts and a wave
// file's duration is known exactly.
HRESULT MultiMediaStream::OpenFile(const wchar_t* file, DWORD) {
    if (!state->initialised || state->opened) return E_UNEXPECTED;
    if (!state->directDraw && !state->audioAdded) return E_UNEXPECTED;
    std::string path;
    if (!ResolveWidePath(file, &path)) return VFW_E_CANNOT_RENDER;
    if (state->directDraw) {
        // If video was asked for, a file without a usable picture fails outright, even when it has
        // sound.
        if (!state->video.Open(path)) return VFW_E_CANNOT_RENDER;
        state->hasVideo = true;
        // Open has already decoded the first picture, so the first Update must show it rather than
        // advance past it.
        state->firstFramePending = true;
    }
    DecodedSound sound;
    // Beside a video, sound is optional: a silent movie still opens. Without video, the check
    // below turns missing sound into a failure.
    if (state->audioAdded && DecodeSound(path, &sound)) {
        state->voice.Load(sound);
        state->hasSound = true;
    }
    if (!state->hasVideo && !state->hasSound) return VFW_E_CANNOT_RENDER;
    // Taken from the sound alone: 441,000 stereo values at 44,100 a second make 220,500 / 44,100 =
    // 5 seconds. A movie without sound reports 0.
    state->graph->duration = state->hasSound ? sound.Seconds() : 0.0;
    state->opened = true;
    return S_OK;
}

HRESULT MultiMediaStream::GetMediaStream(const GUID& purpose, IMediaStream** stream) {
    if (!stream) return E_INVALIDARG;
    *stream = nullptr;
    if (!(purpose == MSPID_PrimaryVideo) || !state->directDraw) return E_INVALIDARG;
    *stream = NewVideoStream(state);
    return S_OK;
}

HRESULT MultiMediaStream::SetState(STREAM_STATE next) {
    if (!state->opened) return E_UNEXPECTED;
    // A second run request changes nothing; moving runStart would shift the due time of the
    // pictures still to come.
    if (next == STREAMSTATE_RUN && !state->running) {
        state->running = true;
        state->runStart = Clock::now();
        if (state->hasSound) state->voice.Play();
    } else if (next == STREAMSTATE_STOP) {
        state->running = false;
        state->voice.Stop();
    }
    return S_OK;
}

// A thin face on the shared state: it holds nothing of its own but the count, so several of them
// on one stream are equivalent.
class VideoStream final : public IDirectDrawMediaStream {
public:
    explicit VideoStream(std::shared_ptr<StreamState> s) : state(std::move(s)) {}
    HRESULT QueryInterface(const GUID& id, void** object) override {
        if (!object) return E_INVALIDARG;
        *object = nullptr;
        if (!(id == IID_IDirectDrawMediaStream)) return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IDirectDrawMediaStream*>(this);
        return S_OK;
    }
    DWORD AddRef() override { return count.AddReference(); }
    DWORD Release() override {
        if (!count.DropReference()) return 1;
        delete this;
        return 0;
    }
    HRESULT GetFormat(DDSURFACEDESC2* current, IDirectDrawPalette** palette, DDSURFACEDESC2*, DWORD*) override {
        if (palette) *palette = nullptr;
        if (!state->hasVideo) return E_UNEXPECTED;
        if (!current) return E_INVALIDARG;
        std::memset(current, 0, sizeof *current);
        current->dwSize = sizeof *current;
        // Only the size is declared valid; the pixel format is left to the surface the caller
        // brings to CreateSample.
        current->dwFlags = DDSD_WIDTH | DDSD_HEIGHT;
        current->dwWidth = DWORD(state->video.Width());
        current->dwHeight = DWORD(state->video.Height());
        return S_OK;
    }
    HRESULT CreateSample(IDirectDrawSurface4* surface, const RECT* rect, DWORD,
                         IDirectDrawStreamSample** sample) override {
        if (!sample) return E_INVALIDARG;
        *sample = nullptr;
        if (!state->hasVideo) return E_UNEXPECTED;
        DDPIXELFORMAT format{};
        // PutPicture writes whole pixels of 2 or 4 bytes through colour masks, so palettes and
        // 24-bit surfaces are turned away here.
        if (!surface || FAILED(surface->GetPixelFormat(&format)) || !(format.dwFlags & DDPF_RGB) ||
            (format.dwRGBBitCount != 16 && format.dwRGBBitCount != 32))
            return E_INVALIDARG;
        // Without a rectangle the sample covers the whole picture, from the surface's top left
        // corner.
        const RECT whole{0, 0, state->video.Width(), state->video.Height()};
        *sample = NewSample(state, surface, rect ? *rect : whole);
        return S_OK;
    }

private:
    Counted count;
    std::shared_ptr<StreamState> state;
};

// A colour of 8 bits into the bits of a mask.
uint32_t Pack(uint8_t value, DWORD mask) {
    // Without this the search for the lowest set bit would never end.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    int width = 0;
    while (shift + width < 32 && ((mask >> (shift + width)) & 1)) width++;
    // Finds the mask's position and width, then drops or adds low bits. Value 200 under mask
    // 0xF800 has shift 11 and width 5: 200 >> 3 = 25, and 25 << 11 = 0xC800.
    const uint32_t narrowed = width >= 8 ? uint32_t(value) << (width - 8) : uint32_t(value) >> (8 - width);
    return (narrowed << shift) & mask;
}

// Ties a surface and a rectangle to the stream and keeps a reference on the surface for as long as
// it lives. The samples of one stream share a single reader, so an Update on one moves the others
// on as well.
class Sample final : public IDirectDrawStreamSample {
public:
    Sample(std::shared_ptr<StreamState> s, IDirectDrawSurface4* target, const RECT& r)
        : state(std::move(s)), surface(target), rect(r) {
        surface->AddRef();
    }
    ~Sample() { surface->Release(); }
    HRESULT QueryInterface(const GUID&, void** object) override {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    DWORD AddRef() override { return count.AddReference(); }
    DWORD Release() override {
        if (!count.DropReference()) return 1;
        delete this;
        return 0;
    }
    HRESULT Update(DWORD flags, void* event, void* completion, DWORD_PTR) override;

private:
    HRESULT PutPicture();
    void WaitUntilDue() const;
    void AdvanceRecording();

    Counted count;
    std::shared_ptr<StreamState> state;
    IDirectDrawSurface4* surface;
    RECT rect;
};

HRESULT Sample::Update(DWORD flags, void* event, void* completion, DWORD_PTR) {
    // Only the plain blocking form is offered: the picture is on the surface when the call
    // returns, so there is no event or completion to signal.
    if (flags || event || completion) return E_INVALIDARG;
    if (!state->running) return E_UNEXPECTED;
    if (state->firstFramePending) {
        state->firstFramePending = false;
    } else {
        const VideoReader::Next next = state->video.Advance();
        // Leaves before the surface is touched, so the last picture stays on it at the end of the
        // stream.
        if (next == VideoReader::Next::End) return MS_S_ENDOFSTREAM;
        if (next == VideoReader::Next::Failed) return VFW_E_CANNOT_RENDER;
    }
    // The wait comes after decoding, so the decoding time is absorbed in it, and before the copy,
    // so the picture does not appear early.
    WaitUntilDue();
    const HRESULT result = PutPicture();
    AdvanceRecording();
    return result;
}

// Headless nothing waits; otherwise each picture is shown at its own time after the start.
void Sample::WaitUntilDue() const {
    if (IsHostHeadless()) return;
    const auto due = state->runStart + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(state->video.FrameTime()));
    // A due time already past returns at once: a late picture is shown without delay, and none is
    // skipped to catch up.
    std::this_thread::sleep_until(due);
}

// A recorded mix is rendered as far as the end of the picture just shown.
void Sample::AdvanceRecording() {
    const double end = state->video.FrameTime() + state->video.FrameDuration();
    // The target is rounded from the absolute time, so the error does not add up: pictures of 1/30
    // second end at 33, 67 and 100 ms, giving steps of 33, 34 and 33.
    const int64_t target = int64_t(end * 1000.0 + 0.5);
    if (target > state->audioClockMs) AdvanceAudioClock(int(target - state->audioClockMs));
    // Keeps the clock from running backwards if a picture's time is earlier than the one before.
    state->audioClockMs = std::max(state->audioClockMs, target);
}

HRESULT Sample::PutPicture() {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (FAILED(surface->Lock(&rect, &desc, DDLOCK_WAIT, nullptr))) return E_FAIL;
    const DDPIXELFORMAT& format = desc.ddpfPixelFormat;
    const int bytes = int(format.dwRGBBitCount / 8);
    // The picture is cropped to the rectangle, not scaled; a larger rectangle keeps its old
    // content outside the picture.
    const int width = std::min(int(rect.right - rect.left), state->video.Width());
    const int height = std::min(int(rect.bottom - rect.top), state->video.Height());
    for (int y = 0; y < height; y++) {
        const uint8_t* from = state->video.Rgb() + size_t(y) * size_t(state->video.Width()) * 3;
        // Counts from lpSurface without adding the rectangle's offset, since a Lock on a rectangle
        // points at its top left corner. The pitch is used because surface rows may be longer than
        // their pixels.
        uint8_t* row = static_cast<uint8_t*>(desc.lpSurface) + ptrdiff_t(y) * desc.lPitch;
        for (int x = 0; x < width; x++, from += 3) {
            const uint32_t pixel =
                Pack(from[0], format.dwRBitMask) | Pack(from[1], format.dwGBitMask) | Pack(from[2], format.dwBBitMask);
            // Copies the low 2 or 4 bytes of the packed value, which on a little-endian machine
            // are the whole pixel.
            std::memcpy(row + size_t(x) * size_t(bytes), &pixel, size_t(bytes));
        }
    }
    surface->Unlock(&rect);
    return S_OK;
}

}  // namespace

// Runs when the last object sharing the state is gone, which may be a sample that outlived the
// multimedia stream.
StreamState::~StreamState() {
    if (directDraw) directDraw->Release();
}

IAMMultiMediaStream* NewMultiMediaStream() { return new MultiMediaStream; }
IGraphBuilder* NewFilterGraph() { return new FilterGraph; }

// The cast is unchecked, so the graph has to be one that NewFilterGraph made.
std::shared_ptr<GraphState> GraphStateOf(IGraphBuilder* graph) { return static_cast<FilterGraph*>(graph)->state; }

IDirectDrawMediaStream* NewVideoStream(std::shared_ptr<StreamState> state) { return new VideoStream(std::move(state)); }

IDirectDrawStreamSample* NewSample(std::shared_ptr<StreamState> state, IDirectDrawSurface4* surface, const RECT& rect) {
    return new Sample(std::move(state), surface, rect);
}

}  // namespace host::dshow

// Builds one of the two known classes and asks it for the wanted interface; *object is null on
// every failure past the first check. Aggregation, a non-null outer, is refused.
HRESULT CoCreateInstance(const GUID& classId, IUnknown* outer, DWORD, const GUID& interfaceId, void** object) {
    using namespace host::dshow;
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (outer) return E_INVALIDARG;
    IUnknown* made = nullptr;
    if (classId == CLSID_AMMultiMediaStream)
        made = NewMultiMediaStream();
    else if (classId == CLSID_FilterGraph)
        made = NewFilterGraph();
    else
        return E_NOINTERFACE;
    const HRESULT result = made->QueryInterface(interfaceId, object);
    // Gives up the creator's reference. After a successful query the caller's own remains; after a
    // failed one this was the last, and the object deletes itself.
    made->Release();
    return result;
}
