// The kit's sounds. Loops last a whole number of cycles of every tone in them, so they join
// without a click; noise comes from a seeded generator of our own.
#include "datakit/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "eax/directsound.h"

namespace {

// Builds a set of wave files and the sample lists that name them. A table of recipes pairs each
// wave file with a generator function; WriteSoundFiles sizes a float buffer, lets the generator
// fill it, scales it to a common peak, encodes it as a RIFF image and writes it. Where a speech
// synthesizer is installed, spoken remarks then replace the synthesized ones, and the lists are
// written last. Generators keep their oscillator phase, noise and filter state in locals, so no
// sound depends on another or on their order.
constexpr double TWO_PI = 6.283185307179586;

// Appends the low bytes of value, least significant first, as RIFF wants them: 11025 (0x2b11) in 4
// bytes becomes 11 2b 00 00. Higher bytes are dropped, which is how a negative sample cast to
// uint32_t comes out as two's complement.
void PutWord(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(char(value >> (8 * i)));
}

// ---- Building blocks ----

double Fraction(double x) { return x - std::floor(x); }
// The oscillators take a phase in cycles, not radians or seconds, so callers pass pitch * t, or a
// running sum where the pitch moves. Saw climbs from -1 to just under 1 in each cycle.
double Saw(double cycles) { return 2.0 * Fraction(cycles) - 1.0; }
// width is the part of the cycle spent high: at 0.2 the output is 1 for a fifth of it and -1 for
// the rest.
double Pulse(double cycles, double width) { return Fraction(cycles) < width ? 1.0 : -1.0; }
double Sine(double cycles) { return std::sin(TWO_PI * cycles); }

// A linear congruential generator whose modulus is the natural wrap of uint32_t; a wider state
// type would change every noise sound. Each generator makes its own from a fixed seed, so its
// sequence repeats from run to run.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed) {}
    // Takes the top 24 bits, since the low bits of such a generator repeat after short periods.
    // The result lies in -1 up to just under 1: 0 gives -1, and 0xffffff gives 16777215 / 8388608
    // - 1.
    double Next() {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1 << 23) - 1.0;
    }

private:
    uint32_t state;
};

// A two-pole resonator: noise through it becomes a band around the centre.
class Band {
public:
    // The poles sit at radius r and at the angle of centre. Any width above 0 keeps r below 1, so
    // the ringing dies away; a wider band means a smaller r and a shorter ring. A width of 300 at
    // 22050 Hz gives r of about 0.918 and a gain of about 0.082.
    Band(double centre, double width, int rate) {
        double r = std::exp(-TWO_PI * width / rate);
        a1 = 2.0 * r * std::cos(TWO_PI * centre / rate);
        a2 = -r * r;
        gain = 1.0 - r;
    }
    // Each output feeds back the two before it, so samples have to be passed in order, one call
    // each. y2 must take y1's old value before y1 is overwritten.
    double Step(double x) {
        double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    // The last two outputs start at zero, so assigning a new Band also silences the old one's
    // ringing, as Remark does at every syllable.
    double a1, a2, gain, y1 = 0, y2 = 0;
};

class LowPass {
public:
    // The weight a lies between 0 and 1 for a positive cutoff and grows with it: 1800 Hz at 11025
    // Hz gives about 0.64.
    LowPass(double cutoff, int rate) : a(1.0 - std::exp(-TWO_PI * cutoff / rate)) {}
    // Moves y part of the way to the input and returns it; the assignment is the filter's memory,
    // so a second call for the same sample would advance it twice.
    double Step(double x) { return y += a * (x - y); }

private:
    double a, y = 0;
};

// Scales the sound to a common peak so that the volumes in the lists mean the same for all.
void Normalise(std::vector<float>& samples, double peak) {
    // Finds the largest magnitude first, then scales in a second pass, upward as well as down.
    // Generators may therefore exceed 1 or stay very quiet.
    double highest = 0;
    for (float s : samples) highest = std::fmax(highest, std::fabs(double(s)));
    // Silence, or an empty buffer, has no peak to scale by and would divide by zero.
    if (highest <= 0) return;
    for (float& s : samples) s = float(double(s) * peak / highest);
}

// ---- The sounds: each fills count samples at rate ----

using Generator = void (*)(std::vector<float>& out, int rate);

// An engine: sawtooth and pulse a fifth and an octave apart, at a pitch of base Hz.
void Engine(std::vector<float>& out, int rate, double base, double width) {
    // The pulse runs at half of base and the second saw at one and a half times it. For a loop of
    // 0.5 s to hold whole cycles of all three, base has to be a multiple of 4: 112 gives 56, 28
    // and 84 cycles.
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        out[i] = float(0.5 * Saw(base * t) + 0.3 * Pulse(base * 0.5 * t, width) + 0.2 * Saw(base * 1.5 * t));
    }
}
void EngineLow(std::vector<float>& out, int rate) { Engine(out, rate, 112.0, 0.3); }
void EngineMid(std::vector<float>& out, int rate) { Engine(out, rate, 164.0, 0.4); }
void EngineHigh(std::vector<float>& out, int rate) { Engine(out, rate, 220.0, 0.25); }

