// The session watch: tells whoever keeps the saved state that it changed,
// from the processor's tick on the message thread.
#include "processor/TavoBrumProcessor.h"

void TavoBrumProcessor::watchSession (std::function<void()> onChange)
{
    // Parameter writes still waiting for the tree's flush belong to what is known.
    apvts.copyState();
    treeWatch.changed = false;
    sessionBeside = makeStateBeside();
    onSessionChange = std::move (onChange);
}

void TavoBrumProcessor::checkSession()
{
    if (onSessionChange == nullptr)
        return;
    // What is saved beside the tree is compared as it is saved: a field the
    // state gains is watched with it, and a change too small to reach the
    // saved text is no news.
    auto beside = makeStateBeside();
    const bool treeChanged = treeWatch.changed.exchange (false);
    if (treeChanged || ! beside.isEquivalentTo (sessionBeside))
    {
        sessionBeside = std::move (beside);
        onSessionChange();
    }
}
