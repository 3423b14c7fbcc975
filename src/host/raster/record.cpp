// Recording queued drawing to a file and reading it back (see record.h).
#include "record.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

namespace host::raster {
namespace {

constexpr char kMagic[4] = {'V', 'X', 'R', 'F'};
// Nothing in the file describes its own layout, and ParseRecording refuses a number other than
// this one. Changing the order, width or set of a record's fields therefore needs a new number
// here.
constexpr uint32_t kVersion = 1;
// Stands for "no texels" or "no palette" in a state record. It cannot clash with an id in a
// readable file, because kMostRecords keeps those below 2^24.
constexpr uint32_t kNone = 0xffffffff;
// Larger than any texture or recording the game makes; a bigger count is a damaged file.
constexpr uint32_t kMostTexelBytes = 1u << 24;
constexpr uint32_t kMostRecords = 1u << 24;

// The recording in progress, held in memory until StopRecording writes it out. RecordDraw appends
// drawings to bytes, and KeepState, KeepTexels and KeepPalette put the records a drawing refers to
// ahead of it. States, texels and palettes are numbered separately from zero, which is the
// numbering ParseRecording checks. Nothing here locks, so calls that touch it must not overlap.
struct Recorder {
    bool on = false;
    std::string path;
    std::vector<uint8_t> bytes;
    uint32_t states = 0, texels = 0, palettes = 0;
    // Keyed by Pipeline::serial, which Prepare makes unique per call. Since it is emptied between
    // batches, a pipeline used again later has its texels read afresh, and texture memory changed
    // in between is kept under a new state.
    std::unordered_map<uint64_t, uint32_t> stateOfSerial;  // within a batch
    // Keyed by contents, not by address: equal textures at different places share an id, and an
    // address reused for new texels gets a new one.
    std::map<std::vector<uint8_t>, uint32_t> texelIds;
    std::map<std::vector<uint32_t>, uint32_t> paletteIds;
};

Recorder recorder;

void Put8(std::vector<uint8_t>& out, uint32_t value) { out.push_back(uint8_t(value)); }
// Low byte first: 0x1234 goes out as 0x34, 0x12. Reader::Get joins bytes the same way, so the file
// does not depend on the host's byte order.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    Put8(out, value);
    Put8(out, value >> 8);
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value);
    Put16(out, value >> 16);
}
// Stores the float's bit pattern, so a replay gets exactly the vertices that were drawn.
void PutFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put32(out, bits);
}

// Returns the id of the texels the pipeline reads, appending a 'T' record the first time their
// bytes are seen.
uint32_t KeepTexels(const Pipeline& p) {
    if (!p.texels) return kNone;
    const int bytesPerTexel = p.state.texture.format == TextureFormat::Palette8 ? 1 : 2;
    // The masks are the sizes less one: 256 by 128 texels of two bytes have masks 255 and 127,
    // giving 256 * 128 * 2 = 65536 bytes.
    const size_t size = (size_t(p.widthMask) + 1) * (size_t(p.heightMask) + 1) * size_t(bytesPerTexel);
    std::vector<uint8_t> texels(p.texels, p.texels + size);
    const auto found = recorder.texelIds.find(texels);
    if (found != recorder.texelIds.end()) return found->second;
    const uint32_t id = recorder.texels++;
    recorder.bytes.push_back('T');
    Put32(recorder.bytes, id);
    Put32(recorder.bytes, uint32_t(size));
    recorder.bytes.insert(recorder.bytes.end(), texels.begin(), texels.end());
    recorder.texelIds.emplace(std::move(texels), id);
    return id;
}

uint32_t KeepPalette(const Pipeline& p) {
    if (!p.texels || p.state.texture.format != TextureFormat::Palette8) return kNone;
    // A pipeline from Prepare has a palette even when its state had none, because Prepare puts a
    // black one in its place.
    std::vector<uint32_t> palette(p.palette, p.palette + 256);
    const auto found = recorder.paletteIds.find(palette);
    if (found != recorder.paletteIds.end()) return found->second;
    const uint32_t id = recorder.palettes++;
    recorder.bytes.push_back('P');
    Put32(recorder.bytes, id);
    for (uint32_t entry : palette) Put32(recorder.bytes, entry);
    recorder.paletteIds.emplace(std::move(palette), id);
    return id;
}

void PutCombine(std::vector<uint8_t>& out, const Combine& combine) {
    Put8(out, uint32_t(combine.function));
    Put8(out, uint32_t(combine.factor));
    Put8(out, uint32_t(combine.local));
    Put8(out, uint32_t(combine.other));
    Put8(out, combine.invert);
}