void Idle(std::vector<float>& out, int rate) {
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        // The throb swings the level between 0.5 and 1 eight times a second. Half a second holds 4
        // throbs, 20 pulses and 40 saw cycles.
        double throb = 0.75 + 0.25 * Sine(8.0 * t);
        out[i] = float(throb * (0.6 * Pulse(40.0 * t, 0.2) + 0.4 * Saw(80.0 * t)));
    }
}

void Screech(std::vector<float>& out, int rate) {
    Noise noise(0x5c2ee1u);
    Band band(2600.0, 300.0, rate);
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        // The resonator's output is weak, hence the factor 8; Normalise brings the sum back into
        // range. The inner sine shifts the tone's phase by at most 0.002 of a cycle, a slight
        // waver.
        out[i] = float(band.Step(noise.Next()) * 8.0 + 0.25 * Sine(1800.0 * t + 0.002 * Sine(12.0 * t)));
    }
}

// A wail rising and falling once a second, the phase summed so the sweep is smooth.
void Siren(std::vector<float>& out, int rate) {
    double cycles = 0;
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        // A triangle: 0 at the start of each second, 1 at its middle and back to 0. The pitch thus
        // runs 600, 1200, 600 Hz and averages 900, so one second adds up to about 900 cycles and
        // the loop closes.
        double sweep = 1.0 - std::fabs(2.0 * Fraction(t) - 1.0);
        cycles += (600.0 + 600.0 * sweep) / rate;
        out[i] = float(0.7 * Sine(cycles) + 0.3 * Pulse(cycles, 0.5));
    }
}

void SirenTwoTone(std::vector<float>& out, int rate) {
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        // The pitch changes every quarter second. Both pitches are multiples of 4, so the phase is
        // a whole number at each change (175 against 235 cycles at 0.25 s) and the switch makes no
        // jump.
        double pitch = Fraction(2.0 * t) < 0.5 ? 700.0 : 940.0;
        out[i] = float(Pulse(pitch * t, 0.5) * 0.6 + Sine(pitch * t) * 0.4);
    }
}

// Two pulses of equal strength. Over half a second the pitches used below give whole cycles: 175
// and 220, or 200 and 250.
void Chord(std::vector<float>& out, int rate, double low, double high) {
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        out[i] = float(0.5 * Pulse(low * t, 0.45) + 0.5 * Pulse(high * t, 0.45));
    }
}
void Horn(std::vector<float>& out, int rate) { Chord(out, rate, 350.0, 440.0); }
void TrafficHorn(std::vector<float>& out, int rate) { Chord(out, rate, 400.0, 500.0); }

// Noise under a falling envelope, darkened by a low pass.
void Burst(std::vector<float>& out, int rate, uint32_t seed, double cutoff, double decay) {
    Noise noise(seed);
    LowPass filter(cutoff, rate);
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        // The envelope is applied after the filter, so the fade does not pass through the filter's
        // memory. With Crash's decay of 6, the level at 0.6 s is exp(-3.6), about 0.03, so the cut
        // at the end is faint.
        out[i] = float(filter.Step(noise.Next()) * std::exp(-t * decay));
    }
}
void Crash(std::vector<float>& out, int rate) { Burst(out, rate, 0xc7a5u, 1800.0, 6.0); }

void Smash(std::vector<float>& out, int rate) {
    Noise noise(0x61a55u);
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        // Three high partials for the glass-like ring. The highest, 5930 Hz, needs a rate above
        // 11860 Hz, which the recipe's 22050 meets.
        double ring = Sine(3100.0 * t) + 0.7 * Sine(4270.0 * t) + 0.5 * Sine(5930.0 * t);
        out[i] = float((0.6 * noise.Next() + 0.3 * ring) * std::exp(-t * 9.0));
    }
}

void Thud(std::vector<float>& out, int rate) {
    Noise noise(0x7bd);
    LowPass filter(400.0, rate);
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        // The low pass takes away much of the noise's strength, so it is doubled to stand beside
        // the 80 Hz tone.
        out[i] = float((Sine(80.0 * t) + 2.0 * filter.Step(noise.Next())) * std::exp(-t * 18.0));
    }
}

void Knock(std::vector<float>& out, int rate) {
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        out[i] = float((Sine(300.0 * t) + 0.4 * Sine(730.0 * t)) * std::exp(-t * 30.0));
    }
}

// Partials that are no harmonics of each other ring like struck metal.
void Clang(std::vector<float>& out, int rate) {
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        // The higher partials fade faster: after half a second the lowest is at about 0.14 of its
        // start, the highest at about 0.01.
        out[i] = float((Sine(520.0 * t) * std::exp(-t * 4.0) + 0.7 * Sine(1340.0 * t) * std::exp(-t * 6.0) +
                        0.5 * Sine(2210.0 * t) * std::exp(-t * 9.0)));
    }
}

