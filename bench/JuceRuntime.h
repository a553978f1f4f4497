#pragma once

#include <juce_events/juce_events.h>

namespace tavo::bench
{
// One JUCE runtime for the whole run, shared by every benchmark. JUCE's list
// of objects deleted at shutdown is made first, so that it outlives the
// runtime whose shutdown empties it (statics end in reverse order).
inline void ensureJuce()
{
    struct First : juce::DeletedAtShutdown {};
    static const bool listMade = [] { delete new First(); return true; }();
    static const juce::ScopedJuceInitialiser_GUI juce;
    juce::ignoreUnused (listMade);
}
} // namespace tavo::bench
