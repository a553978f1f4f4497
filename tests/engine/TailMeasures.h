#pragma once

// Measures of a reverb's response as a mixing engineer listens for them: when
// it first sounds, how fast the late tail falls, whether it ever grows back,
// whether the early reflections and the tail leave a hole between them, and
// how the two sides of the tail relate.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tavo::test
{
// Level of both channels together, in dB of mean power, over windows of
// `window` samples every `hop` samples; window k starts at k * hop.
inline std::vector<double> envelopeDb (const juce::AudioBuffer<float>& b, int window, int hop, int start = 0)
{
    std::vector<double> db;
    const auto channels = std::min (b.getNumChannels(), 2);
    for (int at = start; at + window <= b.getNumSamples(); at += hop)
    {
        double sum = 0.0;
        for (int c = 0; c < channels; ++c)
        {
            const auto* x = b.getReadPointer (c, at);
            for (int i = 0; i < window; ++i)
                sum += static_cast<double> (x[i]) * x[i];
        }
        const auto power = sum / (window * channels);
        db.push_back (power > 0.0 ? 10.0 * std::log10 (power) : -400.0);
    }
    return db;
}

// When the response first sounds: the start, in samples, of the first window of
// `window` samples whose largest magnitude comes within `withinDb` of the
// largest magnitude of the whole response; -1 when it is silent.
inline int firstSound (const juce::AudioBuffer<float>& b, int window, double withinDb = 40.0)
{
    const auto channels = std::min (b.getNumChannels(), 2);
    const auto n = b.getNumSamples();
    float loudest = 0.0f;
    for (int c = 0; c < channels; ++c)
        loudest = std::max (loudest, b.getMagnitude (c, 0, n));
    if (loudest <= 0.0f)
        return -1;
    const auto threshold = loudest * static_cast<float> (std::pow (10.0, -withinDb / 20.0));
    for (int at = 0; at < n; at += window)
        for (int c = 0; c < channels; ++c)
            if (b.getMagnitude (c, at, std::min (window, n - at)) >= threshold)
                return at;
    return -1;
}

struct LateDecay
{
    double rt = 0.0;        // seconds per 60 dB, from a straight-line fit
    int from = 0, to = 0;   // the windows fitted
    bool measured = false;  // enough of a fall to fit
};

// The late decay: a least-squares line through the envelope from where it has
// fallen `startDb` below its loudest to where it reaches `endDb` below (or the end).
inline LateDecay lateDecay (const std::vector<double>& db, double windowSeconds, double startDb = 15.0,
                            double endDb = 55.0)
{
    LateDecay d;
    if (db.empty())
        return d;
    const auto peakAt = static_cast<int> (std::max_element (db.begin(), db.end()) - db.begin());
    const auto peak = db[(size_t) peakAt];
    int from = -1, to = static_cast<int> (db.size());
    for (int k = peakAt; k < static_cast<int> (db.size()); ++k)
    {
        if (from < 0 && db[(size_t) k] < peak - startDb)
            from = k;
        if (db[(size_t) k] < peak - endDb)
        {
            to = k;
            break;
        }
    }
    if (from < 0 || to - from < 8)
        return d;
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    const auto n = static_cast<double> (to - from);
    for (int k = from; k < to; ++k)
    {
        const auto x = k * windowSeconds, y = db[(size_t) k];
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const auto slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    d.rt = slope < 0.0 ? -60.0 / slope : std::numeric_limits<double>::infinity();
    d.from = from;
    d.to = to;
    d.measured = true;
    return d;
}

// How far the envelope ever climbs above the quietest it had been at least
// `lag` windows earlier, in dB, looking only until it has fallen `floorDb`
// below its loudest. A tail that only decays gives a negative number.
inline double regrowth (const std::vector<double>& db, int lag, double floorDb = 150.0)
{
    if (db.empty())
        return -std::numeric_limits<double>::infinity();
    const auto peakAt = static_cast<size_t> (std::max_element (db.begin(), db.end()) - db.begin());
    const auto floor = db[peakAt] - floorDb;
    auto quietest = std::numeric_limits<double>::infinity();
    auto worst = -std::numeric_limits<double>::infinity();
    for (size_t k = peakAt + (size_t) lag; k < db.size(); ++k)
    {
        quietest = std::min (quietest, db[k - (size_t) lag]);
        if (quietest < floor)
            break;
        worst = std::max (worst, db[k] - quietest);
    }
    return worst;
}

// The deepest hole after the response has first come within `onsetDb` of its
// loudest and peaked: how far a window lies below the loudest window that follows it
// within `ahead` windows, over `span` windows. An early pattern that runs
// straight into the tail gives a few dB; silence between them gives a lot.
inline double deepestHole (const std::vector<double>& db, int ahead, int span, double onsetDb = 20.0)
{
    if (db.empty())
        return 0.0;
    const auto loudest = *std::max_element (db.begin(), db.end());
    size_t first = 0;
    while (first < db.size() && db[first] < loudest - onsetDb)
        ++first;
    // The holes that matter come after the first sound has peaked.
    while (first + 1 < db.size() && db[first + 1] > db[first])
        ++first;
    double deepest = 0.0;
    for (size_t k = first; k < std::min (db.size(), first + (size_t) span); ++k)
    {
        double after = -std::numeric_limits<double>::infinity();
        for (size_t j = k + 1; j < std::min (db.size(), k + 1 + (size_t) ahead); ++j)
            after = std::max (after, db[j]);
        deepest = std::max (deepest, after - db[k]);
    }
    return deepest;
}

// Correlation of the left and right channels over a range of samples.
inline double correlation (const juce::AudioBuffer<float>& b, int start, int count)
{
    count = std::min (count, b.getNumSamples() - start);
    const auto* l = b.getReadPointer (0, start);
    const auto* r = b.getReadPointer (1, start);
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (int i = 0; i < count; ++i)
    {
        lr += static_cast<double> (l[i]) * r[i];
        ll += static_cast<double> (l[i]) * l[i];
        rr += static_cast<double> (r[i]) * r[i];
    }
    return ll > 0.0 && rr > 0.0 ? lr / std::sqrt (ll * rr) : 0.0;
}
} // namespace tavo::test
