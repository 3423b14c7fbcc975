// The maths library: the angle tables, fixed point, the integer root, block copies, cycle
// counts and the floating-point mode.
#include "platform/maths.h"

#include <x86intrin.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "platform/file.h"
#include "platform/general.h"

float SineTable[SINE_TABLE_ENTRIES];
int SineTableReady;

FIXED_MATRIX FixedMatrix;
int32_t FixedVector[3];
int32_t FixedTranslation[3];

int32_t CycleCount;
int32_t CycleCountStart;

// ---- The arctangent table, built by the compiler ---------------------------------------------

// Euler's series for the arctangent: each term is at most half the one before for ratios up to
// 1, and it needs nothing a constant expression cannot do.
static constexpr double ComputeArcTan(double t) {
    const double ratio = t * t / (1.0 + t * t);
    double term = t / (1.0 + t * t);
    double sum = term;
    for (int n = 1; n < 80; n++) {
        term *= ratio * (2.0 * n) / (2.0 * n + 1.0);
        sum += term;
    }
    return sum;
}

static constexpr std::array<int16_t, ARCTAN_TABLE_ENTRIES> BuildArcTanTable() {
    std::array<int16_t, ARCTAN_TABLE_ENTRIES> table{};
    for (int i = 0; i < ARCTAN_TABLE_ENTRIES; i++) {
        const double angle = ComputeArcTan(i / 1024.0) * ANGLE_FULL_TURN / (2.0 * std::numbers::pi);
        table[size_t(i)] = int16_t(angle + 0.5);
    }
    return table;
}

constexpr std::array<int16_t, ARCTAN_TABLE_ENTRIES> ArcTanTable = BuildArcTanTable();

static constexpr bool IsRising(const std::array<int16_t, ARCTAN_TABLE_ENTRIES>& table) {
    for (size_t i = 1; i < table.size(); i++)
        if (table[i] < table[i - 1]) return false;
    return true;
}
static_assert(ArcTanTable[0] == 0 && ArcTanTable[1024] == 512 && IsRising(ArcTanTable));

// ---- The sine table ----------------------------------------------------------------------------

float ComputeSineEntry(int index) {
    return float(std::sin(2.0 * std::numbers::pi * index / SINE_FILE_ENTRIES));
}

static void ComputeSineTable() {
    for (int i = 0; i < SINE_FILE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i);
}

// Every value must be a sine: finite and within -1..1, or the angles built on it would overflow.
static bool DecodeSineFile(const uint8_t* bytes, float* table) {
    for (int i = 0; i < SINE_FILE_ENTRIES; i++) {
        const uint8_t* b = bytes + 4 * i;
        const uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        table[i] = std::bit_cast<float>(bits);
        if (!(table[i] >= -1.0f && table[i] <= 1.0f)) return false;
    }
    return true;
}

// The file goes into a buffer of its own first, so a file of the wrong size or with values no
// sine has never overwrites part of a good table. The game cannot play with a zero table, so a
// first load that fails computes one, and says so in the log.
int32_t LoadSineTable() {
    static uint8_t bytes[SINE_FILE_BYTES];
    static float decoded[SINE_FILE_ENTRIES];
    int32_t length = LoadFileInto(SINE_FILE_NAME, bytes, sizeof bytes);
    const bool whole = length == SINE_FILE_BYTES;
    if (whole && DecodeSineFile(bytes, decoded)) {
        CopyBytes(SineTable, decoded, sizeof decoded);
        SineTableReady = 1;
    } else {
        WriteDebugLog(whole ? "LoadSineTable: FSIN.DAT holds values outside -1..1; it is not used"
                            : "LoadSineTable: FSIN.DAT missing or not 16384 bytes");
        if (!SineTableReady) ComputeSineTable();
        SineTableReady = 1;
        length = 0;
    }
    CopyBytes(SineTable + SINE_FILE_ENTRIES, SineTable, ANGLE_RIGHT * sizeof(float));
    return length;
}

// ---- The arctangent ------------------------------------------------------------------------

