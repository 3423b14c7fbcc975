// The wave reader on whole, odd and damaged files: it trusts no size it has not checked
// against the bytes it holds, and takes the format from the format chunk wherever that stands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "eax/directsound.h"
#include "frontend/config.h"
#include "platform/general.h"
#include "platform/sound.h"
#include "support/testdir.h"

namespace {

// Writes the low byte first, as RIFF fields are stored: Word(22050, 2), which is 0x5622, gives
// 0x22 then 0x56. bytes must not exceed 4, because a shift of 32 or more is undefined for a
// uint32_t.
std::string Word(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; i++) out.push_back(char(value >> (8 * i)));
    return out;
}

// A chunk with its pad byte when the body is odd; size overrides the size field.
std::string Chunk(const char* tag, const std::string& body, int64_t size = -1) {
    // Any negative size means the true body length. The parameter is 64 bits wide so that a false
    // size such as 0xfffffff8 stays positive and reaches the field unchanged instead of being read
    // as the default.
    std::string chunk = std::string(tag, 4) + Word(uint32_t(size < 0 ? int64_t(body.size()) : size), 4) + body;
    // The pad follows the real body, whatever the size field claims, and is not counted in that
    // field: "abc" gets size 3 and takes 4 bytes.
    if (body.size() & 1) chunk.push_back('\0');
    return chunk;
}

// Builds an 18-byte body and keeps its first length bytes. 16 drops the two trailing zeros and 18
// keeps them; 14 loses the bits per sample, and 12 loses the block align as well. 16-bit mono at
// 22050 gives 44100 bytes per second and a block align of 2.
std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t length = 16) {
    std::string body = Word(tag, 2) + Word(channels, 2) + Word(rate, 4) + Word(rate * channels * bits / 8, 4) +
                       Word(uint32_t(channels * bits / 8), 2) + Word(bits, 2) + std::string(2, '\0');
    return Chunk("fmt ", body.substr(0, length));
}

// The size field counts "WAVE" and the chunks but not the 8 bytes before them. Pcm16 takes 24
// bytes and Sound 108, so the field holds 136 in a file of 144; an extra of 2 claims 138 and so
// runs past the end.
std::string Riff(const std::string& chunks, int64_t extra = 0) {
    return "RIFF" + Word(uint32_t(int64_t(4 + chunks.size()) + extra), 4) + "WAVE" + chunks;
}

const std::string Pcm16 = Format(1, 1, 22050, 16);
// 100 bytes make 50 frames in both 16-bit mono and 8-bit stereo, so one chunk serves both. The
// uniform filler makes a data pointer that lands in a header show up in the comparison.
const std::string Sound = Chunk("data", std::string(100, 'x'));

// The rows move, pad or extend chunks around the same sound. The ragged row holds 101 bytes with
// 2-byte frames, so the reader must report 100 and leave the last byte out.
TEST(WaveReaderTest, WholeAndOddFilesGiveTheirFormatAndWholeFramesOfData) {
    const struct {
        const char* what;
        std::string image;
        uint32_t rate;
        uint16_t channels, bits;
        uint32_t length;
    } cases[] = {
        {"canonical", Riff(Pcm16 + Sound), 22050, 1, 16, 100},
        {"a list before the format", Riff(Chunk("LIST", "INFOabc") + Format(1, 1, 11025, 16) + Sound), 11025, 1, 16,
         100},
        {"a list before the data", Riff(Pcm16 + Chunk("LIST", "INFO") + Sound), 22050, 1, 16, 100},
        {"the format after the data", Riff(Sound + Pcm16), 22050, 1, 16, 100},
        {"an odd chunk, padded", Riff(Pcm16 + Chunk("junk", "abc") + Sound), 22050, 1, 16, 100},
        {"8-bit stereo", Riff(Format(1, 2, 11025, 8) + Sound), 11025, 2, 8, 100},
        {"a ragged last frame", Riff(Pcm16 + Chunk("data", std::string(101, 'x'))), 22050, 1, 16, 100},
        {"an extended format", Riff(Format(1, 1, 22050, 16, 18) + Sound), 22050, 1, 16, 100},
        {"trailing bytes", Riff(Pcm16 + Sound) + "garbage", 22050, 1, 16, 100},
    };
    for (const auto& c : cases) {
        WAVE_IMAGE wave{};
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.image.data());
        // Fatal, because the checks below follow the pointer that only a successful parse
        // provides. A failure here ends the whole test, so the later rows do not run.
        ASSERT_EQ(ParseWaveImage(bytes, c.image.size(), &wave), WAVE_OK) << c.what;
        EXPECT_EQ(wave.format.samplesPerSecond, c.rate) << c.what;
        EXPECT_EQ(wave.format.channels, c.channels) << c.what;
        EXPECT_EQ(wave.format.bitsPerSample, c.bits) << c.what;
        // Checked against the row's channels and bits: 8-bit stereo gives 2 * 8 / 8 = 2, the same
        // as 16-bit mono.
        EXPECT_EQ(wave.format.blockAlign, c.channels * c.bits / 8) << c.what;
        EXPECT_EQ(wave.format.averageBytesPerSecond, c.rate * wave.format.blockAlign) << c.what;
        ASSERT_EQ(wave.length, c.length) << c.what;
        // The result points into the image instead of holding a copy, so the image must outlive
        // it. Both bounds are fatal checks because the string below reads that whole range.
        ASSERT_GE(wave.data, bytes) << c.what;
        ASSERT_LE(wave.data + wave.length, bytes + c.image.size()) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(wave.data), wave.length), std::string(c.length, 'x'))
            << c.what;
    }
}

