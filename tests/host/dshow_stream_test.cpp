// Multimedia streaming over FFmpeg: movies written by the host's own writer read back picture
// by picture into a DirectDraw surface, their sound heard in the recorded mix, and the
// duration of a streamed wave file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "datakit/movies.h"
#include "datakit/sounds.h"
#include "host/ddraw.h"
#include "host/dshow.h"
#include "host/dsound.h"
#include "support/recording.h"
#include "support/testdir.h"

namespace {

// Widens one char at a time without decoding, so it suits plain ASCII paths such as those used
// here.
std::wstring Widen(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// The caller owns the returned reference. T has to be the interface that `interfaceId` names,
// since the cast from void* can't check it. The expectation isn't fatal, so a failure returns
// null.
template <typename T>
T* Create(const GUID& classId, const GUID& interfaceId) {
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, interfaceId, &object), S_OK);
    return static_cast<T*>(object);
}

// Owns the DirectDraw objects and the current stream. A test that releases the stream itself must
// set the pointer to null, or TearDown would release it twice.
class DshowStreamTest : public testing::Test {
protected:
    void SetUp() override {
        // Set before any stream is made; the sound test later reads its recording from this name.
        setenv("VARNIX_AUDIO_OUT", "mix.wav", 1);
        ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
        ASSERT_EQ(directDraw->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&directDraw4)), DD_OK);
        ASSERT_EQ(directDraw4->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    }
    void TearDown() override {
        // The stream goes first because it was given the DirectDraw object for its video.
        if (stream) stream->Release();
        directDraw4->Release();
        directDraw->Release();
        unsetenv("VARNIX_AUDIO_OUT");
    }
    // A stream on the movie with its primary video and audio streams.
    HRESULT OpenMovie(const char* path) {
        // Replaces the pointer without releasing an older stream, so a test that opens several has
        // to release each one first. The pointer is set even if the file then fails to open.
        stream = Create<IAMMultiMediaStream>(CLSID_AMMultiMediaStream, IID_IAMMultiMediaStream);
        EXPECT_EQ(stream->Initialize(STREAMTYPE_READ, AMMSF_NOGRAPHTHREAD, nullptr), S_OK);
        EXPECT_EQ(stream->AddMediaStream(directDraw, &MSPID_PrimaryVideo, 0, nullptr), S_OK);
        EXPECT_EQ(stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr), S_OK);
        // Returned unchecked because one test expects this step to fail.
        return stream->OpenFile(Widen(path).c_str(), 0);
    }
    IDirectDrawSurface4* MakeSurface(DWORD width, DWORD height) {
        // No pixel format is requested, so the surface gets the default one; the picture test
        // reads it as 16-bit pixels with 5, 6 and 5 bits. The caller releases the surface.
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        desc.dwWidth = width;
        desc.dwHeight = height;
        IDirectDrawSurface4* surface = nullptr;
        EXPECT_EQ(directDraw4->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return surface;
    }
    // As a member it is constructed before SetUp and destroyed after TearDown, so it lasts as long
    // as the stream.
    TestDirectory directory;
    IDirectDraw* directDraw = nullptr;
    IDirectDraw4* directDraw4 = nullptr;
    IAMMultiMediaStream* stream = nullptr;
};

