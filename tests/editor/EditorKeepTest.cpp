#include "tests/support/EditorFixture.h"

#include "common/Utf8.h"
#include "tests/support/PeerMouse.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/ProcessorProbe.h"
#include "tests/support/VaivenRig.h"
#include "ui/stepnames/HistoryPanel.h"

#include <cmath>
#include <limits>

namespace tavo::test
{
namespace
{
namespace param = tavo::brum::param;
using tavo::brum::numParams;
using tavo::brum::ParamValues;
using tavo::vaiven::CarryMode;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Shore k (1..7) differs from the knobs and from every other shore in
// blended rows (seconds, hertz, factors) and in switched rows (TYPE, LIGHT).
ParamValues shoreValues (int k)
{
    auto v = tavo::brum::getDefaultValues();
    v[param::decay] = 1.0f + 2.0f * (float) k;
    v[param::size] = 0.1f * (float) k;
    v[param::cold] = 2000.0f + 2000.0f * (float) k;
    v[param::ground] = 0.4f + 0.2f * (float) k;
    v[param::diffusion] = 0.12f * (float) k;
    v[param::spaceType] = (float) (k % 6);
    v[param::lightOn] = (float) (k % 2);
    v[param::rainOn] = 1.0f;
    // Rows the shores carry but the ferry never moves: KEEP must leave them.
    v[param::mix] = 0.05f * (float) k;
    v[param::vaivenPos] = 0.9f;
    return v;
}

class Keep : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
    }

    // Shores B..H filled where `filled` has their bit (bit k for slot k).
    void fillShores (unsigned filled)
    {
        TavoBrumProcessor::Shores shores;
        for (int k = 1; k < (int) shores.size(); ++k)
            if ((filled >> k) & 1u)
                shores[(size_t) k] = TavoBrumProcessor::Shore { "Shore " + juce::String (k), shoreValues (k) };
        processor->putShores (shores);
    }

    // VAIVÉN on at once (CROSSING CUT, no TIDE) with the knobs at their
    // defaults; two blocks let the ferry take the shores and the point.
    void sail (bool pad, int route, float position, float x, float y)
    {
        for (int i = 0; i < numParams; ++i)
            setPlain (i, tavo::brum::getParamSpec (i).def);
        setPlain (param::vaivenOn, 1.0f);
        setPlain (param::vaivenCrossing, 0.0f);
        setPlain (param::vaivenTide, 0.0f);
        setPlain (param::vaivenPad, pad ? 1.0f : 0.0f);
        setPlain (param::vaivenRoute, (float) route);
        setPlain (param::vaivenPos, position);
        setPlain (param::vaivenPadX, x);
        setPlain (param::vaivenPadY, y);
        runBlock();
        runBlock();
        startHistoryHere();
    }

    ParamValues raw() const
    {
        ParamValues v {};
        for (size_t i = 0; i < (size_t) numParams; ++i)
            v[i] = processor->rawValues[i]->load();
        return v;
    }

    ParamValues heard() const
    {
        ParamValues v {};
        for (size_t i = 0; i < (size_t) numParams; ++i)
            v[i] = processor->heardValues[i].load();
        return v;
    }

    float normalised (int index, float plainValue) const
    {
        return processor->params[(size_t) index]->convertTo0to1 (plainValue);
    }

    CarryMode mode (int index) const { return (CarryMode) processor->ferry.modes[(size_t) index]; }

    juce::String status() { return TavoBrumEditorProbe::status (*editor); }
    juce::String lastStep() { return tavo::brum::ui::HistoryPanel::labelOf (processor->undoManager.getUndoDescription()); }

