// The host's software rasterizer, shared by the Glide and Direct3D stand-ins: perspective-correct
// textured triangles, lines and points into a 16-bit RGB 5-6-5 colour buffer and a 16-bit depth
// buffer. It speaks in its own terms (a combine unit of local and other colours, blend factors,
// a depth source, a fog table by w); each stand-in maps its library's state onto them.
//
// Deterministic: the same calls give the same bytes on every machine and at any number of
// threads. Coverage is decided in exact integer arithmetic, every drawing entry point runs in
// the standard floating-point mode whatever mode its caller set, and queued drawing is shared
// out by bands of rows, each band taking the primitives in the order they were queued.
#pragma once

#include <cstdint>

namespace host::raster {

// A vertex in screen space. x, y in pixels, y downward, pixel centres at +0.5. oow is 1/w; z is
// depth in buffer units (0..65535) for the linear depth source. Colour channels 0..255, clamped
// per pixel. sow, tow: texture coordinates in texels of the bound texture, multiplied by oow.
// Every attribute is interpolated linearly in screen space; texture coordinates are then
// divided by the interpolated oow per pixel.
struct Vertex {
    float x, y;
    float z;
    float oow;
    float r, g, b, a;
    float sow, tow;
};

enum class Compare : uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

// A combine unit computes one colour (or one alpha) from a local and an other input:
//   result = [(other or 0) - (local or 0)] * factor + (local, local alpha or 0), clamped to
//   0..255, then inverted (255 - result) when asked.
// The function chooses which terms take part.
enum class CombineFunction : uint8_t {
    Zero,
    Local,
    LocalAlpha,
    ScaleOther,
    ScaleOtherAddLocal,
    ScaleOtherAddLocalAlpha,
    ScaleOtherMinusLocal,
    ScaleOtherMinusLocalAddLocal,
    ScaleOtherMinusLocalAddLocalAlpha,
    ScaleMinusLocalAddLocal,
    ScaleMinusLocalAddLocalAlpha,
};

// For the alpha unit, Local means the local alpha.
enum class CombineFactor : uint8_t {
    Zero,
    Local,
    OtherAlpha,
    LocalAlpha,
    TextureAlpha,
    One,
    OneMinusLocal,
    OneMinusOtherAlpha,
    OneMinusLocalAlpha,
    OneMinusTextureAlpha,
};

enum class CombineSource : uint8_t { Iterated, Texture, Constant };

struct Combine {
    CombineFunction function = CombineFunction::Local;
    CombineFactor factor = CombineFactor::Zero;
    CombineSource local = CombineSource::Iterated;
    CombineSource other = CombineSource::Iterated;
    bool invert = false;
};

// The colour buffer has no alpha: destination alpha reads as 255.
enum class BlendFactor : uint8_t {
    Zero,
    One,
    SourceAlpha,
    OneMinusSourceAlpha,
    SourceColour,
    OneMinusSourceColour,
    DestinationColour,
    OneMinusDestinationColour,
    DestinationAlpha,
    OneMinusDestinationAlpha,
    SourceAlphaSaturate,
};

// W: the 16-bit floating-point form of w = 1/oow (4-bit exponent, 12-bit mantissa; w below 1
// is 0, w of 65536 and beyond 0xffff). Z: the vertex z, interpolated linearly.
enum class DepthSource : uint8_t { None, W, Z };

// By the sign of (b - a) x (c - a) in screen coordinates: with y downward, a triangle that
// runs clockwise on the screen has a positive area.
enum class Cull : uint8_t { None, Negative, Positive };

enum class TextureFormat : uint8_t {
    Palette8,  // one byte per texel, through the palette
    Argb1555,  // little-endian 16-bit words
};

enum class Filter : uint8_t { Point, Bilinear };

// A texture of (1 << widthLog2) x (1 << heightLog2) texels, rows one after another. Texture
// coordinates wrap. The texels are read at draw time, so writing them changes later drawing.
struct Texture {
    const uint8_t* texels = nullptr;
    TextureFormat format = TextureFormat::Palette8;
    uint8_t widthLog2 = 0;
    uint8_t heightLog2 = 0;
};

// Half open: x0 <= x < x1, y0 <= y < y1.
struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

constexpr int kFogTableSize = 64;

struct State {
    Rect clip;  // scissors all drawing; intersected with the target
    Cull cull = Cull::None;

