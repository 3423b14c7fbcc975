// The DirectSound stand-in's device list, property sets, lost buffers and recording file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/dsound.h"
#include "host/host.h"
#include "support/testdir.h"

namespace {

// Exercises the DirectSound layer from enumeration to the finished WAV file: opening devices,
// creating and duplicating buffers, querying property sets and recording the mix. Each test opens
// its own device and must release every interface it obtains. The fixture names the recording in
// an environment variable before a test body runs, and its helpers set the cooperative level that
// buffer creation requires. Fake devices, the effects switch and that variable are process-wide,
// so TearDown puts them back for the next test.
struct ListedDevice {
    bool hasGuid;
    DSGUID guid;
    std::string description;
};

BOOL CollectDevice(const DSGUID* guid, const char* description, const char*, void* context) {
    auto* list = static_cast<std::vector<ListedDevice>*>(context);
    // The default device is reported with a null guid, so the pointer is tested before it is read
    // and a zeroed DSGUID fills the gap. The guid and the text are copied, so the list stays valid
    // after enumeration ends.
    list->push_back({guid != nullptr, guid ? *guid : DSGUID{}, description});
    // A nonzero result asks for the next device; zero would end the enumeration after the first.
    return 1;
}

std::vector<ListedDevice> ListDevices() {
    std::vector<ListedDevice> devices;
    EXPECT_EQ(DirectSoundEnumerateA(CollectDevice, &devices), DS_OK);
    return devices;
}

// Reads four bytes, lowest first, so the string must hold at least at + 4 bytes. Each char passes
// through uint8_t because a signed char of 0x80 or more would otherwise spread ones into the upper
// bits. Bytes 44 AC 00 00 (hex) give 0x44 + 0xAC00 = 44100.
uint32_t Little32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("VARNIX_AUDIO_OUT", "mix.wav", 1); }
    // Runs even when an ASSERT has ended the test body early, so one failing test cannot leave
    // fake devices or disabled effects behind.
    void TearDown() override {
        RemoveFakeSoundDevices();
        SetHostSoundEffectsAllowed(1);
        unsetenv("VARNIX_AUDIO_OUT");
    }

    // A device with its cooperative level set and one 16-bit mono buffer of silence.
    static IDirectSoundBuffer* OpenWithBuffer(IDirectSound** sound, DWORD flags = DSBCAPS_CTRL3D) {
        // A fatal ASSERT needs a function returning void, so failure is reported here without
        // stopping and a null result lets the caller's own ASSERT_NE end the test.
        EXPECT_EQ(DirectSoundCreate(nullptr, sound, nullptr), DS_OK);
        if (!*sound) return nullptr;
        (*sound)->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE);
        return MakeBuffer(*sound, flags);
    }

    static IDirectSoundBuffer* MakeBuffer(IDirectSound* sound, DWORD flags) {
        // The fields must agree with each other: 1 channel of 16 bits is a 2-byte block, and 22050
        // blocks a second make 44100 bytes. The 4410 bytes asked for below are therefore 0.1
        // seconds.
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
        DSBUFFERDESC description{sizeof(DSBUFFERDESC), flags, 4410, 0, &format};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(sound->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
        return buffer;
    }

    TestDirectory directory;
};

TEST_F(DeviceTest, TheOneDeviceIsTheDefaultWithoutAGuid) {
    std::vector<ListedDevice> devices = ListDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_FALSE(devices[0].hasGuid);
    EXPECT_EQ(devices[0].description, "OpenAL Soft");
    IDirectSound* sound = nullptr;
    // This guid belongs to no listed device, so opening it must fail instead of falling back to
    // the default.
    DSGUID other{1, 2, 3, {4}};
    EXPECT_EQ(DirectSoundCreate(&other, &sound, nullptr), DSERR_NODRIVER);
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    DSCAPS caps{};
    // The size is still zero here; GetCaps refuses the structure until the caller has filled that
    // field in.
    EXPECT_EQ(sound->GetCaps(&caps), DSERR_INVALIDPARAM);
    caps.size = sizeof caps;
    EXPECT_EQ(sound->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.flags & DSCAPS_EMULDRIVER, 0u);
    sound->Release();
}

