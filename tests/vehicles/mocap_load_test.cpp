// The motion files as the kit writes them, read back by the loader, and damaged files that the
// loader must refuse without writing past the skeleton or the animation buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datakit/city_pedestrians.h"
#include "platform/general.h"
#include "support/testdir.h"
#include "vehicles/mocap.h"

namespace {

// Loads motion files written by the data kit and compares the skeleton and frames with the specs
// they were made from, then feeds the loader damaged variants. LoadMCD fills two places: the
// global MocapSkeleton, which a later file without a skeleton falls back on, and the caller's
// buffer, where frames lie end to end at a stride set by the bone count. SetUp therefore clears
// the skeleton and gives the buffer a marked tail for each test. A return of 0 means refused;
// otherwise it is the number of frames kept.
class MocapLoadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(WritePedestrianMotion("."), 1);
        // The 64 bytes past the loader's limit hold 0xcd, so a write beyond the limit shows up as
        // a changed byte.
        buffer.assign(MOCAP_BUFFER_BYTES + 64, 0xcd);
        MocapSkeleton = MOCAP_SKELETON{};
    }
    static std::string Log() { return PathExists("debug.log") ? ReadBytes("debug.log") : std::string(); }
    static void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteBytes(name, std::string(bytes.begin(), bytes.end()));
    }
    const MOCAP_FRAME* Frame(int32_t index, int32_t bones) const {
        // The frame size depends on the bone count, so a wrong count here would land in the middle
        // of another frame.
        return reinterpret_cast<const MOCAP_FRAME*>(buffer.data() + MocapFrameBytes(bones) * size_t(index));
    }
    TestDirectory directory;
    std::vector<uint8_t> buffer;
};

TEST_F(MocapLoadTest, TheKitsFilesLoadWithTheirSkeletonAndRootMotion) {
    struct CASE {
        const char* file;
        PED_MOTION motion;
    };
    for (const CASE& c : {CASE{"WALK.MCD", PED_MOTION_WALK}, CASE{"RUN.MCD", PED_MOTION_RUN},
                          CASE{"DIVE.MCD", PED_MOTION_DIVE}, CASE{"SITTING.MCD", PED_MOTION_SIT},
                          CASE{"KORBJUMP.MCD", PED_MOTION_JUMP}}) {
        SCOPED_TRACE(c.file);
        const MCD_SPEC spec = BuildPedestrianMotion(c.motion);
        ASSERT_EQ(LoadMCD(c.file, buffer.data(), 0, 0), int32_t(spec.frames.size()));
        EXPECT_EQ(MocapSkeleton.MocapBoneCount, PED_BONES);
        EXPECT_EQ(MocapSkeleton.offsets[0].x, 0.0f);
        EXPECT_EQ(MocapSkeleton.offsets[2].y, spec.offsets[2][1]);
        EXPECT_EQ(MocapSkeleton.offsets[3].x, spec.offsets[3][0]);
        EXPECT_EQ(MocapSkeleton.offsets[3].pad, 1.0f);
        EXPECT_EQ(MocapSkeleton.hierarchy[0].childCount, spec.hierarchy[0].childCount);
        for (size_t f = 0; f < spec.frames.size(); f++) {
            const MOCAP_FRAME* frame = Frame(int32_t(f), PED_BONES);
            EXPECT_EQ(frame->root.x, 0.0f);
            EXPECT_EQ(frame->root.y, spec.frames[f].root[1]);
            // The file holds running positions along z, the loaded frame the step from the frame
            // before: positions 10 and 14 would give a step of 4. Height stays as it is in the
            // file and x is 0.
            const float step = f == 0 ? 0.0f : spec.frames[f].root[2] - spec.frames[f - 1].root[2];
            EXPECT_FLOAT_EQ(frame->root.z, step) << "frame " << f;
            EXPECT_EQ(frame->bones[7].x, spec.frames[f].rotations[7][0]);
            EXPECT_EQ(frame->bones[7].w, spec.frames[f].rotations[7][3]);
            EXPECT_EQ(frame->bones[7].pad, 1.0f);
        }
    }
    EXPECT_NE(Log().find("Attempting to load file: WALK.MCD"), std::string::npos);
}

