// The recorded frame through Mesa's llvmpipe: EGL without a surface, OpenGL ES 3, a frame
// buffer of 5-6-5 colour and 16-bit depth. Each state becomes uniforms of one shader and fixed
// function settings; the textures and every vertex are uploaded before the clock starts, as a
// game keeps them resident. W depth becomes 1 - oow (linear in screen space and ordered as w
// is), Z depth z / 65535; the pictures therefore differ by rounding, not by what is drawn.
#include "replay.h"

#if defined(VARNIX_WITH_LLVMPIPE)

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

namespace raster = host::raster;

namespace {

// Starts a context, builds the program, gathers the drawings into runs over one vertex buffer,
// uploads that and the textures, then times DrawRuns and reads back the last picture. Gl holds the
// object names these steps share, and its destructor closes the context on each way out. The
// context must be current before other GL calls, and the program linked before its uniforms are
// looked up. A failed setup step returns false with its reason in why. Without
// VARNIX_WITH_LLVMPIPE only a stub that gives such a reason is built.
const char* const kVertexShader = R"(#version 300 es
in vec2 position;
in vec2 depth;  // z, oow
in vec4 colour;
in vec2 texel;  // s and t times oow
uniform vec2 screen;
uniform int depthSource;
out vec4 shade;
out vec2 coordinates;
void main() {
    float oow = max(depth.y, 1e-30);
    float w = 1.0 / oow;
    float window = depthSource == 1 ? clamp(1.0 - oow, 0.0, 1.0) : clamp(depth.x / 65535.0, 0.0, 1.0);
    vec2 ndc = vec2(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0);
    gl_Position = vec4(ndc * w, (window * 2.0 - 1.0) * w, w);
    shade = clamp(colour / 255.0, 0.0, 1.0);
    coordinates = texel / oow;
}
)";

// Alpha is rounded back to 0..255 before the test, since the reference is in those units. Fog
// takes w from gl_FragCoord.w, which holds 1 / w, and spends four table entries on each doubling
// of w from 8 on: w = 40 has e = 5, so (5 - 3) * 4 + (1.25 - 1) * 4 = 9, entry 9 exactly. Nearer
// than 8 it stays at entry 0. The clamp to 63 keeps i + 1 within the 65 entries.
const char* const kFragmentShader = R"(#version 300 es
precision highp float;
in vec4 shade;
in vec2 coordinates;
uniform sampler2D page;
uniform vec2 pageSize;
uniform int colourPath;  // 0 iterated, 1 texture, 2 modulate, 3 constant
uniform int alphaPath;   // 0 iterated, 1 texture, 2 constant, 3 modulate
uniform vec4 constant;
uniform int alphaTest;   // the rasterizer's Compare
uniform float alphaReference;
uniform int fog;
uniform vec3 fogColour;
uniform float fogTable[65];
out vec4 result;
bool Passes(int compare, float value, float reference) {
    if (compare == 0) return false;
    if (compare == 1) return value < reference;
    if (compare == 2) return value == reference;
    if (compare == 3) return value <= reference;
    if (compare == 4) return value > reference;
    if (compare == 5) return value != reference;
    if (compare == 6) return value >= reference;
    return true;
}
void main() {
    vec4 t = texture(page, coordinates / pageSize);
    vec3 c = colourPath == 0 ? shade.rgb : colourPath == 1 ? t.rgb : colourPath == 2 ? t.rgb * shade.rgb : constant.rgb;
    float a = alphaPath == 0 ? shade.a : alphaPath == 1 ? t.a : alphaPath == 2 ? constant.a : t.a * shade.a;
    if (!Passes(alphaTest, floor(a * 255.0 + 0.5), alphaReference)) discard;
    if (fog != 0) {
        float w = 1.0 / gl_FragCoord.w;
        float position = 0.0;
        if (w >= 8.0) {
            float e = floor(log2(w));
            position = clamp((e - 3.0) * 4.0 + (w / exp2(e) - 1.0) * 4.0, 0.0, 63.0);
        }
        int i = int(position);
        float amount = mix(fogTable[i], fogTable[i + 1], position - float(i)) / 255.0;
        c = mix(c, fogColour, amount);
    }
    result = vec4(c, a);
}
)";