TEST_F(DshowStreamTest, AMoviePutsEachOfItsPicturesIntoTheSurfaceAndEndsWithTheStream) {
    ASSERT_EQ(WriteTitleMovie("Movie.mpg", 1, 64, 48, 6, false), 1);
    ASSERT_EQ(OpenMovie("MOVIE.MPG"), S_OK) << "game paths are found without regard to case";
    IMediaStream* primary = nullptr;
    ASSERT_EQ(stream->GetMediaStream(MSPID_PrimaryVideo, &primary), S_OK);
    IDirectDrawMediaStream* video = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&video)), S_OK);
    DDSURFACEDESC2 format{};
    ASSERT_EQ(video->GetFormat(&format, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(format.dwWidth, 64u);
    EXPECT_EQ(format.dwHeight, 48u);
    IDirectDrawSurface4* surface = MakeSurface(64, 48);
    const RECT whole{0, 0, 64, 48};
    IDirectDrawStreamSample* sample = nullptr;
    ASSERT_EQ(video->CreateSample(surface, &whole, 0, &sample), S_OK);
    // The early call must not use up a picture: all six are still counted below.
    EXPECT_EQ(sample->Update(0, nullptr, nullptr, 0), E_UNEXPECTED) << "not running yet";
    ASSERT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
    int pictures = 0;
    const MOVIE_COLOUR fill = GetTitleCardColour(1);
    // Each S_OK has put one more picture into the surface. The end of the stream is a success code
    // too, so the loop has to compare with S_OK; a test for failure would never end it.
    while (sample->Update(0, nullptr, nullptr, 0) == S_OK) {
        pictures++;
        DDSURFACEDESC2 desc{};
        // Fills in the address and the pitch. The pitch is in bytes, so it is halved to index
        // 16-bit pixels.
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        // Row 4, column 60: the card's fill (the moving bar stays left of it over six frames).
        const uint16_t pixel = static_cast<const uint16_t*>(desc.lpSurface)[4 * desc.lPitch / 2 + 60];
        surface->Unlock(nullptr);
        // Shifting brings the 5 or 6 bits back to the scale of 0 to 255 but leaves the low bits
        // zero: a full red of 31 becomes 248. The tolerance of 24 covers that and the loss from
        // video compression.
        EXPECT_NEAR(int(pixel >> 11) << 3, fill.r, 24) << pictures;
        EXPECT_NEAR(int((pixel >> 5) & 63) << 2, fill.g, 24) << pictures;
        EXPECT_NEAR(int(pixel & 31) << 3, fill.b, 24) << pictures;
    }
    EXPECT_EQ(pictures, 6);
    // Asking again after the end keeps giving the same answer.
    EXPECT_EQ(sample->Update(0, nullptr, nullptr, 0), MS_S_ENDOFSTREAM);
    sample->Release();
    video->Release();
    primary->Release();
    surface->Release();
}

TEST_F(DshowStreamTest, AMoviesSoundIsHeardAsItsPicturesAreShown) {
    ASSERT_EQ(WriteTitleMovie("movie.mpg", 2, 32, 32, 25, true), 1);
    ASSERT_EQ(OpenMovie("movie.mpg"), S_OK);
    IMediaStream* primary = nullptr;
    ASSERT_EQ(stream->GetMediaStream(MSPID_PrimaryVideo, &primary), S_OK);
    IDirectDrawMediaStream* video = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&video)), S_OK);
    IDirectDrawSurface4* surface = MakeSurface(32, 32);
    IDirectDrawStreamSample* sample = nullptr;
    ASSERT_EQ(video->CreateSample(surface, nullptr, 0, &sample), S_OK);
    ASSERT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
    // The pictures aren't looked at; the loop just plays the movie to its end so that its sound
    // reaches the mix.
    while (sample->Update(0, nullptr, nullptr, 0) == S_OK) {
    }
    ASSERT_EQ(stream->SetState(STREAMSTATE_STOP), S_OK);
    sample->Release();
    video->Release();
    primary->Release();
    surface->Release();
    // The stream is let go before the recording is read, and the pointer is cleared so that
    // TearDown leaves it alone.
    stream->Release();
    stream = nullptr;
    Recording mix = ReadRecording("mix.wav");
    // Fatal, because the measurements below need a mix long enough to take samples from. Pitch is
    // measured on the left and loudness on the right, so both channels have to carry the sound.
    ASSERT_GE(mix.left.size(), size_t(RECORDING_RATE * 9 / 10)) << "a second of pictures, a second of mix";
    EXPECT_NEAR(MeasureFrequency(mix.left, 4410, 35280), 440.0, 5.0);
    EXPECT_GT(MeasureRms(mix.right, 4410, 35280), 3000.0);
}

TEST_F(DshowStreamTest, FilesThatAreNotMoviesDoNotOpen) {
    // Covers three ways to fail: content that is no movie, no content at all, and no file.
    WriteBytes("junk.mpg", std::string(4096, '\x5a'));
    WriteBytes("empty.mpg", "");
    for (const char* path : {"junk.mpg", "empty.mpg", "missing.mpg"}) {
        EXPECT_LT(OpenMovie(path), 0) << path;
        // A failed open still leaves a stream to release, and the next pass overwrites the
        // pointer.
        stream->Release();
        stream = nullptr;
    }
}

TEST_F(DshowStreamTest, AStreamedWavesDurationComesThroughItsGraphsPosition) {
    // The integer division gives 45202 samples, and 45202 / 22050 is 2.04998 seconds, within the
    // 0.001 allowed around 2.05.
    ASSERT_EQ(WriteWaveFile("ANS012.WAV", 22050, 16, std::vector<float>(22050 * 41 / 20, 0.25f)), 1);
    auto* graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    IMediaPosition* position = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position)), S_OK);
    stream = Create<IAMMultiMediaStream>(CLSID_AMMultiMediaStream, IID_IAMMultiMediaStream);
    // The stream is given the test's own graph, so the position interface taken from that graph
    // beforehand reports the length of the file opened later.
    ASSERT_EQ(stream->Initialize(STREAMTYPE_READ, AMMSF_NOGRAPHTHREAD, graph), S_OK);
    ASSERT_EQ(stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr), S_OK);
    ASSERT_EQ(stream->OpenFile(L"ans012.wav", 0), S_OK);
    REFTIME length = 0;
    ASSERT_EQ(position->get_Duration(&length), S_OK);
    EXPECT_NEAR(length, 2.05, 0.001);
    EXPECT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
    EXPECT_EQ(stream->SetState(STREAMSTATE_STOP), S_OK);
    // The stream is left to TearDown, so it outlives the test's own references to the graph.
    position->Release();
    graph->Release();
}

}  // namespace
