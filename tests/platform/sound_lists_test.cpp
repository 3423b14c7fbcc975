// Sample lists read into the table and its banks through the real back-end, from hand-made
// lists and from the ones the data kit writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "datakit/sounds.h"
#include "eax/directsound.h"
#include "frontend/config.h"
#include "platform/general.h"
#include "platform/sound.h"
#include "support/testdir.h"

namespace {

std::vector<float> Tone(int rate, double seconds) {
    std::vector<float> samples(size_t(rate * seconds));
    for (size_t i = 0; i < samples.size(); i++) samples[i] = float(0.5 * std::sin(2 * M_PI * 441.0 * i / rate));
    return samples;
}

class SampleListTest : public ::testing::Test {
protected:
    // The output variable is set before the sound system starts, so the mix goes to a file. The
    // device count and the log position are globals and are reset so that nothing carries over
    // from an earlier test.
    void SetUp() override {
        setenv("VARNIX_AUDIO_OUT", "mix.wav", 1);
        SoundEffectsEnabled = 1;
        LogFilePosition = 0;
        SoundDeviceCount = 0;
        EnumerateSoundDevices();
        ASSERT_EQ(InitSound(0, 2, 0), 1);
    }
    // gtest also runs this when an assert in SetUp fails. Sound is shut down while the output
    // variable is still set.
    void TearDown() override {
        ShutdownSound();
        unsetenv("VARNIX_AUDIO_OUT");
    }

    // Meant for tests that expect a log; a test that expects none checks for the file's existence
    // instead.
    static std::string Log() { return ReadBytes("debug.log"); }

