/*
 * Generates repeatable test signals and measures audio buffers. The noise, drum and speech makers
 * draw from seeded generators, so the same arguments give the same samples. The drum and speech
 * clips end in one normalising step that reads level through truePeak, the measure tests can apply
 * to an output. Ranged measures share one convention, a negative count meaning up to the end of
 * the buffer, and the two spectral measures work on the same windowed power spectrum.
 */
#include "tests/support/Signals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace tavo::test
{
namespace
{
// Clips a range to the buffer. With 1000 samples, start 900 and count 200 give 100, a count of -1
// also gives 100, and start 1200 gives 0.
int resolveCount (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    const auto available = juce::jmax (0, buffer.getNumSamples() - start);
    return count < 0 ? available : juce::jmin (count, available);
}

// In-place radix-2 transform; the size is a power of two.
void fft (std::vector<std::complex<double>>& data)
{
    const auto n = data.size();
    // Puts the data in bit-reversed order, which the in-place passes below need. For n = 8, j runs
    // through 4, 2, 6, 1, 5, 3, 7 as i counts up from 1; swapping only when i < j keeps a pair
    // from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        // Adds one to j with the carry running from the top bit downwards: set bits are cleared
        // until a clear one is found, and that one is set.
        auto bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }
    // Each pass joins pairs of finished transforms of len / 2 into one of len, so the passes must
    // run from the shortest length up.
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const auto angle = -2.0 * juce::MathConstants<double>::pi / static_cast<double> (len);
        const std::complex<double> step (std::cos (angle), std::sin (angle));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                // Both inputs are read before either is overwritten, as the results go back to the
                // same two places.
                const auto u = data[i + k];
                const auto v = data[i + k + len / 2] * w;
                data[i + k] = u + v;
                data[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Magnitudes squared of the Hann-windowed spectrum; bin spacing sampleRate / size.
std::vector<double> powerSpectrum (const juce::AudioBuffer<float>& buffer, int channel, int start, int count)
{
    // The transform takes the largest power of two that fits, from the start of the range: 1000
    // samples give a size of 512 and the other 488 are ignored.
    count = resolveCount (buffer, start, count);
    size_t size = 1;
    while (size * 2 <= static_cast<size_t> (count))
        size *= 2;
    std::vector<std::complex<double>> data (size);
    const auto* samples = buffer.getReadPointer (channel, start);
    for (size_t i = 0; i < size; ++i)
    {
        // The window fades both ends towards zero, so a tone that does not fit a whole number of
        // cycles leaks less into distant bins.
        const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * static_cast<double> (i)
                                                  / static_cast<double> (size));
        data[i] = samples[i] * window;
    }
    fft (data);
    // For real input the upper half mirrors the lower, so only the bins below half the sample rate
    // are kept. Nothing is divided by the size, so powers compare only between ranges with the
    // same transform size.
    std::vector<double> power (size / 2);
    for (size_t i = 0; i < power.size(); ++i)
        power[i] = std::norm (data[i]);
    return power;
}

// Rounds down: 0.015 s at 44100 Hz is 661.5 and gives 661 samples.
int samplesOf (double seconds, double sampleRate) { return static_cast<int> (seconds * sampleRate); }

// Scales to a true peak of -1 dBFS: the headroom a mastered clip leaves, read
// as the output is read.
void normaliseToMinusOneDb (juce::AudioBuffer<float>& buffer)
{
    // One gain for all channels keeps their balance. A true peak of 0.5 is raised by about 1.78 to
    // reach 0.891. Silence is left as it is, since there is no peak to divide by.
    const auto largest = truePeak (buffer);
    if (largest > 0.0f)
        buffer.applyGain (juce::Decibels::decibelsToGain (-1.0f) / largest);
}

// A two-pole resonance with unity gain at 0 Hz, so a cascade of them shapes a
// spectrum the way the formants of a voice do.
struct Formant
{
    // The last two outputs. They carry over from call to call, so the frequency can move sample by
    // sample without restarting the resonance.
    double y1 = 0.0, y2 = 0.0;

    double process (double x, double hz, double bandwidthHz, double sampleRate)
    {
        // The pole radius, below 1 for a positive bandwidth, which keeps the filter stable. A
        // wider band gives a smaller radius and a faster decay: 80 Hz at 48 kHz gives about
        // 0.9948.
        const auto r = std::exp (-juce::MathConstants<double>::pi * bandwidthHz / sampleRate);
        const auto a1 = 2.0 * r * std::cos (2.0 * juce::MathConstants<double>::pi * hz / sampleRate);
        const auto a2 = -r * r;
        // The input factor 1 - a1 - a2 gives the unity gain at 0 Hz: for a constant input x, y = x
        // solves the equation.
        const auto y = (1.0 - a1 - a2) * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// 4x reconstruction filter: for each of the three points between two samples,
// a Kaiser-windowed sinc over the 32 samples on either side (flat to about
// 22 kHz at 48 kHz, ripple far below 0.01 dB), scaled to sum to 1.
constexpr int oversampling = 4, reach = 32;
using Phases = std::array<std::array<float, 2 * reach>, oversampling - 1>;

// Sums the power series, whose k-th term is ((x / 2)^k / k!) squared. For the argument of 8 used
// here the terms have long vanished by k = 39.
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// Built on the first call and shared afterwards. Row p - 1 holds the point p quarters of the way
// to the next sample; the samples themselves need no row.
const Phases& interpolationTaps()
{
    static const Phases taps = []
    {
        constexpr double beta = 8.0;
        Phases t {};
        for (int p = 1; p < oversampling; ++p)
        {
            const auto frac = static_cast<double> (p) / oversampling;
            std::array<double, 2 * reach> h {};
            double sum = 0.0;
            for (int j = 0; j < 2 * reach; ++j)
            {
                // Tap 31 falls on sample n and tap 32 on n + 1. As frac is 0.25, 0.5 or 0.75, d is
                // never zero and the division by pd below is sound.
                const auto d = frac - static_cast<double> (j - reach + 1); // to sample n + j - reach + 1
                const auto pd = juce::MathConstants<double>::pi * d;
                const auto r = d / reach;
                const auto window = std::abs (r) < 1.0 ? besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta) : 0.0;
                h[(size_t) j] = std::sin (pd) / pd * window;
                sum += h[(size_t) j];
            }
            // Dividing by the sum makes a constant signal read the same between samples as on
            // them.
            for (size_t j = 0; j < h.size(); ++j)
                t[(size_t) p - 1][j] = static_cast<float> (h[j] / sum);
        }
        return t;
    }();
    return taps;
}
} // namespace

juce::AudioBuffer<float> makeSilence (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    return buffer;
}

// Uniform noise between -level and level. Channels are filled one after another from one
// generator, so they differ from each other.
juce::AudioBuffer<float> makeNoise (int channels, int samples, float level, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, (2.0f * random.nextFloat() - 1.0f) * level);
    return buffer;
}

// A position outside the buffer gives plain silence.
juce::AudioBuffer<float> makeImpulse (int channels, int samples, int at, float level)
{
    auto buffer = makeSilence (channels, samples);
    if (at >= 0 && at < samples)
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, at, level);
    return buffer;
}

