// The Glide 2.x library as the game's render interface sees it: the vertex and records it
// passes, the constants it names, and the 119 entry points with the byte counts of their
// arguments as they stood in the 32-bit library, which form the exported names
// ("_grDrawTriangle@12"). The host's stand-in registers itself as "glide2x.dll".
#pragma once

#include <cstdint>

using FxU8 = uint8_t;
using FxI16 = int16_t;
using FxU16 = uint16_t;
using FxI32 = int32_t;
using FxU32 = uint32_t;
using FxBool = int32_t;
using GrColor_t = FxU32;
using GrAlpha_t = FxU8;
using GrFog_t = FxU8;
using GrChipID_t = FxI32;
using GrMipMapId_t = FxU32;
using GrEnum = FxI32;  // every Glide enumeration travels as a 32-bit word

// Texture coordinates arrive already divided by w, so that they can be interpolated linearly
// across the screen and divided back per pixel. In Glide 2.x the undivided coordinate runs from 0
// to 256 along the longer side of a texture, whatever its level of detail. With w = 2, a
// coordinate of 128 is stored as 64.
struct GrTmuVertex {
    // oow is repeated for each texture unit because a unit can be given a different 1/w from the
    // vertex's own, as projected textures need.
    float sow, tow, oow;
};

// The drawing calls read this record straight from the caller's memory, so field order and the
// absence of padding are part of the interface. Nine floats come first and two records of three
// floats follow, which puts tmuvtx[0] at byte 36 and tmuvtx[1] at byte 48.
struct GrVertex {
    float x, y, z;
    float r, g, b;
    // Glide expects 65535/z here, so a nearer point has a larger value. That decides which
    // comparison suits a z-buffer.
    float ooz;
    float a;
    // 1/w of the vertex. W-buffering and table fog take their depth from it, so it matters on
    // untextured triangles too.
    float oow;
    // Indexed by texture unit: the entry for GR_TMU0 is 0 and the entry for GR_TMU1 is 1.
    GrTmuVertex tmuvtx[2];
};
// 9 + 2 * 3 = 15 floats, 60 bytes. The vertex-list calls step through a contiguous array by this
// size, so a field added here would shift every vertex after the first.
static_assert(sizeof(GrVertex) == 15 * 4);

// Describes a whole mipmap chain. Level numbers grow as the images shrink, so smallLod is
// numerically the greater or equal one: a chain from 256 down to 1 has largeLod 0 and smallLod 8,
// which is nine levels.
struct GrTexInfo {
    GrEnum smallLod;
    GrEnum largeLod;
    GrEnum aspectRatio;
    GrEnum format;
    // The texels of the levels follow one another from the largest to the smallest. Pointer width
    // changes the record: 20 bytes with 4-byte pointers, 24 with 8-byte ones, so its size must
    // come from sizeof.
    void* data;
};

// Passed to grLfbLock, which answers through it. The pointer it hands out is meant for use only
// until the matching grLfbUnlock.
struct GrLfbInfo_t {
    // Set by the caller to sizeof(GrLfbInfo_t) before the lock. With 8-byte pointers, alignment
    // makes that 32 bytes instead of 20.
    int32_t size;
    void* lfbPtr;
    // Distance from one row to the next. Rows may be padded, so step by this value and not by
    // width times pixel size: row 10 starts at lfbPtr + 10 * strideInBytes.
    FxU32 strideInBytes;
    GrEnum writeMode;
    GrEnum origin;
};

// Describes one texture unit. Each unit has its own texture memory, so the sizes of two units are
// not one pool that a single texture can span.
struct GrTmuConfig {
    int32_t tmuRev;
    int32_t tmuRam;  // megabytes
};

// Only the first nTexelfx entries of tmuConfig describe units that exist, so a reader must bound
// its loop by that count and not by the array length of 3.
struct GrVoodooConfig {
    int32_t fbRam;  // megabytes
    int32_t fbiRev;
    int32_t nTexelfx;
    FxBool sliDetect;
    GrTmuConfig tmuConfig[3];
};

// type says which kind of board the record after it describes. The Voodoo layout is the one
// declared here, so it should be read as such only when type is GR_SSTTYPE_VOODOO.
struct GrSstConfig {
    GrEnum type;
    GrVoodooConfig voodooConfig;
};

// The caller owns the record and the query calls fill it. num_sst counts the valid entries from
// SSTs[0], and the array limits it to 4. A num_sst of 0 means that no entry may be read.
struct GrHwConfiguration {
    int32_t num_sst;
    GrSstConfig SSTs[4];
};

// Running pixel counts, with one field for each test that can reject a pixel. They accumulate
// until grSstResetPerfStats, so the cost of a single scene is found by resetting before it and
// reading after it.
struct GrSstPerfStats_t {
    FxU32 pixelsIn;
    FxU32 chromaFail;
    FxU32 zFuncFail;
    FxU32 aFuncFail;
    FxU32 pixelsOut;
};