TEST_F(MocapLoadTest, DroppedFramesAreLeftOutAndTheFirstKeptHasNoStep) {
    const MCD_SPEC spec = BuildPedestrianMotion(PED_MOTION_WALK);
    // Three frames go from the front and four from the end, seven in total. Kept frame 0 is
    // therefore the file's frame 3, and its step is 0 although a frame came before it in the file.
    ASSERT_EQ(LoadMCD("WALK.MCD", buffer.data(), 3, 4), int32_t(spec.frames.size()) - 7);
    EXPECT_EQ(Frame(0, PED_BONES)->root.z, 0.0f);
    EXPECT_EQ(Frame(0, PED_BONES)->root.y, spec.frames[3].root[1]);
    EXPECT_EQ(Frame(0, PED_BONES)->bones[9].x, spec.frames[3].rotations[9][0]);
    EXPECT_FLOAT_EQ(Frame(1, PED_BONES)->root.z, spec.frames[4].root[2] - spec.frames[3].root[2]);
}

TEST_F(MocapLoadTest, AFileWithoutASkeletonUsesTheOneBeforeIt) {
    ASSERT_GT(LoadMCD("WALK.MCD", buffer.data(), 0, 0), 0);
    MCD_SPEC spec = BuildPedestrianMotion(PED_MOTION_RUN);
    spec.hasSkeleton = false;
    // The nines differ from the walk's offsets, so they would show if the loader took them over.
    spec.offsets.assign(size_t(PED_BONES), {9.0f, 9.0f, 9.0f});
    Write("BARE.MCD", EncodeMCD(spec));
    EXPECT_EQ(LoadMCD("BARE.MCD", buffer.data(), 0, 0), int32_t(spec.frames.size()));
    EXPECT_EQ(MocapSkeleton.offsets[3].x, BuildPedestrianMotion(PED_MOTION_WALK).offsets[3][0]);
}

