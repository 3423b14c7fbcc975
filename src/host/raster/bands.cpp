// Queued drawing, shared out by bands of rows. Every band draws every queued primitive that
// reaches its rows, in the order queued, held to its rows; a pixel belongs to one band, and the
// rows a band draws come out as they do when the whole primitive is drawn at once (coverage is
// exact, and each row's attributes come from plane equations at that row). So the bytes do not
// depend on how many threads there are nor on which thread draws which band, nor when.
//
// Unless the caller's frames are paced by a clock, the queue is handed to the drawing threads
// as it fills, a batch at a time, so that they draw while the caller goes on making the frame.
// DrawQueued hands over the rest and draws along with them until every band has drawn
// everything; HandOverQueued hands it over without waiting, and a mark tells when the bands
// have drawn that far while the queue goes on filling.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "record.h"
#include "spans.h"

namespace host::raster {
namespace {

constexpr int kBandRows = 16;
constexpr int kMostBands = 32768 / kBandRows;
constexpr int kMostThreads = 64;
// Primitives handed over at a time while the queue fills: each batch may wake the threads.
constexpr uint32_t kBatch = 256;
// A queue this short when drawn is drawn by the caller alone: waking the pool costs more.
constexpr uint32_t kShortestShared = 16;
// The queue keeps its primitives in chunks that never move, so that the threads can read the
// ones handed over while more are added; a queue that fills every chunk is drawn there and then.
constexpr uint32_t kChunk = 4096;
constexpr uint32_t kMostChunks = 64;
// An idle drawing thread of an eager queue looks for the next batch this long before it sleeps:
// a wake costs far more than a batch, or the next frame, takes to arrive when frames are drawn
// as fast as they can be.
constexpr auto kSpinning = std::chrono::milliseconds(2);
// A caller that slept on the clock this recently has its frames paced by the clock (see
// NoteCallerSlept).
constexpr auto kPacedFor = std::chrono::milliseconds(100);

using Kind = RecordedKind;

struct Command {
    Kind kind;
    bool writeColour, writeDepth;
    uint16_t colour, depth;
    uint32_t pipeline;  // index into the queue's pipelines
    int rowLow, rowHigh;  // every row the primitive may reach
    Target target;
    Rect rect;
    Vertex v[3];
};

// The bands a command reaches, first to last (none when first > last), kept apart from the
// commands so that a band passing over the ones that miss it reads little.
struct Reach {
    uint16_t first, last;
};

template <typename T>
struct Chunks {
    std::array<std::unique_ptr<T[]>, kMostChunks> chunks;
    T& At(uint32_t index) { return chunks[index / kChunk][index % kChunk]; }
    // Makes room for the element at index (never past the last chunk).
    T& Make(uint32_t index) {
        std::unique_ptr<T[]>& chunk = chunks[index / kChunk];
        if (!chunk) chunk = std::make_unique<T[]>(kChunk);
        return chunk[index % kChunk];
    }
};

// Written by the caller only; read by the threads below the published count.
struct Queue {
    Chunks<Command> commands;
    Chunks<Reach> reaches;
    Chunks<Pipeline> pipelines;
    uint32_t commandCount = 0, pipelineCount = 0;
    uint64_t lastSerial = 0;
    int rowsHigh = 0;  // the tallest target queued
    std::atomic<uint32_t> published{0};
    std::atomic<int> bandCount{0};
    // Batches are handed over as the queue fills, and idle threads wait for them awake (see
    // NoteCallerSlept).
    std::atomic<bool> eager{true};
    Counters carried;  // of a queue drawn because it was full
    uint64_t emptied = 0;  // how many times the queue was emptied: marks of earlier queues are drawn
};

Queue queue;

// A band is drawn by whichever thread holds it; it remembers how far it has drawn.
struct Band {
    std::atomic<bool> held{false};
    std::atomic<uint32_t> next{0};  // the first command it has not looked at
    Counters counters;
    std::unique_ptr<CoarseDepth> coarse;
};

std::array<Band, kMostBands> bands;

// The rows a primitive's vertices may reach, a row either way for the pixel centres; anything
// not finite or far off the screen may reach every row.
void NoteRows(Command& command, const Vertex* v, int count) {
    float low = v[0].y, high = v[0].y;
    for (int i = 1; i < count; ++i) low = std::min(low, v[i].y), high = std::max(high, v[i].y);
    const float limit = float(command.target.height) + 2.0f;
    if (!(low >= -2.0f && low <= limit)) low = -2.0f;
    if (!(high >= -2.0f && high <= limit)) high = limit;
    command.rowLow = int(std::floor(low)) - 1;
    command.rowHigh = int(std::ceil(high)) + 2;
}

void DrawAndCarry();

uint32_t KeepPipeline(const Pipeline& pipeline) {
    if (queue.pipelineCount == 0 || queue.lastSerial != pipeline.serial) {
        queue.pipelines.Make(queue.pipelineCount++) = pipeline;
        queue.lastSerial = pipeline.serial;
    }
    return queue.pipelineCount - 1;
}

void Relax() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

void Publish();

void Push(Command& command) {
    const Target& target = command.target;
    queue.rowsHigh = std::max(queue.rowsHigh, std::min(target.height, kMostBands * kBandRows));
    const int targetBands = std::min((target.height + kBandRows - 1) / kBandRows, kMostBands);
    const int first = std::max(command.rowLow, 0) / kBandRows;
    const int last = std::min((std::max(command.rowHigh, 1) - 1) / kBandRows, targetBands - 1);
    const uint32_t index = queue.commandCount++;
    queue.commands.Make(index) = command;
    queue.reaches.Make(index) = first <= last ? Reach{uint16_t(first), uint16_t(last)} : Reach{1, 0};
    if (queue.eager.load(std::memory_order_relaxed) && queue.commandCount % kBatch == 0) Publish();
    // The last chunk full (of commands, or of pipelines, which are never more than one more):
    // drawn now, so that the next primitive finds room.
    if (queue.commandCount + 1 >= kChunk * kMostChunks) DrawAndCarry();
}

void DrawCommand(const Command& command, const Rows& rows, Counters& counters) {
    const Pipeline& pipeline = queue.pipelines.At(command.pipeline);
    // What writes depth other than a triangle's rows leaves the coarse depth to be found again.
    const bool writesDepth = command.kind == Kind::Fill ? command.writeDepth : pipeline.depthWrite;
    if (command.kind != Kind::Triangle && writesDepth) rows.coarse->MarkAllWritten();
    switch (command.kind) {
    case Kind::Triangle:
        DrawTriangleRows(command.target, pipeline, rows, command.v[0], command.v[1], command.v[2], counters);
        break;
    case Kind::Line: DrawLineRows(command.target, pipeline, rows, command.v[0], command.v[1], counters); break;
    case Kind::Point: DrawPointRows(command.target, pipeline, rows, command.v[0], counters); break;
    case Kind::Fill:
        FillRows(command.target, rows, command.rect, command.colour, command.depth, command.writeColour,
                 command.writeDepth);
        break;
    }
}

// Draws what was handed over since the band last looked, up to the limit, by the thread
// holding the band.
[[gnu::noinline]] bool DrawBand(int index, Band& band, uint32_t limit) {
    const uint32_t end = std::min(queue.published.load(std::memory_order_acquire), limit);
    uint32_t next = band.next.load(std::memory_order_relaxed);
    if (next >= end) return false;
    StandardFloatMode mode;
    if (!band.coarse) band.coarse = std::make_unique<CoarseDepth>();
    // The buffers may have changed since the last drawing.
    if (next == 0) band.coarse->depth = nullptr;
    const Rows rows = {index * kBandRows, (index + 1) * kBandRows, band.coarse.get()};
    for (; next < end; ++next) {
        const Reach reach = queue.reaches.At(next);
        if (index < reach.first || index > reach.last) continue;
        // Whoever waits for a mark before this command need not wait for the rest.
        band.next.store(next, std::memory_order_release);
        DrawCommand(queue.commands.At(next), rows, band.counters);
    }
    band.next.store(end, std::memory_order_release);
    return true;
}

// The pool: the caller and the workers take bands that have commands not yet looked at, until
// every band has looked at every command handed over.
struct Pool {
    std::vector<std::thread> workers;
    std::atomic<uint32_t> generation{0};  // moves on with every batch handed over
    std::atomic<int> sleeping{0};
    std::atomic<bool> stopping{false};