// The caller allocates this block for grGlideGetState and hands it back unchanged to
// grGlideSetState. Its size is therefore a hard limit of 312 bytes on what may be written. As a
// byte array it has an alignment of 1, so wider values should be copied in and out instead of
// accessed through a cast pointer.
struct GrState {
    uint8_t opaque[312];
};

// Declared without a body because the entry points take only pointers to these types. Code that
// needs their size or fields must have a full definition.
struct Gu3dfInfo;
struct GuNccTable;

// grFogTable takes a bare pointer, so this length is an unspoken part of the call: the table must
// hold 64 bytes. The entries are spaced by w, which doubles every four of them: entry 0 stands at
// w = 1, entry 4 at 2 and entry 8 at 4.
constexpr int GR_FOG_TABLE_SIZE = 64;
// Being 0, this is also what a zero-filled GrSstConfig says, so the type alone does not prove that
// a query filled the record.
constexpr FxU32 GR_SSTTYPE_VOODOO = 0;

// Blend factors.
constexpr GrEnum GR_BLEND_ZERO = 0x0;
// Paired with GR_BLEND_ONE_MINUS_SRC_ALPHA as the destination factor, this gives ordinary
// transparency. A source alpha of 64 takes 64/255 of the new colour and 191/255 of the stored one.
constexpr GrEnum GR_BLEND_SRC_ALPHA = 0x1;
constexpr GrEnum GR_BLEND_SRC_COLOR = 0x2;
constexpr GrEnum GR_BLEND_DST_ALPHA = 0x3;
// Bit 2 turns a factor into its complement: ZERO 0 becomes ONE 4, SRC_ALPHA 1 becomes 5, SRC_COLOR
// 2 becomes 6 and DST_ALPHA 3 becomes 7.
constexpr GrEnum GR_BLEND_ONE = 0x4;
constexpr GrEnum GR_BLEND_ONE_MINUS_SRC_ALPHA = 0x5;
constexpr GrEnum GR_BLEND_ONE_MINUS_SRC_COLOR = 0x6;
constexpr GrEnum GR_BLEND_ONE_MINUS_DST_ALPHA = 0x7;
// The value 2 means the other side's colour: the destination colour as a source factor, the source
// colour as a destination factor. A translation therefore has to know which argument it is
// handling, and one switch cannot have cases for both names because their values are equal.
constexpr GrEnum GR_BLEND_DST_COLOR = GR_BLEND_SRC_COLOR;  // as a source factor
constexpr GrEnum GR_BLEND_ONE_MINUS_DST_COLOR = GR_BLEND_ONE_MINUS_SRC_COLOR;
// Source factor for colour: the smaller of source alpha and one minus destination alpha. It stands
// outside the complement pattern of the values 0 to 7.
constexpr GrEnum GR_BLEND_ALPHA_SATURATE = 0xf;

// Colour and alpha combine.
constexpr GrEnum GR_COMBINE_FUNCTION_ZERO = 0x0;
// In the functions below, the result is built from a factor f, a local input L and an other input
// O. This one gives L alone, so factor and O have no effect.
constexpr GrEnum GR_COMBINE_FUNCTION_LOCAL = 0x1;
constexpr GrEnum GR_COMBINE_FUNCTION_LOCAL_ALPHA = 0x2;
// f * O. With L as the factor this is ordinary modulation: a texture value of 128 under a local
// value of 128 gives about 64.
constexpr GrEnum GR_COMBINE_FUNCTION_SCALE_OTHER = 0x3;
// f * O + L. The sum can pass full intensity and is clamped there, not wrapped.
constexpr GrEnum GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL = 0x4;
constexpr GrEnum GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA = 0x5;
// f * (O - L), with nothing added back, so the result is 0 wherever the two inputs agree.
constexpr GrEnum GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL = 0x6;
// f * (O - L) + L, a linear blend: f = 0 gives L and f = 1 gives O. With O = 200, L = 100 and f =
// 0.25 the result is 125.
constexpr GrEnum GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL = 0x7;
constexpr GrEnum GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL_ALPHA = 0x8;
// f * (-L) + L, which is (1 - f) * L. O takes no part.
constexpr GrEnum GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL = 0x9;
// The value jumps from 0x9 to 0x10, that is 16 and not 10. A table indexed by function needs 17
// slots, and a range check against 0xa would reject this one.
constexpr GrEnum GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL_ALPHA = 0x10;