// There is no envelope, because the master list plays this with /LOOP and a fade would be heard
// again on each pass.
void Rain(std::vector<float>& out, int rate) {
    Noise noise(0x4a1u);
    LowPass filter(2500.0, rate);
    for (float& s : out) s = float(filter.Step(noise.Next()));
}

void Thunder(std::vector<float>& out, int rate) {
    Noise noise(0x7d0u);
    // Two equal low passes in series cut the highs twice as steeply as one, leaving a rumble.
    LowPass first(150.0, rate), second(150.0, rate);
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        // A quick swell times a slower fade, which peaks at about 0.11 s and is 0 at the first
        // sample.
        double envelope = (1.0 - std::exp(-t * 20.0)) * std::exp(-t * 2.5);
        out[i] = float(second.Step(first.Step(noise.Next())) * envelope);
    }
}

// Beeps of pitch Hz, each long seconds with gaps as long, count of them.
void Beeps(std::vector<float>& out, int rate, double pitch, double length, int count) {
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        // One beep and its gap fill 2 * length, so the whole part counts beeps and the fraction
        // tells sound from gap. With length 0.08 and count 3, t = 0.2 gives 1.25, the second beep
        // sounding; t = 0.5 gives beep 3, which is silent.
        int beep = int(t / (2.0 * length));
        bool on = beep < count && Fraction(t / (2.0 * length)) < 0.5;
        out[i] = on ? float(Sine(pitch * t)) : 0.0f;
    }
}
// In these and in the speech cues, pitch * length is a whole number (880 * 0.15 = 132), so each
// beep starts and stops at a zero crossing. A new pitch or length should keep that.
void Beep(std::vector<float>& out, int rate) { Beeps(out, rate, 880.0, 0.15, 1); }
void BeepHigh(std::vector<float>& out, int rate) { Beeps(out, rate, 1760.0, 0.4, 1); }
void Click(std::vector<float>& out, int rate) { Beeps(out, rate, 1200.0, 0.05, 1); }
void Pips1(std::vector<float>& out, int rate) { Beeps(out, rate, 1000.0, 0.08, 1); }
void Pips2(std::vector<float>& out, int rate) { Beeps(out, rate, 1000.0, 0.08, 2); }
void Pips3(std::vector<float>& out, int rate) { Beeps(out, rate, 1000.0, 0.08, 3); }
void Pips4(std::vector<float>& out, int rate) { Beeps(out, rate, 1000.0, 0.08, 4); }

void Back(std::vector<float>& out, int rate) {
    double cycles = 0;
    for (size_t i = 0; i < out.size(); i++) {
        // Here t is the part of the file played, 0 to 1, not seconds. The pitch falls from 800 to
        // 400 Hz whatever the length, and the phase is summed so that it glides.
        double t = double(i) / double(out.size());
        cycles += (800.0 - 400.0 * t) / rate;
        out[i] = float(Sine(cycles));
    }
}

void Buzz(std::vector<float>& out, int rate) {
    for (size_t i = 0; i < out.size(); i++) out[i] = float(Pulse(150.0 * double(i) / rate, 0.5));
}

void Chime(std::vector<float>& out, int rate) {
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        // The second note enters at 0.3 s, when 660 Hz has made 198 whole cycles, so it begins at
        // zero without a click. Its fade counts from its own start.
        double second = t < 0.3 ? 0.0 : Sine(660.0 * t) * std::exp(-(t - 0.3) * 5.0);
        out[i] = float(0.5 * Sine(880.0 * t) * std::exp(-t * 5.0) + 0.5 * second);
    }
}

// A speech line stands in as its own pattern of beeps: the cue number as the count and a
// pitch of its own, so lines can be told apart by ear and by their zero crossings.
void SpeechCue(std::vector<float>& out, int rate, int cue) { Beeps(out, rate, 500.0 + 60.0 * cue, 0.05, cue + 1); }

// The police radio: a squelch of noise, then a chirp.
void Radio(std::vector<float>& out, int rate, int call) {
    Noise noise(0x7ad10u + uint32_t(call));
    Band band(1800.0, 900.0, rate);
    for (size_t i = 0; i < out.size(); i++) {
        double t = double(i) / rate;
        // The noise stops at 0.12 s, leaving a short gap before the chirp at 0.15 s.
        double squelch = t < 0.12 ? band.Step(noise.Next()) * 6.0 : 0.0;
        // The gate opens for the first half of each eighth of a second, so in a file of 0.5 s the
        // chirp sounds from 0.15 to 0.1875, 0.25 to 0.3125 and 0.375 to 0.4375 s. The call number
        // sets the pitch: 700, 850, 1000 or 1150 Hz.
        double chirp = t >= 0.15 && Fraction(t * 8.0) < 0.5 ? Sine((700.0 + 150.0 * call) * t) : 0.0;
        out[i] = float(squelch + 0.8 * chirp);
    }
}