TEST_F(MocapLoadTest, DamagedFilesAreRefusedAndNothingIsWrittenPastTheBuffer) {
    const MCD_SPEC good = BuildPedestrianMotion(PED_MOTION_WALK);
    const std::vector<uint8_t> goodBytes = EncodeMCD(good);
    auto withBones = [&](int32_t bones) {
        MCD_SPEC s = good;
        s.bones = bones;
        // Offsets and rotations are resized along with the count, so the file is consistent and
        // only the number of bones is at fault.
        s.offsets.assign(size_t(bones), {1.0f, 2.0f, 3.0f});
        for (auto& f : s.frames) f.rotations.assign(size_t(bones), {0.0f, 0.0f, 0.0f, 1.0f});
        return EncodeMCD(s);
    };
    auto withFrames = [&](size_t frames) {
        MCD_SPEC s = good;
        s.frames.resize(frames, good.frames[0]);
        return EncodeMCD(s);
    };
    auto withHierarchy = [&](int entry, MOCAP_ENTRY e) {
        MCD_SPEC s = good;
        s.hierarchy[size_t(entry)] = e;
        return EncodeMCD(s);
    };
    auto cut = [&](size_t keep) { return std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + long(keep)); };
    auto patch = [&](size_t at, int32_t value) {
        std::vector<uint8_t> b = goodBytes;
        // Writes the value low byte first: 0x7fffffff becomes ff ff ff 7f. Offset 4 holds the bone
        // count and offset 8 the frame count.
        for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
        return b;
    };
    auto header = [&](int32_t frames) { return patch(8, frames); };
    // A frame in the file has 12 bytes of root position and 16 per bone for four rotation floats.
    // Cutting half of this from the end stops inside the last frame.
    const size_t fileFrame = 12 + 16 * PED_BONES;
    // The division rounds down to the whole frames that fit, so one more is the smallest count
    // that must be refused.
    const size_t maxFrames = MOCAP_BUFFER_BYTES / MocapFrameBytes(PED_BONES);
    struct CASE {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    // Cases with a text must also log it; the negative frame count has none, so only its refusal
    // is checked. Cutting at 7 ends inside the bone count, and the skeleton cut ends 100 bytes
    // past the 12 byte header and the offsets. A child entry that points back up would send a walk
    // down the hierarchy round for ever.
    const CASE cases[] = {
        {"33 bones, more than the skeleton holds", withBones(33), "bone count"},
        {"no bones", withBones(0), "bone count"},
        {"a negative bone count", patch(4, -5), "bone count"},
        {"more frames than the buffer holds", withFrames(maxFrames + 1), "animation buffer"},
        {"a frame count far beyond the file", header(0x7fffffff), "animation buffer"},
        {"a negative frame count", header(-3), nullptr},
        {"a header cut short", cut(7), "header"},
        {"the skeleton cut short", cut(12 + 12 * PED_BONES + 100), "shorter than its counts"},
        {"the last frame cut short", cut(goodBytes.size() - fileFrame / 2), "shorter than its counts"},
        {"a child entry outside the table", withHierarchy(0, {0, 2, {1, 60}}), "hierarchy"},
        {"a child entry pointing back up", withHierarchy(2, {1, 1, {0}}), "hierarchy"},
        {"an inner entry naming a bone the file lacks", withHierarchy(0, {40, 1, {1}}), "hierarchy"},
        {"more than six children", withHierarchy(0, {0, 7, {1, 2, 3, 4, 5, 6}}), "hierarchy"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases expect the same words, so a line left from the case before could pass for
        // this one's.
        std::filesystem::remove("debug.log");
        // Starting from zero bones lets the check below see whether a refused file touched the
        // skeleton.
        MocapSkeleton = MOCAP_SKELETON{};
        buffer.assign(MOCAP_BUFFER_BYTES + 64, 0xcd);
        Write("BAD.MCD", c.bytes);
        EXPECT_EQ(LoadMCD("BAD.MCD", buffer.data(), 0, 0), 0);
        EXPECT_EQ(MocapSkeleton.MocapBoneCount, 0) << "a refused file leaves the skeleton alone";
        for (size_t i = MOCAP_BUFFER_BYTES; i < buffer.size(); i++) ASSERT_EQ(buffer[i], 0xcd);
        if (c.logged) {
            EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        }
    }
    EXPECT_EQ(LoadMCD("NOSUCH.MCD", buffer.data(), 0, 0), 0);
    // The last case left the skeleton at zero bones, so these otherwise good frames have nothing
    // to fall back on.
    Write("BARE.MCD", EncodeMCD([&] {
              MCD_SPEC s = good;
              s.hasSkeleton = false;
              return s;
          }()));
    EXPECT_EQ(LoadMCD("BARE.MCD", buffer.data(), 0, 0), 0) << "frames without any skeleton known";
}

TEST_F(MocapLoadTest, BlendingMovesEachRotationTowardTheOther) {
    // Frame 8 is used below, so at least nine frames have to be loaded.
    ASSERT_GT(LoadMCD("WALK.MCD", buffer.data(), 0, 0), 8);
    const MOCAP_FRAME* a = Frame(0, PED_BONES);
    const MOCAP_FRAME* b = Frame(8, PED_BONES);
    std::vector<uint8_t> out(MocapFrameBytes(PED_BONES));
    MOCAP_FRAME* blended = reinterpret_cast<MOCAP_FRAME*>(out.data());
    for (float f : {0.0f, 0.4f, 1.0f}) {
        BlendMocapFrames(a, b, f, blended, PED_BONES);
        for (int bone : {3, 7, 10}) {
            // The blend is linear in each component with no scaling to unit length afterwards: at
            // 0.4, values 0 and 0.5 give 0.2.
            EXPECT_FLOAT_EQ(blended->bones[bone].x, a->bones[bone].x + f * (b->bones[bone].x - a->bones[bone].x));
            EXPECT_FLOAT_EQ(blended->bones[bone].w, a->bones[bone].w + f * (b->bones[bone].w - a->bones[bone].w));
        }
    }
    // With equal frames the checks above would hold whatever the factor did.
    EXPECT_NE(a->bones[7].x, b->bones[7].x) << "the frames differ, so the blend shows";
}

}  // namespace