// A factor of 0 removes the scaled term: SCALE_OTHER then gives 0, and SCALE_OTHER_ADD_LOCAL gives
// the local input alone.
constexpr GrEnum GR_COMBINE_FACTOR_ZERO = 0x0;
constexpr GrEnum GR_COMBINE_FACTOR_LOCAL = 0x1;
constexpr GrEnum GR_COMBINE_FACTOR_OTHER_ALPHA = 0x2;
constexpr GrEnum GR_COMBINE_FACTOR_LOCAL_ALPHA = 0x3;
// Takes the alpha that comes out of the texture units, whichever input was chosen as other.
// OTHER_ALPHA follows that choice instead.
constexpr GrEnum GR_COMBINE_FACTOR_TEXTURE_ALPHA = 0x4;
// Bit 3 is the complement here, where the blend factors use bit 2. ONE is 8 | ZERO, and 0x9 to 0xc
// are 8 added to the factors 1 to 4.
constexpr GrEnum GR_COMBINE_FACTOR_ONE = 0x8;
constexpr GrEnum GR_COMBINE_FACTOR_ONE_MINUS_LOCAL = 0x9;
constexpr GrEnum GR_COMBINE_FACTOR_ONE_MINUS_OTHER_ALPHA = 0xa;
constexpr GrEnum GR_COMBINE_FACTOR_ONE_MINUS_LOCAL_ALPHA = 0xb;
constexpr GrEnum GR_COMBINE_FACTOR_ONE_MINUS_TEXTURE_ALPHA = 0xc;

// The local and other selectors are numbered separately: the constant colour is 1 as local but 2
// as other, and 1 as other means the texture. Both travel as GrEnum, so the compiler does not
// notice a mix-up.
constexpr GrEnum GR_COMBINE_LOCAL_ITERATED = 0x0;
constexpr GrEnum GR_COMBINE_LOCAL_CONSTANT = 0x1;
// For grAlphaCombine only: the interpolated depth takes the place of a local alpha.
constexpr GrEnum GR_COMBINE_LOCAL_DEPTH = 0x2;

constexpr GrEnum GR_COMBINE_OTHER_ITERATED = 0x0;
constexpr GrEnum GR_COMBINE_OTHER_TEXTURE = 0x1;
constexpr GrEnum GR_COMBINE_OTHER_CONSTANT = 0x2;

// For functions that ignore the other input. It has the same value as the constant, so a receiver
// cannot tell the two apart and has to judge from the function whether the input matters.
constexpr GrEnum GR_COMBINE_OTHER_NONE = GR_COMBINE_OTHER_CONSTANT;
constexpr FxBool FXFALSE = 0;
// FxBool is a plain 32-bit integer, so any non-zero value counts as true in a condition; comparing
// with FXTRUE would accept only 1.
constexpr FxBool FXTRUE = 1;

// Comparisons for the depth and alpha tests.
constexpr GrEnum GR_CMP_NEVER = 0x0;
// The values are a mask: bit 0 passes less, bit 1 equal and bit 2 greater. LEQUAL is 1 | 2 = 3,
// NOTEQUAL is 1 | 4 = 5 and ALWAYS is all three, 7. The incoming value stands on the left, the
// stored depth or the alpha reference on the right.
constexpr GrEnum GR_CMP_LESS = 0x1;
constexpr GrEnum GR_CMP_EQUAL = 0x2;
constexpr GrEnum GR_CMP_LEQUAL = 0x3;
// As an alpha test with reference 0, this drops fully transparent pixels and keeps those with an
// alpha of 1 or more.
constexpr GrEnum GR_CMP_GREATER = 0x4;
constexpr GrEnum GR_CMP_NOTEQUAL = 0x5;
constexpr GrEnum GR_CMP_GEQUAL = 0x6;
constexpr GrEnum GR_CMP_ALWAYS = 0x7;

constexpr GrEnum GR_DEPTHBUFFER_DISABLE = 0x0;
// Depth comes from ooz, which grows towards the viewer, so nearer pixels win with GREATER or
// GEQUAL.
constexpr GrEnum GR_DEPTHBUFFER_ZBUFFER = 0x1;
// Depth comes from oow but is stored so that it grows with distance, so nearer pixels win with
// LESS or LEQUAL. Changing between the two modes also means changing the comparison and the depth
// used for clearing.
constexpr GrEnum GR_DEPTHBUFFER_WBUFFER = 0x2;
// The stored depth is compared with the level set by grDepthBiasLevel instead of the pixel's own
// depth. Both such modes are the plain mode plus 2.
constexpr GrEnum GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS = 0x3;
constexpr GrEnum GR_DEPTHBUFFER_WBUFFER_COMPARE_TO_BIAS = 0x4;

constexpr GrEnum GR_FOG_DISABLE = 0x0;
// The fog amount is the interpolated vertex alpha, which leaves that alpha unavailable for
// independent use as transparency.
constexpr GrEnum GR_FOG_WITH_ITERATED_ALPHA = 0x1;
// The fog amount is looked up by w in the table given to grFogTable, so a table has to be loaded
// and oow has to be valid.
constexpr GrEnum GR_FOG_WITH_TABLE = 0x2;