struct Gl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint program = 0, frame = 0, colour = 0, depth = 0, buffer = 0, array = 0, white = 0;
    // The key is made of addresses, not contents, so states that share texels and palette share
    // one texture, and the recording must stay alive and unchanged while the map is used.
    std::map<std::tuple<const void*, const void*, int, int, int>, GLuint> textures;  // by texels, palette, format, sizes
    // The context is released before it is destroyed, as a current one would live on. Textures,
    // buffers and the program go with it, so they are not deleted one by one.
    ~Gl() {
        if (display == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        eglTerminate(display);
    }
};

// Leaves a current context with a 5-6-5 and 16-bit frame buffer bound. The environment is set
// first because Mesa reads it when it picks a driver. The failing returns use the comma operator:
// the reason is stored, then false is returned.
bool StartGl(Gl& gl, int width, int height, std::string& why) {
    // Software rendering, whatever else is installed.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    // The function belongs to an extension, so its address has to be asked for at run time.
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return why = "no eglGetPlatformDisplayEXT", false;
    gl.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // The display is set back to none so that the destructor does not terminate one that never
    // started.
    if (gl.display == EGL_NO_DISPLAY || !eglInitialize(gl.display, nullptr, nullptr))
        return gl.display = EGL_NO_DISPLAY, why = "no surfaceless EGL display", false;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return why = "no OpenGL ES", false;
    // The surface type has to be named: EGL looks for window configs by default, and a surfaceless
    // display has none.
    const EGLint configWanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    eglChooseConfig(gl.display, configWanted, &config, 1, &configs);
    const EGLint contextWanted[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    // When no config matches, the context is asked for without one, and a refusal is caught by the
    // next check.
    gl.context = eglCreateContext(gl.display, configs > 0 ? config : nullptr, EGL_NO_CONTEXT, contextWanted);
    if (gl.context == EGL_NO_CONTEXT || !eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, gl.context))
        return why = "no OpenGL ES 3 context", false;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The environment variables are only a request, so the name is checked; otherwise the timings
    // could belong to another driver.
    if (!renderer || !std::strstr(renderer, "llvmpipe")) return why = std::string("renderer is ") + (renderer ? renderer : "unknown"), false;

    glGenFramebuffers(1, &gl.frame);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.frame);
    glGenRenderbuffers(1, &gl.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, gl.colour);
    // Without a surface there is no default frame buffer to draw into, so colour and depth get
    // storage of their own, in the formats our rasterizer's 16-bit buffers have.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl.colour);
    glGenRenderbuffers(1, &gl.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, gl.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return why = "no 565 frame buffer", false;
    glViewport(0, 0, width, height);
    return true;
}

// Returns 0 on failure, with the compiler's log, cut to 1023 characters, in why.
GLuint Compile(GLenum kind, const char* source, std::string& why) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint good = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &good);
    if (!good) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        why = std::string("shader: ") + log;
        return 0;
    }
    return shader;
}

bool BuildProgram(Gl& gl, std::string& why) {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader, why);
    // The fragment shader is tried only after the vertex shader compiled, so the one test below
    // covers both and why keeps the first message.
    const GLuint fragment = vertex ? Compile(GL_FRAGMENT_SHADER, kFragmentShader, why) : 0;
    if (!fragment) return false;
    gl.program = glCreateProgram();
    glAttachShader(gl.program, vertex);
    glAttachShader(gl.program, fragment);
    // Attribute locations take effect at linking, so they are bound before it. The numbers 0 to 3
    // must agree with those in Upload.
    glBindAttribLocation(gl.program, 0, "position");
    glBindAttribLocation(gl.program, 1, "depth");
    glBindAttribLocation(gl.program, 2, "colour");
    glBindAttribLocation(gl.program, 3, "texel");
    glLinkProgram(gl.program);
    GLint good = 0;
    glGetProgramiv(gl.program, GL_LINK_STATUS, &good);
    if (!good) return why = "program does not link", false;
    // The program stays in use from here on, which the glUniform calls rely on.
    glUseProgram(gl.program);
    return true;
}

