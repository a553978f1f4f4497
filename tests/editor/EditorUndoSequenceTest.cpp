#include "tests/support/EditorFixture.h"
#include "tests/support/PeerMouse.h"

#include "ui/stepnames/HistoryPanel.h"

#include <functional>
#include <map>
#include <set>
#include <thread>

namespace tavo::test
{
namespace
{
using tavo::brum::ui::HistoryPanel;
namespace param = tavo::brum::param;
using Mods = juce::ModifierKeys;

constexpr int padX = tavo::brum::numParams;
constexpr int padY = tavo::brum::numParams + 1;

// CC 20 on channel 1 is learned to WIND DEPTH, CC 21 to the pad's X axis;
// the host automates HIGH CUT.
constexpr int midiDepthCc = 20;
constexpr int midiPadCc = 21;
constexpr int automated = param::highCut;

// What an undo or redo must bring back: every host parameter that no motion
// of the sequence moves, and the pad's switches.
struct Snapshot
{
    std::map<int, float> values;
    bool drive = false;
    bool hold = false;

    bool operator== (const Snapshot& o) const { return values == o.values && drive == o.drive && hold == o.hold; }
};

std::ostream& operator<< (std::ostream& out, const Snapshot& s)
{
    for (const auto& [index, value] : s.values)
        out << index << "=" << value << " ";
    return out << "drive=" << s.drive << " hold=" << s.hold;
}

// A step name as expected: the label, where "*" stands for a value that a
// drag or a click left (its text varies with the control's size on screen).
bool matches (const juce::String& label, const juce::String& expected)
{
    return label.matchesWildcard (expected, false);
}

class UndoSequence : public EditorFixture
{
public:
    using EditorFixture::control;
    using EditorFixture::content;
    using EditorFixture::processor;

    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        mouse = std::make_unique<PeerMouse> (*editor);
        ASSERT_TRUE (mouse->ready());
        processor->midiMap->slots[(size_t) midiDepthCc].store (param::windDepth + 1);
        processor->midiMap->slots[(size_t) midiPadCc].store (tavo::MidiMap::kPadAxisBase + 1);
        startHistoryHere();
    }

    void TearDown() override
    {
        mouse.reset();
        EditorFixture::TearDown();
    }

