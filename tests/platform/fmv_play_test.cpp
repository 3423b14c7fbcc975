// Movies played the whole way: found by number in the working directory or on the CD, shown
// full screen through the movie display (the presented frames read back as shots), then the
// game's screen and sound taken back; and the answerphone message after them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "datakit/movies.h"
#include "datakit/sounds.h"
#include "frontend/config.h"
#include "host/dinput.h"
#include "host/host.h"
#include "interface/Director.h"
#include "platform/fmv.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "support/testdir.h"

namespace {

// A made-up value that is only passed on as a handle, not an address to read from.
HINSTANCE TestInstance() { return reinterpret_cast<HINSTANCE>(uintptr_t(0x5000)); }

// Plain ints rather than bytes, so that -1 can mark a pixel that lies outside the data.
struct SHOT_PIXEL {
    int r, g, b;
};

// A pixel of a 24-bit BMP the host wrote (rows bottom up).
SHOT_PIXEL ReadShotPixel(const std::string& bmp, int x, int y) {
    const int width = 640, height = 480;
    // BMP rows are padded to a multiple of four bytes. At 640 pixels a row takes 1920 bytes and
    // needs no padding.
    const size_t row = (size_t(width) * 3 + 3) & ~size_t(3);
    // The 54 bytes are the two BMP headers. Rows run bottom up, so pixel (600, 40) lies in stored
    // row 439, at 54 + 439 * 1920 + 1800 = 844734.
    const size_t at = 54 + size_t(height - 1 - y) * row + size_t(x) * 3;
    if (bmp.size() < at + 3) return {-1, -1, -1};
    // Each pixel is stored blue, green, red. The cast matters where char is signed: a level of 235
    // would otherwise read as -21.
    return {uint8_t(bmp[at + 2]), uint8_t(bmp[at + 1]), uint8_t(bmp[at])};
}

// The pictures have been through lossy MPEG coding and a colour conversion, so each channel may be
// off by 24: an expected 235 accepts 211 and up.
void ExpectColour(const SHOT_PIXEL& pixel, int r, int g, int b, const char* where) {
    EXPECT_NEAR(pixel.r, r, 24) << where;
    EXPECT_NEAR(pixel.g, g, 24) << where;
    EXPECT_NEAR(pixel.b, b, 24) << where;
}

class FmvPlayTest : public testing::Test {
protected:
    void SetUp() override {
        // The window outlives a test and is made again only when it is gone; the render devices,
        // screen and sound are built anew for each test.
        if (!MainWindow || !IsWindow(MainWindow)) {
            ASSERT_EQ(InitWindow(TestInstance(), SW_SHOWNORMAL), 1);
        }
        ProcessWindowMessages();
        AppActive = 1;
        ASSERT_EQ(InitTimers(), 1);
        ASSERT_EQ(InitInput(), 1);
        ReleaseHostKeys();
        ClearInputScript();
        // Whatever an earlier test selected goes first, so that the device and screen below are
        // opened with the size set here.
        ShutdownRenderDevices();
        ScreenWidth = 640;
        ScreenHeight = 480;
        FullScreen = 1;
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(MainWindow, 1, 0), 1);
        // 2205 samples at 22050 a second make a tenth of a second of sound.
        ASSERT_EQ(WriteWaveFile("TONE.WAV", 22050, 16, std::vector<float>(2205, 0.5f)), 1);
        WriteBytes("test.dss", "TONE.WAV\n");
        SoundDeviceCount = 0;
        EnumerateSoundDevices();
        SoundDevice = 0;
        SoundBufferMode = 2;
        EaxEnabled = 0;
        ASSERT_EQ(InitSound(SoundDevice, SoundBufferMode, EaxEnabled), 1);
        LoadSampleList("test.dss", 0);
        // This one loaded sample works as a marker. PlayFMV drops the samples when it gives up the
        // sound, so a count of 1 afterwards means that it never touched the sound, and 0 that it
        // did.
        ASSERT_EQ(SoundLayer.sampleCount, 1);
        MoviesEnabled = 1;
        SetExitAfterFrames(0);
    }
    void TearDown() override {
        // The environment belongs to the process, so a setting made by one test would go on taking
        // shots in the next.
        unsetenv("VARNIX_SHOTS");
        ClearInputScript();
        ReleaseHostKeys();
        ShutdownSound();
        ShutdownInput();
        // A key the movie saw must not reach the next test's tick.
        std::memset(KeyState, 0, sizeof KeyState);
        std::memset(PrevKeyState, 0, sizeof PrevKeyState);
        // The reverse of SetUp: the screen is closed before the devices it was opened on are shut
        // down.
        CloseScreen();
        ShutdownRenderDevices();
        ShutdownTimers();
        MoviesEnabled = 0;
        FullScreen = 0;
    }
    // Movie 7, 320 x height, in FMVDATA under base.
    static void WriteMovie(const std::string& base, int height, int frames, bool sound = false) {
        std::filesystem::create_directories(base + "FMVDATA");
        // A failed ASSERT returns from this helper only; the test that called it still runs on to
        // its own checks.
        ASSERT_EQ(WriteTitleMovie((base + "FMVDATA/RENDER07.MPG").c_str(), 7, 320, height, frames, sound), 1);
    }
    static bool UntouchedScreenAndSound() { return ScreenOpen == 1 && SoundLayer.sampleCount == 1; }
    // Differs from UntouchedScreenAndSound in the sample count: the sound layer is running again,
    // but empty.
    static bool ScreenAndSoundBack() {
        return ScreenOpen == 1 && SoundLayer.initialised == 1 && SoundLayer.sampleCount == 0;
    }
    TestDirectory directory;
};