// The smaller magnitude over the larger, to the nearest 1/1024 with ties up. Worked in 64 bits
// so that magnitudes up to 2^31 fit beside the factor 1024.
static int GetRatioIndex(int64_t smaller, int64_t larger) { return int((smaller * 1024 + larger / 2) / larger); }

int32_t ArcTan2(int32_t x, int32_t z) {
    if (x == 0 && z == 0) return 0;
    const int64_t ax = std::abs(int64_t(x));
    const int64_t az = std::abs(int64_t(z));
    if (az > ax) {
        const int a = ArcTanTable[size_t(GetRatioIndex(ax, az))];
        if (x >= 0) return z > 0 ? a : 2048 - a;
        return z > 0 ? (ANGLE_FULL_TURN - a) & ANGLE_MASK : 2048 + a;
    }
    const int a = ArcTanTable[size_t(GetRatioIndex(az, ax))];
    if (x >= 0) return z > 0 ? 1024 - a : 1024 + a;
    return z > 0 ? 3072 + a : 3072 - a;
}

// ---- Fixed point ---------------------------------------------------------------------------

void SetFixedMatrix(int16_t m00, int16_t m01, int16_t m02, int16_t m10, int16_t m11, int16_t m12, int16_t m20,
                    int16_t m21, int16_t m22) {
    FixedMatrix = {{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}};
}

void SetFixedVector(int16_t x, int16_t y, int16_t z) {
    FixedVector[0] = x;
    FixedVector[1] = y;
    FixedVector[2] = z;
}

void SetFixedTranslation(int32_t x, int32_t y, int32_t z) {
    FixedTranslation[0] = x;
    FixedTranslation[1] = y;
    FixedTranslation[2] = z;
}

// Three products of 16-bit values can pass 2^31 together, so the row sums are 64-bit; the
// result is taken back to 32 bits, wrapping only if the translation itself is near the limit.
void FixedRotateTranslate(int32_t* out) {
    for (int r = 0; r < 3; r++) {
        int64_t sum = 0;
        for (int c = 0; c < 3; c++) sum += int64_t(FixedMatrix.m[r][c]) * FixedVector[c];
        out[r] = int32_t(((sum + 2048) >> 12) + FixedTranslation[r]);
    }
}

// ---- The integer square root ---------------------------------------------------------------

// Bisection between the powers of two that bracket the root; the squares are 64-bit, so every
// non-negative 32-bit n is in range.
int32_t IntSqrt(int32_t n) {
    if (n <= 0) return 0;
    if (n <= 3) return 1;
    const int top = std::bit_width(uint32_t(n)) - 1;
    int64_t low = 0, high = n;
    if (top >= 4) {
        low = int64_t(1) << (top >> 1);
        high = low << 1;
    }
    for (;;) {
        const int64_t mid = (low + high) >> 1;
        if (mid == low) return int32_t(mid);
        const int64_t square = mid * mid;
        if (square == n) return int32_t(mid);
        (square < n ? low : high) = mid;
    }
}

// ---- Memory and timing ---------------------------------------------------------------------

void CopyBytes(void* destination, const void* source, uint32_t count) {
    uint32_t words = count / 4;
    std::memcpy(destination, source, size_t(words) * 4);
    std::memcpy(static_cast<uint8_t*>(destination) + words * 4, static_cast<const uint8_t*>(source) + words * 4,
                count - words * 4);
}

void StartCycleCount() { CycleCountStart = int32_t(uint32_t(__rdtsc())); }

// The 15 takes off the cost of reading the counter twice.
void StopCycleCount() { CycleCount = int32_t(uint32_t(__rdtsc()) - uint32_t(CycleCountStart) - 15u); }

// ---- The floating-point mode ---------------------------------------------------------------

// x86-64 float arithmetic is single precision already, so the fast mode is only the rounding.
void SetFastFPU() { ReapplyFastFPU(); }

void ReapplyFastFPU() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TOWARDZERO);
}

void RestoreFPU() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
}

int32_t ConvertInCurrentMode(float value) { return int32_t(std::lrint(value)); }