    juce::Component& member (const char* name) { return *TavoBrumEditorProbe::members (*editor).at (name); }
    float value (int index) const
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[index]);
        return p->convertFrom0to1 (p->getValue());
    }

    // Pumps the message loop until `done` holds (ten seconds at most).
    bool waitFor (const std::function<bool()>& done) { return pumpMessagesUntil (done); }

    //==== what a hand does ====================================================
    void dragKnob (int index, float up)
    {
        auto& knob = control (index);
        const auto c = PeerMouse::centreOf (knob);
        mouse->press (knob, c);
        mouse->dragTo (knob, c.translated (0.0f, -up * 0.5f));
        mouse->dragTo (knob, c.translated (0.0f, -up));
        mouse->release();
    }

    // A click on a fader's track at a fraction of its height from the top.
    void clickTrack (int index, float fromTop)
    {
        auto& fader = control (index);
        mouse->click (fader, { fader.getWidth() * 0.5f, fader.getHeight() * fromTop });
    }

    void altClick (int index) { mouse->click (control (index), Mods (Mods::altModifier)); }
    void click (juce::Component& c) { mouse->click (c); }
    void clickBackground() { mouse->click (content(), { 990.0f, 5.0f }); }
    void undoKey() { mouse->click (member ("undoKey")); }
    void redoKey() { mouse->click (member ("redoKey")); }

    tavo::pad::Panel& padWindow()
    {
        if (TavoBrumEditorProbe::padPanel (*editor) == nullptr)
            click (member ("padKey"));
        return *TavoBrumEditorProbe::padPanel (*editor);
    }

    static juce::Button& keyIn (juce::Component& parent, const juce::String& startsWith)
    {
        for (auto* child : parent.getChildren())
            if (auto* key = dynamic_cast<juce::Button*> (child); key != nullptr && key->getButtonText().startsWith (startsWith))
                return *key;
        throw std::runtime_error ("no key " + startsWith.toStdString());
    }

    juce::Button& padKey (const juce::String& startsWith) { return keyIn (padWindow(), startsWith); }

    // RESET with the panel's own picks (CLOUD), then the panel closed again.
    void resetCloud()
    {
        click (member ("resetKey"));
        auto* panel = TavoBrumEditorProbe::resetPanel (*editor);
        ASSERT_NE (panel, nullptr);
        click (keyIn (*panel, "RESET"));
        click (member ("resetKey"));
    }

    // A stroke on the pad from one dot position to another (X right, Y up).
    void padStroke (juce::Point<float> from, juce::Point<float> to)
    {
        auto& pad = padWindow();
        // The pad square of the 700 x 300 window, inside its 8-pixel margin.
        const auto at = [] (juce::Point<float> dot) { return juce::Point<float> (226.0f + dot.x * 316.0f, 50.0f + (1.0f - dot.y) * 230.0f); };
        mouse->press (pad, at (from));
        mouse->dragTo (pad, at ((from + to) * 0.5f));
        mouse->dragTo (pad, at (to));
        mouse->release();
    }

    //==== motion ==============================================================
    void midiBurst()
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < 6; ++i)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (1, midiDepthCc, (bursts * 29 + i * 17) % 128), i);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, midiPadCc, (bursts * 41 + i * 11) % 128), i);
        }
        ++bursts;
        processor->processBlock (buffer, midi);
    }

    // The host's automation, from a thread of its own.
    void automate()
    {
        auto* p = processor->params[(size_t) automated];
        const float v = (float) ((bursts++ * 37) % 100) / 100.0f;
        std::thread ([p, v] { p->setValueNotifyingHost (v); }).join();
    }

    // While DRIVE is on, waits until it has moved the dot.
    void letDriveRun()
    {
        if (! processor->padEngine->isDriveOn())
            return;
        const float x = value (padX), y = value (padY);
        EXPECT_TRUE (waitFor ([&] { return value (padX) != x || value (padY) != y; })) << "DRIVE stands still";
    }

    void motion()
    {
        midiBurst();
        automate();
        letDriveRun();
        processor->apvts.copyState();
    }

    //==== what is checked =====================================================
    Snapshot snapshot (const std::set<int>& movedByMotion) const
    {
        Snapshot s;
        for (int i = 0; i < processor->getParameters().size(); ++i)
            if (movedByMotion.count (i) == 0)
                s.values[i] = value (i);
        s.drive = processor->padEngine->isDriveOn();
        s.hold = processor->padEngine->isHold();
        return s;
    }

    juce::StringArray labels (const juce::StringArray& names) const
    {
        juce::StringArray result;
        for (const auto& name : names)
            result.add (HistoryPanel::labelOf (name));
        return result;
    }

    juce::StringArray undoLabels() const { return labels (processor->undoManager.getUndoDescriptions()); }
    juce::StringArray redoLabels() const { return labels (processor->undoManager.getRedoDescriptions()); }

    void expectNames (const juce::StringArray& actual, const juce::StringArray& expected, const juce::String& when)
    {
        ASSERT_EQ (actual.size(), expected.size()) << when << ": " << actual.joinIntoString (" | ");
        for (int i = 0; i < actual.size(); ++i)
            EXPECT_TRUE (matches (actual[i], expected[i])) << when << ": " << actual[i] << " for " << expected[i];
    }

    std::unique_ptr<PeerMouse> mouse;
    int bursts = 0;
};

// One user action of a sequence; `step` says whether it makes a named step.
struct Act
{
    const char* what;
    bool step;
    std::function<void (UndoSequence&)> run;
};

struct Sequence
{
    const char* what;
    std::vector<Act> acts;
    juce::StringArray names; // newest first
};