TEST_F(FmvPlayTest, AMovieFillsTheScreenWidthAtTwiceItsHeightAndTheGameTakesItsScreenBack) {
    WriteMovie("", 160, 10, true);
    // Asks for a shot of presented frame 3, which is read back below as frame_3.bmp.
    setenv("VARNIX_SHOTS", "3", 1);
    PlayFMV(MainWindow, 7, NO_MESSAGE);
    EXPECT_STREQ(MoviePath, "FMVDATA\\RENDER07.MPG");
    EXPECT_GE(GetPresentedFrameCount(), 10) << "every picture is presented";
    EXPECT_EQ(MovieSkipped, 0);
    EXPECT_TRUE(ScreenAndSoundBack()) << "the samples are the caller's to load again";
    EXPECT_EQ(FmvPrimary, nullptr);
    EXPECT_EQ(MovieStream, nullptr);
    const std::string shot = ReadBytes("frame_3.bmp");
    ASSERT_FALSE(shot.empty());
    const MOVIE_COLOUR fill = GetTitleCardColour(7);
    ExpectColour(ReadShotPixel(shot, 600, 40), 0, 0, 0, "above the movie");
    ExpectColour(ReadShotPixel(shot, 600, 90), fill.r, fill.g, fill.b, "the movie's first lines, from line 80");
    ExpectColour(ReadShotPixel(shot, 600, 240), 235, 235, 235, "its white band in the middle");
    ExpectColour(ReadShotPixel(shot, 600, 390), fill.r, fill.g, fill.b, "its last lines, to line 400");
    ExpectColour(ReadShotPixel(shot, 600, 440), 0, 0, 0, "below the movie");
}

TEST_F(FmvPlayTest, MoviesAreShownFullWidthAndTwiceTheirHeightCentred) {
    // The top is half of what twice the height leaves free: a height of 2 gives 4 lines, from (480
    // - 4) / 2 = 238 to 242. A height of 300 would need 600 lines and is cut to the screen's 480.
    const struct {
        int32_t height;
        RECT shown;
    } cases[] = {{240, {0, 0, 640, 480}}, {160, {0, 80, 640, 400}}, {2, {0, 238, 640, 242}}, {300, {0, 0, 640, 480}}};
    for (const auto& c : cases) {
        const RECT shown = GetMovieRectangle(c.height);
        EXPECT_EQ(shown.left, c.shown.left) << c.height;
        EXPECT_EQ(shown.top, c.shown.top) << c.height;
        EXPECT_EQ(shown.right, c.shown.right) << c.height;
        EXPECT_EQ(shown.bottom, c.shown.bottom) << c.height;
    }
}

TEST_F(FmvPlayTest, AMovieOnlyOnTheCdIsPlayedFromThere) {
    // The cdrom directory plays the part of drive D:, and the working directory has no FMVDATA of
    // its own, so the search has to go on to the CD.
    std::filesystem::create_directories("cdrom");
    WriteMovie("cdrom/", 240, 4);
    PlayFMV(MainWindow, 7, NO_MESSAGE);
    EXPECT_STREQ(MovieCDRoot, "D:\\");
    EXPECT_STREQ(MoviePath, "D:\\FMVDATA\\RENDER07.MPG");
    EXPECT_GE(GetPresentedFrameCount(), 4);
    EXPECT_TRUE(ScreenAndSoundBack());
}