TEST_F(DeviceTest, FakeDevicesAreListedInOrderAndOpenUnlessTheyRefuse) {
    // Adding fakes replaces the built-in device in the list, which holds exactly these three. The
    // first entry is the default without a guid and reports an emulated driver; the last is listed
    // but refuses to open.
    AddFakeSoundDevice({"Primary", 1, 1, 0});
    AddFakeSoundDevice({"Card", 0, 0, 0});
    AddFakeSoundDevice({"Broken", 0, 0, 1});
    std::vector<ListedDevice> devices = ListDevices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_FALSE(devices[0].hasGuid);
    EXPECT_TRUE(devices[1].hasGuid && devices[2].hasGuid);
    EXPECT_FALSE(devices[1].guid == devices[2].guid);
    EXPECT_EQ(devices[2].description, "Broken");

    IDirectSound* sound = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    DSCAPS caps{};
    caps.size = sizeof caps;
    sound->GetCaps(&caps);
    EXPECT_EQ(caps.flags, DSCAPS_EMULDRIVER);
    sound->Release();
    ASSERT_EQ(DirectSoundCreate(&devices[1].guid, &sound, nullptr), DS_OK);
    sound->Release();
    EXPECT_EQ(DirectSoundCreate(&devices[2].guid, &sound, nullptr), DSERR_NODRIVER);
    // The pointer still held the device released above, so null here shows that a failed create
    // clears its output.
    EXPECT_EQ(sound, nullptr);
}

TEST_F(DeviceTest, BuffersNeedACooperativeLevelAndAPlayableFormat) {
    IDirectSound* sound = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_CTRL3D, 4410, 0, &format};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(sound->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_PRIOLEVELNEEDED);
    sound->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE);
    // Each refused row breaks one rule while its other numbers stay consistent. The 24-bit row has
    // a correct 3-byte block and 22050 * 3 = 66150 bytes a second, so only the depth can be at
    // fault; "wrong block" claims 4 bytes where one 16-bit channel needs 2; "three bytes" is not a
    // whole number of 2-byte blocks.
    const struct {
        const char* what;
        WAVEFORMATEX format;
        DWORD flags;
        DWORD bytes;
        HRESULT result;
    } cases[] = {
        {"mono 16-bit 3-D", {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0}, DSBCAPS_CTRL3D, 4410, DS_OK},
        {"stereo 8-bit", {WAVE_FORMAT_PCM, 2, 11025, 22050, 2, 8, 0}, 0, 4410, DS_OK},
        {"stereo in space", {WAVE_FORMAT_PCM, 2, 11025, 22050, 2, 8, 0}, DSBCAPS_CTRL3D, 4410, DSERR_INVALIDPARAM},
        {"24-bit", {WAVE_FORMAT_PCM, 1, 22050, 66150, 3, 24, 0}, 0, 4410, DSERR_INVALIDPARAM},
        {"wrong block", {WAVE_FORMAT_PCM, 1, 22050, 44100, 4, 16, 0}, 0, 4410, DSERR_INVALIDPARAM},
        {"rate 50", {WAVE_FORMAT_PCM, 1, 50, 100, 2, 16, 0}, 0, 4410, DSERR_INVALIDPARAM},
        {"three bytes", {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0}, 0, 3, DSERR_INVALIDPARAM},
    };
    for (const auto& c : cases) {
        DSBUFFERDESC d{sizeof(DSBUFFERDESC), c.flags, c.bytes, 0, &c.format};
        // Cleared for each row, so a refused creation cannot leave the previous row's released
        // pointer to be released again.
        buffer = nullptr;
        EXPECT_EQ(sound->CreateSoundBuffer(&d, &buffer, nullptr), c.result) << c.what;
        if (buffer) buffer->Release();
    }
    sound->Release();
}

