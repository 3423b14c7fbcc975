// Reading .MCD files and the figure models they animate. Every count in a file is checked
// against the bytes the file really has, the skeleton's 32 bones and the animation buffer.
#include "vehicles/mocap.h"

#include <cstdio>
#include <cstring>

#include "frontend/gvars.h"
#include "host/files.h"
#include "platform/general.h"
#include "world/models.h"

// Loads the walk, run, dive and sitting animations into one buffer each, together with the
// skeleton they share. InitMotionCapture drives it: it frees the last load, finds the figure
// models, allocates the buffers and passes each file through LoadMCD, which reads by way of an
// MCD_READER that counts the bytes left. A file with a skeleton replaces MocapSkeleton, and one
// without is taken only if its bone count matches the skeleton in place, so the load order
// matters. PedestriansEnabled becomes 1 only after every step has passed. GetMocapFrame then finds
// frames by the bone count stored for each buffer.
MOCAP_SKELETON MocapSkeleton;
uint8_t* MocapBuffers[MOCAP_ANIMATIONS];
int32_t MocapFrameCounts[MOCAP_ANIMATIONS];
int32_t MocapFrameBones[MOCAP_ANIMATIONS];
int32_t PedestriansEnabled;
int32_t PedBaseModels[4];
int32_t PedHeadOffsets[4];
int32_t LastMCDBones;

static const char* const MocapFiles[MOCAP_ANIMATIONS] = {"WALK.MCD", "RUN.MCD", "DIVE.MCD", "SITTING.MCD"};
static constexpr const char* CHEAT_WALK_FILE = "KORBJUMP.MCD";

// ---- The file ------------------------------------------------------------------------------

struct MCD_READER {
    FILE* file;
    long left;  // bytes not yet read
};

// All or nothing: a request larger than the rest of the file is refused before the file is
// touched, and left shrinks only after a full read.
static int ReadBytes(MCD_READER* reader, void* out, long count) {
    if (count > reader->left || std::fread(out, 1, size_t(count), reader->file) != size_t(count)) return 0;
    reader->left -= count;
    return 1;
}

