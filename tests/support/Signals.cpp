#include "tests/support/Signals.h"

#include <cmath>
#include <complex>

namespace tavo::test
{
namespace
{
int resolveCount (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    const auto available = juce::jmax (0, buffer.getNumSamples() - start);
    return count < 0 ? available : juce::jmin (count, available);
}

// In-place radix-2 transform; the size is a power of two.
void fft (std::vector<std::complex<double>>& data)
{
    const auto n = data.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const auto angle = -2.0 * juce::MathConstants<double>::pi / static_cast<double> (len);
        const std::complex<double> step (std::cos (angle), std::sin (angle));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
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
    count = resolveCount (buffer, start, count);
    size_t size = 1;
    while (size * 2 <= static_cast<size_t> (count))
        size *= 2;
    std::vector<std::complex<double>> data (size);
    const auto* samples = buffer.getReadPointer (channel, start);
    for (size_t i = 0; i < size; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * static_cast<double> (i)
                                                  / static_cast<double> (size));
        data[i] = samples[i] * window;
    }
    fft (data);
    std::vector<double> power (size / 2);
    for (size_t i = 0; i < power.size(); ++i)
        power[i] = std::norm (data[i]);
    return power;
}
} // namespace

juce::AudioBuffer<float> makeSilence (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    return buffer;
}

juce::AudioBuffer<float> makeNoise (int channels, int samples, float level, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, (2.0f * random.nextFloat() - 1.0f) * level);
    return buffer;
}

juce::AudioBuffer<float> makeImpulse (int channels, int samples, int at, float level)
{
    auto buffer = makeSilence (channels, samples);
    if (at >= 0 && at < samples)
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, at, level);
    return buffer;
}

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
    const auto binHz = sampleRate / static_cast<double> (power.size() * 2);
    size_t best = 0;
    double bestPower = -1.0;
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
        if (hz >= fromHz && hz < toHz)
            sum += power[i];
    }
    return sum;
}

double reverbTime (const juce::AudioBuffer<float>& buffer, int channel, int start, double sampleRate)
{
    const auto count = resolveCount (buffer, start, -1);
    const auto* data = buffer.getReadPointer (channel, start);
    std::vector<double> remaining (static_cast<size_t> (count) + 1, 0.0);
    for (int i = count - 1; i >= 0; --i)
        remaining[(size_t) i] = remaining[(size_t) i + 1] + static_cast<double> (data[i]) * data[i];
    if (remaining[0] <= 0.0)
        return 0.0;

    const auto timeAt = [&] (double db)
    {
        const auto level = remaining[0] * std::pow (10.0, db / 10.0);
        for (int i = 0; i < count; ++i)
            if (remaining[(size_t) i] < level)
                return static_cast<double> (i) / sampleRate;
        return static_cast<double> (count) / sampleRate;
    };
    return 3.0 * (timeAt (-25.0) - timeAt (-5.0));
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

bool anySubnormal (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::fpclassify (buffer.getSample (c, i)) == FP_SUBNORMAL)
                return true;
    return false;
}

juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    count = resolveCount (buffer, start, count);
    juce::AudioBuffer<float> result (buffer.getNumChannels(), juce::jmax (count, 0));
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        result.copyFrom (c, 0, buffer, c, start, count);
    return result;
}
} // namespace tavo::test