TEST_F(DeviceTest, APropertySetOffersTheReverbAndVoiceManagerSets) {
    IDirectSound* sound = nullptr;
    IDirectSoundBuffer* buffer = OpenWithBuffer(&sound);
    ASSERT_NE(buffer, nullptr);
    IKsPropertySet* properties = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties)), DS_OK);
    const struct {
        const DSGUID* set;
        DWORD id;
        DWORD support;
    } cases[] = {
        {&DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ALL, 3},
        {&DSPROPSETID_EAXBUFFER_ReverbProperties, DSPROPERTY_EAXBUFFER_REVERBMIX, 3},
        {&DSPROPSETID_VoiceManager, DSPROPERTY_VMANAGER_MODE, 3},
        {&DSPROPSETID_EAX_ReverbProperties, 9, 0},
        {&IID_IKsPropertySet, 0, 0},
    };
    for (const auto& c : cases) {
        // No row expects 99, so a QuerySupport that left the value untouched would fail the
        // comparison.
        DWORD support = 99;
        properties->QuerySupport(*c.set, c.id, &support);
        EXPECT_EQ(support, c.support) << c.id;
    }
    // The counters outlive a single test; resetting them makes the totals below cover just the
    // calls that follow.
    ResetHostSoundCounters();
    EAX_REVERBPROPERTIES city{16, 0.111f, 2.767f, 0.224f};
    // Twelve bytes cannot hold the whole structure, so the call is refused. It must not be counted
    // either: two attempts at the listener reverb leave listenerReverbSets at 1.
    EXPECT_EQ(properties->Set(DSPROPSETID_EAX_ReverbProperties, 0, nullptr, 0, &city, 12), DSERR_INVALIDPARAM);
    EXPECT_EQ(properties->Set(DSPROPSETID_EAX_ReverbProperties, 0, nullptr, 0, &city, sizeof city), DS_OK);
    // A reverb share of 2.0 is out of range and is refused even though its size is right.
    float share = 2.0f;
    EXPECT_EQ(properties->Set(DSPROPSETID_EAXBUFFER_ReverbProperties, 1, nullptr, 0, &share, sizeof share),
              DSERR_INVALIDPARAM);
    DWORD mode = 2;
    EXPECT_EQ(properties->Set(DSPROPSETID_VoiceManager, 0, nullptr, 0, &mode, sizeof mode), DS_OK);
    HostSoundCounters counters;
    GetHostSoundCounters(&counters);
    EXPECT_EQ(counters.listenerReverbSets, 1);
    EXPECT_EQ(counters.environment, 16u);
    EXPECT_EQ(counters.voiceManagerSets, 1);
    properties->Release();
    buffer->Release();
    sound->Release();
}

TEST_F(DeviceTest, WithoutEffectsABufferHasNoPropertySet) {
    SetHostSoundEffectsAllowed(0);
    IDirectSound* sound = nullptr;
    IDirectSoundBuffer* buffer = OpenWithBuffer(&sound);
    ASSERT_NE(buffer, nullptr);
    IKsPropertySet* properties = nullptr;
    EXPECT_EQ(buffer->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties)), DSERR_NOINTERFACE);
    EXPECT_EQ(properties, nullptr);
    // Turning effects off removes just the property set; the 3-D interface of the same buffer must
    // still be available.
    IDirectSound3DBuffer* spatial = nullptr;
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&spatial)), DS_OK);
    spatial->Release();
    buffer->Release();
    sound->Release();
}

