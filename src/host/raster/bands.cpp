// Queued drawing, shared out by bands of rows. Every band draws every queued primitive that
// reaches its rows, in the order queued, held to its rows; a pixel belongs to one band, and the
// rows a band draws come out as they do when the whole primitive is drawn at once (coverage is
// exact, and each row's attributes come from the plane equations at that row). So the bytes do
// not depend on how many threads there are nor on which thread draws which band.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "record.h"
#include "spans.h"

namespace host::raster {
namespace {

constexpr int kBandRows = 16;
constexpr int kMostThreads = 64;
// A queue this short is drawn by the caller alone: waking the pool costs more.
constexpr size_t kShortestShared = 16;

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

// Each band keeps the indices of the commands that reach it, so that it reads only those.
struct Queue {
    std::vector<Pipeline> pipelines;
    std::vector<Command> commands;
    std::vector<std::vector<uint32_t>> bins;  // by band
    int rowsHigh = 0;  // the tallest target queued
};

Queue queue;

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

uint32_t KeepPipeline(const Pipeline& pipeline) {
    if (queue.pipelines.empty() || queue.pipelines.back().serial != pipeline.serial)
        queue.pipelines.push_back(pipeline);
    return uint32_t(queue.pipelines.size() - 1);
}

void Push(Command& command, const Target& target) {
    queue.rowsHigh = std::max(queue.rowsHigh, target.height);
    const int bands = (target.height + kBandRows - 1) / kBandRows;
    if (int(queue.bins.size()) < bands) queue.bins.resize(size_t(bands));
    const int first = std::max(command.rowLow, 0) / kBandRows;
    const int last = std::min((std::max(command.rowHigh, 1) - 1) / kBandRows, bands - 1);
    const uint32_t index = uint32_t(queue.commands.size());
    for (int band = first; band <= last; ++band) queue.bins[size_t(band)].push_back(index);
    queue.commands.push_back(command);
}

Command Primitive(Kind kind, const Target& target, const Pipeline& pipeline, const Vertex* v, int count) {
    Command command{};
    command.kind = kind;
    command.target = target;
    command.pipeline = KeepPipeline(pipeline);
    std::copy(v, v + count, command.v);
    NoteRows(command, v, count);
    return command;
}

void DrawCommand(const Command& command, const Rows& rows, Counters& counters) {
    const Pipeline& pipeline = queue.pipelines[command.pipeline];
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

[[gnu::noinline]] void DrawBand(int band, Counters& counters, CoarseDepth& coarse) {
    StandardFloatMode mode;
    coarse.depth = nullptr;  // the buffers may have changed since the last drawing
    const Rows rows = {band * kBandRows, (band + 1) * kBandRows, &coarse};
    for (uint32_t index : queue.bins[size_t(band)]) DrawCommand(queue.commands[index], rows, counters);
}

// The pool: the caller and the workers take bands from one counter until none is left. Each
// band's counts are kept apart and added up in band order afterwards.
struct Pool {
    std::mutex lock;
    std::condition_variable wake, finished;
    std::vector<std::thread> workers;
    uint64_t generation = 0;
    int busy = 0;
    bool stopping = false;
    std::atomic<int> nextBand{0};
    int bandCount = 0;
    std::vector<Counters> bandCounters;
    std::vector<CoarseDepth> coarse;  // by band

    void TakeBands() {
        for (int band; (band = nextBand.fetch_add(1)) < bandCount;)
            DrawBand(band, bandCounters[size_t(band)], coarse[size_t(band)]);
    }

    void Work() {
        uint64_t seen = 0;
        std::unique_lock guard(lock);
        for (;;) {
            wake.wait(guard, [&] { return stopping || generation != seen; });
            if (stopping) return;
            seen = generation;
            guard.unlock();
            TakeBands();
            guard.lock();
            if (--busy == 0) finished.notify_one();
        }
    }

    void Start(int threads) {
        Stop();
        stopping = false;
        for (int i = 1; i < threads; ++i) workers.emplace_back(&Pool::Work, this);
    }

    void Stop() {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& worker : workers) worker.join();
        workers.clear();
    }

    void Run(int bands, bool shared) {
        bandCount = bands;
        bandCounters.assign(size_t(bands), Counters{});
        if (coarse.size() < size_t(bands)) coarse.resize(size_t(bands));
        nextBand = 0;
        if (!shared || workers.empty()) {
            TakeBands();
            return;
        }
        {
            std::lock_guard guard(lock);
            ++generation;
            busy = int(workers.size());
        }
        wake.notify_all();
        TakeBands();
        std::unique_lock guard(lock);
        finished.wait(guard, [&] { return busy == 0; });
    }

    ~Pool() { Stop(); }
};

Pool pool;
int wantedThreads = 0;
int startedThreads = 0;

void RecordQueue() {
    BeginRecordedBatch();
    for (const Command& command : queue.commands) {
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
        RecordDraw(draw, &queue.pipelines[command.pipeline]);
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

}  // namespace

void QueueTriangle(const Target& target, const Pipeline& pipeline, const Vertex& a, const Vertex& b,
                   const Vertex& c) {
    const Vertex v[3] = {a, b, c};
    Command command = Primitive(Kind::Triangle, target, pipeline, v, 3);
    Push(command, target);
}

void QueueLine(const Target& target, const Pipeline& pipeline, const Vertex& a, const Vertex& b) {
    const Vertex v[2] = {a, b};
    Command command = Primitive(Kind::Line, target, pipeline, v, 2);
    Push(command, target);
}

void QueuePoint(const Target& target, const Pipeline& pipeline, const Vertex& v) {
    Command command = Primitive(Kind::Point, target, pipeline, &v, 1);
    Push(command, target);
}

void QueueFill(const Target& target, Rect rect, uint16_t colour, uint16_t depth, bool writeColour, bool writeDepth) {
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
    command.pipeline = queue.pipelines.empty() ? 0 : uint32_t(queue.pipelines.size() - 1);
    if (queue.pipelines.empty()) queue.pipelines.push_back(Pipeline{});
    Push(command, target);
}

void DrawQueued(Counters* counters) {
    if (queue.commands.empty()) return;
    if (IsRecording()) RecordQueue();
    const int threads = ChooseThreads();
    if (threads != startedThreads) {
        pool.Start(threads);
        startedThreads = threads;
    }
    const int bands = (queue.rowsHigh + kBandRows - 1) / kBandRows;
    pool.Run(bands, queue.commands.size() >= kShortestShared);
    if (counters)
        for (const Counters& band : pool.bandCounters) {
            counters->pixelsIn += band.pixelsIn;
            counters->depthFailed += band.depthFailed;
            counters->alphaFailed += band.alphaFailed;
            counters->pixelsOut += band.pixelsOut;
        }
    DropQueued();
}

void DropQueued() {
    for (std::vector<uint32_t>& bin : queue.bins) bin.clear();
    queue.commands.clear();
    queue.pipelines.clear();
    queue.rowsHigh = 0;
}

bool IsAnythingQueued() { return !queue.commands.empty(); }

void SetDrawThreads(int count) { wantedThreads = std::clamp(count, 0, kMostThreads); }

int GetDrawThreads() { return ChooseThreads(); }

}  // namespace host::raster