TEST_F(FmvPlayTest, AMissingMovieOrMoviesSwitchedOffLeaveScreenAndSoundAlone) {
    PlayFMV(MainWindow, 7, NO_MESSAGE);
    EXPECT_TRUE(UntouchedScreenAndSound());
    WriteMovie("", 160, 4);
    MoviesEnabled = 0;
    PlayFMV(MainWindow, 7, NO_MESSAGE);
    MoviesEnabled = 1;
    // Movies are on again for this call, so it is the missing movie number that stops it, although
    // a message number is given.
    PlayFMV(MainWindow, NO_MOVIE, 1);
    EXPECT_TRUE(UntouchedScreenAndSound());
    EXPECT_EQ(GetPresentedFrameCount(), 0);
}

// The number comes from a mission script: it only ever makes the two digits of the name.
TEST_F(FmvPlayTest, NumbersOutsideTheNamesDigitsPlayNothing) {
    WriteMovie("", 160, 4);
    // These are the names that -7 and 107 would make if they were put into the name unchecked.
    // Since both files exist, a refusal can only come from the check on the number.
    std::filesystem::copy_file("FMVDATA/RENDER07.MPG", "FMVDATA/RENDER-7.MPG");
    std::filesystem::copy_file("FMVDATA/RENDER07.MPG", "FMVDATA/RENDER107.MPG");
    for (int32_t movie : {-7, 107}) {
        PlayFMV(MainWindow, movie, NO_MESSAGE);
        EXPECT_TRUE(UntouchedScreenAndSound()) << movie;
    }
    EXPECT_NE(ReadBytes("debug.log").find("PlayFMV: no such movie number\n"), std::string::npos);
    // A bad message number is refused by itself: the movie before it still plays, and no message
    // timer is left.
    PlayFMV(MainWindow, 7, 1000);
    EXPECT_TRUE(ScreenAndSoundBack()) << "the movie itself plays";
    EXPECT_EQ(StreamedWaveTimer, -1);
    EXPECT_NE(ReadBytes("debug.log").find("PlayFMV: no such message number\n"), std::string::npos);
}

TEST_F(FmvPlayTest, ADamagedMovieIsLoggedAtBothDepthsAndSkipped) {
    std::filesystem::create_directories("FMVDATA");
    WriteBytes("FMVDATA/RENDER07.MPG", std::string(3000, '\x47'));
    // A message number is passed as well, so that the last check can show it was dropped along
    // with the movie.
    PlayFMV(MainWindow, 7, 1);
    const std::string log = ReadBytes("debug.log");
    const size_t first = log.find("Failed to initialise FMV in 32bpp, trying 16bpp\n");
    const size_t second = log.find("Failed to initialise FMV in 16bpp, aborting...\n");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    // The 32-bit attempt comes first and the 16-bit one is the fallback; after both fail, the
    // screen and sound still have to be taken back.
    EXPECT_LT(first, second);
    EXPECT_TRUE(ScreenAndSoundBack());
    EXPECT_EQ(StreamedWaveTimer, -1) << "no message after a movie that did not play";
}

TEST_F(FmvPlayTest, EscapeSkipsTheMovieAndItsMessage) {
    WriteMovie("", 160, 50);
    std::filesystem::create_directories("AUDIO/MOTEL");
    // Twenty seconds of sound: a message that started by mistake would hold the test up for a long
    // time.
    ASSERT_EQ(WriteWaveFile("AUDIO/MOTEL/ANS012.WAV", 22050, 16, std::vector<float>(22050 * 20, 0.1f)), 1);
    WriteBytes("keys.txt", "5 ESCAPE down\n");
    ASSERT_EQ(LoadInputScript("keys.txt"), 1);
    PlayFMV(MainWindow, 7, 12);
    EXPECT_EQ(MovieSkipped, 1);
    // The script gives 5 for the key, and the limit of 12 leaves a few pictures for it to be
    // noticed, far short of the movie's 50.
    EXPECT_LT(GetPresentedFrameCount(), 12) << "the movie ended soon after the key";
    EXPECT_EQ(StreamedWaveTimer, -1) << "its message never started";
    EXPECT_TRUE(ScreenAndSoundBack());
}