// Builds the little-endian value byte by byte, so neither alignment nor the host's byte order
// matters. The bytes 20 01 00 00 (hex) give 0x120, or 288.
static int32_t Int32At(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
static float FloatAt(const uint8_t* p) {
    const int32_t bits = Int32At(p);
    float f;
    // Copying the bits keeps the float exact without reading an integer through a float pointer.
    std::memcpy(&f, &bits, 4);
    return f;
}

static void LogMCDRefusal(const char* path, const char* why) {
    char text[256];
    std::snprintf(text, sizeof text, "MCD file %s refused: %s", path, why);
    WriteDebugLog(text);
}

// Every inner entry names a bone the file has and children inside the table; a leaf has none.
static int IsHierarchyValid(const MOCAP_ENTRY* hierarchy, int32_t bones) {
    for (int i = 0; i < MOCAP_HIERARCHY_ENTRIES; i++) {
        const MOCAP_ENTRY& e = hierarchy[i];
        // A leaf's part is a body-part number, so it is not held against the bone count.
        if (e.childCount == MOCAP_LEAF) continue;
        if (e.part >= bones || e.childCount > MOCAP_CHILD_SLOTS) return 0;
        // A child must lie strictly after its parent: entry 5 may name 6 to 47, never itself or 4.
        // That rules out cycles, which the recursive drawer relies on.
        for (int c = 0; c < e.childCount; c++)
            if (e.children[c] >= MOCAP_HIERARCHY_ENTRIES || e.children[c] <= i) return 0;
    }
    return 1;
}

static int ReadSkeleton(MCD_READER* reader, int32_t bones, const char* path) {
    // Room for the largest skeleton, 384 + 384 bytes. ReadMCD has already held bones to 1..32, so
    // size cannot exceed it.
    uint8_t raw[12 * MOCAP_MAX_BONES + 8 * MOCAP_HIERARCHY_ENTRIES];
    const long size = 12L * bones + 8L * MOCAP_HIERARCHY_ENTRIES;
    if (!ReadBytes(reader, raw, size)) return LogMCDRefusal(path, "the skeleton is cut short"), 0;
    // Checked in a local copy first, so a damaged table leaves MocapSkeleton as it was.
    MOCAP_ENTRY hierarchy[MOCAP_HIERARCHY_ENTRIES];
    std::memcpy(hierarchy, raw + 12 * bones, sizeof hierarchy);
    if (!IsHierarchyValid(hierarchy, bones)) return LogMCDRefusal(path, "the bone hierarchy is damaged"), 0;
    MocapSkeleton.MocapBoneCount = bones;
    for (int b = 0; b < bones; b++) {
        const uint8_t* p = raw + 12 * b;
        MocapSkeleton.offsets[b] = {FloatAt(p), FloatAt(p + 4), FloatAt(p + 8), 1.0f};
    }
    // Whatever the file holds, bone 0 gets no offset, so it adds no shift to the figure's root
    // position.
    MocapSkeleton.offsets[0] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(MocapSkeleton.hierarchy, hierarchy, sizeof hierarchy);
    return 1;
}

// Root x becomes 0 and root z the step forward since the frame before.
static void ReadFrame(const uint8_t* raw, int32_t bones, float* lastZ, bool first, MOCAP_FRAME* frame) {
    const float z = FloatAt(raw + 8);
    // Kept frames with z of 10, 14 and 19 get steps of 0, 4 and 5. The first has no frame before
    // it, hence 0.
    frame->root = {0.0f, FloatAt(raw + 4), first ? 0.0f : z - *lastZ, 1.0f};
    *lastZ = z;
    for (int b = 0; b < bones; b++) {
        const uint8_t* p = raw + 12 + 16 * b;
        // The file stores four floats per bone, memory five: the pad goes in before the last one.
        frame->bones[b] = {FloatAt(p), FloatAt(p + 4), FloatAt(p + 8), 1.0f, FloatAt(p + 12)};
    }
}

// Returns the number of frames kept, or -1 when a read fails. Kept frames are packed from the
// start of the buffer, whatever was dropped before them.
static int32_t ReadFrames(MCD_READER* reader, uint8_t* buffer, int32_t bones, int32_t frames, int32_t dropStart,
                          int32_t dropEnd) {
    // File and memory strides differ: with 20 bones a frame takes 332 bytes in the file and 416 in
    // the buffer.
    const size_t fileFrame = 12 + 16 * size_t(bones);
    uint8_t raw[12 + 16 * MOCAP_MAX_BONES];
    float lastZ = 0.0f;
    int32_t kept = 0;
    for (int32_t f = 0; f < frames; f++) {
        if (!ReadBytes(reader, raw, long(fileFrame))) return -1;
        // Dropped frames are still read, to move the file on. Of 10 frames with dropStart 2 and
        // dropEnd 3, frames 2 to 6 are kept.
        if (f < dropStart || f >= frames - dropEnd) continue;
        ReadFrame(raw, bones, &lastZ, kept == 0, reinterpret_cast<MOCAP_FRAME*>(buffer + MocapFrameBytes(bones) * kept));
        kept++;
    }
    return kept;
}

static int32_t ReadMCD(MCD_READER* reader, const char* path, uint8_t* buffer, int32_t dropStart, int32_t dropEnd) {
    uint8_t header[12];
    if (!ReadBytes(reader, header, 12)) return LogMCDRefusal(path, "the header is cut short"), 0;
    const int32_t hasSkeleton = Int32At(header), bones = Int32At(header + 4), frames = Int32At(header + 8);
    // This must come first: the later size sums and the fixed arrays in ReadSkeleton and
    // ReadFrames depend on this range.
    if (bones < 1 || bones > MOCAP_MAX_BONES) return LogMCDRefusal(path, "the bone count is outside 1..32"), 0;
    if (!hasSkeleton && bones != MocapSkeleton.MocapBoneCount)
        return LogMCDRefusal(path, "its bones do not match the skeleton"), 0;
    // At least one frame must remain after dropping. The 64-bit subtraction keeps large drop
    // counts from overflowing.
    if (dropStart < 0 || dropEnd < 0 || frames < 1 || int64_t(frames) - dropStart - dropEnd < 1) return 0;
    // Counts only the kept frames, at their size in memory. With 20 bones, 1260 frames fit and
    // 1261 do not.
    if (uint64_t(frames - dropStart - dropEnd) * MocapFrameBytes(bones) > MOCAP_BUFFER_BYTES)
        return LogMCDRefusal(path, "its frames do not fit the animation buffer"), 0;
    // The bytes due after the header; 384 is the hierarchy, 48 entries of 8. A skeleton of 20
    // bones and 100 frames need 624 + 33200 = 33824. Tested before ReadSkeleton, so a file that is
    // too short does not replace the skeleton.
    const long needed = (hasSkeleton ? 12L * bones + 384 : 0) + long(frames) * (12 + 16L * bones);
    if (needed > reader->left) return LogMCDRefusal(path, "the file is shorter than its counts"), 0;
    if (hasSkeleton && !ReadSkeleton(reader, bones, path)) return 0;
    const int32_t kept = ReadFrames(reader, buffer, bones, frames, dropStart, dropEnd);
    if (kept < 0) return LogMCDRefusal(path, "a frame is cut short"), 0;
    LastMCDBones = bones;
    return kept;
}

int32_t LoadMCD(const char* path, uint8_t* buffer, int32_t dropStart, int32_t dropEnd) {
    char text[256];
    std::snprintf(text, sizeof text, "Attempting to load file: %s", path);
    WriteDebugLog(text);
    FILE* file = OpenGameFile(path, "rb");
    if (!file) return 0;
    MCD_READER reader{file, 0};
    // If the size cannot be found, left is 0 or negative and the file is closed unread.
    if (std::fseek(file, 0, SEEK_END) == 0) reader.left = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    const int32_t kept = buffer && reader.left > 0 ? ReadMCD(&reader, path, buffer, dropStart, dropEnd) : 0;
    std::fclose(file);
    return kept;
}

// ---- The figures ---------------------------------------------------------------------------

static int FindFigureModels() {
    // In these two cities the fourth figure reuses the models of the first.
    const bool oldCities = CurrentCity == 0 || CurrentCity == 1;
    const char* bases[4] = {"PED1BASE", "PED2BASE", "PED3BASE", oldCities ? "PED1BASE" : "PED4BASE"};
    const char* heads[4] = {"PED1HEAD", "PED2HEAD", "PED3HEAD", oldCities ? "PED1HEAD" : "PED4HEAD"};
    for (int i = 0; i < 4; i++) {
        PedBaseModels[i] = FindModelIndex(bases[i]);
        const int head = FindModelIndex(heads[i]);
        // The offset is comparable with a leaf's part number: a base of 200 and a head of 205 give
        // 5. A missing model gives -1.
        PedHeadOffsets[i] = PedBaseModels[i] >= 0 && head >= 0 ? head - PedBaseModels[i] : -1;
    }
    // Only the first two figures are required; they are the ones InitPedestrians hands out.
    return PedBaseModels[0] >= 0 && PedBaseModels[1] >= 0 && PedHeadOffsets[0] >= 0 && PedHeadOffsets[1] >= 0;
}

static int AllocMocapBuffers() {
    for (uint8_t*& buffer : MocapBuffers) {
        // On failure the buffers already allocated stay in MocapBuffers, where InitMotionCapture's
        // call to FreeMotionCapture finds them.
        buffer = static_cast<uint8_t*>(AllocateMemory(MOCAP_BUFFER_BYTES, __FILE__, __LINE__));
        if (!buffer) return 0;
    }
    return 1;
}

static int LoadMocapFiles() {
    for (int i = 0; i < MOCAP_ANIMATIONS; i++) {
        const char* path = i == MOCAP_WALK && OptionToggles.CheatMaxFelony ? CHEAT_WALK_FILE : MocapFiles[i];
        MocapFrameCounts[i] = LoadMCD(path, MocapBuffers[i], 0, 0);
        // Must be taken before the next load, which overwrites LastMCDBones.
        MocapFrameBones[i] = LastMCDBones;
        if (MocapFrameCounts[i] == 0) {
            WriteDebugLog("Unable to Load file!  Pedestrians have been disabled.");
            return 0;
        }
        WriteDebugLog("File loaded successfully.");
    }
    return 1;
}

int InitMotionCapture() {
    // Cleared first, so each early return leaves pedestrians off.
    PedestriansEnabled = 0;
    FreeMotionCapture();
    WriteDebugLog("\nAttempting to initialise motion capture data...");
    if (!FindFigureModels()) {
        WriteDebugLog("Could not find required models.  Pedestrians have been disabled.");
        return 0;
    }
    // No file can match a count of 0, so the first one has to bring its own skeleton.
    MocapSkeleton.MocapBoneCount = 0;
    if (!AllocMocapBuffers() || !LoadMocapFiles()) {
        FreeMotionCapture();
        return 0;
    }
    // Every animation must be laid out for the skeleton the figures are drawn with.
    for (int32_t bones : MocapFrameBones)
        if (bones != MocapSkeleton.MocapBoneCount) {
            // Reached when a later file brought a skeleton with another bone count; ReadMCD
            // compares counts only for files without one.
            WriteDebugLog("Unable to Load file!  Pedestrians have been disabled.");
            FreeMotionCapture();
            return 0;
        }
    WriteDebugLog("Motion capture has been initialised.");
    PedestriansEnabled = 1;
    return 1;
}

void FreeMotionCapture() {
    for (int i = 0; i < MOCAP_ANIMATIONS; i++) {
        if (MocapBuffers[i]) FreeMemory(MocapBuffers[i]);
        // Nulling the pointer makes a second call harmless and makes GetMocapFrame return null.
        MocapBuffers[i] = nullptr;
        MocapFrameCounts[i] = 0;
    }
}

// The result points into the animation's buffer, so it is valid only until FreeMotionCapture or
// the next InitMotionCapture.
MOCAP_FRAME* GetMocapFrame(int animation, int32_t frame) {
    if (animation < 0 || animation >= MOCAP_ANIMATIONS || !MocapBuffers[animation]) return nullptr;
    if (frame < 0 || frame >= MocapFrameCounts[animation]) return nullptr;
    return reinterpret_cast<MOCAP_FRAME*>(MocapBuffers[animation] + MocapFrameBytes(MocapFrameBones[animation]) * size_t(frame));
}

// Writes the rotations only: out->root stays as the caller left it, and out needs room for all the
// bones.
void BlendMocapFrames(const MOCAP_FRAME* a, const MOCAP_FRAME* b, float factor, MOCAP_FRAME* out, int32_t bones) {
    for (int i = 0; i < bones; i++) {
        QuatLerp(&a->bones[i], &b->bones[i], factor, &out->bones[i]);
        out->bones[i].pad = 1.0f;
    }
}
