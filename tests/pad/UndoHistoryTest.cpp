#include "tests/pad/PadRig.h"

#include <iostream>

using namespace tavo;
using tavo::test::PadRig;
namespace param = tavo::brum::param;

namespace
{
struct History
{
    int transactions = 0;
    int actionsInCurrent = 0;
    int units = 0;
};

History historyOf (const tavo::test::ParamTreeProcessor& processor)
{
    return { processor.numTransactions(), processor.undoManager.getNumActionsInCurrentTransaction(),
             processor.undoManager.getNumberOfUnitsTakenUpByStoredCommands() };
}

// Runs a span of simulated time in 1 ms steps: the pad ticks every 16 ms, the
// tree pushes parameter values into the state every 20 ms (its fastest rate),
// and eachMs runs every millisecond (a MIDI controller, say).
template <typename EachMs>
History run (PadRig& rig, int seconds, EachMs eachMs)
{
    for (int ms = 1; ms <= seconds * 1000; ++ms)
    {
        eachMs (ms);
        if (ms % 16 == 0)
            rig.tick (16.0);
        if (ms % 20 == 0)
            rig.processor.flushParametersToTree();
    }
    return historyOf (rig.processor);
}

void report (const char* what, const History& before, const History& after)
{
    std::cout << "[ history  ] " << what << ": +" << (after.transactions - before.transactions)
              << " transactions, " << after.actionsInCurrent << " actions in the current one, "
              << after.units << " units stored" << std::endl;
}
} // namespace

// Nothing in the pad opens an undo step of its own: continuous motion lands in
// whatever step is open (the one the user opened last), so the number of steps
// does not grow with time. Inside that step the undo manager merges a change
// only with the change just before it to the same property: one automated
// parameter stays at a couple of actions, but anything that writes two or more
// parameters in turn (DRIVE, a pad axis and its target, two controllers) adds
// actions for as long as it runs. The figures are printed for the record:
// they are the bare tree's; the processor lets motion pass its history (UndoUnderMotionTest).
TEST (PadUndoHistory, AMinuteOfDriveOrMidiAddsNoSteps)
{
    struct Scenario { const char* what; bool drive; std::vector<int> midi; bool coalesces; };
    const Scenario scenarios[] = {
        { "a minute of DRIVE (CIRCLE, 1/4)", true, {}, false },
        { "a minute of MIDI on DECAY, 100 messages/s", false, { param::decay }, true },
        { "a minute of MIDI on DECAY and MIX, 100 messages/s each", false, { param::decay, param::mix }, false },
        { "a minute of MIDI on pad X, 100 messages/s", false, { -1 }, false },
    };
    for (const auto& s : scenarios)
    {
        PadRig rig;
        rig.processor.undoManager.beginNewTransaction ("the user's last step");
        rig.engine->set ("hold", true);
        if (s.drive)
        {
            rig.engine->set ("rate", 0);
            rig.engine->setDrive (true);
        }
        const auto before = historyOf (rig.processor);

        std::vector<juce::RangedAudioParameter*> controlled;
        for (const auto index : s.midi)
            controlled.push_back (index < 0 ? rig.engine->axes[0] : rig.processor.params[(size_t) index]);

        const auto after = run (rig, 60, [&] (int ms) {
            if (ms % 10 == 0)
                for (auto* p : controlled)
                    p->setValueNotifyingHost (0.5f + 0.4f * std::sin ((float) ms * 0.001f));
        });
        report (s.what, before, after);

        EXPECT_EQ (after.transactions, before.transactions) << s.what;
        EXPECT_TRUE (rig.processor.undoManager.canUndo()) << s.what;
        if (s.coalesces)
        {
            EXPECT_LE (after.actionsInCurrent, before.actionsInCurrent + 1) << s.what;
        }
    }
}
