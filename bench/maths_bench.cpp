// The maths library's hot paths: the car dynamics' fixed-point contact points, the arctangent
// the steering and the cameras ask for, and building rotation matrices from angles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/maths.h"

namespace {

// Times three maths routines over inputs prepared before the timed loops, with the results handed
// to DoNotOptimize so that the calls are not dropped. The function here serves the matrix
// benchmark: it computes SINE_FILE_ENTRIES sines, then repeats the first ANGLE_RIGHT of them
// behind the end, so an index up to that far past the end still finds its value. The fixed-point
// benchmark sets matrix and translation once, then loads each point before transforming it.
void FillSineTable() {
    for (int i = 0; i < SINE_FILE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i);
    CopyBytes(SineTable + SINE_FILE_ENTRIES, SineTable, ANGLE_RIGHT * sizeof(float));
}

void BM_FixedRotateTranslate(benchmark::State& state) {
    constexpr int count = 1024;
    std::vector<int16_t> points(3 * count);
    for (int i = 0; i < 3 * count; i++) points[size_t(i)] = int16_t((i * 7919) % 30000 - 15000);
    std::vector<int32_t> out(3 * count);
    // With 4096 as one, this turns by about 30 degrees: 3547 / 4096 is 0.866 and 2048 / 4096 is
    // 0.5.
    SetFixedMatrix(3547, -2048, 0, 2048, 3547, 0, 0, 0, 4096);
    SetFixedTranslation(100000, -2000, 512);
    for (auto _ : state) {
        for (int i = 0; i < count; i++) {
            SetFixedVector(points[size_t(3 * i)], points[size_t(3 * i + 1)], points[size_t(3 * i + 2)]);
            FixedRotateTranslate(&out[size_t(3 * i)]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FixedRotateTranslate);

void BM_ArcTan2(benchmark::State& state) {
    constexpr int count = 4096;
    std::vector<int32_t> xs(count), zs(count);
    for (int i = 0; i < count; i++) {
        const double radians = 2 * std::numbers::pi * i / count;
        const double radius = 100.0 + (i * 37) % 100000;
        // x takes the sine and z the cosine, so the points go once round from the z axis: i = 0
        // gives (0, 100) and i = 1024 gives (37988, 0).
        xs[size_t(i)] = int32_t(std::lround(std::sin(radians) * radius));
        zs[size_t(i)] = int32_t(std::lround(std::cos(radians) * radius));
    }
    for (auto _ : state) {
        int32_t sum = 0;
        for (int i = 0; i < count; i++) sum += ArcTan2(xs[size_t(i)], zs[size_t(i)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArcTan2);

void BM_MatrixFromAngles(benchmark::State& state) {
    FillSineTable();
    constexpr int count = 256;
    std::vector<ANGLES> angles(count);
    for (int i = 0; i < count; i++)
        angles[size_t(i)] = {int16_t((i * 97) & ANGLE_MASK), int16_t((i * 1499) & ANGLE_MASK),
                             int16_t((i * 3011) & ANGLE_MASK)};
    MATRIX m;
    for (auto _ : state) {
        for (const ANGLES& a : angles) {
            MatrixFromAngles(&m, &a);
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MatrixFromAngles);

}  // namespace