// Rows: gestures, clicks, DRIVE on and off, controller bursts and automation,
// then UNDO n times and REDO n times through the keys, with the motion running
// on between them. After each undo and redo the named steps and every value
// the steps hold are as they were at that point of the sequence; nothing is
// ever named after motion, and motion never empties REDO.
TEST_F (UndoSequence, UndoAndRedoWalkTheNamedStepsWhileMotionRunsOn)
{
    const auto motion = Act { "motion", false, [] (UndoSequence& t) { t.motion(); } };
    // The pad window covers the lower middle of the editor: it is closed again
    // after its key, as a user closes it to reach the faders.
    const auto driveKey = [] (UndoSequence& t)
    {
        t.click (t.padKey ("DRIVE"));
        t.click (t.member ("padKey"));
    };
    const std::set<int> padMoves { param::size, param::decay, param::cold, param::mix, padX, padY };

    const std::vector<Sequence> rows {
        { "DRIVE on, DRIVE off, a click on the background",
          { { "DRIVE on", true, driveKey }, motion, { "DRIVE off", true, driveKey }, motion,
            { "background", false, [] (UndoSequence& t) { t.clickBackground(); } }, motion },
          { "WXYZ  DRIVE OFF", "WXYZ  DRIVE ON" } },
        { "knob, fader track, alt-click and switch while DRIVE runs",
          { { "DRIVE on", true, driveKey }, motion,
            { "GROUND drag", true, [] (UndoSequence& t) { t.dragKnob (param::ground, 40.0f); } }, motion,
            { "CLOUD track click", true, [] (UndoSequence& t) { t.clickTrack (param::cloudLevel, 0.15f); } }, motion,
            { "GROUND alt-click", true, [] (UndoSequence& t) { t.altClick (param::ground); } }, motion,
            { "HIELO", true, [] (UndoSequence& t) { t.click (t.control (param::freeze)); } }, motion,
            { "the HISTORY key, twice", false, [] (UndoSequence& t) { t.click (t.member ("historyKey")); t.click (t.member ("historyKey")); } },
            motion },
          { "HIELO  Off > On", "GROUND  * > x 1.10", "CLOUD  80% > *", "GROUND  x 1.10 > *", "WXYZ  DRIVE ON" } },
        { "pad stroke with HOLD on",
          { { "HOLD on", true, [] (UndoSequence& t) { t.click (t.padKey ("HOLD")); } },
            { "stroke", true, [] (UndoSequence& t) { t.padStroke ({ 0.8f, 0.7f }, { 0.9f, 0.2f }); } },
            { "midi", false, [] (UndoSequence& t) { t.midiBurst(); t.automate(); } } },
          { "BODY + 1 MORE", "WXYZ  HOLD ON" } },
        // Everything springs back: the stroke leaves no step, and the undo of
        // the step before leaves the dot where it is.
        { "a knob, then a pad stroke with HOLD off",
          { { "GROUND drag", true, [] (UndoSequence& t) { t.dragKnob (param::ground, 40.0f); } },
            { "stroke", false, [] (UndoSequence& t) { t.padStroke ({ 0.8f, 0.7f }, { 0.9f, 0.2f }); } },
            { "midi", false, [] (UndoSequence& t) { t.midiBurst(); t.automate(); } } },
          { "GROUND  x 1.10 > *" } },
        { "a knob, then two wheel notches on another",
          { { "GROUND drag", true, [] (UndoSequence& t) { t.dragKnob (param::ground, 40.0f); } },
            { "a notch", true, [] (UndoSequence& t) { t.mouse->wheel (t.control (param::windRate), 1.0f); } },
            { "midi", false, [] (UndoSequence& t) { t.midiBurst(); t.automate(); t.processor->apvts.copyState(); } },
            { "a notch", true, [] (UndoSequence& t) { t.mouse->wheel (t.control (param::windRate), 1.0f); } } },
          { "WIND RATE  * > *", "WIND RATE  0.35 Hz > *", "GROUND  x 1.10 > *" } },
        { "a wheel notch on the pad, then its RESET key",
          { { "notch", true, [] (UndoSequence& t) { t.mouse->wheel (t.padWindow(), 1.0f); } },
            { "midi", false, [] (UndoSequence& t) { t.midiBurst(); t.automate(); t.processor->apvts.copyState(); } },
            { "RESET", true, [] (UndoSequence& t) { t.click (t.padKey ("RESET")); } } },
          { "COLD  * > 1.00 kHz", "COLD  7.50 kHz > *" } },
        { "a RESET that changes nothing, then motion and a knob",
          { { "RESET", false, [] (UndoSequence& t) { t.resetCloud(); } },
            { "midi", false, [] (UndoSequence& t) { t.midiBurst(); t.automate(); t.processor->apvts.copyState(); } },
            { "GROUND drag", true, [] (UndoSequence& t) { t.dragKnob (param::ground, 40.0f); } } },
          { "GROUND  x 1.10 > *" } },
    };

    // Twenty-five steps of four knobs, a fader and a switch, all while DRIVE
    // runs and the controllers and the host move their own parameters.
    Sequence many { "twenty-five steps with DRIVE on", { { "DRIVE on", true, driveKey }, motion }, {} };
    const std::pair<int, const char*> knobs[] = { { param::ground, "GROUND  *" }, { param::windRate, "WIND RATE  *" },
                                                  { param::lightTone, "LIGHT TONE  *" }, { param::width, "WIDTH  *" },
                                                  { param::cloudLevel, "CLOUD  *" }, { param::dryOn, "DRY  *" } };
    for (int i = 0; i < 24; ++i)
    {
        const auto [index, name] = knobs[i % 6];
        const float up = (i % 2 == 0 ? 1.0f : -1.0f) * (float) (20 + i);
        if (index == param::dryOn)
            many.acts.push_back ({ name, true, [index = index] (UndoSequence& t) { t.click (t.control (index)); } });
        else if (index == param::cloudLevel)
            many.acts.push_back ({ name, true, [index = index, i] (UndoSequence& t) { t.clickTrack (index, 0.1f + 0.03f * (float) i); } });
        else
            many.acts.push_back ({ name, true, [index = index, up] (UndoSequence& t) { t.dragKnob (index, up); } });
        many.acts.push_back (motion);
        many.names.insert (0, name);
    }
    many.names.add ("WXYZ  DRIVE ON");

    auto table = rows;
    table.push_back (many);
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.what);
        TearDown();
        SetUp();

        const bool drive = std::string (row.what).find ("DRIVE") != std::string::npos;
        std::set<int> moved { param::windDepth, automated };
        if (drive)
            moved.insert (padMoves.begin(), padMoves.end());
        else
            processor->midiMap->slots[(size_t) midiPadCc].store (0); // the dot stays the hand's

        std::vector<Snapshot> boundaries { snapshot (moved) };
        for (const auto& act : row.acts)
        {
            act.run (*this);
            if (act.step)
                boundaries.push_back (snapshot (moved));
        }
        expectNames (undoLabels(), row.names, "after the sequence");
        ASSERT_EQ ((int) boundaries.size() - 1, row.names.size());

        const int n = row.names.size();
        for (int k = 1; k <= n; ++k)
        {
            undoKey();
            motion.run (*this);
            const auto when = "after UNDO " + juce::String (k);
            EXPECT_EQ (snapshot (moved), boundaries[(size_t) (n - k)]) << when;
            juce::StringArray undone;
            for (int i = k - 1; i >= 0; --i)
                undone.add (row.names[i]);
            expectNames (redoLabels(), undone, when);
        }
        EXPECT_FALSE (processor->undoManager.canUndo());

        for (int k = 1; k <= n; ++k)
        {
            redoKey();
            motion.run (*this);
            EXPECT_EQ (snapshot (moved), boundaries[(size_t) k]) << "after REDO " << k;
        }
        EXPECT_FALSE (processor->undoManager.canRedo());
        expectNames (undoLabels(), row.names, "after every REDO");
    }
}