// The state with the texture's sizes as the pipeline reads them.
uint32_t KeepState(const Pipeline& p) {
    const auto found = recorder.stateOfSerial.find(p.serial);
    if (found != recorder.stateOfSerial.end()) return found->second;
    // Both calls may append records of their own, so they come before the 'S' byte; after it,
    // their bytes would land in the middle of this state.
    const uint32_t texels = KeepTexels(p), palette = KeepPalette(p);
    const State& s = p.state;
    std::vector<uint8_t>& out = recorder.bytes;
    const uint32_t id = recorder.states++;
    out.push_back('S');
    Put32(out, id);
    Put32(out, uint32_t(s.clip.x0)), Put32(out, uint32_t(s.clip.y0));
    Put32(out, uint32_t(s.clip.x1)), Put32(out, uint32_t(s.clip.y1));
    Put8(out, uint32_t(s.cull));
    PutCombine(out, s.colour);
    PutCombine(out, s.alpha);
    Put32(out, s.constant);
    Put32(out, texels);
    Put8(out, uint32_t(s.texture.format));
    Put8(out, uint32_t(p.texels ? p.widthLog2 : 0));
    // The mask plus one is a power of two, so its trailing zeros are its logarithm: 127 + 1 = 128
    // gives 7. Taking the pipeline's sizes, which Prepare limits to 15, keeps them in step with
    // the byte count in KeepTexels.
    Put8(out, uint32_t(p.texels ? __builtin_ctz(uint32_t(p.heightMask) + 1) : 0));
    Put8(out, uint32_t(s.filter));
    Put32(out, palette);
    Put8(out, uint32_t(s.alphaTest));
    Put8(out, s.alphaReference);
    Put8(out, uint32_t(s.depth));
    Put8(out, uint32_t(s.depthTest));
    Put8(out, s.depthWrite);
    // The cast keeps the two's complement bits: -3 is stored as 0xfffd, and the int16_t cast in
    // ReadState turns that back into -3.
    Put16(out, uint16_t(s.depthBias));
    Put8(out, s.colourWrite);
    Put8(out, s.fog);
    Put32(out, s.fogColour);
    // The table's length is not stored, so a different table size is a different file format.
    for (uint8_t entry : s.fogTable) Put8(out, entry);
    Put8(out, uint32_t(s.source));
    Put8(out, uint32_t(s.destination));
    recorder.stateOfSerial.emplace(p.serial, id);
    return id;
}

// A cursor over the file's bytes. A read past the end returns zero, leaves the position alone and
// sets failed, which stays set, so a caller can read a run of fields and check once at the end.
struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    bool failed = false;

    uint32_t Get(int size) {
        if (at + size_t(size) > bytes.size()) {
            failed = true;
            return 0;
        }
        uint32_t value = 0;
        for (int i = 0; i < size; ++i) value |= uint32_t(bytes[at + size_t(i)]) << (8 * i);
        at += size_t(size);
        return value;
    }
    uint32_t Get8() { return Get(1); }
    uint32_t Get16() { return Get(2); }
    uint32_t Get32() { return Get(4); }
    float GetFloat() {
        const uint32_t bits = Get32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // An enumeration value below count, or a failure.
    template <typename E>
    E GetEnum(uint32_t count) {
        const uint32_t value = Get8();
        if (value >= count) failed = true;
        // An unknown value becomes zero as well as a failure, so the caller goes on with a value
        // inside the enumeration until it checks failed.
        return E(value < count ? value : 0);
    }
};

Combine GetCombine(Reader& in) {
    Combine combine;
    // The counts given to GetEnum are the numbers of enumerators. One added to an enumeration
    // needs its count raised here, or recordings that use it are refused as damaged.
    combine.function = in.GetEnum<CombineFunction>(11);
    combine.factor = in.GetEnum<CombineFactor>(10);
    combine.local = in.GetEnum<CombineSource>(3);
    combine.other = in.GetEnum<CombineSource>(3);
    combine.invert = in.Get8() != 0;
    return combine;
}

