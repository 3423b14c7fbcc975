// Samples: sample-list files read into the table and its banks, sample ids resolved, samples
// replaced and freed.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "eax/directsound.h"
#include "host/files.h"
#include "platform/general.h"
#include "platform/sound.h"

SAMPLE_SLOT Samples[SAMPLE_SLOT_COUNT];
int32_t SampleBankBase[SAMPLE_BANK_COUNT];

// Both halves of a banked id are checked: the bank against the bank table, the slot it gives
// against the samples loaded.
int ResolveSampleId(int32_t id) {
    if (id < 0) return -1;
    int index = id;
    if (id >= SAMPLE_BANK_ID_FIRST) {
        int bank = id >> 12;
        if (bank >= SAMPLE_BANK_COUNT) return -1;
        index = SampleBankBase[bank] + (id & 0xff);
    }
    if (index >= SoundLayer.sampleCount || (Samples[index].flags & SAMPLE_NOT_LOADED)) return -1;
    return index;
}

// An optional "-" and decimal digits up to a space or the end; anything else makes it 0.
// The arithmetic wraps, as only the low bits are kept.
static uint32_t ParseSampleNumber(const char* text) {
    bool negative = *text == '-';
    if (negative) text++;
    uint32_t value = 0;
    for (; *text && *text != ' '; text++) {
        if (*text < '0' || *text > '9') return 0;
        value = value * 10u + uint32_t(*text - '0');
    }
    return negative ? 0u - value : value;
}

static const char* FindOption(const char* line, const char* option) {
    const char* found = std::strstr(line, option);
    return found ? found + std::strlen(option) : nullptr;
}

static void ReadSampleOptions(const char* line, SAMPLE_SLOT& sample) {
    if (std::strstr(line, "/LOOP")) sample.flags |= SAMPLE_LOOP;
    if (std::strstr(line, "/2D")) sample.flags |= SAMPLE_2D;
    if (const char* value = FindOption(line, "/FREQ=")) sample.baseFrequency = int32_t(ParseSampleNumber(value));
    if (const char* value = FindOption(line, "/VOL=")) sample.baseVolume = int16_t(ParseSampleNumber(value) & 0xffff);
    if (const char* value = FindOption(line, "/PRI=")) sample.priority = uint8_t(ParseSampleNumber(value) & 0xff);
}

static void MarkNotLoaded(SAMPLE_SLOT& sample) {
    sample = SAMPLE_SLOT{-1, 0, SAMPLE_NOT_LOADED, DEFAULT_SAMPLE_PRIORITY};
}

// A sample is a file under the data directory: a relative path of plain names, none of them
// "." or "..", with no drive.
static bool IsPlainSamplePath(const char* name) {
    if (std::strchr(name, ':')) return false;
    for (const char* part = name;;) {
        const size_t length = std::strcspn(part, "\\/");
        // An empty part is a leading, doubled or trailing separator.
        if (length == 0 || (part[0] == '.' && (length == 1 || (length == 2 && part[1] == '.')))) return false;
        if (!part[length]) return true;
        part += length + 1;
    }
}

// A line that failed still takes its slot, so the samples after it keep their numbers.
static void ParseSampleLine(char* line) {
    SAMPLE_SLOT& sample = Samples[SoundLayer.sampleCount++];
    for (char* c = line; *c; c++) *c = char(std::toupper(static_cast<unsigned char>(*c)));
    char name[SAMPLE_LIST_LINE_LENGTH + 1];
    size_t length = std::strcspn(line, " ");
    std::memcpy(name, line, length);
    name[length] = '\0';
    if (!IsPlainSamplePath(name)) {
        char text[SAMPLE_LIST_LINE_LENGTH + 96];
        std::snprintf(text, sizeof text, "LoadSampleList: %s is not a file under the data directory; not loaded", name);
        WriteDebugLog(text);
        MarkNotLoaded(sample);
        return;
    }
    int frequency = SoundBackendTable.LoadBackendSample(int(&sample - Samples), name);
    if (frequency == -1) {
        WriteDebugLog("Error while loading sample");
        MarkNotLoaded(sample);
        return;
    }
    sample = SAMPLE_SLOT{frequency, 0, 0, DEFAULT_SAMPLE_PRIORITY};
    ReadSampleOptions(line, sample);
}