// DRIVE's motion is in no step, so the DRIVE ON and OFF steps hold where the
// dot and its targets stood at the switch: UNDO back to the opened window
// brings back every value as it was then (BODY and DECAY, or the corners'
// targets, and the dot), and REDO to the end every value as it was there,
// however long DRIVE ran in between. Rows: the fresh pad (AXES) and a CORNERS
// template.
TEST_F (UndoSequence, UndoAndRedoAcrossDriveBringBackEveryValue)
{
    struct Row
    {
        const char* what;
        int templateIndex;   // built-in template applied before the history starts; -1 keeps the fresh pad
    };
    const Row rows[] = { { "THE CLOUD", -1 }, { "FOUR SKIES", 8 } };

    const auto all = [this]
    {
        std::vector<float> values;
        for (int i = 0; i < processor->getParameters().size(); ++i)
            values.push_back (value (i));
        return values;
    };
    const auto expectSame = [] (const std::vector<float>& actual, const std::vector<float>& expected, const char* when)
    {
        ASSERT_EQ (actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_EQ (actual[i], expected[i]) << when << ": parameter " << i;
    };
    const auto driveKey = [this]
    {
        click (padKey ("DRIVE"));
        click (member ("padKey"));
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        TearDown();
        SetUp();
        if (row.templateIndex >= 0)
        {
            auto& pad = *processor->padEngine;
            pad.applyTemplate (pad.setup.templates[(size_t) row.templateIndex], false);
            startHistoryHere();
        }

        const auto opened = all();
        driveKey();
        letDriveRun();
        dragKnob (param::ground, 40.0f);
        letDriveRun();
        driveKey();
        dragKnob (param::width, -30.0f);
        processor->apvts.copyState();
        const auto last = all();
        expectNames (undoLabels(), { "WIDTH  *", "WXYZ  DRIVE OFF", "GROUND  x 1.10 > *", "WXYZ  DRIVE ON" },
                     "after the sequence");
        EXPECT_NE (last[(size_t) padX], opened[(size_t) padX]) << "DRIVE moved the dot";

        while (processor->undoManager.canUndo())
        {
            undoKey();
            letDriveRun();
        }
        processor->apvts.copyState();
        expectSame (all(), opened, "after UNDO to the opened window");

        while (processor->undoManager.canRedo())
        {
            redoKey();
            letDriveRun();
        }
        processor->apvts.copyState();
        expectSame (all(), last, "after REDO to the end");
    }
}

// A menu click (ctrl or the right button) on any of the nine choice boxes
// opens the MIDI-learn menu and never the box's list, and makes no step; a
// plain click opens the list, whose answer is one step named after the box.
TEST_F (UndoSequence, AMenuClickOnAChoiceBoxOpensOnlyItsMidiMenu)
{
    std::vector<int> asked;
    TavoBrumEditorProbe::openMidiMenu (*editor) = [&asked] (int target, juce::Component&) { asked.push_back (target); };
    const int boxes[] = { param::spaceType, param::preSync, param::lightPitch, param::rainPitch, param::gateLength,
                          param::vaivenRoute, param::vaivenCrossing, param::vaivenTideRate, param::vaivenTideShape };
    const Mods menuClicks[] = { Mods (Mods::ctrlModifier | Mods::leftButtonModifier), Mods (Mods::rightButtonModifier) };
    for (const int index : boxes)
    {
        auto& box = dynamic_cast<juce::ComboBox&> (control (index));
        ASSERT_TRUE (box.isShowing()) << index;
        for (const auto mods : menuClicks)
        {
            asked.clear();
            mouse->click (box, mods);
            EXPECT_FALSE (box.isPopupActive()) << index << " " << mods.getRawFlags();
            EXPECT_EQ (asked, std::vector<int> { index }) << index << " " << mods.getRawFlags();
            juce::PopupMenu::dismissAllActiveMenus();
        }
    }
    EXPECT_FALSE (processor->undoManager.canUndo());

    auto& type = dynamic_cast<juce::ComboBox&> (control (param::spaceType));
    mouse->click (type);
    EXPECT_TRUE (type.isPopupActive());
    juce::PopupMenu::dismissAllActiveMenus();
    type.setSelectedId (2); // the list's answer arrives after the release
    EXPECT_TRUE (waitFor ([this] { return undoLabels().size() == 1; }));
    EXPECT_EQ (undoLabels(), juce::StringArray ("TYPE  HALL > ROOM"));
}
} // namespace
} // namespace tavo::test