// Ids are given in order, so each record's id must be the next one.
bool ReadState(Reader& in, Recording& recording, std::vector<uint32_t>& texelOf, std::vector<uint32_t>& paletteOf) {
    if (in.Get32() != recording.states.size()) return false;
    State s;
    // Braces evaluate their elements left to right, so the four reads follow the file's order x0,
    // y0, x1, y1.
    s.clip = {int(in.Get32()), int(in.Get32()), int(in.Get32()), int(in.Get32())};
    s.cull = in.GetEnum<Cull>(3);
    s.colour = GetCombine(in);
    s.alpha = GetCombine(in);
    s.constant = in.Get32();
    // The texel and palette ids wait in lists that run parallel to recording.states, one entry per
    // state, until ParseRecording can turn them into pointers.
    texelOf.push_back(in.Get32());
    s.texture.format = in.GetEnum<TextureFormat>(2);
    s.texture.widthLog2 = uint8_t(in.Get8());
    s.texture.heightLog2 = uint8_t(in.Get8());
    s.filter = in.GetEnum<Filter>(2);
    paletteOf.push_back(in.Get32());
    s.alphaTest = in.GetEnum<Compare>(8);
    s.alphaReference = uint8_t(in.Get8());
    s.depth = in.GetEnum<DepthSource>(3);
    s.depthTest = in.GetEnum<Compare>(8);
    s.depthWrite = in.Get8() != 0;
    s.depthBias = int16_t(in.Get16());
    s.colourWrite = in.Get8() != 0;
    s.fog = in.Get8() != 0;
    s.fogColour = in.Get32();
    for (uint8_t& entry : s.fogTable) entry = uint8_t(in.Get8());
    s.source = in.GetEnum<BlendFactor>(11);
    s.destination = in.GetEnum<BlendFactor>(11);
    recording.states.push_back(s);
    return !in.failed;
}

bool ReadDraw(Reader& in, Recording& recording) {
    RecordedDraw draw;
    draw.kind = in.GetEnum<RecordedKind>(4);
    draw.state = in.Get32();
    draw.width = int(in.Get32());
    draw.height = int(in.Get32());
    if (draw.kind == RecordedKind::Fill) {
        draw.rect = {int(in.Get32()), int(in.Get32()), int(in.Get32()), int(in.Get32())};
        draw.colour = uint16_t(in.Get16());
        draw.depth = uint16_t(in.Get16());
        draw.writeColour = in.Get8() != 0;
        draw.writeDepth = in.Get8() != 0;
    } else {
        // KeepState writes a state before the first drawing that uses it, so an index not yet read
        // is damage. Fills skip this check because their state is a meaningless zero.
        if (draw.state >= recording.states.size()) return false;
        for (Vertex& v : draw.v) {
            float* fields[] = {&v.x, &v.y, &v.z, &v.oow, &v.r, &v.g, &v.b, &v.a, &v.sow, &v.tow};
            for (float* field : fields) *field = in.GetFloat();
        }
    }
    if (draw.width <= 0 || draw.height <= 0 || draw.width > 32768 || draw.height > 32768) return false;
    recording.draws.push_back(draw);
    return !in.failed;
}

bool ParseRecording(const std::vector<uint8_t>& bytes, Recording& recording, std::string& error) {
    Reader in{bytes};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0) return error = "not a recording", false;
    in.at = 4;
    if (in.Get32() != kVersion) return error = "another version", false;
    std::vector<uint32_t> texelOf, paletteOf;
    while (in.at < bytes.size()) {
        const uint8_t kind = bytes[in.at++];
        const size_t records = recording.texels.size() + recording.palettes.size() + recording.states.size() +
                               recording.draws.size();
        // Counts the records of the four kinds together.
        if (records >= kMostRecords) return error = "too many records", false;
        bool good = false;
        if (kind == 'T') {
            const uint32_t id = in.Get32(), size = in.Get32();
            good = id == recording.texels.size() && size <= kMostTexelBytes && in.at + size <= bytes.size();
            if (good) {
                recording.texels.emplace_back(bytes.begin() + long(in.at), bytes.begin() + long(in.at + size));
                in.at += size;
            }
        } else if (kind == 'P') {
            // The 256 entries are read even when the id is wrong; the mismatch is reported after
            // them.
            good = in.Get32() == recording.palettes.size();
            std::vector<uint32_t> palette(256);
            for (uint32_t& entry : palette) entry = in.Get32();
            recording.palettes.push_back(std::move(palette));
            good = good && !in.failed;
        } else if (kind == 'S') {
            good = ReadState(in, recording, texelOf, paletteOf);
        } else if (kind == 'D') {
            good = ReadDraw(in, recording);
        }
        if (!good) return error = "damaged record at byte " + std::to_string(in.at), false;
    }
    // The pointers, once every vector has its final place; a texture smaller than its sizes
    // say is damage.
    for (size_t i = 0; i < recording.states.size(); ++i) {
        // The pointers lead into the recording's own vectors, so a copy of a Recording would still
        // point into the one it was copied from.
        State& s = recording.states[i];
        if (texelOf[i] != kNone) {
            if (texelOf[i] >= recording.texels.size()) return error = "a state names missing texels", false;
            const std::vector<uint8_t>& texels = recording.texels[texelOf[i]];
            const size_t wanted = (size_t(1) << (s.texture.widthLog2 + s.texture.heightLog2)) *
                                  (s.texture.format == TextureFormat::Palette8 ? 1 : 2);
            if (s.texture.widthLog2 > 15 || s.texture.heightLog2 > 15 || texels.size() < wanted)
                return error = "a state's texels are short", false;
            s.texture.texels = texels.data();
        }
        // A state without a palette keeps its default pointer.
        if (paletteOf[i] != kNone) {
            if (paletteOf[i] >= recording.palettes.size()) return error = "a state names a missing palette", false;
            s.palette = recording.palettes[paletteOf[i]].data();
        }
    }
    return true;
}

}  // namespace

