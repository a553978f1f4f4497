#include "pad/GestureLedger.h"
#include "tests/pad/PadRig.h"

#include <gtest/gtest.h>

namespace
{
using tavo::pad::GestureLedger;
using tavo::test::ParameterWatch;

// Sequences of begins (+) and ends (-) by several writers on one parameter,
// and the gestures the host sees.
TEST (GestureLedger, OnlyTheFirstBeginAndTheLastEndReachTheHost)
{
    struct Case
    {
        const char* ops;
        int begun, ended, depth;
    };
    const Case cases[] = {
        { "+-", 1, 1, 0 },
        { "++--", 1, 1, 0 },     // a preset load inside the pad's touch
        { "+-+-", 2, 2, 0 },
        { "++-", 1, 0, 1 },      // the pad's gesture is still open
        { "-", 0, 0, 0 },        // an end with nothing open is dropped
        { "+--+-", 2, 2, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ops);
        tavo::test::ParamTreeProcessor processor;
        ParameterWatch watch (processor);
        GestureLedger ledger;
        auto& decay = *processor.params[tavo::brum::param::decay];
        for (const char* op = c.ops; *op != 0; ++op)
            (*op == '+') ? ledger.begin (decay) : ledger.end (decay);
        const auto seen = watch.of (decay.getParameterIndex());
        EXPECT_EQ (seen.begun, c.begun);
        EXPECT_EQ (seen.ended, c.ended);
        EXPECT_EQ (ledger.depth (decay), c.depth);
        EXPECT_EQ (ledger.depth (*processor.params[tavo::brum::param::size]), 0);
    }
}
} // namespace
