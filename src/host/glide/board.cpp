// The board itself: start and stop, the hardware query, the screen and its buffers, the
// frame-buffer locks and the pixel counters.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../raster/record.h"
#include "../win32/internal.h"
#include "host/host.h"
#include "internal.h"

namespace host::glide {
namespace {

// A write lock in this mode takes whatever the buffer holds (565 here).
constexpr GrEnum kLfbWriteModeAny = 0xff;
constexpr GrEnum kLfbWriteBit = 0x1;

struct Resolution {
    GrEnum code;
    int width, height;
};

constexpr Resolution kResolutions[] = {
    {GR_RESOLUTION_320x240, 320, 240},     {GR_RESOLUTION_512x384, 512, 384},
    {GR_RESOLUTION_640x480, 640, 480},     {GR_RESOLUTION_800x600, 800, 600},
    {GR_RESOLUTION_1024x768, 1024, 768},   {GR_RESOLUTION_1280x1024, 1280, 1024},
    {GR_RESOLUTION_1600x1200, 1600, 1200},
};

const Resolution* FindResolution(GrEnum code) {
    for (const Resolution& resolution : kResolutions)
        if (resolution.code == code) return &resolution;
    return nullptr;
}

// The frame swapped last, once its drawing is done.
void ShowPendingFrame(Board& board) {
    if (!board.framePending) return;
    board.framePending = false;
    raster::WaitQueuedUpTo(board.pendingMark);
    const Screen& screen = board.screen;
    ShowCountedFrame(screen.colour[board.pendingBuffer].data(), screen.width, screen.height, screen.width,
                     board.pendingFrame);
}

void CloseScreen(Board& board) {
    ShowPendingFrame(board);
    raster::DropQueued();
    if (!board.open) return;
    board.open = false;
    board.screen = Screen{};
    ClosePresentation();
}

// The whole library as a fresh grGlideInit leaves it.
void ResetBoard(Board& board) {
    CloseScreen(board);
    std::fill(board.textureMemory.begin(), board.textureMemory.end(), uint8_t(0));
    board.palettes.assign(1, {});
    board.paletteSlot = 0;
    board.paletteLeftAt = {};
    board.palette = board.palettes.front().data();
    board.counters = {};
    board.lfbConstantDepth = 0;
    ResetRenderState(board);
}

uint16_t To565(uint32_t argb) {
    return raster::PackRgb565(int((argb >> 16) & 0xff), int((argb >> 8) & 0xff), int(argb & 0xff));
}

uint16_t* BufferOf(Board& board, GrEnum buffer) {
    Screen& screen = board.screen;
    switch (buffer) {
    case GR_BUFFER_FRONTBUFFER: return screen.colour[screen.front].data();
    case GR_BUFFER_BACKBUFFER: return screen.colour[screen.back].data();
    case GR_BUFFER_AUXBUFFER: return screen.depth.empty() ? nullptr : screen.depth.data();
    default: return nullptr;
    }
}

// VARNIX_RECORD_FRAME=F (2 or more): the drawing of presented frame F, counted as VARNIX_SHOTS
// counts, is recorded to "frame_F.vxr" for the frame benchmark; 0 when not asked.
int GetRecordedFrame() {
    static const int frame = [] {
        const char* value = std::getenv("VARNIX_RECORD_FRAME");
        if (!value) return 0;
        char* end = nullptr;
        const long number = std::strtol(value, &end, 10);
        if (end == value || *end != '\0' || number < 2 || number > 1000000000L) {
            std::fprintf(stderr, "VARNIX_RECORD_FRAME: not a frame of 2 or more: %s\n", value);
            return 0;
        }
        return int(number);
    }();
    return frame;
}

// Between presenting frame F - 1 and F, what is drawn is frame F's.
void RecordFrames(int presenting) {
    const int wanted = GetRecordedFrame();
    if (wanted == 0) return;
    const std::string path = "frame_" + std::to_string(wanted) + ".vxr";
    if (presenting == wanted && raster::IsRecording() && !raster::StopRecording())
        std::fprintf(stderr, "VARNIX_RECORD_FRAME: cannot write %s\n", path.c_str());
    if (presenting == wanted - 1) raster::StartRecording(path);
}

}  // namespace

Board& GetBoard() {
    static Board board;
    return board;
}

raster::Target DrawTarget(Board& board) {
    Screen& screen = board.screen;
    if (!board.open) return {};
    return {screen.colour[screen.back].data(), screen.depth.empty() ? nullptr : screen.depth.data(), screen.width,
            screen.height, screen.width};
}

uint32_t ToArgb(const Board& board, GrColor_t colour) {
    if (board.screen.colourFormat != GR_COLORFORMAT_ABGR) return colour;
    return (colour & 0xff00ff00u) | ((colour >> 16) & 0xffu) | ((colour & 0xffu) << 16);
}

void grGlideInit() { ResetBoard(GetBoard()); }

void grGlideShutdown() { ResetBoard(GetBoard()); }

FxBool grSstQueryHardware(GrHwConfiguration* config) {
    if (!config) return FXFALSE;
    std::memset(config, 0, sizeof *config);
    config->num_sst = 1;
    GrSstConfig& board = config->SSTs[0];
    board.type = GR_SSTTYPE_VOODOO;
    board.voodooConfig.fbRam = 4;
    board.voodooConfig.fbiRev = 2;
    board.voodooConfig.nTexelfx = 1;
    board.voodooConfig.sliDetect = FXFALSE;
    board.voodooConfig.tmuConfig[0].tmuRev = 1;
    board.voodooConfig.tmuConfig[0].tmuRam = int32_t(kTextureMemoryBytes >> 20);
    return FXTRUE;
}

FxBool grSstQueryBoards(GrHwConfiguration* config) { return grSstQueryHardware(config); }

// There is one board.
void grSstSelect(int) {}

FxBool grSstWinOpen(uintptr_t window, GrEnum resolution, GrEnum, GrEnum colourFormat, GrEnum, int colourBuffers,
                    int auxBuffers) {
    const Resolution* size = FindResolution(resolution);
    if (!size || colourBuffers < 2 || colourBuffers > 3 || auxBuffers < 0 || auxBuffers > 1) return FXFALSE;
    Board& board = GetBoard();
    CloseScreen(board);
    Screen& screen = board.screen;
    screen.width = size->width;
    screen.height = size->height;
    screen.bufferCount = colourBuffers;
    const size_t pixels = size_t(size->width) * size_t(size->height);
    for (int i = 0; i < colourBuffers; ++i) screen.colour[i].assign(pixels, 0);
    if (auxBuffers == 1) screen.depth.assign(pixels, 0xffff);
    screen.front = 0;
    screen.back = 1;
    screen.colourFormat = colourFormat;
    board.open = true;
    ResetRenderState(board);
    OpenPresentation(reinterpret_cast<HWND>(window), size->width, size->height);
    return FXTRUE;
}

void grSstWinClose() { CloseScreen(GetBoard()); }

FxBool grSstControl(FxU32 code) {
    return code == GR_CONTROL_ACTIVATE || code == GR_CONTROL_DEACTIVATE || code == GR_CONTROL_MOVE ? FXTRUE
                                                                                                   : FXFALSE;
}

FxU32 grSstScreenWidth() {
    const Board& board = GetBoard();
    return board.open ? FxU32(board.screen.width) : 0;
}

FxU32 grSstScreenHeight() {
    const Board& board = GetBoard();
    return board.open ? FxU32(board.screen.height) : 0;
}

void DrawQueued(Board& board) {
    raster::DrawQueued(&board.counters);
    ShowPendingFrame(board);
}

void grSstIdle() { DrawQueued(GetBoard()); }

void grBufferClear(GrColor_t colour, GrAlpha_t, FxU16 depth) {
    Board& board = GetBoard();
    if (!board.open) return;
    const raster::State& state = board.state;
    raster::QueueFill(DrawTarget(board), state.clip, To565(ToArgb(board, colour)), depth, state.colourWrite,
                      state.depthWrite);
}

// When frames are drawn as fast as they can be, a swap hands the frame to the drawing threads
// and returns: it is shown at the next swap (or sooner, whenever the queue is drawn), while the
// caller goes on with the next frame's ticks. The next back buffer is never the pending one,
// and it is drawn into only after the pending frame, so the pending pixels stay as they are.
// The frame is counted at its swap all the same, so that what keys on the count does not move.
void grBufferSwap(int) {
    Board& board = GetBoard();
    if (!board.open) return;
    const bool pipelined = !raster::AreFramesPaced() && GetRecordedFrame() == 0;
    raster::QueueMark mark;
    if (pipelined)
        mark = raster::HandOverQueued();
    else
        raster::DrawQueued(&board.counters);
    ShowPendingFrame(board);
    RecordFrames(GetPresentedFrameCount() + 1);
    Screen& screen = board.screen;
    // The buffers take turns: the back becomes the front, and the next back is the one that
    // has gone longest without being shown.
    const int shown = screen.back;
    screen.back = screen.bufferCount == 3 ? 3 - screen.front - screen.back : screen.front;
    screen.front = shown;
    if (!pipelined) {
        PresentFrame(screen.colour[screen.front].data(), screen.width, screen.height, screen.width);
        return;
    }
    board.framePending = true;
    board.pendingMark = mark;
    board.pendingBuffer = screen.front;
    board.pendingFrame = GetPresentedFrameCount() + 1;
    CountPresentedFrame();
}

// The record is the 32-bit library's 20 bytes (size, pointer, stride) at the least; the write
// mode and origin that follow are filled when the caller's record has room for them.
FxBool grLfbLock(GrEnum type, GrEnum buffer, GrEnum writeMode, GrEnum, FxBool, GrLfbInfo_t* info) {
    Board& board = GetBoard();
    constexpr size_t kSmallest = offsetof(GrLfbInfo_t, strideInBytes) + sizeof(FxU32);
    if (!board.open || !info || info->size < int32_t(kSmallest)) return FXFALSE;
    uint16_t* pixels = BufferOf(board, buffer);
    if (!pixels) return FXFALSE;
    DrawQueued(board);
    // The pointer is the buffer itself: only writes in its own format can go through it.
    const bool colourBuffer = buffer != GR_BUFFER_AUXBUFFER;
    if (colourBuffer && (type & kLfbWriteBit) && writeMode != GR_LFBWRITEMODE_565 && writeMode != kLfbWriteModeAny)
        return FXFALSE;
    info->lfbPtr = pixels;
    info->strideInBytes = FxU32(board.screen.width) * sizeof(uint16_t);
    if (size_t(info->size) >= offsetof(GrLfbInfo_t, origin) + sizeof(GrEnum)) {
        info->writeMode = GR_LFBWRITEMODE_565;
        info->origin = GR_ORIGIN_UPPER_LEFT;
    }
    return FXTRUE;
}

FxBool grLfbUnlock(GrEnum, GrEnum buffer) {
    Board& board = GetBoard();
    return board.open && BufferOf(board, buffer) ? FXTRUE : FXFALSE;
}

// Writes through a lock go straight into the buffer and never through the pixel pipeline,
// so the value is only kept.
void grLfbConstantDepth(FxU16 depth) { GetBoard().lfbConstantDepth = depth; }

void grSstPerfStats(GrSstPerfStats_t* stats) {
    if (!stats) return;
    DrawQueued(GetBoard());
    const raster::Counters& counters = GetBoard().counters;
    stats->pixelsIn = counters.pixelsIn;
    stats->chromaFail = 0;
    stats->zFuncFail = counters.depthFailed;
    stats->aFuncFail = counters.alphaFailed;
    stats->pixelsOut = counters.pixelsOut;
}

void grSstResetPerfStats() {
    DrawQueued(GetBoard());
    GetBoard().counters = {};
}

}  // namespace host::glide