// The texels of a state as RGBA bytes.
std::vector<uint8_t> Unpack(const raster::State& s) {
    const int w = 1 << s.texture.widthLog2, h = 1 << s.texture.heightLog2;
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        uint8_t* out = &rgba[i * 4];
        if (s.texture.format == raster::TextureFormat::Palette8) {
            // Palette entries hold red in bits 16 to 23, green below it and blue lowest. Without a
            // palette the texel becomes opaque black.
            const uint32_t entry = s.palette ? s.palette[s.texture.texels[i]] : 0;
            out[0] = uint8_t(entry >> 16), out[1] = uint8_t(entry >> 8), out[2] = uint8_t(entry), out[3] = 255;
        } else {
            const unsigned word = unsigned(s.texture.texels[2 * i]) | unsigned(s.texture.texels[2 * i + 1]) << 8;
            // Widens five bits to eight by repeating the top bits, so that the ends are reached:
            // 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
            const auto expand = [](unsigned x) { return uint8_t((x << 3) | (x >> 2)); };
            out[0] = expand((word >> 10) & 31), out[1] = expand((word >> 5) & 31), out[2] = expand(word & 31);
            // The top bit is the whole alpha: opaque or fully clear.
            out[3] = (word & 0x8000) ? 255 : 0;
        }
    }
    return rgba;
}