TEST_F(DeviceTest, ALostBufferCanNeitherBeDuplicatedNorPlayedButANewOneCan) {
    IDirectSound* sound = nullptr;
    IDirectSoundBuffer* buffer = OpenWithBuffer(&sound);
    ASSERT_NE(buffer, nullptr);
    // Affects buffers that exist at this moment. The one made further down is unaffected, which is
    // how a program recovers: it creates a new buffer and duplicates that.
    LoseHostSoundBuffers();
    IDirectSoundBuffer* copy = nullptr;
    EXPECT_EQ(sound->DuplicateSoundBuffer(buffer, &copy), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
    IDirectSoundBuffer* fresh = MakeBuffer(sound, DSBCAPS_CTRL3D);
    ASSERT_EQ(sound->DuplicateSoundBuffer(fresh, &copy), DS_OK);
    EXPECT_EQ(copy->Play(0, 0, 0), DS_OK);
    copy->Release();
    fresh->Release();
    buffer->Release();
    sound->Release();
}

TEST_F(DeviceTest, HeadlessWithoutARecordingTheMixGoesNowhere) {
    if (!IsHostHeadless()) GTEST_SKIP() << "needs VARNIX_HEADLESS=1";
    // SetUp has already named a recording, so the variable has to go before the device is opened.
    unsetenv("VARNIX_AUDIO_OUT");
    IDirectSound* sound = nullptr;
    IDirectSoundBuffer* buffer = OpenWithBuffer(&sound, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    AdvanceAudioClock(100);
    buffer->Release();
    sound->Release();
    EXPECT_FALSE(PathExists("mix.wav"));
}

// The mixer runs on game time alone, so two runs of the same calls write the same bytes, and
// the header always tells the length so far.
TEST_F(DeviceTest, TheRecordingIsTheSameEveryRunAndGrowsAcrossReopening) {
    // Makes reopenings + 1 passes over one file, each opening a device, playing for 110 ms and
    // releasing everything. The release at the end of a pass closes the output, so the next pass
    // has to append to what is there.
    auto run = [](const char* file, int reopenings) {
        setenv("VARNIX_AUDIO_OUT", file, 1);
        for (int i = 0; i <= reopenings; i++) {
            IDirectSound* sound = nullptr;
            IDirectSoundBuffer* buffer = OpenWithBuffer(&sound, 0);
            void *first, *second;
            DWORD firstBytes, secondBytes;
            buffer->Lock(0, 4410, &first, &firstBytes, &second, &secondBytes, 0);
            // Fills the buffer with a fixed pattern that is not silence, so equal files mean equal
            // mixing. Locking the whole buffer from offset 0 leaves nothing to wrap into the
            // second region.
            for (DWORD b = 0; b < firstBytes; b++) static_cast<uint8_t*>(first)[b] = uint8_t(b * 37);
            buffer->Unlock(first, firstBytes, second, secondBytes);
            buffer->Play(0, 0, DSBPLAY_LOOPING);
            AdvanceAudioClock(110);
            // Advancing by zero must add no frames; the exact sizes checked below would show any.
            AdvanceAudioClock(0);
            buffer->Release();
            sound->Release();
        }
        return ReadBytes(file);
    };
    std::string once = run("once.wav", 0);
    std::string again = run("again.wav", 0);
    std::string twice = run("twice.wav", 1);
    // 110 ms at 44100 frames a second is 4851 frames of two 16-bit channels, 19404 bytes after the
    // 44-byte header. Asserting the size first also keeps the header reads below inside the
    // string.
    ASSERT_EQ(once.size(), 44u + 4851u * 4u);
    EXPECT_EQ(once, again);
    // The RIFF length at offset 4 leaves out the 8 bytes up to its own end, giving 19440 here; the
    // data length at offset 40 leaves out the whole header, giving 19404.
    EXPECT_EQ(Little32(once, 4), once.size() - 8);
    EXPECT_EQ(Little32(once, 40), once.size() - 44);
    EXPECT_EQ(Little32(once, 24), 44100u);
    // Two passes share a single header: 44 + 2 * 19404 = 38852 bytes, with the data length
    // covering both.
    ASSERT_EQ(twice.size(), 44u + 2u * 4851u * 4u);
    EXPECT_EQ(Little32(twice, 40), twice.size() - 44);
}

}  // namespace