// The phase is worked out afresh from i, so rounding does not build up over a long buffer. All
// channels carry the same wave, starting at zero.
juce::AudioBuffer<float> makeSine (int channels, int samples, double frequency, double sampleRate, float level)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int i = 0; i < samples; ++i)
    {
        const auto v = level * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, v);
    }
    return buffer;
}

// Sixteen steps of a quarter second fill the four seconds: kicks on steps 0, 4, 8 and 12, snares
// on 2, 6, 10 and 14, a hat on every step.
juce::AudioBuffer<float> makeDrumLoop (double sampleRate)
{
    auto loop = makeSilence (2, samplesOf (4.0, sampleRate));
    juce::Random random (11);
    const auto eighth = samplesOf (0.25, sampleRate);
    const auto twoPi = juce::MathConstants<double>::twoPi;
    // Mixes a voice into the loop, calling it once per sample in time order, which the noise
    // voices rely on for their filter state. A pan of -0.2 gives gains of 1.2 left and 0.8 right.
    const auto add = [&] (int at, double seconds, float pan, auto voice)
    {
        // A sound running past the end of the loop is cut there.
        const auto count = std::min (samplesOf (seconds, sampleRate), loop.getNumSamples() - at);
        for (int i = 0; i < count; ++i)
        {
            const auto x = voice (static_cast<double> (i) / sampleRate);
            loop.addSample (0, at + i, x * (1.0f - pan));
            loop.addSample (1, at + i, x * (1.0f + pan));
        }
    };
    for (int step = 0; step < 16; ++step)
    {
        const auto at = step * eighth;
        // A kick: a pitch falling from 150 Hz to 50 Hz under a 120 ms decay.
        if (step % 4 == 0)
            add (at, 0.4, 0.0f, [twoPi] (double t)
                 {
                     // The phase is the integral of the falling pitch, 50 + 100 * exp (-t / 0.04)
                     // Hz. Multiplying the current pitch by t instead would give a different
                     // sweep.
                     const auto phase = twoPi * (50.0 * t + 100.0 * 0.04 * (1.0 - std::exp (-t / 0.04)));
                     return static_cast<float> (std::sin (phase) * std::exp (-t / 0.12));
                 });
        // A snare: its wires as noise softened above about 8 kHz, its shell at 190 Hz.
        float wires = 0.0f;
        if (step % 4 == 2)
            add (at, 0.3, 0.05f, [&random, &wires, twoPi] (double t)
                 {
                     // A one-pole lowpass with a fixed coefficient, so its corner moves in
                     // proportion to the sample rate.
                     wires += (2.0f * random.nextFloat() - 1.0f - wires) * 0.65f;
                     return static_cast<float> (0.8 * wires * std::exp (-t / 0.07)
                                                + 0.5 * std::sin (twoPi * 190.0 * t) * std::exp (-t / 0.05));
                 });
        // A closed hat: differenced noise, softened above about 12 kHz as a microphone hears it.
        float last = 0.0f, soft = 0.0f;
        add (at, 0.08, -0.2f, [&random, &last, &soft] (double t)
             {
                 const auto noise = 2.0f * random.nextFloat() - 1.0f;
                 // Uses the previous noise value, so `last` may only be updated after this line.
                 soft += (noise - last - soft) * 0.8f;
                 last = noise;
                 return static_cast<float> (0.25 * soft * std::exp (-t / 0.015));
             });
    }
    normaliseToMinusOneDb (loop);
    return loop;
}