constexpr GrEnum GR_CULL_DISABLE = 0x0;
// Names the sign of the area that is thrown away, computed from the corner coordinates. Corners
// (0,0), (10,0), (0,10) have a positive area and survive this mode. They look clockwise with an
// upper-left origin and counter-clockwise with a lower-left one.
constexpr GrEnum GR_CULL_NEGATIVE = 0x1;
constexpr GrEnum GR_CULL_POSITIVE = 0x2;

// Textures.
constexpr GrChipID_t GR_TMU0 = 0;
// The units form a chain: the output of unit 1 enters unit 0 as its other input, and unit 0 feeds
// the colour and alpha combine. A texture on unit 1 is therefore seen only if unit 0 passes or
// mixes it.
constexpr GrChipID_t GR_TMU1 = 1;
// Even and odd refer to the level number, not the size: 256, 64 and 16 are even levels (0, 2, 4),
// while 128, 32 and 8 are odd ones (1, 3, 5).
constexpr FxU32 GR_MIPMAPLEVELMASK_EVEN = 0x1;
constexpr FxU32 GR_MIPMAPLEVELMASK_ODD = 0x2;
// EVEN | ODD. Splitting a chain between two units, one mask each, lets both neighbouring levels be
// read in one pass for trilinear filtering.
constexpr FxU32 GR_MIPMAPLEVELMASK_BOTH = 0x3;

// The longer side is 256 >> value, so GR_LOD_32 (3) gives 256 >> 3 = 32. A larger number is a
// smaller image, which reverses comparisons and loops: going from large to small counts upwards.
constexpr GrEnum GR_LOD_256 = 0x0;
constexpr GrEnum GR_LOD_128 = 0x1;
constexpr GrEnum GR_LOD_64 = 0x2;
constexpr GrEnum GR_LOD_32 = 0x3;
constexpr GrEnum GR_LOD_16 = 0x4;
constexpr GrEnum GR_LOD_8 = 0x5;
constexpr GrEnum GR_LOD_4 = 0x6;
constexpr GrEnum GR_LOD_2 = 0x7;
constexpr GrEnum GR_LOD_1 = 0x8;

// The ratio is width to height, and the level of detail fixes the longer side. Below 3 the height
// is side >> (3 - value); above 3 the width is side >> (value - 3). 8x1 at GR_LOD_256 is 256 by
// 32. Small levels stop at 1 texel: 8x1 at GR_LOD_4 is 4 by 1, although 4 >> 3 is 0.
constexpr GrEnum GR_ASPECT_8x1 = 0x0;
constexpr GrEnum GR_ASPECT_4x1 = 0x1;
constexpr GrEnum GR_ASPECT_2x1 = 0x2;
constexpr GrEnum GR_ASPECT_1x1 = 0x3;
constexpr GrEnum GR_ASPECT_1x2 = 0x4;
// Worked the other way round: value 5 at GR_LOD_64 gives a width of 64 >> 2 = 16 and a height of
// 64.
constexpr GrEnum GR_ASPECT_1x4 = 0x5;
constexpr GrEnum GR_ASPECT_1x8 = 0x6;

constexpr GrEnum GR_TEXFMT_8BIT = 0x0;
// Same value as GR_TEXFMT_8BIT, so the two names cannot be separate cases of one switch.
constexpr GrEnum GR_TEXFMT_RGB_332 = GR_TEXFMT_8BIT;
constexpr GrEnum GR_TEXFMT_ALPHA_8 = 0x2;
constexpr GrEnum GR_TEXFMT_P_8 = 0x5;  // 8-bit texels through the downloaded palette
// Also the dividing line for size: formats below 8 take one byte per texel, those from 8 up take
// two. A 256 by 256 level is 65536 bytes as P_8 and 131072 as RGB_565.
constexpr GrEnum GR_TEXFMT_16BIT = 0x8;
constexpr GrEnum GR_TEXFMT_RGB_565 = 0xa;
// Alpha is the single bit 15, so a texel is either fully transparent or fully opaque before
// filtering.
constexpr GrEnum GR_TEXFMT_ARGB_1555 = 0xb;
constexpr GrEnum GR_TEXFMT_ARGB_4444 = 0xc;

constexpr GrEnum GR_TEXTABLE_NCC0 = 0x0;
constexpr GrEnum GR_TEXTABLE_NCC1 = 0x1;
// The table type decides how the void pointer of grTexDownloadTable is read; a palette is 256
// words of 32 bits. P_8 texels are looked up when drawn, so a new palette also recolours textures
// that were downloaded earlier.
constexpr GrEnum GR_TEXTABLE_PALETTE = 0x2;

// grTexFilterMode takes the filter for minifying and for magnifying separately, so the two may
// differ.
constexpr GrEnum GR_TEXTUREFILTER_POINT_SAMPLED = 0x0;
constexpr GrEnum GR_TEXTUREFILTER_BILINEAR = 0x1;

