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
    return ! a.has_value()
           || (a->name == b->name && std::memcmp (a->values.data(), b->values.data(), sizeof (a->values)) == 0);
}
} // namespace

bool TavoBrumProcessor::StateBeside::operator== (const StateBeside& other) const
{
    if (presetName != other.presetName || factoryIndex != other.factoryIndex || midiSettings != other.midiSettings
        || links != other.links)
        return false;
    for (size_t slot = 0; slot < shores.size(); ++slot)
        if (! sameShore (shores[slot], other.shores[slot]))
            return false;
    return true;
}

void TavoBrumProcessor::watchSession (std::function<void()> onChange)
{
    // Parameter writes still waiting for the tree's flush belong to what is known.
    apvts.copyState();
    treeWatch.changed = false;
    sessionInputs = readStateBeside();
    sessionBeside = makeStateBeside (sessionInputs);
    onSessionChange = std::move (onChange);
}

void TavoBrumProcessor::checkSession()
{
    if (onSessionChange == nullptr)
        return;
    // The part beside the tree is built from its inputs alone, so while they
    // stay as they were (a few kilobytes compared) so do its saved bytes, and
    // nothing is built. When they differ it is built and compared as it is
    // saved: a change too small to reach the saved text is no news. Every
    // tick reads the inputs anew, so a write after the reading is seen at the
    // next, whichever thread made it.
    bool besideChanged = false;
    auto inputs = readStateBeside();
    if (! (inputs == sessionInputs))
    {
        auto beside = makeStateBeside (inputs);
        sessionInputs = std::move (inputs);
        if (! beside.isEquivalentTo (sessionBeside))
        {
            sessionBeside = std::move (beside);
            besideChanged = true;
        }
    }
    if (treeWatch.changed.exchange (false) || besideChanged)
        onSessionChange();
}