    // While the queue is eager, an idle thread waits for the next batch awake for a while;
    // otherwise it sleeps at once. A thread woken wakes the next before it draws, so that the
    // caller pays for one wake, not one a thread.
    void Work(int index) {
        for (;;) {
            const uint32_t seen = generation.load(std::memory_order_acquire);
            if (stopping.load(std::memory_order_acquire)) return;
            if (TakeBands(index)) continue;
            if (AwaitBatch(seen)) continue;
            sleeping.fetch_add(1, std::memory_order_seq_cst);
            generation.wait(seen, std::memory_order_seq_cst);
            sleeping.fetch_sub(1, std::memory_order_seq_cst);
            WakeOne();
        }
    }

    // True when a batch came while the queue was eager.
    bool AwaitBatch(uint32_t seen) const {
        const auto until = std::chrono::steady_clock::now() + kSpinning;
        while (queue.eager.load(std::memory_order_relaxed)) {
            for (int i = 0; i < 64; ++i) Relax();
            if (generation.load(std::memory_order_acquire) != seen) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
        }
        return false;
    }

    void WakeOne() {
        if (sleeping.load(std::memory_order_seq_cst) > 0) generation.notify_one();
    }

    void Wake() {
        generation.fetch_add(1, std::memory_order_seq_cst);
        WakeOne();
    }