// The movie reads input as a menu does: the joystick's second button is Escape.
TEST_F(FmvPlayTest, TheJoysticksBackButtonSkipsTheMovie) {
    RemoveFakeJoysticks();
    AddFakeJoystick("Pad", 0);
    // SetUp read the input devices before the pad existed, so they are looked up again here.
    ASSERT_EQ(InitInput(), 1);
    InputDevice = 2;
    WriteMovie("", 160, 50);
    // PlayFMV does not return until the movie ends, so the press has to come from a second thread.
    // It waits for three presented pictures, which puts the press inside the movie.
    std::thread presser([] {
        while (GetPresentedFrameCount() < 3) std::this_thread::yield();
        SetFakeJoystickButton(0, 1, 1);
    });
    PlayFMV(MainWindow, 7, NO_MESSAGE);
    // Joined before the pads are removed, so the thread is done with the pad by then.
    presser.join();
    InputDevice = 0;
    RemoveFakeJoysticks();
    EXPECT_EQ(MovieSkipped, 1);
    EXPECT_LT(GetPresentedFrameCount(), 50);
    EXPECT_EQ(MenuInputMode, 0) << "the input mode the movie found is put back";
}

TEST_F(FmvPlayTest, TheMessageAfterAMovieIsWaitedForItsDurationAndASecond) {
    WriteMovie("", 160, 3);
    std::filesystem::create_directories("AUDIO/MOTEL");
    ASSERT_EQ(WriteWaveFile("AUDIO/MOTEL/ANS012.WAV", 22050, 16, std::vector<float>(2205, 0.1f)), 1);
    // 2205 samples last 0.1 seconds, so this call waits for about 1.1 seconds after the movie.
    PlayFMV(MainWindow, 7, 12);
    EXPECT_EQ(MovieSkipped, 0);
    EXPECT_NEAR(StreamedWaveDuration, 0.1, 0.001) << "AUDIO\\MOTEL\\ANS012.WAV was streamed";
    EXPECT_EQ(StreamedWaveDone, 1);
    EXPECT_EQ(StreamedWaveTimer, -1);
    // The slots are shared by all the game's timers, so this also shows that the movie left none
    // running.
    for (const TIMER_SLOT& slot : TimerSlots) EXPECT_EQ(slot.timerId.load(), 0u) << "its timer is gone";
    EXPECT_TRUE(ScreenAndSoundBack());
}

TEST_F(FmvPlayTest, EscapeDuringTheMessageEndsIt) {
    WriteMovie("", 160, 3);
    std::filesystem::create_directories("AUDIO/MOTEL");
    ASSERT_EQ(WriteWaveFile("AUDIO/MOTEL/ANS012.WAV", 22050, 16, std::vector<float>(22050 * 20, 0.1f)), 1);
    // No picture is presented while the message plays, so the key comes from beside the game
    // once the message's timer runs.
    std::thread presser([] {
        while (*static_cast<volatile int32_t*>(&StreamedWaveTimer) < 0) std::this_thread::yield();
        // The timer number is negative until the message runs. The volatile cast makes the loop
        // read it afresh on each turn; the compiler could otherwise keep the first value and spin
        // for ever.
        SetHostKey(DIK_ESCAPE, 1);
    });
    PlayFMV(MainWindow, 7, 12);
    presser.join();
    EXPECT_EQ(MovieSkipped, 1);
    // The length of the file, not the time spent: Escape cut the wait short.
    EXPECT_NEAR(StreamedWaveDuration, 20.0, 0.001);
    EXPECT_EQ(StreamedWaveDone, 1);
}

// A screen width no display mode has makes every attempt to take the screen back fail.
TEST_F(FmvPlayTest, AScreenThatCannotBeTakenBackEndsTheGameWithItsMessage) {
    // This style starts the test program again for the child instead of only forking, which
    // matters in a process that may already run other threads.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    WriteMovie("", 160, 2);
    // The width is changed inside the statement, which runs in the child alone, so the parent's
    // screen settings stay as they were.
    EXPECT_EXIT(
        {
            ScreenWidth = 641;
            PlayFMV(MainWindow, 7, NO_MESSAGE);
        },
        testing::ExitedWithCode(FATAL_EXIT_CODE), "Can't reallocate display hardware");
}

TEST_F(FmvPlayTest, AMessageThatCannotBeStreamedIsSkipped) {
    std::filesystem::create_directories("AUDIO/MOTEL");
    // Four bytes are only the start of a wave header, so this file opens but cannot be streamed;
    // ANS004, the second path below, does not exist at all.
    WriteBytes("AUDIO/MOTEL/ANS003.WAV", "RIFF");
    for (const char* path : {"AUDIO\\MOTEL\\ANS003.WAV", "AUDIO\\MOTEL\\ANS004.WAV"}) {
        EXPECT_EQ(PlayStreamedWave(path), 0) << path;
        // The wave reads as done although it never began, so nothing is left to wait for.
        EXPECT_EQ(StreamedWaveDone, 1);
        EXPECT_EQ(StreamedWaveTimer, -1);
    }
}

}  // namespace