    // After KEEP: blended rows hold the blend the processor played, switched
    // rows the values of station `station` (0 the knobs, k shore k or the
    // knobs where it is empty), the point of the face in use rests at A, and
    // every other row holds what it held.
    void expectKept (const char* name, const ParamValues& before, const ParamValues& played, int station,
                     unsigned filled, bool pad)
    {
        const auto after = raw();
        const bool stationFilled = station > 0 && ((filled >> station) & 1u) != 0;
        const auto stationValues = stationFilled ? shoreValues (station) : before;
        for (int j = 0; j < numParams; ++j)
        {
            const auto& row = tavo::brum::getParamSpec (j).id;
            const bool point = pad ? (j == param::vaivenPadX || j == param::vaivenPadY) : j == param::vaivenPos;
            if (point)
            {
                EXPECT_EQ (after[(size_t) j], 0.0f) << name << ": " << row;
                continue;
            }
            switch (mode (j))
            {
                case CarryMode::Blended:
                    EXPECT_NEAR (normalised (j, after[(size_t) j]), normalised (j, played[(size_t) j]), 2e-5f)
                        << name << ": " << row;
                    break;
                case CarryMode::Switched:
                    EXPECT_EQ (after[(size_t) j], stationValues[(size_t) j]) << name << ": " << row;
                    break;
                case CarryMode::Kept:
                default:
                    EXPECT_EQ (after[(size_t) j], before[(size_t) j]) << name << ": " << row;
                    break;
            }
        }
    }
};

// KEEP writes the blend the audio is playing: blended rows as the processor
// blends them, switched rows from the nearer station or the heaviest corner.
TEST_F (Keep, TheKnobsBecomeTheBlendThatIsHeard)
{
    constexpr unsigned all = 0xFEu;
    struct Case
    {
        const char* name;
        bool pad;
        int route;      // ROUTE index: route + 2 stations
        float position; // route face
        float x, y;     // pad face
        unsigned filled;
        int station;    // whose switched values are kept
    };
    const Case cases[] {
        { "route start", false, 6, 0.0f, 0, 0, all, 0 },
        { "route end of eight shores", false, 6, 1.0f, 0, 0, all, 7 },
        { "route end on an empty shore H", false, 6, 1.0f, 0, 0, all & ~0x80u, 7 },
        { "two shores, a quarter", false, 0, 0.25f, 0, 0, all, 0 },
        { "two shores, halfway takes B", false, 0, 0.5f, 0, 0, all, 1 },
        { "middle of the segment B to C", false, 2, 0.5f, 0, 0, all, 2 },
        { "early in the segment B to C", false, 2, 0.4f, 0, 0, all, 1 },
        { "between an empty C and D", false, 3, 0.6f, 0, 0, all & ~0x04u, 2 },
        { "pad corner W", true, 0, 0, 0.0f, 0.0f, all, 0 },
        { "pad corner X", true, 0, 0, 1.0f, 0.0f, all, 1 },
        { "pad corner Y", true, 0, 0, 0.0f, 1.0f, all, 2 },
        { "pad corner Z", true, 0, 0, 1.0f, 1.0f, all, 3 },
        { "pad centre: a tie stays with W", true, 0, 0, 0.5f, 0.5f, all, 0 },
        { "pad nearer Y", true, 0, 0, 0.3f, 0.8f, all, 2 },
        { "pad corner Z empty", true, 0, 0, 0.8f, 0.9f, all & ~0x08u, 3 },
    };

    for (const auto& c : cases)
    {
        fillShores (c.filled);
        sail (c.pad, c.route, c.position, c.x, c.y);
        const auto before = raw();
        const auto played = heard();

        editor->keepBlend();

        expectKept (c.name, before, played, c.station, c.filled, c.pad);
        EXPECT_EQ (status(), tavo::utf8 ("VAIVÉN  |  KEPT  |  THE KNOBS ARE THE BLEND NOW (UNDO TAKES IT BACK)"))
            << c.name;
    }
}