// A remark of the mission's speech bank without a speech synthesizer: a voiced buzz at a
// speaking pitch through two formants, one vowel a syllable, so a line sounds like talk in
// the radio's band. Line n has 3 + n % 4 syllables.
const double VowelFormants[5][2] = {{730, 1090}, {530, 1840}, {270, 2290}, {570, 840}, {300, 870}};

void Remark(std::vector<float>& out, int rate, int line) {
    const int syllables = 3 + line % 4;
    const double syllable = double(out.size()) / rate / syllables;
    double phase = 0;
    int current = -1;
    // Band has no default constructor, so these are placeholders. current starts at -1, so the
    // first sample replaces both before either is stepped.
    Band first(0, 1, rate), second(0, 1, rate);
    for (size_t i = 0; i < out.size(); i++) {
        const double t = double(i) / rate;
        // The limit keeps rounding near the end of the buffer from opening a syllable past the
        // last.
        const int k = std::min(int(t / syllable), syllables - 1);
        if (k != current) {
            const double* vowel = VowelFormants[(line * 7 + k * 3) % 5];
            first = Band(vowel[0], 90.0, rate);
            second = Band(vowel[1], 120.0, rate);
            current = k;
        }
        const double within = t / syllable - k;
        // A slow swing of 25 Hz either way over the line, and a drop of 20 Hz within each
        // syllable. As the pitch keeps moving, the phase is summed and not computed from t.
        const double pitch = 120.0 + 25.0 * Sine(0.5 * t) - 20.0 * within;
        phase += pitch / rate;
        // A short pulse at the start of each cycle. 0.1 * 1 - 0.9 * 0.11 is about 0, so the source
        // has almost no constant offset to push the resonators off centre.
        const double glottis = Fraction(phase) < 0.1 ? 1.0 : -0.11;
        // The half sine is zero at both ends of a syllable, which hides the change of resonators
        // there. The last 15 percent is lowered further to part the syllables.
        const double envelope = std::sin(3.14159265358979 * within) * (within < 0.85 ? 1.0 : 0.3);
        out[i] = float((first.Step(glottis) * 3.0 + second.Step(glottis) * 2.0) * envelope);
    }
}

// Generator is a plain function pointer with no room for a line number, so the number becomes a
// template argument and each line a function of its own. The two templates below do the same for
// cues and calls.
template <int N>
void RemarkN(std::vector<float>& out, int rate) {
    Remark(out, rate, N);
}

template <int N>
void SpeechCueN(std::vector<float>& out, int rate) {
    SpeechCue(out, rate, N);
}
template <int N>
void RadioN(std::vector<float>& out, int rate) {
    Radio(out, rate, N);
}

struct WAVE_RECIPE {
    const char* file;  // under the data directory
    int rate;
    // 8 or 16; another value makes WriteWaveFile return 0 and ends the whole run.
    int bits;
    // Multiplied by rate and rounded to give the sample count.
    double seconds;
    // Gets a buffer already sized and zeroed, and fills it in place.
    Generator make;
};

