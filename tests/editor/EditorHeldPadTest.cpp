#include "tests/support/EditorFixture.h"
#include "tests/support/PadEngineProbe.h"
#include "tests/support/PeerMouse.h"
#include "tests/support/ProcessorFixture.h"

#include <functional>

namespace tavo::test
{
namespace
{
namespace param = tavo::brum::param;

constexpr int cathedralStone = 12;   // BODY 0.82, DECAY 6.5 s
constexpr int nextPresetCc = 20;

// The pad window held by the hand (HOLD off) while a whole set of values
// arrives from elsewhere: MIDI, the host, a restored state.
class HeldPad : public EditorFixture
{
public:
    using EditorFixture::processor;

    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        mouse = std::make_unique<PeerMouse> (*editor);
        ASSERT_TRUE (mouse->ready());
        const auto action = [] (tavo::MidiAction a) { return tavo::MidiMap::kActionBase + (int) a + 1; };
        processor->midiMap->slots[(size_t) nextPresetCc].store (action (tavo::MidiAction::NextPreset));
        processor->loadFactoryPreset (cathedralStone - 1);
        startHistoryHere();
    }

    void TearDown() override
    {
        mouse.reset();
        EditorFixture::TearDown();
    }

    bool waitFor (const std::function<bool()>& done)
    {
        for (int i = 0; i < 400 && ! done(); ++i)
            pump (5);
        return done();
    }

    tavo::pad::Panel& padWindow()
    {
        if (TavoBrumEditorProbe::padPanel (*editor) == nullptr)
            mouse->click (*TavoBrumEditorProbe::members (*editor).at ("padKey"));
        return *TavoBrumEditorProbe::padPanel (*editor);
    }

    // A dot position (X right, Y up) in the pad window's 700 x 300 design.
    static juce::Point<float> at (float x, float y) { return { 226.0f + x * 316.0f, 50.0f + (1.0f - y) * 230.0f }; }

    std::vector<float> all() const
    {
        std::vector<float> values;
        for (int i = 0; i < tavo::brum::numParams; ++i)
            values.push_back (plain (i));
        return values;
    }

    void sendMidi (const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        processor->processBlock (buffer, midi);
    }

    std::unique_ptr<PeerMouse> mouse;
};

// A preset by MIDI (a program change, a learned NEXT PRESET), by the host or
// in a restored state, arriving while the hand holds the pad window's dot:
// the release leaves every value as the load left it (the pad's targets BODY
// and DECAY included), and the next stroke springs back to those values.
TEST_F (HeldPad, TheReleaseLeavesWhatALoadDuringTheTouchPut)
{
    struct Row
    {
        const char* what;
        juce::String name;   // the preset shown after the load
        std::function<void (HeldPad&, const juce::MemoryBlock&)> load;
    };
    const Row rows[] = {
        { "a MIDI program change", "Cathedral Stone", [] (HeldPad& t, const juce::MemoryBlock&)
          {
              t.sendMidi (juce::MidiMessage::programChange (1, cathedralStone));
              EXPECT_TRUE (t.waitFor ([&t] { return t.processor->factoryIndex == cathedralStone; }));
          } },
        { "NEXT PRESET from a controller", "Cathedral Stone", [] (HeldPad& t, const juce::MemoryBlock&)
          {
              t.sendMidi (juce::MidiMessage::controllerEvent (1, nextPresetCc, 127));
              EXPECT_TRUE (t.waitFor ([&t] { return t.processor->factoryIndex == cathedralStone; }));
          } },
        { "the host's program", "Cathedral Stone", [] (HeldPad& t, const juce::MemoryBlock&)
          { t.processor->setCurrentProgram (cathedralStone); } },
        { "a restored state", "Cathedral Stone", [] (HeldPad& t, const juce::MemoryBlock& state)
          { t.processor->setStateInformation (state.getData(), (int) state.getSize()); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        TearDown();
        SetUp();

        juce::MemoryBlock state;
        {
            auto other = makeStandaloneProcessor();
            other->loadFactoryPreset (cathedralStone);
            other->getStateInformation (state);
        }

        auto& pad = padWindow();
        mouse->press (pad, at (0.5f, 0.5f));
        mouse->dragTo (pad, at (0.7f, 0.8f));
        mouse->dragTo (pad, at (0.95f, 0.9f));
        ASSERT_TRUE (waitFor ([this] { return processor->params[param::size]->getValue() > 0.9f; }))
            << "the dot moves BODY";

        row.load (*this, state);
        const auto loaded = all();
        EXPECT_EQ (processor->presetName, row.name);
        EXPECT_NEAR (plain (param::size), 0.82f, 1.0e-4f);
        EXPECT_NEAR (plain (param::decay), 6.5f, 1.0e-3f);

        mouse->release();
        EXPECT_TRUE (waitFor ([this] { return ! PadEngineProbe::gestureOpen (*processor->padEngine); }));
        const auto released = all();
        for (size_t i = 0; i < loaded.size(); ++i)
            EXPECT_FLOAT_EQ (released[i], loaded[i]) << "parameter " << i;
        EXPECT_EQ (processor->presetName, row.name);

        // A new stroke springs back to the loaded values.
        mouse->press (pad, at (0.2f, 0.3f));
        mouse->dragTo (pad, at (0.1f, 0.1f));
        ASSERT_TRUE (waitFor ([this] { return processor->params[param::size]->getValue() < 0.15f; }));
        mouse->release();
        EXPECT_FLOAT_EQ (plain (param::size), loaded[param::size]);
        EXPECT_FLOAT_EQ (plain (param::decay), loaded[param::decay]);
    }
}
} // namespace
} // namespace tavo::test