// KEEP is one step: it undoes whole and redoes; the ferry rests at A, and a
// RANDOM roll can no longer be taken back to its ORIGINAL.
TEST_F (Keep, IsOneStepThatUndoesWhole)
{
    fillShores (0xFEu);
    sail (false, 2, 0.55f, 0, 0);
    const auto before = raw();
    processor->randomSession.original = before;

    auto& key = dynamic_cast<juce::Button&> (*TavoBrumEditorProbe::members (*editor).at ("keepKey"));
    key.triggerClick();
    ASSERT_TRUE (pumpMessagesPostedSoFar());
    const auto kept = raw();

    EXPECT_EQ (lastStep(), tavo::utf8 ("VAIVÉN  KEEP"));
    EXPECT_FALSE (processor->randomSession.original.has_value());
    EXPECT_EQ (kept[param::vaivenPos], 0.0f);
    EXPECT_NE (kept[param::decay], before[param::decay]);

    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_FALSE (processor->undoManager.canUndo()) << "one step";
    for (int j = 0; j < numParams; ++j)
        EXPECT_NEAR (normalised (j, raw()[(size_t) j]), normalised (j, before[(size_t) j]), 1e-6f)
            << tavo::brum::getParamSpec (j).id;
    EXPECT_FALSE (processor->randomSession.original.has_value());

    ASSERT_TRUE (processor->undoManager.redo());
    for (int j = 0; j < numParams; ++j)
        EXPECT_NEAR (normalised (j, raw()[(size_t) j]), normalised (j, kept[(size_t) j]), 1e-6f)
            << tavo::brum::getParamSpec (j).id;
}

// Nothing to keep opens no step, so no name waits to label the next change.
TEST_F (Keep, NothingToKeepLeavesNoStep)
{
    fillShores (0xFEu);
    sail (false, 6, 0.0f, 0, 0); // the ferry at A: the blend is the knobs
    // Knobs turned by hand: their trip through the normalised domain is no change.
    for (const auto& [index, value] : std::initializer_list<std::pair<int, float>> {
             { param::cold, 7345.67f }, { param::highCut, 13333.3f }, { param::lowCut, 87.654f },
             { param::decay, 7.777f }, { param::tempo, 117.31f }, { param::preDelay, 333.3f } })
        setPlain (index, value);
    startHistoryHere();
    editor->keepBlend();
    EXPECT_FALSE (processor->undoManager.canUndo());
    EXPECT_EQ (processor->undoManager.getNumActionsInCurrentTransaction(), 0);
    EXPECT_EQ (status(), tavo::utf8 ("VAIVÉN  |  KEPT  |  THE KNOBS ARE THE BLEND NOW (UNDO TAKES IT BACK)"));

    sail (false, 0, 0.5f, 0, 0);
    setPlain (param::vaivenOn, 0.0f);
    startHistoryHere();
    const auto before = raw();
    editor->keepBlend();
    EXPECT_EQ (status(), tavo::utf8 ("VAIVÉN IS OFF  |  NOTHING TO KEEP"));
    EXPECT_FALSE (processor->undoManager.canUndo());
    EXPECT_EQ (raw(), before);

    // The next change is a step of its own, not a KEEP.
    processor->undoManager.beginNewTransaction();
    setPlain (param::decay, 9.0f);
    processor->apvts.copyState();
    EXPECT_NE (lastStep(), tavo::utf8 ("VAIVÉN  KEEP"));
}