    TestDirectory directory;
};

TEST_F(SampleListTest, LinesAreFoldedUpperCasedAndTheirOptionsFoundAnywhere) {
    ASSERT_TRUE(WriteWaveFile("a.wav", 22050, 16, Tone(22050, 0.1)));
    ASSERT_TRUE(WriteWaveFile("B.WAV", 11025, 8, Tone(11025, 0.1)));
    // This line is 146 characters long, which is more than the reader accepts.
    std::string longLine = "a.wav " + std::string(140, 'x');
    // Comment, empty and blank lines take no slot, which leaves seven samples. The lone \r before
    // the long line also has to end a line, or the sample with /FREQ=8000 would run into the text
    // after it.
    WriteBytes("test.dss",
               "; the first line is a comment\r\n"
               "\r\n"
               "   a.wav\t\t/loop\r\n"
               "b.wav /PRI=2x /VOL=-600\n"
               " \t \n"
               "missing.wav /LOOP\n"
               "/2D B.WAV\n"
               "B.WAV /FREQ=8000 /2D /PRI=3\r" +
                   longLine +
                   "\n"
                   "a.wav /VOL=5x   /FREQ=-1");
    LoadSampleList("test.dss", 0);
    // A number with trailing letters counts as 0: /PRI=2x gives priority 0, not 2 and not the
    // default 8. In the last row a frequency of -1 comes from the option itself, so only the flags
    // tell whether a sample was loaded.
    const struct {
        const char* path;
        int32_t frequency;
        int16_t volume;
        uint8_t flags;
        uint8_t priority;
    } expected[] = {
        {"A.WAV", 22050, 0, SAMPLE_LOOP, 8},
        {"B.WAV", 11025, -600, 0, 0},
        {nullptr, -1, 0, SAMPLE_NOT_LOADED, 8},  // the file is missing, the slot still taken
        {nullptr, -1, 0, SAMPLE_NOT_LOADED, 8},  // the name is "/2D"
        {"B.WAV", 8000, 0, SAMPLE_2D, 3},
        {nullptr, -1, 0, SAMPLE_NOT_LOADED, 8},  // longer than a line may be
        {"A.WAV", -1, 0, 0, 8},                  // the last line has no line end
    };
    // A fatal check, because the loop below matches slots to rows by position and a wrong count
    // would shift them.
    ASSERT_EQ(SoundLayer.sampleCount, int32_t(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); i++) {
        const SAMPLE_SLOT& sample = Samples[i];
        EXPECT_EQ(sample.baseFrequency, expected[i].frequency) << i;
        EXPECT_EQ(sample.baseVolume, expected[i].volume) << i;
        EXPECT_EQ(sample.flags, expected[i].flags) << i;
        EXPECT_EQ(sample.priority, expected[i].priority) << i;
        if (expected[i].path) {
            EXPECT_STREQ(SampleBuffers[i].path, expected[i].path) << i;
        }
    }
    std::string log = Log();
    EXPECT_NE(log.find("Error while loading sample"), std::string::npos);
    EXPECT_NE(log.find("Sample list line too long"), std::string::npos);
    // A slot whose file was missing cannot be played and gives -1. A loaded one gives the voice it
    // plays on.
    EXPECT_EQ(PlaySample(2, 0, -1), -1);
    EXPECT_EQ(PlaySample(4, 0, -1), 0);
}

// A list names files under the data directory; one that names a way out of it (or another
// drive) is not opened, even when the file is there, and its slot stays taken.
TEST_F(SampleListTest, OnlyPlainPathsUnderTheDataDirectoryAreOpened) {
    std::filesystem::create_directories("SOUNDS");
    ASSERT_TRUE(WriteWaveFile("SOUNDS/A.WAV", 22050, 16, Tone(22050, 0.1)));
    const std::string absolute = std::filesystem::absolute("SOUNDS/A.WAV").string();
    // Several of these lead to the WAV file that was just written, so they can only be refused for
    // the form of the path and not because nothing is there.
    const char* const refused[] = {"..\\..\\etc\\passwd", "SOUNDS\\..\\SOUNDS\\A.WAV", "SOUNDS/./A.WAV",
                                   "\\SOUNDS\\A.WAV", "C:SOUNDS\\A.WAV", "SOUNDS\\\\A.WAV", "SOUNDS\\", ".."};
    std::string list = "SOUNDS\\A.WAV /LOOP\n" + absolute + "\n";
    // The /2D option shows that a refused line sets no flag of its own: the slot must hold exactly
    // SAMPLE_NOT_LOADED.
    for (const char* name : refused) list += std::string(name) + " /2D\n";
    list += "sounds/a.wav\n";
    WriteBytes("test.dss", list);
    LoadSampleList("test.dss", 0);

    ASSERT_EQ(SoundLayer.sampleCount, int32_t(3 + std::size(refused)));
    EXPECT_EQ(Samples[0].baseFrequency, 22050);
    for (int i = 1; i <= int(std::size(refused)); i++) {
        EXPECT_EQ(Samples[i].flags, SAMPLE_NOT_LOADED) << i;
        EXPECT_EQ(Samples[i].baseFrequency, -1) << i;
    }
    // The last line uses lower case and a forward slash and still finds SOUNDS/A.WAV. It keeps its
    // place because refused lines use up slots.
    EXPECT_EQ(Samples[SoundLayer.sampleCount - 1].baseFrequency, 22050) << "the slots after keep their numbers";
    const std::string log = Log();
    EXPECT_NE(log.find("LoadSampleList: ..\\..\\ETC\\PASSWD is not a file under the data directory; not loaded"),
              std::string::npos)
        << log;
}

TEST_F(SampleListTest, TheKitsListsLoadWholeIntoTheirBanks) {
    ASSERT_TRUE(WriteSoundFiles("."));
    const struct {
        const char* file;
        int32_t bankId;
        const std::vector<SAMPLE_LIST_LINE>& lines;
        int bank;
    } lists[] = {
        {"master.dss", 0, MasterSampleList(), 0},
        {"cops.dss", 0x8000, CopsSampleList(), 8},
        {"BANK0.DSS", 0xF000, InterviewSampleList(), 15},
    };
    for (const auto& list : lists) {
        // Lists are appended, so the count before a load is the index of that list's first sample.
        int32_t first = SoundLayer.sampleCount;
        LoadSampleList(list.file, list.bankId);
        ASSERT_EQ(SoundLayer.sampleCount - first, int32_t(list.lines.size())) << list.file;
        // The top four bits of the 16-bit bank id choose the bank: 0x8000 is bank 8 and 0xF000 is
        // bank 15.
        EXPECT_EQ(SampleBankBase[list.bank], list.bank ? first : 0) << list.file;
        for (size_t i = 0; i < list.lines.size(); i++) {
            const SAMPLE_SLOT& sample = Samples[size_t(first) + i];
            std::string options = list.lines[i].options;
            EXPECT_EQ(sample.flags & SAMPLE_NOT_LOADED, 0) << list.lines[i].file;
            EXPECT_EQ((sample.flags & SAMPLE_LOOP) != 0, options.find("/LOOP") != std::string::npos) << i;
            EXPECT_EQ((sample.flags & SAMPLE_2D) != 0, options.find("/2D") != std::string::npos) << i;
            EXPECT_GE(sample.baseFrequency, 8000) << list.lines[i].file;
        }
    }
    EXPECT_EQ(Samples[0].baseFrequency, 22050);  // the engine, at the rate its pitch model assumes
    EXPECT_EQ(Samples[5].baseFrequency, 8000);
    EXPECT_EQ(Samples[21].baseVolume, -300);
    EXPECT_EQ(Samples[3].priority, 4);
    // The banks start at 0, 35 and 47. 0x8003 is 35 + 3 = 38, and 0x8103 gives the same because
    // those middle bits are ignored. 0xF008 is the last sample, 55; one more, or an id above 16
    // bits, gives -1.
    const struct {
        int32_t id;
        int index;
    } ids[] = {{0x8003, 38}, {0x8103, 38}, {0x800b, 46}, {0xF008, 55}, {0xF009, -1}, {0x10003, -1}, {34, 34},
               {56, -1}};
    for (const auto& c : ids) EXPECT_EQ(ResolveSampleId(c.id), c.index) << std::hex << c.id;
    EXPECT_EQ(PlaySample(0x8003, 15, -1), 15);
    // The voice stores the resolved index, not the id that was passed in.
    EXPECT_EQ(Voices[15].sample, 38);
}

TEST_F(SampleListTest, TheFrontEndAndMotelListsNameEverySoundTheyPlay) {
    ASSERT_TRUE(WriteSoundFiles("."));
    const struct {
        const char* file;
        size_t count;
    } lists[] = {{"TITLE.DSS", 3}, {"MOTEL.DSS", 8}};
    for (const auto& list : lists) {
        // Without this the second list would be added after the first and the count would be their
        // sum.
        FreeAllSamples();
        LoadSampleList(list.file, 0);
        ASSERT_EQ(size_t(SoundLayer.sampleCount), list.count) << list.file;
        for (size_t i = 0; i < list.count; i++) EXPECT_EQ(Samples[i].flags, SAMPLE_2D) << list.file << " " << i;
    }
    // Slot 7 is the last of the eight from the motel list, which is still loaded at this point.
    EXPECT_EQ(ChangeSample("SOUNDS\\PIPS4.WAV", 7), 1);
}

TEST_F(SampleListTest, ListsBeyondTheTableAreCutWithALogLine) {
    ASSERT_TRUE(WriteSoundFiles("."));
    LoadSampleList("master.dss", 0);
    LoadSampleList("master.dss", 0);
    LoadSampleList("cops.dss", 0x8000);
    // Two master lists fill 70 slots, so the ten that remain take only part of the twelve cops
    // samples. The ids of those that fit still resolve, up to 70 + 9 = 79, and the next one gives
    // -1.
    EXPECT_EQ(SoundLayer.sampleCount, SAMPLE_SLOT_COUNT);
    EXPECT_EQ(SampleBankBase[8], 70);
    EXPECT_EQ(ResolveSampleId(0x8009), 79);
    EXPECT_EQ(ResolveSampleId(0x800a), -1);
    EXPECT_NE(Log().find("Too many samples"), std::string::npos);
}

TEST_F(SampleListTest, ChangeSampleReplacesOneLoadedSampleByATwoDimensionalOne) {
    ASSERT_TRUE(WriteWaveFile("a.wav", 22050, 16, Tone(22050, 0.1)));
    ASSERT_TRUE(WriteWaveFile("b.wav", 11025, 8, Tone(11025, 0.1)));
    WriteBytes("two.dss", "a.wav /LOOP /PRI=3 /VOL=-200\na.wav\n");
    LoadSampleList("two.dss", 0);
    // A voice must be playing the old sample, so that the change can be seen to stop it.
    PlaySample(0, 4, -1);
    UpdateSound();
    EXPECT_EQ(ChangeSample("b.wav", 0), 1);
    EXPECT_EQ(IsVoiceActive(4), 0);  // the voice playing the old sound stopped
    EXPECT_EQ(Samples[0].baseFrequency, 11025);
    EXPECT_EQ(Samples[0].flags, SAMPLE_2D);
    // The loop flag, priority 3 and volume -200 came from the list line and do not survive the
    // change; the new sample gets the defaults.
    EXPECT_EQ(Samples[0].priority, 8);
    EXPECT_EQ(Samples[0].baseVolume, 0);
    // Two samples are loaded, so 0 and 1 are the valid numbers. Anything outside is refused and
    // logged.
    EXPECT_EQ(ChangeSample("b.wav", 2), 0);
    EXPECT_EQ(ChangeSample("b.wav", -1), 0);
    EXPECT_NE(Log().find("ChangeSample: Invalid sample number"), std::string::npos);
    EXPECT_EQ(ChangeSample("nothing.wav", 1), 0);
    // When the new file cannot be loaded the old sound is not kept: the slot ends up marked as not
    // loaded.
    EXPECT_EQ(Samples[1].flags, SAMPLE_NOT_LOADED);
    EXPECT_NE(Log().find("ChangeSample: Error loading sample"), std::string::npos);
}

TEST_F(SampleListTest, AMissingListLoadsNothingAndSaysNothing) {
    LoadSampleList("nothing.dss", 0x8000);
    EXPECT_EQ(SoundLayer.sampleCount, 0);
    // No log file at all is expected, which also means that starting the sound system in SetUp
    // wrote nothing to it.
    EXPECT_FALSE(PathExists("debug.log"));
}

}  // namespace