// The lists further down name these files with backslashes, so a renamed file must change in both
// places. Lengths go with the generators: cue n needs (n + 1) * 0.1 s for its beeps and gaps, and
// a tone to be looped needs whole cycles.
const WAVE_RECIPE WaveRecipes[] = {
    {"SOUNDS/ENGINE.WAV", 22050, 8, 0.5, EngineLow},
    {"SOUNDS/ENGINE2.WAV", 22050, 8, 0.5, EngineMid},
    {"SOUNDS/ENGINE3.WAV", 22050, 8, 0.5, EngineHigh},
    {"SOUNDS/IDLE.WAV", 11025, 8, 0.5, Idle},
    {"SOUNDS/SCREECH.WAV", 22050, 8, 0.5, Screech},
    {"SOUNDS/SIREN.WAV", 11025, 8, 1.0, Siren},
    {"SOUNDS/SIREN2.WAV", 11025, 8, 1.0, SirenTwoTone},
    {"SOUNDS/HORN.WAV", 11025, 8, 0.5, Horn},
    {"SOUNDS/HORN2.WAV", 11025, 8, 0.5, TrafficHorn},
    {"SOUNDS/CRASH.WAV", 11025, 8, 0.6, Crash},
    {"SOUNDS/SMASH.WAV", 22050, 8, 0.4, Smash},
    {"SOUNDS/THUD.WAV", 22050, 8, 0.25, Thud},
    {"SOUNDS/KNOCK.WAV", 22050, 8, 0.2, Knock},
    {"SOUNDS/CLANG.WAV", 22050, 16, 0.5, Clang},
    {"SOUNDS/RAIN.WAV", 11025, 8, 1.0, Rain},
    {"SOUNDS/THUNDER.WAV", 11025, 8, 1.0, Thunder},
    {"SOUNDS/BEEP.WAV", 11025, 16, 0.15, Beep},
    {"SOUNDS/BEEPHI.WAV", 11025, 16, 0.4, BeepHigh},
    {"SOUNDS/CLICK.WAV", 11025, 8, 0.05, Click},
    {"SOUNDS/BACK.WAV", 11025, 8, 0.12, Back},
    {"SOUNDS/BUZZ.WAV", 11025, 8, 0.25, Buzz},
    {"SOUNDS/PIPS1.WAV", 11025, 8, 0.2, Pips1},
    {"SOUNDS/PIPS2.WAV", 11025, 8, 0.35, Pips2},
    {"SOUNDS/PIPS3.WAV", 11025, 8, 0.5, Pips3},
    {"SOUNDS/PIPS4.WAV", 11025, 8, 0.65, Pips4},
    {"SOUNDS/MESSAGE.WAV", 11025, 8, 0.8, Chime},
    {"SOUNDS/RADIO0.WAV", 11025, 8, 0.5, RadioN<0>},
    {"SOUNDS/RADIO1.WAV", 11025, 8, 0.5, RadioN<1>},
    {"SOUNDS/RADIO2.WAV", 11025, 8, 0.5, RadioN<2>},
    {"SOUNDS/RADIO3.WAV", 11025, 8, 0.5, RadioN<3>},
    {"SOUNDS/SPEECH/CUE0.WAV", 11025, 8, 0.1, SpeechCueN<0>},
    {"SOUNDS/SPEECH/CUE1.WAV", 11025, 8, 0.2, SpeechCueN<1>},
    {"SOUNDS/SPEECH/CUE2.WAV", 11025, 8, 0.3, SpeechCueN<2>},
    {"SOUNDS/SPEECH/CUE3.WAV", 11025, 8, 0.4, SpeechCueN<3>},
    {"SOUNDS/SPEECH/CUE4.WAV", 11025, 8, 0.5, SpeechCueN<4>},
    {"SOUNDS/SPEECH/CUE5.WAV", 11025, 8, 0.6, SpeechCueN<5>},
    {"SOUNDS/SPEECH/CUE6.WAV", 11025, 8, 0.7, SpeechCueN<6>},
    {"SOUNDS/SPEECH/CUE7.WAV", 11025, 8, 0.8, SpeechCueN<7>},
    {"SOUNDS/SPEECH/CUE8.WAV", 11025, 8, 0.9, SpeechCueN<8>},
    {"SOUNDS/SPEECH/REMARK0.WAV", 11025, 8, 0.9, RemarkN<0>},
    {"SOUNDS/SPEECH/REMARK1.WAV", 11025, 8, 1.1, RemarkN<1>},
    {"SOUNDS/SPEECH/REMARK2.WAV", 11025, 8, 1.3, RemarkN<2>},
    {"SOUNDS/SPEECH/REMARK3.WAV", 11025, 8, 1.5, RemarkN<3>},
    {"SOUNDS/SPEECH/REMARK4.WAV", 11025, 8, 0.9, RemarkN<4>},
    {"SOUNDS/SPEECH/REMARK5.WAV", 11025, 8, 1.1, RemarkN<5>},
    {"SOUNDS/SPEECH/REMARK6.WAV", 11025, 8, 1.3, RemarkN<6>},
    {"SOUNDS/SPEECH/REMARK7.WAV", 11025, 8, 1.5, RemarkN<7>},
    {"SOUNDS/SPEECH/REMARK8.WAV", 11025, 8, 0.9, RemarkN<8>},
};

// What the mission bank's remarks say, for a speech synthesizer where one is installed: 0..2
// the damage remarks, 3 and 5 lose-tail lines, 4 and 6..8 radio chatter.
const char* const RemarkTexts[9] = {
    "Easy on the paintwork.",        "That is going to leave a mark.", "You call that driving?",
    "Lose them, now!",               "All units, suspect heading north.", "Get off the main road.",
    "Dispatch, we have a runner.",   "Copy that, closing in.",         "Ten four, in pursuit.",
};

// ---- The lists ----