juce::AudioBuffer<float> makeSpeechClip (double sampleRate)
{
    // Formants (F1, F2, F3 in Hz) of five vowels.
    constexpr double vowels[][3] { { 730, 1090, 2440 }, { 530, 1840, 2480 }, { 270, 2290, 3010 },
                                   { 570, 840, 2410 }, { 300, 870, 2240 } };
    constexpr double bandwidths[] { 80.0, 110.0, 150.0 };
    const auto length = samplesOf (4.0, sampleRate);
    // Voiced and unvoiced sounds are made apart and then set against each other:
    // the consonants peak well below the vowels, as in speech.
    auto voice = makeSilence (1, length), breath = makeSilence (1, length);
    juce::Random random (23);

    std::array<Formant, 3> formants;
    std::array<double, 3> formantHz { vowels[0][0], vowels[0][1], vowels[0][2] };
    // One-pole coefficient for a 20 ms time constant: at 48 kHz about 0.00104 of the remaining
    // distance is covered per sample.
    const auto formantGlide = 1.0 - std::exp (-1.0 / (0.02 * sampleRate));
    const auto sourceCorner = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 1500.0 / sampleRate);
    const auto hissCorner = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 9000.0 / sampleRate);
    // Source and filter state lives outside the two voices below, so one syllable carries on from
    // the last instead of starting cold.
    double phase = 0.0, tiltA = 0.0, tiltB = 0.0, hissLast = 0.0, hissSoft = 0.0;

    // The write position, shared and advanced by both voices. Stepping it forward alone leaves
    // silence, and no sample gets both a vowel and a consonant.
    int at = samplesOf (0.1, sampleRate);
    // A vowel on a pitch gliding from one value to another.
    const auto voiced = [&] (int count, int vowel, double fromHz, double toHz)
    {
        const auto attack = samplesOf (0.015, sampleRate), release = samplesOf (0.04, sampleRate);
        for (int i = 0; i < count && at < length; ++i, ++at)
        {
            // Phase counts in cycles, with one pulse per wrap: at a steady 120 Hz and 48 kHz,
            // every 400 samples. Subtracting 1 rather than resetting to 0 keeps the fraction, so
            // the pitch stays true on average.
            phase += (fromHz + (toHz - fromHz) * i / count) / sampleRate;
            auto pulse = 0.0;
            if (phase >= 1.0)
            {
                phase -= 1.0;
                pulse = 1.0;
            }
            // Two lowpasses give the glottal source its falling spectrum.
            tiltA += (pulse - tiltA) * sourceCorner;
            tiltB += (tiltA - tiltB) * sourceCorner;
            auto x = tiltB;
            for (size_t f = 0; f < 3; ++f)
            {
                // The formants slide from the previous vowel towards this one, so neighbouring
                // syllables blend.
                formantHz[f] += (vowels[vowel][f] - formantHz[f]) * formantGlide;
                x = formants[f].process (x, formantHz[f], bandwidths[f], sampleRate);
            }
            // Rises over 15 ms and falls over 40 ms. The shortest vowel asked for is 90 ms, so
            // full level is reached in between.
            const auto envelope = std::min ({ 1.0, static_cast<double> (i) / attack, static_cast<double> (count - i) / release });
            voice.setSample (0, at, static_cast<float> (envelope * x));
        }
    };
    // A hissed consonant or the burst of a stop: bright noise, brighter for a smaller `body`.
    const auto unvoiced = [&] (int count, double level, double body)
    {
        for (int i = 0; i < count && at < length; ++i, ++at)
        {
            const auto noise = 2.0 * random.nextDouble() - 1.0;
            // Subtracting part of the previous noise value thins the lows: a body of 0.05 takes
            // away 95% of it, 0.5 only half.
            hissSoft += (noise - (1.0 - body) * hissLast - hissSoft) * hissCorner;
            hissLast = noise;
            const auto envelope = std::min ({ 1.0, i / (0.2 * count), (count - i) / (0.3 * count) });
            breath.setSample (0, at, static_cast<float> (level * envelope * hissSoft));
        }
    };

    // No word starts in the last half second, but a long one can still reach the end, which is why
    // both voices also stop at `length`.
    while (at < length - samplesOf (0.5, sampleRate))
    {
        // A word of one to three syllables on a falling pitch, then a pause.
        const auto syllables = 1 + random.nextInt (3);
        auto pitch = 120.0 + 30.0 * random.nextDouble();
        for (int s = 0; s < syllables; ++s)
        {
            // Three equally likely openings: a hiss, a stop, or the vowel alone.
            switch (random.nextInt (3))
            {
                case 0: unvoiced (samplesOf (0.06 + 0.06 * random.nextDouble(), sampleRate), 0.5, 0.05); break; // s, sh
                case 1:
                    at += samplesOf (0.03, sampleRate); // the closure before a stop
                    unvoiced (samplesOf (0.012, sampleRate), 1.0, 0.5);
                    break;
                default: break;
            }
            // Falls by 2 to 12%: from 140 Hz the syllable ends between 123.2 and 137.2 Hz, where
            // the next one begins.
            const auto next = pitch * (0.88 + 0.1 * random.nextDouble());
            // Drawn one at a time: the order of a call's arguments is the compiler's to choose.
            const auto vowel = random.nextInt (5);
            const auto count = samplesOf (0.09 + 0.14 * random.nextDouble(), sampleRate);
            voiced (count, vowel, pitch, next);
            pitch = next;
        }
        at += samplesOf (0.12 + 0.25 * random.nextDouble(), sampleRate);
    }

    // Consonant bursts peak about 9 dB under the vowels.
    voice.applyGain (1.0f / voice.getMagnitude (0, length));
    breath.applyGain (0.35f / breath.getMagnitude (0, length));
    auto clip = makeSilence (2, length);
    for (int c = 0; c < 2; ++c)
    {
        clip.addFrom (c, 0, voice, 0, 0, length);
        clip.addFrom (c, 0, breath, 0, 0, length);
    }
    normaliseToMinusOneDb (clip);
    return clip;
}