    void Start(int threads) {
        Stop();
        stopping = false;
        for (int i = 1; i < threads; ++i) workers.emplace_back(&Pool::Work, this, i);
    }

    void Stop() {
        stopping = true;
        generation.fetch_add(1, std::memory_order_seq_cst);
        generation.notify_all();
        for (std::thread& worker : workers) worker.join();
        workers.clear();
    }

    // Looks at every band once, from a place of the thread's own, drawing those with work left
    // before the limit that no one holds; true when it drew anything.
    static bool TakeBands(int index, uint32_t limit = UINT32_MAX) {
        const int count = queue.bandCount.load(std::memory_order_acquire);
        if (count == 0) return false;
        bool drew = false;
        const int from = int(int64_t(index) * 7919 % count);
        for (int k = 0; k < count; ++k) {
            const int b = (from + k) % count;
            Band& band = bands[size_t(b)];
            const uint32_t end = std::min(queue.published.load(std::memory_order_relaxed), limit);
            if (band.next.load(std::memory_order_relaxed) >= end) continue;
            if (band.held.exchange(true, std::memory_order_acquire)) continue;
            drew |= DrawBand(b, band, limit);
            band.held.store(false, std::memory_order_release);
        }
        return drew;
    }

    ~Pool() { Stop(); }
};

Pool pool;
int wantedThreads = 0;
int startedThreads = 0;

void RecordQueue() {
    BeginRecordedBatch();
    for (uint32_t i = 0; i < queue.commandCount; ++i) {
        const Command& command = queue.commands.At(i);
        RecordedDraw draw;
        draw.kind = command.kind;
        draw.width = command.target.width;
        draw.height = command.target.height;
        std::copy(command.v, command.v + 3, draw.v);
        draw.rect = command.rect;
        draw.colour = command.colour;
        draw.depth = command.depth;
        draw.writeColour = command.writeColour;
        draw.writeDepth = command.writeDepth;
        RecordDraw(draw, &queue.pipelines.At(command.pipeline));
    }
}

int ChooseThreads() {
    if (wantedThreads > 0) return wantedThreads;
    if (const char* value = std::getenv("VARNIX_RASTER_THREADS")) {
        char* end = nullptr;
        const long count = std::strtol(value, &end, 10);
        if (end != value && *end == '\0' && count >= 1 && count <= kMostThreads) return int(count);
    }
    return std::clamp(int(std::thread::hardware_concurrency()), 1, kMostThreads);
}

// Hands every command queued so far to the threads.
void Publish() {
    const int count = (queue.rowsHigh + kBandRows - 1) / kBandRows;
    if (count > queue.bandCount.load(std::memory_order_relaxed)) queue.bandCount.store(count, std::memory_order_release);
    queue.published.store(queue.commandCount, std::memory_order_release);
    if (!pool.workers.empty()) pool.Wake();
}

bool IsEveryBandDone() {
    const int count = queue.bandCount.load(std::memory_order_relaxed);
    const uint32_t end = queue.published.load(std::memory_order_relaxed);
    for (int b = 0; b < count; ++b) {
        const Band& band = bands[size_t(b)];
        if (band.next.load(std::memory_order_relaxed) < end || band.held.load(std::memory_order_acquire)) return false;
    }
    return true;
}

void AddCounts(Counters& to, const Counters& from) {
    to.pixelsIn += from.pixelsIn;
    to.depthFailed += from.depthFailed;
    to.alphaFailed += from.alphaFailed;
    to.pixelsOut += from.pixelsOut;
}

// Takes every band from the threads and empties the queue, the bands' counts added to counters
// (in band order) when given.
void Empty(Counters* counters) {
    const int count = queue.bandCount.load(std::memory_order_relaxed);
    for (int b = 0; b < count; ++b) {
        Band& band = bands[size_t(b)];
        while (band.held.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
        if (counters) AddCounts(*counters, band.counters);
        band.counters = {};
        band.next.store(0, std::memory_order_relaxed);
    }
    queue.published.store(0, std::memory_order_relaxed);
    queue.bandCount.store(0, std::memory_order_relaxed);
    ++queue.emptied;
    queue.commandCount = 0;
    queue.pipelineCount = 0;
    queue.rowsHigh = 0;
    for (int b = 0; b < count; ++b) bands[size_t(b)].held.store(false, std::memory_order_release);
}

// Every band has looked at every command before index.
bool IsDrawnUpTo(uint32_t index) {
    if (queue.published.load(std::memory_order_relaxed) < index) return false;
    const int count = queue.bandCount.load(std::memory_order_relaxed);
    for (int b = 0; b < count; ++b)
        if (bands[size_t(b)].next.load(std::memory_order_acquire) < index) return false;
    return true;
}

// Hands over everything queued; a queue too short to share is left to the caller.
void HandOverAll() {
    const int count = (queue.rowsHigh + kBandRows - 1) / kBandRows;
    if (count > queue.bandCount.load(std::memory_order_relaxed)) queue.bandCount.store(count, std::memory_order_release);
    const bool moved = queue.published.load(std::memory_order_relaxed) != queue.commandCount;
    queue.published.store(queue.commandCount, std::memory_order_release);
    if (moved && queue.commandCount >= kShortestShared && !pool.workers.empty()) pool.Wake();
}

// Draws along with the threads, up to the limit, until done() holds.
template <typename Done>
void DrawUntil(Done done, uint32_t limit = UINT32_MAX) {
    for (int idle = 0; !done();) {
        if (Pool::TakeBands(0, limit)) {
            idle = 0;
        } else if (++idle < 64) {
            Relax();
        } else {
            std::this_thread::yield();
        }
    }
}

// Hands over the rest and draws with the threads until every band is done.
void DrawAll() {
    if (IsRecording()) RecordQueue();
    HandOverAll();
    DrawUntil(IsEveryBandDone);
}

void DrawAndCarry() {
    DrawAll();
    Empty(&queue.carried);
}

std::atomic<int64_t> lastSleep{INT64_MIN / 2};  // steady clock, in its own ticks

int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

bool IsPacedNow() {
    const auto paced = std::chrono::duration_cast<std::chrono::steady_clock::duration>(kPacedFor).count();
    return Now() - lastSleep.load(std::memory_order_relaxed) <= paced;
}

// At the start of a queue: the pool as large as asked for, and eager unless paced.
void PrepareQueue() {
    queue.eager.store(!IsPacedNow(), std::memory_order_relaxed);
    const int threads = ChooseThreads();
    if (threads != startedThreads) {
        pool.Start(threads);
        startedThreads = threads;
    }
}

Command Primitive(Kind kind, const Target& target, const Pipeline& pipeline, const Vertex* v, int count) {
    if (queue.commandCount == 0) PrepareQueue();
    Command command{};
    command.kind = kind;
    command.target = target;
    command.pipeline = KeepPipeline(pipeline);
    std::copy(v, v + count, command.v);
    NoteRows(command, v, count);
    return command;
}

}  // namespace

void QueueTriangle(const Target& target, const Pipeline& pipeline, const Vertex& a, const Vertex& b,
                   const Vertex& c) {
    const Vertex v[3] = {a, b, c};
    Command command = Primitive(Kind::Triangle, target, pipeline, v, 3);
    Push(command);
}

void QueueLine(const Target& target, const Pipeline& pipeline, const Vertex& a, const Vertex& b) {
    const Vertex v[2] = {a, b};
    Command command = Primitive(Kind::Line, target, pipeline, v, 2);
    Push(command);
}

void QueuePoint(const Target& target, const Pipeline& pipeline, const Vertex& v) {
    Command command = Primitive(Kind::Point, target, pipeline, &v, 1);
    Push(command);
}

void QueueFill(const Target& target, Rect rect, uint16_t colour, uint16_t depth, bool writeColour, bool writeDepth) {
    if (queue.commandCount == 0) PrepareQueue();
    Command command{};
    command.kind = Kind::Fill;
    command.target = target;
    command.rect = rect;
    command.colour = colour;
    command.depth = depth;
    command.writeColour = writeColour;
    command.writeDepth = writeDepth;
    command.rowLow = rect.y0;
    command.rowHigh = rect.y1;
    // A fill reads no pipeline; it shares the last one's index so that every index is valid.
    if (queue.pipelineCount == 0) {
        queue.pipelines.Make(0) = Pipeline{};
        queue.pipelineCount = 1;
        queue.lastSerial = 0;
    }
    command.pipeline = queue.pipelineCount - 1;
    Push(command);
}

void DrawQueued(Counters* counters) {
    if (queue.commandCount > 0) DrawAll();
    if (counters) AddCounts(*counters, queue.carried);
    queue.carried = {};
    Empty(counters);
}

void DropQueued() {
    // What the threads are drawing now is let finish; the rest is not drawn.
    Empty(nullptr);
    queue.carried = {};
}

bool IsAnythingQueued() { return queue.commandCount > 0; }

QueueMark MarkQueued() { return {queue.emptied, queue.commandCount}; }

QueueMark HandOverQueued() {
    if (queue.commandCount > 0) HandOverAll();
    return MarkQueued();
}

bool IsDrawnUpTo(QueueMark mark) {
    return mark.emptied != queue.emptied || mark.index == 0 || IsDrawnUpTo(mark.index);
}

void WaitQueuedUpTo(QueueMark mark) {
    if (IsDrawnUpTo(mark)) return;
    if (queue.published.load(std::memory_order_relaxed) < mark.index) HandOverAll();
    DrawUntil([&] { return IsDrawnUpTo(mark.index); }, mark.index);
}

bool AreFramesPaced() { return IsPacedNow(); }

void NoteCallerSlept() { lastSleep.store(Now(), std::memory_order_relaxed); }

void SetDrawThreads(int count) { wantedThreads = std::clamp(count, 0, kMostThreads); }

int GetDrawThreads() { return ChooseThreads(); }

}  // namespace host::raster