// Most rows break one thing in an otherwise whole file, so the reason returned can be tied to it.
// The size near 4 GB is 0xfffffff8, which wraps to 0 in 32 bits once the 8-byte chunk header is
// added. A single whole frame, the two bytes "xy", counts as no data.
TEST(WaveReaderTest, DamagedAndUnsupportedFilesAreRefusedWithTheirReason) {
    const struct {
        const char* what;
        std::string image;
        WAVE_RESULT result;
    } cases[] = {
        {"not RIFF", "RIFX" + Riff(Pcm16 + Sound).substr(4), WAVE_NOT_RIFF},
        {"not WAVE", Riff(Pcm16 + Sound).replace(8, 4, "AVI "), WAVE_NOT_RIFF},
        {"shorter than a header", "RIFF\4", WAVE_NOT_RIFF},
        {"RIFF size past the end", Riff(Pcm16 + Sound, 2), WAVE_NOT_RIFF},
        {"data size past the end", Riff(Pcm16 + Chunk("data", std::string(100, 'x'), 1000)), WAVE_BAD_CHUNK},
        {"chunk size near 4 GB", Riff(Pcm16 + Chunk("LIST", "", 0xfffffff8u) + Sound), WAVE_BAD_CHUNK},
        {"a truncated chunk header", Riff(Pcm16 + "data\1"), WAVE_BAD_CHUNK},
        {"a damaged chunk before the data", Riff(Pcm16 + Chunk("LIST", "abcd", 5000) + Sound), WAVE_BAD_CHUNK},
        {"no format", Riff(Sound), WAVE_NO_FORMAT},
        {"no chunks", Riff(""), WAVE_NO_FORMAT},
        {"no data", Riff(Pcm16), WAVE_NO_DATA},
        {"data of one frame", Riff(Pcm16 + Chunk("data", "xy")), WAVE_NO_DATA},
        {"a 12-byte format", Riff(Format(1, 1, 22050, 16, 12) + Sound), WAVE_SHORT_FORMAT},
        {"a 14-byte format", Riff(Format(1, 1, 22050, 16, 14) + Sound), WAVE_SHORT_FORMAT},
        {"float samples", Riff(Format(3, 1, 22050, 32) + Sound), WAVE_UNSUPPORTED_FORMAT},
        {"extensible", Riff(Format(0xfffe, 1, 22050, 16) + Sound), WAVE_UNSUPPORTED_FORMAT},
        {"24-bit", Riff(Format(1, 1, 22050, 24) + Sound), WAVE_UNSUPPORTED_FORMAT},
        {"three channels", Riff(Format(1, 3, 22050, 16) + Sound), WAVE_UNSUPPORTED_FORMAT},
        {"no channels", Riff(Format(1, 0, 22050, 16) + Sound), WAVE_UNSUPPORTED_FORMAT},
        {"rate 0", Riff(Format(1, 1, 0, 16) + Sound), WAVE_UNSUPPORTED_FORMAT},
        {"rate 200000", Riff(Format(1, 1, 200000, 16) + Sound), WAVE_UNSUPPORTED_FORMAT},
    };
    for (const auto& c : cases) {
        WAVE_IMAGE wave{};
        EXPECT_EQ(ParseWaveImage(reinterpret_cast<const uint8_t*>(c.image.data()), c.image.size(), &wave), c.result)
            << c.what;
    }
    // With no bytes at all the length has to be judged before either pointer is used, since both
    // are null here.
    EXPECT_EQ(ParseWaveImage(nullptr, 0, nullptr), WAVE_NOT_RIFF);
}

