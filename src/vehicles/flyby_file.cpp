// The fly-by file: a text file of key frames, each a labelled block with the key's position,
// rotation (w first), zoom and frame, ended by an "End of Fly-By" line; the last key is copied
// into the next slot as the closing key.
#include <cstdio>
#include <cstring>

#include "host/files.h"
#include "platform/general.h"
#include "vehicles/flyby.h"

constexpr char FLYBY_HEADER[] = "VARNIX Fly-By Text-file\n";
constexpr size_t FLYBY_HEADER_COMPARED = 29;
constexpr size_t FLYBY_LABEL_LENGTH = 13;
constexpr int FLYBY_LINE_LENGTH = 256;

struct FLYBY_READER {
    FILE* file;
    char line[FLYBY_LINE_LENGTH];
};

// 0 at the end of the file or on a line too long for the buffer.
static int ReadFlyByLine(FLYBY_READER* reader) {
    if (!std::fgets(reader->line, sizeof reader->line, reader->file)) return 0;
    const size_t length = std::strlen(reader->line);
    return length + 1 < sizeof reader->line || reader->line[length - 1] == '\n';
}

static bool IsBlankLine(const char* line) {
    for (; *line; line++)
        if (*line != ' ' && *line != '\t' && *line != '\r' && *line != '\n') return false;
    return true;
}

// The four lines after a block's label: nine numbers, which with the label's index make the
// block's ten.
static int ReadKeyBody(FLYBY_READER* reader, FLYBY_KEY* key) {
    float* p = key->position;
    QUATERNION* q = &key->rotation;
    int found = 0;
    if (ReadFlyByLine(reader)) found += std::sscanf(reader->line, "  Position: %f, %f, %f", &p[0], &p[1], &p[2]);
    if (ReadFlyByLine(reader)) found += std::sscanf(reader->line, "  Rotation: %f, %f, %f, %f", &q->w, &q->x, &q->y, &q->z);
    if (ReadFlyByLine(reader)) found += std::sscanf(reader->line, "  Zoom:     %f", &key->zoom);
    if (ReadFlyByLine(reader)) found += std::sscanf(reader->line, "  Frame:    %d", &key->frame);
    return found == 9;
}

// The camera flies through the city: every number is finite and the place and zoom within the
// reach of a level, so nothing later divides, converts or overflows on them.
constexpr float FLYBY_NUMBER_LIMIT = 33554432.0f;

static bool IsFlyableNumber(float value) { return value > -FLYBY_NUMBER_LIMIT && value < FLYBY_NUMBER_LIMIT; }

static bool IsFlyableKey(const FLYBY_KEY& key) {
    const QUATERNION& q = key.rotation;
    const float numbers[] = {key.position[0], key.position[1], key.position[2], q.w, q.x, q.y, q.z, key.zoom};
    for (float number : numbers)
        if (!IsFlyableNumber(number)) return false;
    return true;
}

// A key index must leave room for the closing copy after it.
static int ReadKeyBlock(FLYBY_READER* reader, int* last) {
    int index = -1;
    if (std::strlen(reader->line) < FLYBY_LABEL_LENGTH || std::sscanf(reader->line + FLYBY_LABEL_LENGTH, "%d", &index) != 1)
        return 0;
    if (index < 0 || index >= FLYBY_KEY_COUNT - 1) return 0;
    FLYBY_KEY key{};
    if (!ReadKeyBody(reader, &key) || !IsFlyableKey(key)) return 0;
    key.flags = FLYBY_KEY_PRESENT;
    FlyByKeys[index] = key;
    *last = index;
    return 1;
}

// The flight runs from key to key: every key up to the last is there, and the first is not
// before the flight starts.
static bool IsEveryKeyThere(int last) {
    for (int k = 0; k <= last; k++)
        if (!(FlyByKeys[k].flags & FLYBY_KEY_PRESENT)) return false;
    return FlyByKeys[0].frame >= 0;
}

static int ReadKeyBlocks(FLYBY_READER* reader) {
    int last = -1;
    while (ReadFlyByLine(reader)) {
        if (IsBlankLine(reader->line)) continue;
        if (std::strncmp(reader->line, "End of Fly-By", FLYBY_LABEL_LENGTH) == 0) {
            if (last < 0 || !IsEveryKeyThere(last)) return 0;
            FlyByKeys[last + 1] = FlyByKeys[last];
            FlyByLastKey = last + 1;
            return 1;
        }
        if (!ReadKeyBlock(reader, &last)) return 0;
    }
    return 0;
}

// The flight leaves a key when its frame count reaches the next key's, and the spline between
// two keys divides by their frames' difference: a key on an earlier frame than the one before it
// would never be reached and the flight would never end (one on the same frame is stepped over).
static bool DoKeyFramesRunForward() {
    for (int k = 1; k < FLYBY_KEY_COUNT && (FlyByKeys[k].flags & FLYBY_KEY_PRESENT); k++)
        if (FlyByKeys[k].frame < FlyByKeys[k - 1].frame) return false;
    return true;
}

int ReadFlyByFile(const char* path) {
    FLYBY_READER reader{OpenGameFile(path, "rb"), {}};
    if (!reader.file) return 0;
    // A flight is its file's keys alone.
    for (FLYBY_KEY& key : FlyByKeys) key = FLYBY_KEY{};
    const bool header = ReadFlyByLine(&reader) && std::strncmp(reader.line, FLYBY_HEADER, FLYBY_HEADER_COMPARED) == 0;
    const int read = header && ReadKeyBlocks(&reader);
    std::fclose(reader.file);
    if (read && !DoKeyFramesRunForward()) {
        char text[FLYBY_LINE_LENGTH + 64];
        std::snprintf(text, sizeof text, "ReadFlyByFile: the key frames of %s run backwards; it is not flown", path);
        WriteDebugLog(text);
        return 0;
    }
    if (!read) {
        char text[FLYBY_LINE_LENGTH + 64];
        std::snprintf(text, sizeof text, "ReadFlyByFile: %s is not a fly-by file that can be flown", path);
        WriteDebugLog(text);
    }
    return read;
}