// The squares are summed in double, so long buffers keep their precision. An empty range gives 0;
// whole cycles of a full-scale sine give about 0.707.
float rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int count)
{
    count = resolveCount (buffer, start, count);
    if (count <= 0)
        return 0.0f;
    double sum = 0.0;
    const auto* data = buffer.getReadPointer (channel, start);
    for (int i = 0; i < count; ++i)
        sum += static_cast<double> (data[i]) * data[i];
    return static_cast<float> (std::sqrt (sum / count));
}

// The largest sample of any channel in the range, 0 when it is empty. It does not see peaks
// between samples; truePeak does.
float peak (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    count = resolveCount (buffer, start, count);
    float result = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* data = buffer.getReadPointer (c, start);
        for (int i = 0; i < count; ++i)
            result = juce::jmax (result, std::abs (data[i]));
    }
    return result;
}

// The larger of the sample peak and the three points interpolated after each sample. A sine at a
// quarter of the sample rate can have samples of only 0.707 while the wave between them reaches 1.
float truePeak (const juce::AudioBuffer<float>& buffer)
{
    const auto& taps = interpolationTaps();
    const auto n = buffer.getNumSamples();
    // Each channel with silence on either side, so every point sees a full window.
    std::vector<float> padded ((size_t) (n + 2 * reach), 0.0f);
    std::vector<float> between ((size_t) n);
    float result = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        // Only the middle n values are overwritten, so the silent margins hold for the next
        // channel too.
        std::copy_n (buffer.getReadPointer (c), n, padded.begin() + reach);
        result = juce::jmax (result, buffer.getMagnitude (c, 0, n));
        for (const auto& phase : taps)
        {
            // Tap by tap over the whole channel: the point after sample i sums
            // padded[i + 1 + j] * phase[j], and this order lets the loop run wide.
            std::fill (between.begin(), between.end(), 0.0f);
            for (size_t j = 0; j < phase.size(); ++j)
            {
                const auto h = phase[j];
                // Sample i sits at padded[i + 32], which tap 31 meets. The furthest read, i = n -
                // 1 with tap 63, is padded[n + 63], the last element.
                const auto* x = padded.data() + 1 + j;
                auto* y = between.data();
                for (int i = 0; i < n; ++i)
                    y[i] += h * x[i];
            }
            for (const auto y : between)
                result = juce::jmax (result, std::abs (y));
        }
    }
    return result;
}

