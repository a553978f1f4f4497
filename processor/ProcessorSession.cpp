// The session watch: tells whoever keeps the saved state that it changed,
// from the processor's tick on the message thread.
#include "processor/TavoBrumProcessor.h"

#include <cstring>

namespace
{
bool sameShore (const std::optional<TavoBrumProcessor::Shore>& a, const std::optional<TavoBrumProcessor::Shore>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Compared bit for bit: a value that is not a number equals itself here,
    // so a stored NaN is not a change on every tick.
    return ! a.has_value()
           || (a->name == b->name && std::memcmp (a->values.data(), b->values.data(), sizeof (a->values)) == 0);
}
} // namespace

bool TavoBrumProcessor::SessionMarks::sameAs (const SessionMarks& other) const
{
    if (presetName != other.presetName || factoryIndex != other.factoryIndex || midiSettings != other.midiSettings
        || links != other.links)
        return false;
    for (size_t slot = 0; slot < shores.size(); ++slot)
        if (! sameShore (shores[slot], other.shores[slot]))
            return false;
    return true;
}

TavoBrumProcessor::SessionMarks TavoBrumProcessor::readSessionMarks() const
{
    SessionMarks marks;
    marks.presetName = presetName;
    marks.factoryIndex = factoryIndex;
    marks.midiSettings = { midiChannel.load(), midiOutChannel.load(), midiProgramChange.load() ? 1 : 0,
                           midiThru.load() ? 1 : 0 };
    marks.shores = shores;
    for (size_t slot = 0; slot < marks.links.size(); ++slot)
        marks.links[slot] = midiMap->slots[slot].load (std::memory_order_relaxed);
    return marks;
}

void TavoBrumProcessor::watchSession (std::function<void()> onChange)
{
    // Parameter writes still waiting for the tree's flush belong to what is known.
    apvts.copyState();
    treeWatch.changed = false;
    sessionMarks = readSessionMarks();
    onSessionChange = std::move (onChange);
}

void TavoBrumProcessor::checkSession()
{
    if (onSessionChange == nullptr)
        return;
    auto marks = readSessionMarks();
    const bool treeChanged = treeWatch.changed.exchange (false);
    if (treeChanged || ! marks.sameAs (sessionMarks))
    {
        sessionMarks = std::move (marks);
        onSessionChange();
    }
}