enum LINE_RESULT { LINE_END_OF_FILE, LINE_READ, LINE_TOO_LONG };

struct LINE_BUILDER {
    char* text;
    int length;
    bool tooLong;
    void Put(char c) {
        if (length < SAMPLE_LIST_LINE_LENGTH)
            text[length++] = c;
        else
            tooLong = true;
    }
};

// Leading blanks go, runs of blanks inside become one space and empty lines are skipped; a
// line longer than the limit is read to its end and reported.
static LINE_RESULT ReadSampleListLine(FILE* file, char* line) {
    LINE_BUILDER builder{line, 0, false};
    bool blank = false;
    for (;;) {
        int c = std::fgetc(file);
        if (c == EOF || c == '\r' || c == '\n') {
            if (builder.length == 0) {
                if (c == EOF) return LINE_END_OF_FILE;
                continue;
            }
            if (blank) builder.Put(' ');
            line[builder.length] = '\0';
            return builder.tooLong ? LINE_TOO_LONG : LINE_READ;
        }
        if (c == ' ' || c == '\t') {
            blank = builder.length > 0;
            continue;
        }
        if (blank) builder.Put(' ');
        blank = false;
        builder.Put(char(c));
    }
}

static void TakeLine(char* line, LINE_RESULT result) {
    if (result == LINE_TOO_LONG) {
        WriteDebugLog("Sample list line too long");
        MarkNotLoaded(Samples[SoundLayer.sampleCount++]);
        return;
    }
    ParseSampleLine(line);
}

void LoadSampleList(const char* file, int32_t bankId) {
    if (!SoundLayer.initialised) return;
    if (bankId & 0xffff) SampleBankBase[(bankId & 0xffff) >> 12] = SoundLayer.sampleCount;
    FILE* list = OpenGameFile(file, "rt");
    if (!list) return;
    char line[SAMPLE_LIST_LINE_LENGTH + 1];
    for (LINE_RESULT result; (result = ReadSampleListLine(list, line)) != LINE_END_OF_FILE;) {
        if (line[0] == ';') continue;
        if (SoundLayer.sampleCount >= SAMPLE_SLOT_COUNT) {
            WriteDebugLog("Too many samples: the rest of the sample list is left out");
            break;
        }
        TakeLine(line, result);
    }
    std::fclose(list);
}

int ChangeSample(const char* file, int32_t index) {
    if (!SoundLayer.initialised) return 1;
    if (index < 0 || index >= SoundLayer.sampleCount) {
        WriteDebugLog("ChangeSample: Invalid sample number");
        return 0;
    }
    FreeSample(index);
    int frequency = SoundBackendTable.LoadBackendSample(index, file);
    if (frequency == -1) {
        WriteDebugLog("ChangeSample: Error loading sample");
        Samples[index].flags = SAMPLE_NOT_LOADED;
        return 0;
    }
    Samples[index] = SAMPLE_SLOT{frequency, 0, SAMPLE_2D, DEFAULT_SAMPLE_PRIORITY};
    return 1;
}

void FreeSample(int32_t index) {
    if (index < 0 || index >= SAMPLE_SLOT_COUNT) return;
    for (int voice = 0; voice < VOICE_COUNT; voice++)
        if (Voices[voice].sample == index) StopVoice(voice);
    if (SoundLayer.initialised) SoundBackendTable.SndFreeSample(index);
    Samples[index].flags = SAMPLE_NOT_LOADED;
}

void FreeAllSamples() {
    for (int voice = 0; voice < VOICE_COUNT; voice++) StopVoice(voice);
    for (int index = 0; index < SoundLayer.sampleCount; index++) FreeSample(index);
    for (int32_t& base : SampleBankBase) base = 0;
    SoundLayer.sampleCount = 0;
}