    Combine colour;
    Combine alpha;
    uint32_t constant = 0xffffffff;  // 0xAARRGGBB

    // A triangle samples only when a combine unit reads the texture; a texture without texels
    // reads as white and opaque.
    Texture texture;
    Filter filter = Filter::Point;
    const uint32_t* palette = nullptr;  // 256 entries of 0x00RRGGBB, read at draw time

    Compare alphaTest = Compare::Always;
    uint8_t alphaReference = 0;

    DepthSource depth = DepthSource::None;
    Compare depthTest = Compare::Less;
    bool depthWrite = false;
    int16_t depthBias = 0;  // added to the depth value before the test and the write

    bool colourWrite = true;

    // Table fog: the pixel moves toward the fog colour by table[index of w] / 255, after the
    // alpha test and before blending. Entry i stands for w = 2^(3 + i / 4) x (1 + (i % 4) / 4);
    // between entries the amount is interpolated linearly in w.
    bool fog = false;
    uint32_t fogColour = 0;  // 0x00RRGGBB
    uint8_t fogTable[kFogTableSize] = {};

    BlendFactor source = BlendFactor::One;
    BlendFactor destination = BlendFactor::Zero;
};

// The buffers drawn into; pixel (x, y) is colour[y * stride + x]. A null depth buffer turns
// depth testing and writing off.
struct Target {
    uint16_t* colour = nullptr;
    uint16_t* depth = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // in pixels, for both buffers
};

// Pixels inside a primitive and its clip rectangle; of those, the ones the depth test and then
// the alpha test rejected; and the ones that passed every test.
struct Counters {
    uint32_t pixelsIn = 0;
    uint32_t depthFailed = 0;
    uint32_t alphaFailed = 0;
    uint32_t pixelsOut = 0;
};

// The attributes the span loops step across a row.
struct Attributes {
    float oow, sow, tow, z, r, g, b, a;
};

struct Pipeline;
using SpanFunction = void (*)(const Pipeline&, uint16_t* colour, uint16_t* depth, int count, Attributes at,
                              const Attributes& step, Counters& counters);

// One combine unit decoded for the pixel loops, so that they choose by index, not by branch.
struct CombineUnit {
    uint8_t local = 0;   // inputs: 0 iterated, 1 texture, 2 constant
    uint8_t other = 0;
    uint8_t factor = 0;  // 0 zero, 1 local, 2 other alpha, 3 local alpha, 4 texture alpha
    int factorFlip = 0;  // 255 turns f into 255 - f (one minus, and one itself)
    int otherMask = 0;   // -1 when the other input takes part
    int localMask = 0;   // -1 when the local input is subtracted
    uint8_t add = 0;     // 0 nothing, 1 local, 2 local alpha
    int resultFlip = 0;  // 255 inverts the result
};

// How the pixel loops find the source alpha: from one input, as a value fixed for the whole
// primitive, the texture's scaled by the iterated, or through the whole unit.
enum class AlphaPath : uint8_t { Iterated, Texture, Constant, Modulate, General };

// A blend factor as base + sign x one of (0, source alpha, source colour, destination
// colour), each scaled to 0..256.
struct BlendTerm {
    int base = 0;
    int sign = 1;
    uint8_t value = 0;
};

// A state made ready for drawing; build it again whenever the state changes (the palette and
// the texels are the exceptions: they are read through their pointers as drawing goes).
struct Pipeline {
    uint64_t serial = 0;  // a number of its own from every Prepare, kept by copies
    State state;
    SpanFunction span = nullptr;
    SpanFunction scalarSpan = nullptr;  // the pixel-by-pixel loop span stands for
    CombineUnit colourUnit;
    CombineUnit alphaUnit;
    AlphaPath alphaPath = AlphaPath::General;
    int alphaFlip = 0;      // for the texture path
    int alphaConstant = 0;  // for the constant path
    BlendTerm sourceTerm;
    BlendTerm destinationTerm;
    int constant[4] = {};
    int fogColour[3] = {};
    uint8_t fogTable[kFogTableSize + 1] = {};
    const uint8_t* texels = nullptr;
    const uint32_t* palette = nullptr;
    int widthLog2 = 0;
    int widthMask = 0;
    int heightMask = 0;
    bool needsAlpha = false;     // the alpha test or the blend reads the source alpha
    bool needsIterated = false;       // the combine reads the iterated colour
    bool needsIteratedAlpha = false;  // ... or the iterated alpha
    bool needsW = false;
    bool depthTest = false;
    bool depthWrite = false;
};

Pipeline Prepare(const State& state);

// The pixel loops Prepare chooses from: one pixel at a time, or eight through SSE2 or AVX2 for
// the states those cover. All give the same bits; the best the processor has is the default,
// and asking for more than it has gives the best it has.
enum class SpanLoops : uint8_t { Scalar, Sse2, Avx2 };
void SetSpanLoops(SpanLoops loops);
SpanLoops GetBestSpanLoops();

void DrawTriangle(const Target& target, const Pipeline& pipeline, const Vertex& a, const Vertex& b, const Vertex& c,
                  Counters* counters);
// A one-pixel line: the pixels whose centre column (or row, for a steep line) lies in the
// half-open range from a to b along the major axis, one pixel per column (row).
void DrawLine(const Target& target, const Pipeline& pipeline, const Vertex& a, const Vertex& b, Counters* counters);
// The pixel that contains (x, y).
void DrawPoint(const Target& target, const Pipeline& pipeline, const Vertex& v, Counters* counters);

// Fills the rectangle (intersected with the target) with a colour and a depth value.
void Fill(const Target& target, Rect rect, uint16_t colour, uint16_t depth, bool writeColour, bool writeDepth);

// Queued drawing: the calls are kept, with the target and a copy of the pipeline, and drawn by
// a pool of threads, band by band, with the very bytes and counts that the immediate calls
// above give one after another. The threads start on the queue as it fills (unless the frames
// are paced, see NoteCallerSlept); DrawQueued draws the rest and returns when everything is
// drawn. What the calls read through pointers (the
// buffers, the texels, the palette) must stay as it is until then, and the buffers may be read
// only after it.
void QueueTriangle(const Target& target, const Pipeline& pipeline, const Vertex& a, const Vertex& b,
                   const Vertex& c);
void QueueLine(const Target& target, const Pipeline& pipeline, const Vertex& a, const Vertex& b);
void QueuePoint(const Target& target, const Pipeline& pipeline, const Vertex& v);
void QueueFill(const Target& target, Rect rect, uint16_t colour, uint16_t depth, bool writeColour, bool writeDepth);
// Draws what is queued and empties the queue; the counts are added to counters when given.
void DrawQueued(Counters* counters);
// Drops what is queued, undrawn or half drawn (the buffers are going away); on return no thread
// draws into them.
void DropQueued();
bool IsAnythingQueued();
// A place in the queue: everything queued before it. It is drawn once every band has drawn
// that far, or once the queue has been drawn or dropped since; its counts are added by the
// next DrawQueued.
struct QueueMark {
    uint64_t emptied = 0;
    uint32_t index = 0;
};
QueueMark MarkQueued();
bool IsDrawnUpTo(QueueMark mark);
// Hands everything queued to the threads without waiting for it, for a caller that has other
// work before it needs the pixels; the queue goes on filling after the mark, and what comes
// after it is drawn after it.
QueueMark HandOverQueued();
// Draws along with the threads until the mark is drawn.
void WaitQueuedUpTo(QueueMark mark);
// The caller has slept on a clock: its frames are paced by the clock, not drawn as fast as they
// can be. For a while after, a queue is handed to the threads only when it is drawn and an idle
// thread sleeps at once, so that no thread spends CPU time waiting for work; otherwise the
// threads start on the queue as it fills and stay awake between its batches and frames, for the
// shortest frame.
void NoteCallerSlept();
// Whether the caller's frames are paced now (see NoteCallerSlept).
bool AreFramesPaced();
// The threads that draw queued bands, the caller's own among them: 0 lets VARNIX_RASTER_THREADS
// (1..64) or else the machine's processors decide.
void SetDrawThreads(int count);
int GetDrawThreads();

// The W depth value of a w (see DepthSource).
uint16_t DepthOfW(float w);
// The w that fog table entry index stands for.
float FogTableW(int index);

constexpr uint16_t PackRgb565(int r, int g, int b) {
    return uint16_t(((r & 0xf8) << 8) | ((g & 0xfc) << 3) | ((b & 0xff) >> 3));
}

}  // namespace host::raster