// Index of the first sample whose size is strictly above the threshold, or -1 when there is none.
int onset (const juce::AudioBuffer<float>& buffer, int channel, float threshold)
{
    const auto* data = buffer.getReadPointer (channel);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (data[i]) > threshold)
            return i;
    return -1;
}

double spectralPeak (const juce::AudioBuffer<float>& buffer, int channel, int start, int count, double sampleRate,
                     double minHz, double maxHz)
{
    const auto power = powerSpectrum (buffer, channel, start, count);
    // Only half the bins are kept, so twice their number is the transform size.
    const auto binHz = sampleRate / static_cast<double> (power.size() * 2);
    size_t best = 0;
    double bestPower = -1.0;
    // Bin 0 is skipped, so an offset cannot win. The result is a bin's centre with no
    // interpolation: 48000 samples at 48 kHz use a size of 32768 and bins about 1.46 Hz apart.
    // With no bin in the range the result is 0.
    for (size_t i = 1; i < power.size(); ++i)
    {
        const auto hz = static_cast<double> (i) * binHz;
        if (hz >= minHz && hz <= maxHz && power[i] > bestPower)
        {
            bestPower = power[i];
            best = i;
        }
    }
    return static_cast<double> (best) * binHz;
}

double bandEnergy (const juce::AudioBuffer<float>& buffer, int channel, int start, int count, double sampleRate,
                   double fromHz, double toHz)
{
    const auto power = powerSpectrum (buffer, channel, start, count);
    const auto binHz = sampleRate / static_cast<double> (power.size() * 2);
    double sum = 0.0;
    for (size_t i = 0; i < power.size(); ++i)
    {
        const auto hz = static_cast<double> (i) * binHz;
        // The upper edge is left out, so bands that meet at a frequency do not count its bin
        // twice.
        if (hz >= fromHz && hz < toHz)
            sum += power[i];
    }
    return sum;
}

// Measures the decay between -5 and -25 dB on the energy still to come, and stretches those 20 dB
// to 60.
double reverbTime (const juce::AudioBuffer<float>& buffer, int channel, int start, double sampleRate)
{
    const auto count = resolveCount (buffer, start, -1);
    const auto* data = buffer.getReadPointer (channel, start);
    // The extra zero at the end lets the backward sum start without a special case. The running
    // sum can only fall with time, so noise in the tail does not make a level cross twice.
    std::vector<double> remaining (static_cast<size_t> (count) + 1, 0.0);
    for (int i = count - 1; i >= 0; --i)
        remaining[(size_t) i] = remaining[(size_t) i + 1] + static_cast<double> (data[i]) * data[i];
    // Silence and an empty range have no decay to measure.
    if (remaining[0] <= 0.0)
        return 0.0;

    const auto timeAt = [&] (double db)
    {
        const auto level = remaining[0] * std::pow (10.0, db / 10.0);
        for (int i = 0; i < count; ++i)
            if (remaining[(size_t) i] < level)
                return static_cast<double> (i) / sampleRate;
        // The level was not passed before the last sample, so the end of the range stands in for
        // the crossing.
        return static_cast<double> (count) / sampleRate;
    };
    // Crossings at 0.1 s and 0.5 s give 3 * 0.4 = 1.2 s.
    return 3.0 * (timeAt (-25.0) - timeAt (-5.0));
}

// False at the first NaN or infinity in any channel.
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

// Looks for values too small for a normal float, below about 1.18e-38 in size. Zero does not count
// as one.
bool anySubnormal (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::fpclassify (buffer.getSample (c, i)) == FP_SUBNORMAL)
                return true;
    return false;
}

// Copies the range into a buffer of its own, shortened where it would pass the end.
juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    count = resolveCount (buffer, start, count);
    juce::AudioBuffer<float> result (buffer.getNumChannels(), juce::jmax (count, 0));
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        result.copyFrom (c, 0, buffer, c, start, count);
    return result;
}
} // namespace tavo::test