// master.dss: the numbers are fixed by use: 0 engine, 3 impacts, 6 tyres, 7 and 33 sirens,
// 10 the player's horn, 11 a traffic car's horn, 16 and 17 the countdown, 21 rain, 22 thunder,
// 25..27 head-on horns, 28..31 the objects knocked over, 34 the engine at idle. The others
// vary those sounds.
const std::vector<SAMPLE_LIST_LINE> MasterList = {
    {"SOUNDS\\ENGINE.WAV", "/LOOP"},                 // 0
    {"SOUNDS\\ENGINE2.WAV", "/LOOP"},                // 1
    {"SOUNDS\\ENGINE3.WAV", "/LOOP"},                // 2
    {"SOUNDS\\CRASH.WAV", "/PRI=4"},                 // 3
    {"SOUNDS\\SMASH.WAV", "/PRI=6"},                 // 4
    {"SOUNDS\\CRASH.WAV", "/FREQ=8000 /PRI=4"},      // 5
    {"SOUNDS\\SCREECH.WAV", "/LOOP"},                // 6
    {"SOUNDS\\SIREN.WAV", "/LOOP"},                  // 7
    {"SOUNDS\\SIREN2.WAV", "/LOOP"},                 // 8
    {"SOUNDS\\THUD.WAV", "/FREQ=16000"},             // 9
    {"SOUNDS\\HORN.WAV", "/LOOP"},                   // 10
    {"SOUNDS\\HORN2.WAV", "/LOOP"},                  // 11
    {"SOUNDS\\SMASH.WAV", "/FREQ=30000"},            // 12
    {"SOUNDS\\CLANG.WAV", ""},                       // 13
    {"SOUNDS\\THUD.WAV", ""},                        // 14
    {"SOUNDS\\SCREECH.WAV", "/LOOP /FREQ=15000"},    // 15
    {"SOUNDS\\BEEP.WAV", "/2D /PRI=2"},              // 16
    {"SOUNDS\\BEEPHI.WAV", "/2D /PRI=2"},            // 17
    {"SOUNDS\\CLICK.WAV", "/2D"},                    // 18
    {"SOUNDS\\CLANG.WAV", "/FREQ=15000"},            // 19
    {"SOUNDS\\CRASH.WAV", "/VOL=-600"},              // 20
    {"SOUNDS\\RAIN.WAV", "/LOOP /2D /VOL=-300"},     // 21
    {"SOUNDS\\THUNDER.WAV", "/2D /PRI=3"},           // 22
    {"SOUNDS\\THUD.WAV", "/VOL=-1000"},              // 23
    {"SOUNDS\\SMASH.WAV", "/VOL=-600"},              // 24
    {"SOUNDS\\HORN2.WAV", ""},                       // 25
    {"SOUNDS\\HORN2.WAV", "/FREQ=12500"},            // 26
    {"SOUNDS\\HORN2.WAV", "/FREQ=9800"},             // 27
    {"SOUNDS\\THUD.WAV", "/FREQ=20000"},             // 28
    {"SOUNDS\\KNOCK.WAV", ""},                       // 29
    {"SOUNDS\\CLANG.WAV", ""},                       // 30
    {"SOUNDS\\THUD.WAV", ""},                        // 31
    {"SOUNDS\\SMASH.WAV", "/FREQ=18000"},            // 32
    {"SOUNDS\\SIREN2.WAV", "/LOOP"},                 // 33
    {"SOUNDS\\IDLE.WAV", "/LOOP"},                   // 34
};

// cops.dss, bank 8: the police radio's twelve calls, 0x8000..0x800b.
const std::vector<SAMPLE_LIST_LINE> CopsList = {
    {"SOUNDS\\RADIO0.WAV", "/2D"}, {"SOUNDS\\RADIO1.WAV", "/2D"}, {"SOUNDS\\RADIO2.WAV", "/2D"},
    {"SOUNDS\\RADIO3.WAV", "/2D"}, {"SOUNDS\\RADIO0.WAV", "/2D /FREQ=9000"},
    {"SOUNDS\\RADIO1.WAV", "/2D /FREQ=9000"}, {"SOUNDS\\RADIO2.WAV", "/2D /FREQ=9000"},
    {"SOUNDS\\RADIO3.WAV", "/2D /FREQ=9000"}, {"SOUNDS\\RADIO0.WAV", "/2D /FREQ=13000"},
    {"SOUNDS\\RADIO1.WAV", "/2D /FREQ=13000"}, {"SOUNDS\\RADIO2.WAV", "/2D /FREQ=13000"},
    {"SOUNDS\\RADIO3.WAV", "/2D /FREQ=13000"},
};

// TITLE.DSS: the menus' cursor and Return, leaving a screen, and the refusal.
const std::vector<SAMPLE_LIST_LINE> TitleList = {
    {"SOUNDS\\CLICK.WAV", "/2D"},
    {"SOUNDS\\BACK.WAV", "/2D"},
    {"SOUNDS\\BUZZ.WAV", "/2D"},
};

// MOTEL.DSS: 0 the cursor, 3..6 the count of new messages, 7 the message itself, which the
// motel replaces by the answer it plays.
const std::vector<SAMPLE_LIST_LINE> MotelList = {
    {"SOUNDS\\CLICK.WAV", "/2D"}, {"SOUNDS\\BACK.WAV", "/2D"},  {"SOUNDS\\BUZZ.WAV", "/2D"},
    {"SOUNDS\\PIPS1.WAV", "/2D"}, {"SOUNDS\\PIPS2.WAV", "/2D"}, {"SOUNDS\\PIPS3.WAV", "/2D"},
    {"SOUNDS\\PIPS4.WAV", "/2D"}, {"SOUNDS\\MESSAGE.WAV", "/2D"},
};