// Chosen separately for each texture direction. On a side of 256, coordinate 260 wraps to 4, while
// clamping holds it at the last texel, 255.
constexpr GrEnum GR_TEXTURECLAMP_WRAP = 0x0;
constexpr GrEnum GR_TEXTURECLAMP_CLAMP = 0x1;

constexpr GrEnum GR_TEXTURECOMBINE_ZERO = 0x0;
// Passes on the unit's own texture and ignores the unit upstream; OTHER does the reverse.
constexpr GrEnum GR_TEXTURECOMBINE_DECAL = 0x1;
constexpr GrEnum GR_TEXTURECOMBINE_OTHER = 0x2;
constexpr GrEnum GR_TEXTURECOMBINE_ADD = 0x3;
// Upstream colour times own texture, as for a light map over a base texture. It needs a valid
// texture on both units.
constexpr GrEnum GR_TEXTURECOMBINE_MULTIPLY = 0x4;
constexpr GrEnum GR_TEXTURECOMBINE_SUBTRACT = 0x5;
constexpr GrEnum GR_TEXTURECOMBINE_ONE = 0x8;

constexpr GrEnum GR_MIPMAP_DISABLE = 0x0;
// Picks one level per pixel. Blending between two levels is asked for separately, through the
// lodBlend argument of grTexMipMapMode.
constexpr GrEnum GR_MIPMAP_NEAREST = 0x1;

// Screen and buffers.
constexpr GrEnum GR_RESOLUTION_320x240 = 0x1;
// Resolution values are codes with gaps, not sizes or a dense sequence, so they need a lookup to
// become a width and a height.
constexpr GrEnum GR_RESOLUTION_512x384 = 0x3;
constexpr GrEnum GR_RESOLUTION_640x480 = 0x7;
constexpr GrEnum GR_RESOLUTION_800x600 = 0x8;
constexpr GrEnum GR_RESOLUTION_1024x768 = 0xc;
constexpr GrEnum GR_RESOLUTION_1280x1024 = 0xd;
constexpr GrEnum GR_RESOLUTION_1600x1200 = 0xe;

constexpr GrEnum GR_REFRESH_60Hz = 0x0;
constexpr GrEnum GR_REFRESH_75Hz = 0x2;

// Chosen in grSstWinOpen and applied to the GrColor_t arguments of later calls, such as clear,
// constant, fog and chroma-key colours. 0x00ff0000 is red in ARGB and blue in ABGR.
constexpr GrEnum GR_COLORFORMAT_ARGB = 0x0;
constexpr GrEnum GR_COLORFORMAT_ABGR = 0x1;

// Decides whether row 0 is the top or the bottom one. Converting between the two is height - 1 -
// row: in 480 rows, row 0 becomes 479. grLfbLock takes an origin of its own.
constexpr GrEnum GR_ORIGIN_UPPER_LEFT = 0x0;
constexpr GrEnum GR_ORIGIN_LOWER_LEFT = 0x1;

constexpr GrEnum GR_BUFFER_FRONTBUFFER = 0x0;
constexpr GrEnum GR_BUFFER_BACKBUFFER = 0x1;
// The auxiliary buffer holds depth in the depth-buffer modes, so locking it gives access to depth
// values and not to colours.
constexpr GrEnum GR_BUFFER_AUXBUFFER = 0x2;

constexpr GrEnum GR_LFB_READ_ONLY = 0x0;
constexpr GrEnum GR_LFB_WRITE_ONLY = 0x1;
// The write mode fixes the pixel layout the caller will store, which the buffer need not share.
// The 565, 555 and 1555 layouts take two bytes per pixel.
constexpr GrEnum GR_LFBWRITEMODE_565 = 0x0;
constexpr GrEnum GR_LFBWRITEMODE_555 = 0x1;
constexpr GrEnum GR_LFBWRITEMODE_1555 = 0x2;
// Takes four bytes per pixel with the top byte unused, so a row of 640 pixels needs 2560 bytes
// where 565 needs 1280.
constexpr GrEnum GR_LFBWRITEMODE_888 = 0x4;

constexpr GrEnum GR_DITHER_DISABLE = 0x0;
// Spreads the rounding from 8-bit channels to the 16-bit frame buffer over a 4 by 4 pixel pattern,
// which hides banding.
constexpr GrEnum GR_DITHER_4x4 = 0x2;

constexpr GrEnum GR_CHROMAKEY_DISABLE = 0x0;
// Drops pixels whose other colour in the colour combine equals the grChromakeyValue colour. The
// match is made before lighting but after texture filtering, so bilinear filtering can mix the key
// with its neighbours and leave a fringe that no longer matches.
constexpr GrEnum GR_CHROMAKEY_ENABLE = 0x1;

constexpr FxU32 GR_CONTROL_ACTIVATE = 1;
constexpr FxU32 GR_CONTROL_DEACTIVATE = 2;
// A code for grSstControl, one per call; the powers of two do not make these flags to be combined.
constexpr FxU32 GR_CONTROL_MOVE = 4;