// A shown position or pad point that is not a number counts as 0.
TEST_F (Keep, NonFiniteShownPointCountsAsZero)
{
    struct Case
    {
        const char* name;
        bool pad;
        float position, x, y;
        int station;
    };
    const Case cases[] {
        { "NaN position: the ferry at A", false, nan, 0, 0, 0 },
        { "infinite position", false, inf, 0, 0, 0 },
        { "below the route", false, -inf, 0, 0, 0 },
        { "NaN x, y at the top: corner Y", true, 0, nan, 1.0f, 2 },
        { "x right, infinite y: corner X", true, 0, 1.0f, inf, 1 },
        { "both NaN: corner W", true, 0, nan, nan, 0 },
    };
    for (const auto& c : cases)
    {
        fillShores (0xFEu);
        sail (c.pad, 0, 0.5f, 0.5f, 0.5f);
        processor->ferry.shownPosition = c.position;
        processor->ferry.shownPad.x = c.x;
        processor->ferry.shownPad.y = c.y;
        const auto before = raw();

        editor->keepBlend();

        const auto expected = c.station == 0 ? before : shoreValues (c.station);
        auto kept = before; // and the point at A
        kept[c.pad ? param::vaivenPadX : param::vaivenPos] = 0.0f;
        kept[c.pad ? param::vaivenPadY : param::vaivenPos] = 0.0f;
        const auto after = raw();
        for (int j = 0; j < numParams; ++j)
        {
            const auto want = mode (j) == CarryMode::Kept ? kept[(size_t) j] : expected[(size_t) j];
            ASSERT_TRUE (std::isfinite (after[(size_t) j])) << c.name;
            EXPECT_NEAR (normalised (j, after[(size_t) j]), normalised (j, want), 2e-5f)
                << c.name << ": " << tavo::brum::getParamSpec (j).id;
        }
        EXPECT_TRUE (processor->undoManager.canUndo()) << c.name << ": the point came to A";
    }
}

// Shores that differ from the knobs, and from one another, in blended rows
// only: both engines then play one setting, so all of the blend can be kept.
ParamValues blendedShore (int k)
{
    constexpr std::array<float, 4> decay { 0.0f, 30.0f, 0.3f, 12.0f };
    constexpr std::array<float, 4> size { 0.0f, 0.95f, 0.05f, 0.7f };
    auto v = vaiven::knobValues();
    v[param::decay] = decay[(size_t) k];
    v[param::size] = size[(size_t) k];
    v[param::cold] = 2000.0f * (float) k;
    return v;
}

// Output level of a run of blocks, in dB.
float levelDb (const std::vector<std::vector<float>>& blocks, size_t from, size_t to)
{
    std::vector<float> joined;
    for (size_t b = from; b < to && b < blocks.size(); ++b)
        joined.insert (joined.end(), blocks[b].begin(), blocks[b].end());
    return 20.0f * std::log10 (vaiven::rms (joined) + 1.0e-12f);
}