// BANK1.DSS, bank 15 when a mission loads it: the mission's remarks 0..8.
const std::vector<SAMPLE_LIST_LINE> MissionSpeechList = {
    {"SOUNDS\\SPEECH\\REMARK0.WAV", "/2D /PRI=1"}, {"SOUNDS\\SPEECH\\REMARK1.WAV", "/2D /PRI=1"},
    {"SOUNDS\\SPEECH\\REMARK2.WAV", "/2D /PRI=1"}, {"SOUNDS\\SPEECH\\REMARK3.WAV", "/2D /PRI=1"},
    {"SOUNDS\\SPEECH\\REMARK4.WAV", "/2D /PRI=1"}, {"SOUNDS\\SPEECH\\REMARK5.WAV", "/2D /PRI=1"},
    {"SOUNDS\\SPEECH\\REMARK6.WAV", "/2D /PRI=1"}, {"SOUNDS\\SPEECH\\REMARK7.WAV", "/2D /PRI=1"},
    {"SOUNDS\\SPEECH\\REMARK8.WAV", "/2D /PRI=1"},
};

// BANK0.DSS, bank 15: the interview's speech lines 0..8.
const std::vector<SAMPLE_LIST_LINE> InterviewList = {
    {"SOUNDS\\SPEECH\\CUE0.WAV", "/2D /PRI=1"}, {"SOUNDS\\SPEECH\\CUE1.WAV", "/2D /PRI=1"},
    {"SOUNDS\\SPEECH\\CUE2.WAV", "/2D /PRI=1"}, {"SOUNDS\\SPEECH\\CUE3.WAV", "/2D /PRI=1"},
    {"SOUNDS\\SPEECH\\CUE4.WAV", "/2D /PRI=1"}, {"SOUNDS\\SPEECH\\CUE5.WAV", "/2D /PRI=1"},
    {"SOUNDS\\SPEECH\\CUE6.WAV", "/2D /PRI=1"}, {"SOUNDS\\SPEECH\\CUE7.WAV", "/2D /PRI=1"},
    {"SOUNDS\\SPEECH\\CUE8.WAV", "/2D /PRI=1"},
};

struct LIST_FILE {
    const char* file;
    const std::vector<SAMPLE_LIST_LINE>* lines;
};

// Ties each file name to its lines; a list missing here is not written, though its accessor below
// would still return it.
const LIST_FILE ListFiles[] = {
    {"master.dss", &MasterList}, {"cops.dss", &CopsList},        {"TITLE.DSS", &TitleList},
    {"MOTEL.DSS", &MotelList},   {"BANK0.DSS", &InterviewList}, {"BANK1.DSS", &MissionSpeechList},
};

}  // namespace

std::string BuildWaveImage(int rate, int bits, const std::vector<float>& samples) {
    const uint32_t bytesPerSample = uint32_t(bits / 8);
    const uint32_t dataBytes = uint32_t(samples.size()) * bytesPerSample;
    std::string image = "RIFF";
    // The RIFF size counts everything after itself: "WAVE", two chunk headers of 8 bytes, the
    // format, the data and its padding. With a 16-byte format and 3 data bytes that is 4 + 8 + 16
    // + 8 + 3 + 1 = 40.
    PutWord(image, 4 + 8 + WAVE_FORMAT_CHUNK_BYTES + 8 + dataBytes + (dataBytes & 1), 4);
    image += "WAVEfmt ";
    // The six fields that follow take 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes, and the size announced
    // here has to agree with them.
    PutWord(image, WAVE_FORMAT_CHUNK_BYTES, 4);
    PutWord(image, WAVE_FORMAT_PCM, 2);
    PutWord(image, 1, 2);
    PutWord(image, uint32_t(rate), 4);
    // Bytes per second, then bytes per frame; with one channel a frame is a single sample.
    PutWord(image, uint32_t(rate) * bytesPerSample, 4);
    PutWord(image, bytesPerSample, 2);
    PutWord(image, uint32_t(bits), 2);
    image += "data";
    PutWord(image, dataBytes, 4);
    for (float s : samples) {
        // Without the limit a loud sample would wrap: 1.5 in 8 bits would be 319, stored as 63, a
        // loud click.
        double value = std::fmax(-1.0, std::fmin(1.0, double(s)));
        // 8-bit samples are unsigned around 128, so -1, 0 and 1 become 1, 128 and 255. 16-bit ones
        // are signed: -1 becomes -32767, stored as 01 80.
        if (bits == 8)
            PutWord(image, uint32_t(std::lround(value * 127.0) + 128), 1);
        else
            PutWord(image, uint32_t(int32_t(std::lround(value * 32767.0))), 2);
    }
    // RIFF chunks are padded to an even length. The data size above leaves the pad byte out, while
    // the RIFF size counts it; 11025 samples of 8 bits need one.
    if (dataBytes & 1) image.push_back('\0');
    return image;
}