// Runs the sound back-end for the loading test. The directory member is constructed before SetUp
// and destroyed after TearDown, so it spans the whole life of the sound.
class WaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the sound starts and removed only after it has shut down, so the variable
        // holds for the whole session and does not leak into later tests.
        setenv("VARNIX_AUDIO_OUT", "mix.wav", 1);
        SoundEffectsEnabled = 1;
        LogFilePosition = 0;
        SoundDeviceCount = 0;
        EnumerateSoundDevices();
        // If this fails, gtest skips the test body but still calls TearDown.
        ASSERT_EQ(InitSound(0, 0, 1), 1);
    }
    void TearDown() override {
        ShutdownSound();
        unsetenv("VARNIX_AUDIO_OUT");
    }
    TestDirectory directory;
};

// The base frequency comes from the parsed format, not from where a plain file keeps it.
TEST_F(WaveFileTest, TheBackEndLoadsTheRateOfTheFormatAndRefusesDamagedFilesWithALogLine) {
    // A plain file keeps its rate at byte 24. In LISTED.WAV the list body fills bytes 20 to 39
    // with 0x44, so a reader using that fixed place would get 0x44444444 instead of 11025. CUT.WAV
    // keeps 60 of 144 bytes while its header still claims them all.
    const struct {
        const char* file;
        std::string image;
        int frequency;
        const char* logged;
    } cases[] = {
        {"PLAIN.WAV", Riff(Pcm16 + Sound), 22050, nullptr},
        {"LISTED.WAV", Riff(Chunk("LIST", std::string(20, '\x44')) + Format(1, 1, 11025, 8) + Sound), 11025, nullptr},
        {"CUT.WAV", Riff(Pcm16 + Sound).substr(0, 60), -1, "Wave file CUT.WAV refused: not a RIFF WAVE file"},
        {"FLOAT.WAV", Riff(Format(3, 1, 22050, 32) + Sound), -1, "Wave file FLOAT.WAV refused: not 8- or 16-bit PCM"},
        {"EMPTY.WAV", "", -1, nullptr},
    };
    // The row number doubles as the sample slot, so a refused file is tested on a slot that no
    // earlier row has filled.
    for (size_t slot = 0; slot < std::size(cases); slot++) {
        WriteBytes(cases[slot].file, cases[slot].image);
        EXPECT_EQ(SoundBackendTable.LoadBackendSample(int(slot), cases[slot].file), cases[slot].frequency)
            << cases[slot].file;
        // A refused file must leave its slot without a buffer, and a loaded one must have it.
        EXPECT_EQ(SampleBuffers[slot].buffer != nullptr, cases[slot].frequency > 0) << cases[slot].file;
        // A null text means that the log is not checked for this row, not that it must be empty.
        // The texts name their file, so a line left by an earlier row cannot satisfy a later one.
        if (cases[slot].logged) {
            EXPECT_NE(ReadBytes("debug.log").find(cases[slot].logged), std::string::npos) << cases[slot].file;
        }
    }
    // The file exists and loaded in the first row, so only the slot number can cause these
    // refusals: one past the last slot, and one below the first.
    EXPECT_EQ(SoundBackendTable.LoadBackendSample(BACKEND_SAMPLE_SLOTS, "PLAIN.WAV"), -1);
    EXPECT_EQ(SoundBackendTable.LoadBackendSample(-1, "PLAIN.WAV"), -1);
    // Only the first two rows load a sample, so only their slots are released, while the sound is
    // still running.
    for (int slot = 0; slot < 2; slot++) SoundBackendTable.SndFreeSample(slot);
}

}  // namespace