// Only one level is uploaded, while GL's default minifying filter expects a chain of them. The
// texture can therefore be sampled only after ApplyState has set its filters. It is left bound.
GLuint MakeTexture(int w, int h, const uint8_t* rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

GLenum ToGl(raster::Compare compare) {
    // Indexed by the enum's value, so the order must follow raster::Compare, as the numbers in the
    // fragment shader's Passes do.
    const GLenum table[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return table[int(compare)];
}

GLenum ToGl(raster::BlendFactor factor) {
    switch (factor) {
    case raster::BlendFactor::Zero: return GL_ZERO;
    case raster::BlendFactor::One: return GL_ONE;
    case raster::BlendFactor::SourceAlpha: return GL_SRC_ALPHA;
    case raster::BlendFactor::OneMinusSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case raster::BlendFactor::SourceColour: return GL_SRC_COLOR;
    case raster::BlendFactor::OneMinusSourceColour: return GL_ONE_MINUS_SRC_COLOR;
    case raster::BlendFactor::DestinationColour: return GL_DST_COLOR;
    case raster::BlendFactor::OneMinusDestinationColour: return GL_ONE_MINUS_DST_COLOR;
    case raster::BlendFactor::DestinationAlpha: return GL_ONE;  // the buffer has no alpha: 1
    case raster::BlendFactor::OneMinusDestinationAlpha: return GL_ZERO;
    // GL's factor is the smaller of source alpha and 1 - destination alpha; with a destination
    // alpha of 1 that is 0.
    case raster::BlendFactor::SourceAlphaSaturate: return GL_ZERO;
    }
    return GL_ONE;
}

// Which of the shader's colour and alpha paths stands for a combine unit.
int ColourPathOf(const raster::Combine& c) {
    using raster::CombineFactor, raster::CombineFunction, raster::CombineSource;
    // A unit that passes its local input gives either the constant or the iterated colour; a
    // texture plays no part.
    if (c.function == CombineFunction::Local) return c.local == CombineSource::Constant ? 3 : 0;
    // A factor of one passes the other input unchanged, so the path is simply that input's.
    if (c.function == CombineFunction::ScaleOther && c.factor == CombineFactor::One)
        return c.other == CombineSource::Texture ? 1 : c.other == CombineSource::Constant ? 3 : 0;
    if (c.function == CombineFunction::ScaleOther && c.other == CombineSource::Texture) return 2;
    return 2;
}

// The shader numbers its alpha paths differently: constant is 3 for colour but 2 for alpha, and
// modulate 2 for colour but 3 for alpha. A constant unit thus goes from 3 to 2.
int AlphaPathOf(const raster::Combine& c) {
    const int colour = ColourPathOf(c);
    return colour == 0 ? 0 : colour == 1 ? 1 : colour == 3 ? 2 : 3;
}

struct Uniforms {
    GLint screen, depthSource, page, pageSize, colourPath, alphaPath, constant, alphaTest, alphaReference, fog,
        fogColour, fogTable;
};

// The initializer fills Uniforms by position, so the names must stay in the order of its fields. A
// name the linker dropped gives -1, which glUniform ignores.
Uniforms FindUniforms(GLuint program) {
    const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    return {at("screen"), at("depthSource"), at("page"),      at("pageSize"),       at("colourPath"), at("alphaPath"),
            at("constant"), at("alphaTest"), at("alphaReference"), at("fog"), at("fogColour"), at("fogTable")};
}

GLuint TextureOf(Gl& gl, const raster::State& s) {
    // The white texel reads as 1 in each channel, so modulating by it leaves the iterated colour
    // as it is. gl.white must exist before the first call.
    if (!s.texture.texels) return gl.white;
    const auto key = std::make_tuple(static_cast<const void*>(s.texture.texels), static_cast<const void*>(s.palette),
                                     int(s.texture.format), int(s.texture.widthLog2), int(s.texture.heightLog2));
    const auto found = gl.textures.find(key);
    if (found != gl.textures.end()) return found->second;
    const std::vector<uint8_t> rgba = Unpack(s);
    const GLuint texture = MakeTexture(1 << s.texture.widthLog2, 1 << s.texture.heightLog2, rgba.data());
    gl.textures.emplace(key, texture);
    return texture;
}

// Sets each piece of GL state outright, on or off, because the previous run or fill may have left
// it otherwise. The clip rectangle is left to Scissor.
void ApplyState(Gl& gl, const Uniforms& u, const raster::State& s) {
    const auto unit = [](uint32_t c, int shift) { return float((c >> shift) & 0xff) / 255.0f; };
    glBindTexture(GL_TEXTURE_2D, TextureOf(gl, s));
    const GLint filter = s.filter == raster::Filter::Bilinear ? GL_LINEAR : GL_NEAREST;
    // Filters belong to the texture object, not to the state. Two states may share a texture and
    // differ in filter, so they are set again each time, after the bind.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // The vertices carry s and t in texels, and the shader divides by this size to get GL's 0..1
    // coordinates.
    glUniform2f(u.pageSize, float(1 << s.texture.widthLog2), float(1 << s.texture.heightLog2));
    // The vertex shader takes 1 - oow as depth when this is 1 and z / 65535 for other values. It
    // also multiplies the position by w, so that GL's own divide restores the screen position and
    // interpolates in perspective.
    glUniform1i(u.depthSource, int(s.depth));
    glUniform1i(u.colourPath, ColourPathOf(s.colour));
    glUniform1i(u.alphaPath, AlphaPathOf(s.alpha));
    // The constant is packed with alpha in the top byte, then red, green and blue; the uniform
    // wants alpha last.
    glUniform4f(u.constant, unit(s.constant, 16), unit(s.constant, 8), unit(s.constant, 0), unit(s.constant, 24));
    glUniform1i(u.alphaTest, int(s.alphaTest));
    glUniform1f(u.alphaReference, float(s.alphaReference));
    glUniform1i(u.fog, s.fog ? 1 : 0);
    if (s.fog) {
        glUniform3f(u.fogColour, unit(s.fogColour, 16), unit(s.fogColour, 8), unit(s.fogColour, 0));
        float table[raster::kFogTableSize + 1];
        for (int i = 0; i < raster::kFogTableSize; ++i) table[i] = s.fogTable[i];
        // The shader blends entry i with entry i + 1, so the last entry is repeated to give the
        // final position a neighbour.
        table[raster::kFogTableSize] = s.fogTable[raster::kFogTableSize - 1];
        glUniform1fv(u.fogTable, raster::kFogTableSize + 1, table);
    }
    if (s.depth == raster::DepthSource::None) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(ToGl(s.depthTest));
    }
    glDepthMask(s.depth != raster::DepthSource::None && s.depthWrite ? GL_TRUE : GL_FALSE);
    if (s.depthBias != 0) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The factor of 0 leaves the triangle's slope out, so the bias is a fixed number of depth
        // steps. GL applies it to filled triangles, not to lines or points.
        glPolygonOffset(0.0f, float(s.depthBias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    const GLboolean write = s.colourWrite ? GL_TRUE : GL_FALSE;
    glColorMask(write, write, write, GL_FALSE);
    // One and zero simply replace the pixel, so blending can be switched off with the same result.
    if (s.source == raster::BlendFactor::One && s.destination == raster::BlendFactor::Zero) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(ToGl(s.source), ToGl(s.destination));
    }
    glEnable(GL_SCISSOR_TEST);
}

// Turns a rectangle measured from the top into GL's, measured from the bottom: at height 480, y
// 100 to 200 becomes y 280 with height 100. An empty or reversed rectangle gives size 0, as GL
// rejects negative sizes.
void Scissor(const raster::Rect& r, int width, int height) {
    const int x0 = std::clamp(r.x0, 0, width), x1 = std::clamp(r.x1, 0, width);
    const int y0 = std::clamp(r.y0, 0, height), y1 = std::clamp(r.y1, 0, height);
    glScissor(x0, height - y1, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
}

// The sign of twice the triangle's area tells its winding. With y downwards, (0,0), (10,0), (0,10)
// gives 100, which Negative keeps and the opposite setting drops. An area of exactly zero is kept
// either way.
bool IsCulled(raster::Cull cull, const raster::Vertex* v) {
    if (cull == raster::Cull::None) return false;
    const double area = (double(v[1].x) - v[0].x) * (double(v[2].y) - v[0].y) -
                        (double(v[2].x) - v[0].x) * (double(v[1].y) - v[0].y);
    return cull == raster::Cull::Negative ? area < 0.0 : area > 0.0;
}

// Consecutive drawings of one kind and state, drawn by one call.
struct Run {
    GLenum mode;
    uint32_t state;
    // first and count are in vertices, not in floats or triangles.
    GLint first;
    GLsizei count;
    int fill;  // index of a fill drawing, or -1
};

// Keeps the recorded order, which blending and depth depend on, and joins only neighbours. Two
// triangles and then a line, all of one state, become a run with first 0 and count 6 and a run
// with first 6 and count 2. A fill always ends the run before it.
std::vector<Run> BuildRuns(const raster::Recording& recording, std::vector<float>& vertices) {
    std::vector<Run> runs;
    for (size_t i = 0; i < recording.draws.size(); ++i) {
        const raster::RecordedDraw& draw = recording.draws[i];
        if (draw.kind == raster::RecordedKind::Fill) {
            runs.push_back({GL_TRIANGLES, 0, 0, 0, int(i)});
            continue;
        }
        const int count = draw.kind == raster::RecordedKind::Triangle ? 3 : draw.kind == raster::RecordedKind::Line ? 2 : 1;
        // Culled triangles are dropped before their vertices are stored, so they leave no gap and
        // the run around them can go on growing.
        if (count == 3 && IsCulled(recording.states[draw.state].cull, draw.v)) continue;
        const GLenum mode = count == 3 ? GL_TRIANGLES : count == 2 ? GL_LINES : GL_POINTS;
        const GLint first = GLint(vertices.size() / 10);
        for (int k = 0; k < count; ++k) {
            const raster::Vertex& v = draw.v[k];
            // The point of a pixel is its centre, as GL's is.
            for (float f : {v.x, v.y, v.z, v.oow, v.r, v.g, v.b, v.a, v.sow, v.tow}) vertices.push_back(f);
        }
        // Extending the count is enough because the new vertices directly follow those of the last
        // run. The fill test comes first, as a fill's mode and state are only fillers.
        if (!runs.empty() && runs.back().fill < 0 && runs.back().mode == mode && runs.back().state == draw.state)
            runs.back().count += count;
        else
            runs.push_back({mode, draw.state, first, count, -1});
    }
    return runs;
}

// The vertex array stays bound, so DrawRuns needs no binding of its own.
void Upload(Gl& gl, const std::vector<float>& vertices) {
    glGenVertexArrays(1, &gl.array);
    glBindVertexArray(gl.array);
    glGenBuffers(1, &gl.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, gl.buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    // A vertex is ten floats: x and y, z and oow, four of colour, then the two texel coordinates.
    // The offsets below must match the order in which BuildRuns stores them.
    constexpr GLsizei stride = 10 * sizeof(float);
    const auto attribute = [](GLuint index, GLint size, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset * sizeof(float)));
    };
    attribute(0, 2, 0);
    attribute(1, 2, 2);
    attribute(2, 4, 4);
    attribute(3, 2, 8);
}

void DrawRuns(Gl& gl, const Uniforms& u, const raster::Recording& recording, const std::vector<Run>& runs, int width,
              int height) {
    for (const Run& run : runs) {
        if (run.fill >= 0) {
            const raster::RecordedDraw& fill = recording.draws[size_t(run.fill)];
            glEnable(GL_SCISSOR_TEST);
            // glClear obeys the scissor box and the write masks, so a fill is a clear with these
            // set first; it needs no vertices and no shader.
            Scissor(fill.rect, width, height);
            const GLboolean colour = fill.writeColour ? GL_TRUE : GL_FALSE;
            glColorMask(colour, colour, colour, GL_FALSE);
            glDepthMask(fill.writeDepth ? GL_TRUE : GL_FALSE);
            const int c = fill.colour;
            // Splits the 5-6-5 word and scales each part by its own largest value: 0xf800 gives
            // red 31 / 31 = 1 and no green or blue.
            glClearColor(float(c >> 11) / 31.0f, float((c >> 5) & 63) / 63.0f, float(c & 31) / 31.0f, 1.0f);
            glClearDepthf(float(fill.depth) / 65535.0f);
            glClear((fill.writeColour ? GL_COLOR_BUFFER_BIT : 0) | (fill.writeDepth ? GL_DEPTH_BUFFER_BIT : 0));
            continue;
        }
        const raster::State& s = recording.states[run.state];
        ApplyState(gl, u, s);
        Scissor(s.clip, width, height);
        glDrawArrays(run.mode, run.first, run.count);
    }
}

}  // namespace

bool ReplayLlvmpipe(const raster::Recording& recording, int repeats, Picture& picture, Timing& timing, std::string& why) {
    int width = 0, height = 0;
    if (!FrameSize(recording, width, height)) return why = "an empty recording", false;
    Gl gl;
    if (!StartGl(gl, width, height, why) || !BuildProgram(gl, why)) return false;
    const Uniforms u = FindUniforms(gl.program);
    glUniform2f(u.screen, float(width), float(height));
    glUniform1i(u.page, 0);
    const uint8_t white[4] = {255, 255, 255, 255};
    // Made before TextureOf is first called, since states without texels are answered with this
    // name.
    gl.white = MakeTexture(1, 1, white);
    std::vector<float> vertices;
    const std::vector<Run> runs = BuildRuns(recording, vertices);
    Upload(gl, vertices);
    // Every texture made before the clock starts.
    for (const raster::State& s : recording.states) TextureOf(gl, s);
    timing = {};
    // The first drawing compiles the shader variants the states need; it is not timed.
    for (int r = -1; r < repeats; ++r) {
        // The last run leaves its scissor box and masks behind, and glClear would obey them, so
        // they are opened up before the whole buffer is cleared.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        // A depth of 1 is stored as 0xffff, the value our own half clears to.
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Waits until the clear is done, so that its cost stays outside the measured time.
        glFinish();
        const double cpu = ProcessSeconds(), wall = WallSeconds();
        DrawRuns(gl, u, recording, runs, width, height);
        // GL calls may return before the pixels are drawn, so the clock is read only after this
        // wait.
        glFinish();
        if (r < 0) continue;
        timing.cpuSeconds += ProcessSeconds() - cpu;
        timing.wallSeconds += WallSeconds() - wall;
    }
    // The untimed round is not in the sums, so they are divided by repeats, which must be at least
    // 1.
    timing.cpuSeconds /= repeats;
    timing.wallSeconds /= repeats;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    picture = {width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    // GL's first row is the bottom one, so rows are turned over while alpha is dropped; y = 0
    // reads row height - 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                picture.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
                    rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4 + size_t(c)];
    return true;
}

#else

// Leaves the picture and the timing untouched, so the caller may use only the reason.
bool ReplayLlvmpipe(const host::raster::Recording&, int, Picture&, Timing&, std::string& why) {
    why = "built without EGL and OpenGL ES";
    return false;
}

#endif