static int WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code error;
    // The error is not looked at, because a directory that could not be made shows up as a failed
    // fopen.
    std::filesystem::create_directories(path.parent_path(), error);
    FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file) return 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result counts too, since buffered bytes may fail only when flushed.
    return std::fclose(file) == 0 && written ? 1 : 0;
}

int WriteWaveFile(const char* path, int rate, int bits, const std::vector<float>& samples) {
    // BuildWaveImage does not check the depth and encodes anything other than 8 as two bytes a
    // sample, so other depths are refused here.
    if (bits != 8 && bits != 16) return 0;
    return WriteFileBytes(path, BuildWaveImage(rate, bits, samples));
}

int WriteSampleList(const char* path, const std::vector<SAMPLE_LIST_LINE>& lines) {
    std::string text = "; ";
    text += std::filesystem::path(path).filename().string();
    text += ": wave file, options\r\n";
    for (const SAMPLE_LIST_LINE& line : lines) {
        text += line.file;
        // The tab is written only when options follow. An entry without options holds an empty
        // string, not a null pointer, as it is read here.
        if (*line.options) text += std::string("\t") + line.options;
        text += "\r\n";
    }
    return WriteFileBytes(path, text);
}

// With espeak-ng installed the mission's remarks are spoken; without it, or when it fails, the
// synthesized lines stay. A line is spoken into a file beside its own and replaces it only when
// the result is a wave file.
static void SpeakRemarks(const std::filesystem::path& out) {
    if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0) return;
    // The count matches RemarkTexts and the REMARK recipes; a new remark has to be added to all
    // three.
    for (int line = 0; line < 9; line++) {
        char name[48];
        std::snprintf(name, sizeof name, "SOUNDS/SPEECH/REMARK%d.WAV", line);
        const std::filesystem::path target = out / name;
        const std::string spoken = target.string() + ".spoken";
        // The path goes between single quotes in the shell command, where an apostrophe would end
        // the quoting. Such a directory keeps the synthesized lines. The texts are quoted the same
        // way, so they must hold no apostrophe either.
        if (spoken.find('\'') != std::string::npos) return;
        const std::string command =
            "espeak-ng -s 165 -w '" + spoken + "' '" + RemarkTexts[line] + "' >/dev/null 2>&1";
        char header[4] = {};
        // When the command fails the file is not opened, wave stays false, and whatever was left
        // behind is removed below.
        FILE* file = std::system(command.c_str()) == 0 ? std::fopen(spoken.c_str(), "rb") : nullptr;
        const bool wave = file && std::fread(header, 1, 4, file) == 4 && std::memcmp(header, "RIFF", 4) == 0;
        if (file) std::fclose(file);
        std::error_code error;
        // The file is closed before it is renamed or removed. The new name is in the same
        // directory, so the rename simply replaces the synthesized line.
        if (wave)
            std::filesystem::rename(spoken, target, error);
        else
            std::filesystem::remove(spoken, error);
    }
}

// Stops at the first file that cannot be written and returns 0, leaving those already written in
// place. Speaking the remarks has no say in the result.
int WriteSoundFiles(const char* outDir) {
    std::filesystem::path out = outDir;
    for (const WAVE_RECIPE& recipe : WaveRecipes) {
        std::vector<float> samples(size_t(std::lround(recipe.seconds * recipe.rate)));
        recipe.make(samples, recipe.rate);
        // A peak of 0.8 leaves some headroom: in 8 bits the loudest sample lies at 26 or 230.
        Normalise(samples, 0.8);
        if (!WriteWaveFile((out / recipe.file).string().c_str(), recipe.rate, recipe.bits, samples)) return 0;
    }
    // Must follow the recipes, which create the directory the spoken files go to and would
    // otherwise overwrite them with the synthesized lines.
    SpeakRemarks(out);
    for (const LIST_FILE& list : ListFiles)
        if (!WriteSampleList((out / list.file).string().c_str(), *list.lines)) return 0;
    return 1;
}

// These return the very vectors WriteSoundFiles writes from, so a test compares against the same
// lines. They are built during static initialization, so another file's static initializer should
// not rely on them.
const std::vector<SAMPLE_LIST_LINE>& MasterSampleList() { return MasterList; }
const std::vector<SAMPLE_LIST_LINE>& CopsSampleList() { return CopsList; }
const std::vector<SAMPLE_LIST_LINE>& TitleSampleList() { return TitleList; }
const std::vector<SAMPLE_LIST_LINE>& MotelSampleList() { return MotelList; }
const std::vector<SAMPLE_LIST_LINE>& InterviewSampleList() { return InterviewList; }
const std::vector<SAMPLE_LIST_LINE>& MissionSpeechSampleList() { return MissionSpeechList; }