// The entry points in the order of the render interface's slots: return type, name, the byte
// count of the 32-bit argument list, and the arguments. The window handle of grSstWinOpen is
// carried in a pointer-sized word here.
#define GLIDE_ENTRY_POINTS(X)                                                                                        \
    X(void, grAADrawLine, 8, (const GrVertex* a, const GrVertex* b))                                                  \
    X(void, grAADrawPoint, 4, (const GrVertex* p))                                                                    \
    X(void, grAADrawPolygon, 12, (int count, const int* indices, const GrVertex* vertices))                          \
    X(void, grAADrawPolygonVertexList, 8, (int count, const GrVertex* vertices))                                     \
    X(void, grAADrawTriangle, 24,                                                                                     \
      (const GrVertex* a, const GrVertex* b, const GrVertex* c, FxBool ab, FxBool bc, FxBool ca))                     \
    X(void, grAlphaBlendFunction, 16, (GrEnum rgbSource, GrEnum rgbDestination, GrEnum alphaSource,                  \
                                       GrEnum alphaDestination))                                                      \
    X(void, grAlphaCombine, 20, (GrEnum function, GrEnum factor, GrEnum local, GrEnum other, FxBool invert))         \
    X(void, grAlphaControlsITRGBLighting, 4, (FxBool enable))                                                         \
    X(void, grAlphaTestFunction, 4, (GrEnum function))                                                                \
    X(void, grAlphaTestReferenceValue, 4, (GrAlpha_t value))                                                          \
    X(void, grBufferClear, 12, (GrColor_t colour, GrAlpha_t alpha, FxU16 depth))                                     \
    X(int, grBufferNumPending, 0, ())                                                                                 \
    X(void, grBufferSwap, 4, (int swapInterval))                                                                      \
    X(void, grCheckForRoom, 4, (FxI32 count))                                                                         \
    X(void, grChromakeyMode, 4, (GrEnum mode))                                                                        \
    X(void, grChromakeyValue, 4, (GrColor_t value))                                                                   \
    X(void, grClipWindow, 16, (FxU32 minX, FxU32 minY, FxU32 maxX, FxU32 maxY))                                       \
    X(void, grColorCombine, 20, (GrEnum function, GrEnum factor, GrEnum local, GrEnum other, FxBool invert))         \
    X(void, grColorMask, 8, (FxBool rgb, FxBool alpha))                                                               \
    X(void, grConstantColorValue4, 16, (float a, float r, float g, float b))                                          \
    X(void, grConstantColorValue, 4, (GrColor_t value))                                                               \
    X(void, grCullMode, 4, (GrEnum mode))                                                                             \
    X(void, grDepthBiasLevel, 4, (FxI16 level))                                                                       \
    X(void, grDepthBufferFunction, 4, (GrEnum function))                                                              \
    X(void, grDepthBufferMode, 4, (GrEnum mode))                                                                      \
    X(void, grDepthMask, 4, (FxBool enable))                                                                          \
    X(void, grDisableAllEffects, 0, ())                                                                               \
    X(void, grDitherMode, 4, (GrEnum mode))                                                                           \
    X(void, grDrawLine, 8, (const GrVertex* a, const GrVertex* b))                                                    \
    X(void, grDrawPlanarPolygon, 12, (int count, const int* indices, const GrVertex* vertices))                       \
    X(void, grDrawPlanarPolygonVertexList, 8, (int count, const GrVertex* vertices))                                 \
    X(void, grDrawPoint, 4, (const GrVertex* p))                                                                      \
    X(void, grDrawPolygon, 12, (int count, const int* indices, const GrVertex* vertices))                            \
    X(void, grDrawPolygonVertexList, 8, (int count, const GrVertex* vertices))                                       \
    X(void, grDrawTriangle, 12, (const GrVertex* a, const GrVertex* b, const GrVertex* c))                            \
    X(void, grFogColorValue, 4, (GrColor_t value))                                                                    \
    X(void, grFogMode, 4, (GrEnum mode))                                                                              \
    X(void, grFogTable, 4, (const GrFog_t* table))                                                                    \
    X(void, grGammaCorrectionValue, 4, (float value))                                                                 \
    X(void, grGlideGetState, 4, (GrState * state))                                                                    \
    X(void, grGlideGetVersion, 4, (char* version))                                                                    \
    X(void, grGlideSetState, 4, (const GrState* state))                                                               \
    X(void, grGlideShamelessPlug, 4, (FxBool on))                                                                     \
    X(void, grHints, 8, (GrEnum type, FxU32 mask))                                                                    \
    X(void, grLfbConstantAlpha, 4, (GrAlpha_t alpha))                                                                 \
    X(void, grLfbConstantDepth, 4, (FxU16 depth))                                                                     \
    X(FxBool, grLfbLock, 24, (GrEnum type, GrEnum buffer, GrEnum writeMode, GrEnum origin, FxBool pixelPipeline,      \
                              GrLfbInfo_t* info))                                                                     \
    X(FxBool, grLfbReadRegion, 28, (GrEnum buffer, FxU32 x, FxU32 y, FxU32 width, FxU32 height, FxU32 stride,        \
                                    void* data))                                                                      \
    X(FxBool, grLfbUnlock, 8, (GrEnum type, GrEnum buffer))                                                           \
    X(void, grLfbWriteColorFormat, 4, (GrEnum format))                                                                \
    X(void, grLfbWriteColorSwizzle, 8, (FxBool swizzleBytes, FxBool swapWords))                                       \
    X(FxBool, grLfbWriteRegion, 32, (GrEnum buffer, FxU32 x, FxU32 y, GrEnum sourceFormat, FxU32 width,              \
                                     FxU32 height, FxI32 stride, void* data))                                         \
    X(void, grRenderBuffer, 4, (GrEnum buffer))                                                                       \
    X(void, grResetTriStats, 0, ())                                                                                   \
    X(void, grSplash, 20, (float x, float y, float width, float height, FxU32 frame))                                 \
    X(void, grSstIdle, 0, ())                                                                                         \
    X(FxBool, grSstIsBusy, 0, ())                                                                                     \
    X(void, grSstOrigin, 4, (GrEnum origin))                                                                          \
    X(void, grSstPerfStats, 4, (GrSstPerfStats_t * stats))                                                            \
    X(FxBool, grSstQueryBoards, 4, (GrHwConfiguration * config))                                                      \
    X(void, grSstResetPerfStats, 0, ())                                                                               \
    X(FxU32, grSstScreenHeight, 0, ())                                                                                \
    X(FxU32, grSstScreenWidth, 0, ())                                                                                 \
    X(void, grSstSelect, 4, (int which))                                                                              \
    X(FxU32, grSstStatus, 0, ())                                                                                      \
    X(FxBool, grSstVRetraceOn, 0, ())                                                                                 \
    X(FxU32, grSstVideoLine, 0, ())                                                                                   \
    X(FxU32, grTexCalcMemRequired, 16, (GrEnum smallLod, GrEnum largeLod, GrEnum aspect, GrEnum format))             \
    X(void, grTexClampMode, 12, (GrChipID_t tmu, GrEnum s, GrEnum t))                                                 \
    X(void, grTexCombine, 28, (GrChipID_t tmu, GrEnum rgbFunction, GrEnum rgbFactor, GrEnum alphaFunction,           \
                               GrEnum alphaFactor, FxBool rgbInvert, FxBool alphaInvert))                             \
    X(void, grTexCombineFunction, 8, (GrChipID_t tmu, GrEnum function))                                               \
    X(void, grTexDetailControl, 16, (GrChipID_t tmu, int lodBias, FxU8 detailScale, float detailMax))                 \
    X(void, grTexDownloadMipMap, 16, (GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo * info))               \
    X(void, grTexDownloadMipMapLevel, 32, (GrChipID_t tmu, FxU32 address, GrEnum thisLod, GrEnum largeLod,           \
                                           GrEnum aspect, GrEnum format, FxU32 evenOdd, void* data))                  \
    X(void, grTexDownloadMipMapLevelPartial, 40, (GrChipID_t tmu, FxU32 address, GrEnum thisLod, GrEnum largeLod,    \
                                                  GrEnum aspect, GrEnum format, FxU32 evenOdd, void* data, int start, \
                                                  int end))                                                           \
    X(void, grTexDownloadTable, 12, (GrChipID_t tmu, GrEnum type, void* data))                                        \
    X(void, grTexDownloadTablePartial, 20, (GrChipID_t tmu, GrEnum type, void* data, int start, int end))             \
    X(void, grTexFilterMode, 12, (GrChipID_t tmu, GrEnum minify, GrEnum magnify))                                     \
    X(void, grTexLodBiasValue, 8, (GrChipID_t tmu, float bias))                                                       \
    X(FxU32, grTexMaxAddress, 4, (GrChipID_t tmu))                                                                    \
    X(FxU32, grTexMinAddress, 4, (GrChipID_t tmu))                                                                    \
    X(void, grTexMipMapMode, 12, (GrChipID_t tmu, GrEnum mode, FxBool lodBlend))                                      \
    X(void, grTexMultibase, 8, (GrChipID_t tmu, FxBool enable))                                                       \
    X(void, grTexMultibaseAddress, 20, (GrChipID_t tmu, GrEnum range, FxU32 address, FxU32 evenOdd,                  \
                                        GrTexInfo * info))                                                            \
    X(void, grTexNCCTable, 8, (GrChipID_t tmu, GrEnum table))                                                         \
    X(void, grTexSource, 16, (GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo * info))                       \
    X(FxU32, grTexTextureMemRequired, 8, (FxU32 evenOdd, GrTexInfo * info))                                           \
    X(void, grTriStats, 8, (FxU32 * processed, FxU32 * drawn))                                                        \
    X(FxBool, gu3dfGetInfo, 8, (const char* name, Gu3dfInfo* info))                                                   \
    X(FxBool, gu3dfLoad, 8, (const char* name, Gu3dfInfo* info))                                                      \
    X(void, guAADrawTriangleWithClip, 12, (const GrVertex* a, const GrVertex* b, const GrVertex* c))                  \
    X(void, guAlphaSource, 4, (GrEnum mode))                                                                          \
    X(void, guColorCombineFunction, 4, (GrEnum function))                                                             \
    X(void, guDrawPolygonVertexListWithClip, 8, (int count, const GrVertex* vertices))                               \
    X(void, guDrawTriangleWithClip, 12, (const GrVertex* a, const GrVertex* b, const GrVertex* c))                    \
    X(int, guEncodeRLE16, 16, (void* destination, void* source, FxU32 width, FxU32 height))                           \
    X(FxU32, guEndianSwapBytes, 4, (FxU32 value))                                                                     \
    X(FxU16, guEndianSwapWords, 4, (FxU32 value))                                                                     \
    X(void, guFogGenerateExp2, 8, (GrFog_t * table, float density))                                                   \
    X(void, guFogGenerateExp, 8, (GrFog_t * table, float density))                                                    \
    X(void, guFogGenerateLinear, 12, (GrFog_t * table, float nearW, float farW))                                      \
    X(float, guFogTableIndexToW, 4, (int index))                                                                      \
    X(GrMipMapId_t, guTexAllocateMemory, 60, (GrChipID_t tmu, FxU8 evenOdd, int width, int height, GrEnum format,     \
                                              GrEnum mipMapMode, GrEnum smallLod, GrEnum largeLod, GrEnum aspect,     \
                                              GrEnum sClamp, GrEnum tClamp, GrEnum minify, GrEnum magnify,            \
                                              float lodBias, FxBool trilinear))                                       \
    X(FxBool, guTexChangeAttributes, 48, (GrMipMapId_t id, int width, int height, GrEnum format, GrEnum mipMapMode,   \
                                          GrEnum smallLod, GrEnum largeLod, GrEnum aspect, GrEnum sClamp,             \
                                          GrEnum tClamp, GrEnum minify, GrEnum magnify))                              \
    X(void, guTexCombineFunction, 8, (GrChipID_t tmu, GrEnum function))                                               \
    X(FxU16*, guTexCreateColorMipMap, 0, ())                                                                          \
    X(void, guTexDownloadMipMap, 12, (GrMipMapId_t id, const void* source, const GuNccTable* table))                  \
    X(void, guTexDownloadMipMapLevel, 12, (GrMipMapId_t id, GrEnum lod, const void** source))                         \
    X(GrMipMapId_t, guTexGetCurrentMipMap, 4, (GrChipID_t tmu))                                                       \
    X(void*, guTexGetMipMapInfo, 4, (GrMipMapId_t id))                                                                \
    X(FxU32, guTexMemQueryAvail, 4, (GrChipID_t tmu))                                                                 \
    X(void, guTexMemReset, 0, ())                                                                                     \
    X(void, guTexSource, 4, (GrMipMapId_t id))                                                                        \
    X(void, grGlideInit, 0, ())                                                                                       \
    X(void, grGlideShutdown, 0, ())                                                                                   \
    X(FxBool, grSstQueryHardware, 4, (GrHwConfiguration * config))                                                    \
    X(FxBool, grSstWinOpen, 28, (uintptr_t window, GrEnum resolution, GrEnum refresh, GrEnum colourFormat,            \
                                 GrEnum origin, int colourBuffers, int auxBuffers))                                   \
    X(void, grSstWinClose, 0, ())                                                                                     \
    X(FxBool, grSstControl, 4, (FxU32 code))

// One function-pointer type per entry point: grDrawTriangle_t and so on.
#define GLIDE_DECLARE_POINTER_TYPE(ret, name, bytes, params) using name##_t = ret(*) params;
// For grDrawTriangle this yields a pointer type returning void and taking three GrVertex pointers.
// The byte count is unused here, but it has to stay a literal in the list: three pointers are 12
// bytes in the exported name even where sizeof would give 24, and a 16-bit argument such as that
// of grDepthBiasLevel still counts as 4. The entry count below is a separate constant, so a change
// to the list must be matched there.
GLIDE_ENTRY_POINTS(GLIDE_DECLARE_POINTER_TYPE)
#undef GLIDE_DECLARE_POINTER_TYPE

constexpr int GLIDE_ENTRY_POINT_COUNT = 119;

// Makes "glide2x.dll" loadable (LoadLibraryA) with every entry point exported under its
// decorated name. Called by the host once its video is ready; harmless to call again.
void RegisterGlideLibrary();