// What the user hears goes on unchanged through a press of KEEP: the knobs
// become the blend and the ferry rests at A (the puck at W), even while a slow
// CROSSING would otherwise carry it back over the shores. A twin processor
// that nobody touches plays on what was heard before the press. UNDO (the
// real key) puts the knobs, the position and the puck back, and the ferry
// with them.
TEST_F (Keep, TheSoundHeardGoesOnUnchanged)
{
    constexpr int slowCrossing = 8; // "16 BARS": half a minute per hop at 120 BPM
    constexpr int burst = 48, pause = 24, tail = 144; // blocks: 0.5 s of noise, then silence
    for (const bool pad : { false, true })
        for (const float p : { 0.25f, 0.48f, 0.75f })
        {
            const auto name = juce::String (pad ? "pad at " : "route at ") + juce::String (p);
            SCOPED_TRACE (name);
            // A new processor and window for each case, so that the twins start alike.
            closeEditor();
            processor->releaseResources();
            processor = makeStandaloneProcessor();
            processor->setPlayConfigDetails (2, 2, vaiven::rate, vaiven::blockSize);
            processor->prepareToPlay (vaiven::rate, vaiven::blockSize);
            openEditor();
            PeerMouse mouse (*editor);
            ASSERT_TRUE (mouse.ready());
            auto& keepKey = *TavoBrumEditorProbe::members (*editor).at ("keepKey");
            auto& undoKey = *TavoBrumEditorProbe::members (*editor).at ("undoKey");
            auto knobs = vaiven::knobValues();
            knobs[param::vaivenOn] = 1.0f;
            knobs[param::vaivenCrossing] = 0.0f;
            knobs[param::vaivenPad] = pad ? 1.0f : 0.0f;
            knobs[param::vaivenPos] = pad ? 0.0f : p;
            knobs[param::vaivenPadX] = pad ? p : 0.0f;
            knobs[param::vaivenPadY] = pad ? 1.0f - p : 0.0f; // every corner plays
            TavoBrumProcessor::Shores shores;
            for (int k = 1; k <= 3; ++k)
                shores[(size_t) k] = TavoBrumProcessor::Shore { "Shore " + juce::String (k), blendedShore (k) };

            auto twin = vaiven::preparedProcessor (knobs);
            for (int i = 0; i < numParams; ++i)
                setPlain (i, knobs[(size_t) i]);
            for (auto* proc : { processor.get(), twin.get() })
            {
                proc->putShores (shores);
                // Both engines run from silence before the sound starts.
                auto silence = [] (int) {};
                for (int b = 0; b < 400 && ! ProcessorProbe::engineBRunning (*proc); ++b)
                    vaiven::render (*proc, 1, silence, 0);
                ASSERT_TRUE (ProcessorProbe::engineBRunning (*proc));
                vaiven::setPlainOn (*proc, param::vaivenCrossing, (float) slowCrossing);
            }
            startHistoryHere();

            const auto noWrites = [] (int) {};
            const auto heardBefore = vaiven::render (*processor, burst + pause, noWrites, burst);
            const auto twinBefore = vaiven::render (*twin, burst + pause, noWrites, burst);
            ASSERT_NEAR (levelDb (heardBefore, burst, burst + pause), levelDb (twinBefore, burst, burst + pause), 0.05f)
                << "the twins play alike";
            const auto before = raw();
            const float shownPosition = processor->ferry.shownPosition.load();
            const float shownX = processor->ferry.shownPad.x.load();
            const float shownY = processor->ferry.shownPad.y.load();

            mouse.click (keepKey);
            ASSERT_TRUE (pumpMessagesUntil ([this] { return lastStep() == tavo::utf8 ("VAIVÉN  KEEP"); }));
            const auto kept = raw();
            EXPECT_EQ (kept[pad ? param::vaivenPadX : param::vaivenPos], 0.0f);
            EXPECT_EQ (kept[param::vaivenPadY], pad ? 0.0f : before[param::vaivenPadY]);
            EXPECT_NE (kept[param::decay], before[param::decay]);

            const auto heardAfter = vaiven::render (*processor, tail, noWrites, 0);
            const auto twinAfter = vaiven::render (*twin, tail, noWrites, 0);
            EXPECT_NEAR (levelDb (heardAfter, 0, 1), levelDb (twinAfter, 0, 1), 0.5f) << "the block after KEEP";
            for (size_t from = 0; from < (size_t) tail; from += 24)
                EXPECT_NEAR (levelDb (heardAfter, from, from + 24), levelDb (twinAfter, from, from + 24), 0.5f)
                    << "the quarter second from block " << from << " after KEEP";
            EXPECT_EQ (processor->ferry.shownPosition.load(), pad ? shownPosition : 0.0f);
            EXPECT_EQ (processor->ferry.shownPad.x.load(), pad ? 0.0f : shownX);

            mouse.click (undoKey);
            ASSERT_TRUE (pumpMessagesUntil ([this] { return ! processor->undoManager.canUndo(); }));
            for (int j = 0; j < numParams; ++j)
                EXPECT_NEAR (normalised (j, raw()[(size_t) j]), normalised (j, before[(size_t) j]), 1e-6f)
                    << tavo::brum::getParamSpec (j).id;
            vaiven::render (*processor, 1, noWrites, 0);
            EXPECT_NEAR (processor->ferry.shownPosition.load(), shownPosition, 1e-6f) << "the ferry is back";
            EXPECT_NEAR (processor->ferry.shownPad.x.load(), shownX, 1e-6f) << "the puck is back";
            EXPECT_NEAR (processor->ferry.shownPad.y.load(), shownY, 1e-6f) << "the puck is back";
        }
}
} // namespace
} // namespace tavo::test