void StartRecording(const std::string& path) {
    // Drops a recording still in progress without writing it, and starts the ids again from zero.
    recorder = Recorder{};
    recorder.on = true;
    recorder.path = path;
    recorder.bytes.assign(kMagic, kMagic + 4);
    Put32(recorder.bytes, kVersion);
}

bool StopRecording() {
    if (!recorder.on) return false;
    recorder.on = false;
    const std::string temporary = recorder.path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    bool good = file && std::fwrite(recorder.bytes.data(), 1, recorder.bytes.size(), file) == recorder.bytes.size();
    // The calls stand to the left of "&& good" so that they run even after a failed write;
    // otherwise the file would stay open. Buffered data may fail to reach the disk as late as
    // fflush or fclose, so both results count.
    if (file) good = std::fflush(file) == 0 && good, good = std::fclose(file) == 0 && good;
    // The final name is touched only after the whole file was written, so a failed write leaves an
    // earlier recording at that path as it was.
    good = good && std::rename(temporary.c_str(), recorder.path.c_str()) == 0;
    if (!good) std::remove(temporary.c_str());
    // Frees the kept bytes whether or not the write worked, so a failed recording cannot be
    // retried.
    recorder = Recorder{};
    return good;
}

bool IsRecording() { return recorder.on; }

void BeginRecordedBatch() { recorder.stateOfSerial.clear(); }

void RecordDraw(RecordedDraw draw, const Pipeline* pipeline) {
    if (!recorder.on) return;
    // KeepState may append up to three records, so it runs before the 'D' byte. ReadDraw has to
    // meet the state first, too.
    draw.state = pipeline && draw.kind != RecordedKind::Fill ? KeepState(*pipeline) : 0;
    std::vector<uint8_t>& out = recorder.bytes;
    out.push_back('D');
    Put8(out, uint32_t(draw.kind));
    Put32(out, draw.state);
    Put32(out, uint32_t(draw.width));
    Put32(out, uint32_t(draw.height));
    // The two forms differ in length: a fill takes 36 bytes with its 'D', another drawing 134.
    // ReadDraw chooses between them by the same kind byte.
    if (draw.kind == RecordedKind::Fill) {
        Put32(out, uint32_t(draw.rect.x0)), Put32(out, uint32_t(draw.rect.y0));
        Put32(out, uint32_t(draw.rect.x1)), Put32(out, uint32_t(draw.rect.y1));
        Put16(out, draw.colour);
        Put16(out, draw.depth);
        Put8(out, draw.writeColour);
        Put8(out, draw.writeDepth);
        return;
    }
    // Three vertices are written for lines and points as well, which keeps the record's length
    // fixed. The field order is that of the pointer list in ReadDraw.
    for (const Vertex& v : draw.v)
        for (float field : {v.x, v.y, v.z, v.oow, v.r, v.g, v.b, v.a, v.sow, v.tow}) PutFloat(out, field);
}

bool ReadRecording(const std::string& path, Recording& recording, std::string& error) {
    // Starts from an empty recording, which the id checks rely on. After a failure it may hold the
    // records parsed so far, with pointers not yet set, and should not be drawn.
    recording = Recording{};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return error = "cannot open " + path, false;
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    return ParseRecording(bytes, recording, error);
}

}  // namespace host::raster
