/*
 * Checks the editor's controls against tables of expected values: which parameter each one serves,
 * what it shows, where it sits and in which child order. The fixture opens an editor for each test
 * and takes a map from member name to component; checkRow then compares one roster row with the
 * live component, in either the shore or the pad layout. Later tests cover what the roster leaves
 * out: the header keys, the module panels, the rows with a heard value and the TEMPO knob. A
 * layout change shows only after a timer tick or a direct layoutContent call, so the tests make
 * one before they look.
 */
#include "tests/support/EditorFixture.h"

#include "common/Utf8.h"

#include <set>

namespace tavo::test
{
namespace
{
using Box = juce::Rectangle<int>;

// Decides which component type checkRow casts to. Knob, Fader and Bar are all sliders and share
// one set of checks; they differ only in the slider style expected.
enum class Kind { Choice, Knob, Fader, Switch, Bar };

// One parameter control: member, parameter row, kind, caption (knobs and
// faders) or text (switches), "side" or "style", bounds in the shore layout
// and in the pad layout (empty: the same as the shore layout; hidden where
// the layout hides it).
struct Row
{
    // Key into the fixture's members map, looked up with at(), so a name the map doesn't hold
    // throws instead of giving a null component.
    const char* member;
    // Parameter row, not the position in the roster: rainPitchBox has row 20 but is made before
    // row 18. The same number is expected in the control's midiTarget property.
    int index;
    Kind kind;
    const char* text;
    // Expected "side" of a slider or "style" of a switch. A Choice row's value is not compared.
    const char* property;
    Box shore;
    Box pad;
};

// An empty rectangle, which checkRow recognises with isEmpty() and replaces by the shore bounds.
// It has to stay defined above the roster, which copies it while being initialised.
const Box same;

// In the order the controls are made, which is their order among Content's
// children (15 .. 66).
const std::vector<Row> roster {
    { "spaceTypeBox", 0, Kind::Choice, "", "", { 38, 374, 92, 24 }, same },
    { "preSyncBox", 2, Kind::Choice, "", "", { 38, 404, 92, 24 }, same },
    { "preDelayKnob", 1, Kind::Knob, "ALTITUDE", "text", { 146, 370, 50, 50 }, same },
    { "sizeKnob", 3, Kind::Knob, "BODY", "text", { 208, 370, 50, 50 }, same },
    { "decayKnob", 4, Kind::Knob, "DECAY", "roll", { 270, 370, 50, 50 }, same },
    { "diffusionKnob", 5, Kind::Knob, "DENSITY", "text", { 332, 370, 50, 50 }, same },
    { "coldKnob", 6, Kind::Knob, "COLD", "text", { 394, 370, 50, 50 }, same },
    { "groundKnob", 7, Kind::Knob, "GROUND", "text", { 456, 370, 50, 50 }, same },
    { "freezeSwitch", 8, Kind::Switch, "HIELO", "roll", { 514, 380, 96, 34 }, same },
    { "windOnSwitch", 9, Kind::Switch, "WIND", "roll", { 650, 106, 70, 24 }, same },
    { "windRateKnob", 10, Kind::Knob, "RATE", "roll", { 747, 98, 40, 40 }, same },
    { "windDepthKnob", 11, Kind::Knob, "DEPTH", "roll", { 825, 98, 40, 40 }, same },
    { "driftKnob", 12, Kind::Knob, "DRIFT", "roll", { 903, 98, 40, 40 }, same },
    { "lightOnSwitch", 13, Kind::Switch, "LIGHT", "light", { 650, 206, 70, 24 }, same },
    { "lightPitchBox", 14, Kind::Choice, "", "", { 728, 206, 80, 24 }, same },
    { "lightAmountKnob", 15, Kind::Knob, "AMOUNT", "light", { 834, 198, 40, 40 }, same },
    { "lightToneKnob", 16, Kind::Knob, "TONE", "light", { 906, 198, 40, 40 }, same },
    { "rainOnSwitch", 17, Kind::Switch, "RAIN", "roll", { 650, 310, 70, 24 }, same },
    { "rainPitchBox", 20, Kind::Choice, "", "", { 728, 310, 80, 24 }, same },
    { "rainDensityKnob", 18, Kind::Knob, "DENSITY", "roll", { 822, 302, 40, 40 }, same },
    { "rainSizeKnob", 19, Kind::Knob, "SIZE", "roll", { 870, 302, 40, 40 }, same },
    { "rainSpreadKnob", 21, Kind::Knob, "SPREAD", "roll", { 918, 302, 40, 40 }, same },
    { "stormOnSwitch", 22, Kind::Switch, "STORM", "roll", { 650, 422, 70, 24 }, same },
    { "driveKnob", 23, Kind::Knob, "DRIVE", "roll", { 766, 414, 40, 40 }, same },
    { "thunderKnob", 24, Kind::Knob, "THUNDER", "roll", { 883, 414, 40, 40 }, same },
    { "shapeOnSwitch", 25, Kind::Switch, "SHAPE", "roll", { 38, 512, 70, 24 }, same },
    { "bloomKnob", 26, Kind::Knob, "BLOOM", "roll", { 44, 548, 46, 46 }, same },
    { "duckKnob", 27, Kind::Knob, "DUCK", "roll", { 130, 548, 46, 46 }, same },
    { "gateOnSwitch", 28, Kind::Switch, "GATE", "roll", { 38, 624, 62, 24 }, same },
    { "gateLengthBox", 29, Kind::Choice, "", "", { 108, 624, 92, 24 }, same },
    { "tempoKnob", 47, Kind::Knob, "TEMPO", "text", { 44, 662, 36, 36 }, same },
    { "mixKnob", 30, Kind::Knob, "MIX", "text", { 240, 522, 62, 62 }, same },
    { "dryOnSwitch", 31, Kind::Switch, "DRY", "pill", { 244, 616, 54, 24 }, same },
    { "mixLockSwitch", 51, Kind::Switch, "LOCK", "pill", { 244, 646, 54, 24 }, same },
    { "earlyFader", 32, Kind::Fader, "EARLY", "", { 322, 512, 30, 160 }, same },
    { "cloudLevelFader", 33, Kind::Fader, "CLOUD", "", { 368, 512, 30, 160 }, same },
    { "rainLevelFader", 34, Kind::Fader, "RAIN", "", { 414, 512, 30, 160 }, same },
    { "thunderLevelFader", 35, Kind::Fader, "THUNDER", "", { 460, 512, 30, 160 }, same },
    { "lowCutKnob", 36, Kind::Knob, "LOW CUT", "text", { 512, 514, 42, 42 }, same },
    { "highCutKnob", 37, Kind::Knob, "HIGH CUT", "text", { 570, 514, 42, 42 }, same },
    { "widthKnob", 38, Kind::Knob, "WIDTH", "text", { 512, 608, 42, 42 }, same },
    { "outputKnob", 39, Kind::Knob, "OUT", "text", { 570, 608, 42, 42 }, same },
    { "vaivenOnSwitch", 40, Kind::Switch, "VAIVÉN", "roll", { 650, 512, 84, 24 }, same },
    { "vaivenRouteBox", 42, Kind::Choice, "", "", { 742, 512, 96, 24 }, same },
    { "vaivenCrossingBox", 46, Kind::Choice, "", "", { 710, 618, 86, 24 }, { 810, 632, 70, 22 } },
    { "vaivenTideSwitch", 43, Kind::Switch, "TIDE", "roll", { 808, 618, 56, 24 }, { 886, 632, 76, 22 } },
    { "vaivenTideRateBox", 44, Kind::Choice, "", "", { 870, 618, 92, 24 }, { 810, 658, 74, 22 } },
    { "vaivenTideShapeBox", 45, Kind::Choice, "", "", { 870, 648, 92, 24 }, { 888, 658, 74, 22 } },
    { "vaivenPadSwitch", 48, Kind::Switch, "PAD", "pill", { 846, 512, 48, 24 }, same },
    { "vaivenPadXKnob", 49, Kind::Bar, "", "text", {}, { 650, 678, 132, 18 } },
    { "vaivenPadYKnob", 50, Kind::Bar, "", "text", {}, { 784, 544, 18, 132 } },
    { "vaivenPosKnob", 41, Kind::Knob, "FERRY", "roll", { 654, 610, 40, 40 }, same },
};

// The route box (42) and the ferry knob (41) give way to the pad. Their roster bounds are not
// compared while hidden; the pad layout test checks them separately.
bool hiddenInPad (int index) { return index == 42 || index == 41; }
// The two pad bars, which is why their shore bounds in the roster are left empty.
bool hiddenInShore (int index) { return index == 49 || index == 50; }

// Keeps the name-to-component map of the editor opened in SetUp. The pointers belong to that
// editor, so a test that closes it must not use the map afterwards.
class Roster : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        // Has to follow openEditor, since the map is read from the live editor.
        members = TavoBrumEditorProbe::members (*editor);
    }

    // Searches the editor's caption pairs for this component. A component without a caption gives
    // an empty string, which is what the two Bar rows expect.
    juce::String captionOf (juce::Component* c)
    {
        for (const auto& [component, caption] : TavoBrumEditorProbe::captions (*editor))
            if (component == c)
                return caption;
        return {};
    }

    // Pass a reference to an element of the roster itself, never a copy: the child index is worked
    // out from the row's address. A failed ASSERT leaves only this function, so the caller's loop
    // still goes on to the remaining rows.
    void checkRow (const Row& row, bool pad)
    {
        // Adds the member name to any failure below, which would otherwise not tell which row of
        // the loop it came from.
        SCOPED_TRACE (row.member);
        auto* c = members.at (row.member);
        // Ties the two lookups together: the component found by member name must be the one the
        // fixture finds by parameter row.
        ASSERT_EQ (&control (row.index), c);
        EXPECT_EQ ((int) c->getProperties()["midiTarget"], row.index);
        if (! pad) // the pad layout brings some of them to the front
        {
            // Child indices count from 0. The children before the roster take 0 to 13, so the
            // first row is at 14 and the last of the 52 at 14 + 51 = 65, just below keepKey at 66.
            EXPECT_EQ (content().getIndexOfChildComponent (c), 14 + (int) (&row - roster.data()));
        }

        // Decoded as UTF-8 because a caption may hold an accent, as VAIVÉN does.
        const auto text = tavo::utf8 (row.text);
        switch (row.kind)
        {
            case Kind::Choice:
            {
                auto* box = dynamic_cast<juce::ComboBox*> (c);
                ASSERT_NE (box, nullptr);
                // The parameter's own choice list is the reference, so a choice added there must
                // turn up in the box, in the same order.
                const auto& choices = tavo::brum::getParamSpec (row.index).choices;
                ASSERT_EQ (box->getNumItems(), choices.size());
                for (int i = 0; i < choices.size(); ++i)
                {
                    // Item ids start at 1 because JUCE keeps 0 for "nothing selected"; choice 0
                    // therefore has id 1.
                    EXPECT_EQ (box->getItemId (i), i + 1);
                    EXPECT_EQ (box->getItemText (i), choices[i]);
                }
                break;
            }
            case Kind::Knob:
            case Kind::Fader:
            case Kind::Bar:
            {
                auto* slider = dynamic_cast<juce::Slider*> (c);
                ASSERT_NE (slider, nullptr);
                // A Bar's direction comes from its row: 49 is the horizontal bar (132 by 18), and
                // 50 the vertical one (18 by 132).
                const auto style = row.kind == Kind::Knob    ? juce::Slider::RotaryHorizontalVerticalDrag
                                   : row.kind == Kind::Fader ? juce::Slider::LinearVertical
                                   : row.index == 49         ? juce::Slider::LinearHorizontal
                                                             : juce::Slider::LinearVertical;
                EXPECT_EQ (slider->getSliderStyle(), style);
                EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
                EXPECT_EQ (captionOf (c), text);
                // A property that was never set reads as an empty string, so a fader's "" also
                // matches a slider with no "side" at all.
                EXPECT_EQ (slider->getProperties()["side"].toString(), juce::String (row.property));
                // A double click must return the slider to the parameter's default.
                EXPECT_FLOAT_EQ ((float) slider->getDoubleClickReturnValue(), tavo::brum::getParamSpec (row.index).def);
                break;
            }
            case Kind::Switch:
            {
                auto* button = dynamic_cast<juce::TextButton*> (c);
                ASSERT_NE (button, nullptr);
                // Without this a click would not flip the button's on/off state.
                EXPECT_TRUE (button->getClickingTogglesState());
                EXPECT_EQ (button->getButtonText(), text);
                EXPECT_EQ (button->getProperties()["style"].toString(), juce::String (row.property));
                break;
            }
        }

        // Visibility is checked for every row, bounds only for visible ones, because a layout
        // leaves a hidden control where it last was.
        const bool hidden = pad ? hiddenInPad (row.index) : hiddenInShore (row.index);
        EXPECT_EQ (c->isVisible(), ! hidden);
        if (! hidden)
        {
            // The condition reads as (pad and own pad bounds) ? pad : shore. In the pad layout
            // vaivenCrossingBox is expected at 810, 632, while mixKnob, marked "same", is still
            // expected at 240, 522.
            EXPECT_EQ (c->getBounds(), pad && ! row.pad.isEmpty() ? row.pad : row.shore);
        }
    }

    std::map<std::string, juce::Component*> members;
};

TEST_F (Roster, ShoreLayoutPlacesEveryControl)
{
    // A freshly opened editor must start in the shore layout, or the bounds below would be
    // compared with the wrong column.
    EXPECT_FALSE (TavoBrumEditorProbe::padLayout (*editor));
    for (const auto& row : roster)
        checkRow (row, false);
    EXPECT_EQ (members.at ("vaivenStrip")->getBounds(), Box (650, 546, 312, 52));
}

// PAD turned on by the host: the next tick lays the VAIVÉN module out again,
// the hidden controls keep their last bounds, and the six controls over the
// strip lie above it.
TEST_F (Roster, PadLayoutFollowsThePadSwitchOnTheNextTick)
{
    setPlain (48, 1.0f);
    // The tick is what notices the changed parameter; setPlain alone is not expected to move
    // anything before it.
    editor->timerCallback();
    ASSERT_TRUE (TavoBrumEditorProbe::padLayout (*editor));
    for (const auto& row : roster)
        checkRow (row, true);

    auto* strip = members.at ("vaivenStrip");
    // The strip grows from 52 to 132 high and now reaches down to 544 + 132 = 676, so it covers
    // places such as the crossing box's at y 632.
    EXPECT_EQ (strip->getBounds(), Box (650, 544, 312, 132));
    EXPECT_EQ (control (42).getBounds(), Box (742, 512, 96, 24));
    EXPECT_EQ (control (41).getBounds(), Box (654, 610, 40, 40));
    // JUCE draws later children on top. The strip starts as child 67, above the whole roster, so
    // controls placed over it must be raised. Updating previous each time also fixes their order
    // among themselves: 49 lowest, 45 on top.
    int previous = content().getIndexOfChildComponent (strip);
    for (int index : { 49, 50, 46, 43, 44, 45 })
    {
        const int at = content().getIndexOfChildComponent (&control (index));
        EXPECT_GT (at, previous) << index;
        previous = at;
    }

    setPlain (48, 0.0f);
    editor->timerCallback();
    EXPECT_FALSE (TavoBrumEditorProbe::padLayout (*editor));
    // Switching back hides the bar but leaves its pad bounds, while the strip returns to its shore
    // size.
    EXPECT_EQ (control (49).getBounds(), Box (650, 678, 132, 18));
    EXPECT_FALSE (control (49).isVisible());
    EXPECT_EQ (strip->getBounds(), Box (650, 546, 312, 52));
}

TEST_F (Roster, PadAtExactlyHalfKeepsTheShoreLayout)
{
    // Writes the raw value directly and lays out by hand, so exactly 0.5 reaches the comparison.
    // The switch counts as on only above one half: 0.5 keeps the shore layout, 0.5001 gives the
    // pad.
    processor->rawValues[48]->store (0.5f);
    editor->layoutContent();
    EXPECT_FALSE (TavoBrumEditorProbe::padLayout (*editor));
    processor->rawValues[48]->store (0.5001f);
    editor->layoutContent();
    EXPECT_TRUE (TavoBrumEditorProbe::padLayout (*editor));
}

struct KeyRow
{
    const char* member;
    // Null means that the tooltip is not checked.
    const char* tooltip;
    int midiTarget; // -1: none
    int childIndex;
};

// Together with the roster this fixes the child order from 0 to 67: keys and cloud view at 0 to
// 13, parameter controls at 14 to 65, then keepKey and the strip. The targets from 100000 up stay
// clear of the parameter rows, which share the midiTarget property and end at 51.
TEST_F (Roster, KeysCarryTheirTooltipsTargetsAndOrder)
{
    const std::vector<KeyRow> keys {
        { "thanksSpot", nullptr, -1, 0 },
        { "prevKey", "The previous preset (one undo step)", 100002, 1 },
        { "nextKey", "The next preset (one undo step)", 100001, 2 },
        { "presetKey", "PRESETS: click for the list: ROOMS, HALLS, PLATES, SPRINGS, LIGHT, CLOUDS, ICE, RAIN, STORMS, "
                       "SHAPED, SENDS. A preset is one undo step (UNDO brings back what you had) and never freezes or "
                       "thaws HIELO", -1, 3 },
        { "saveKey", "SAVE these settings as one of MY PRESETS (Music / Quillmoor / TAVO BRUM / Presets)", -1, 4 },
        { "midiKey", "MIDI: what your controller is linked to. Right-click any knob, switch or fader > MIDI LEARN; "
                     "PROGRAM CHANGE picks a preset", -1, 5 },
        { "randomKey", "RANDOM: pick what changes (CLOUD, WIND, LIGHT, RAIN, STORM, SHAPE, MIXER) and how much, then "
                       "ROLL. ORIGINAL takes you back", 100000, 6 },
        { "undoKey", "UNDO (ctrl-Z)", -1, 7 },
        { "redoKey", "REDO (ctrl-shift-Z)", -1, 8 },
        { "historyKey", "HISTORY: every change, newest at the top; click one to go back to it", -1, 9 },
        { "resetKey", "RESET: choose what goes back to the start, part by part. Everything else stays; UNDO takes it "
                      "back", -1, 10 },
        { "padKey", "WXYZ: the TAVO PAD. X, Y, Z and W each move one of BRUM's controls (or four corners blend), with "
                    "TEMPLATES, HOLD, DRIVE and MIDI LEARN. Not VAIVEN's PAD, which crosses presets", -1, 11 },
        { "skinKey", "SKIN (NOCHE / TAVO) and SIZE (70 to 175 %). You can also drag the bottom-right corner.", -1, 12 },
        { "cloudView", nullptr, -1, 13 },
        { "keepKey", "KEEP: the blend you hear becomes the knobs (one undo step); the ferry rests at A", -1, 66 },
        { "vaivenStrip", nullptr, -1, 67 },
    };
    for (const auto& key : keys)
    {
        SCOPED_TRACE (key.member);
        auto* c = members.at (key.member);
        EXPECT_EQ (content().getIndexOfChildComponent (c), key.childIndex);
        EXPECT_TRUE (c->isVisible());
        if (key.tooltip != nullptr)
        {
            EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (c)->getTooltip(), juce::String (key.tooltip));
        }
        if (key.midiTarget >= 0)
        {
            EXPECT_EQ ((int) c->getProperties()["midiTarget"], key.midiTarget);
        }
        else
        {
            // A key without a target must lack the property altogether; a stored -1 would fail
            // here.
            EXPECT_FALSE (c->getProperties().contains ("midiTarget"));
        }
    }
    EXPECT_EQ (members.at ("prevKey")->getProperties()["style"].toString(), "icon");
    EXPECT_EQ (members.at ("presetKey")->getProperties()["style"].toString(), "preset");
    EXPECT_EQ (members.at ("keepKey")->getProperties()["style"].toString(), "pill");
}

// The header's right side is fixed; the preset group follows the logo,
// whose width depends on the skin's heading face.
TEST_F (Roster, HeaderFollowsTheLogoInEachSkin)
{
    // From randomKey to midiKey each key starts where the one before ends (768 + 26 = 794);
    // skinKey leaves one pixel, at 951 instead of 950.
    const std::vector<std::pair<const char*, Box>> fixed {
        { "randomKey", { 768, 16, 26, 26 } }, { "undoKey", { 794, 16, 26, 26 } },
        { "redoKey", { 820, 16, 26, 26 } },   { "historyKey", { 846, 16, 26, 26 } },
        { "resetKey", { 872, 16, 26, 26 } },  { "padKey", { 898, 16, 26, 26 } },
        { "midiKey", { 924, 16, 26, 26 } },   { "skinKey", { 951, 16, 26, 26 } },
        { "cloudView", { 36, 96, 576, 262 } }, { "keepKey", { 910, 512, 52, 24 } },
    };
    std::vector<int> logoWidths;
    for (auto skin : { tavo::brum::Skin::Noche, tavo::brum::Skin::Tavo })
    {
        tavo::brum::currentSkin() = skin;
        editor->layoutContent();
        for (const auto& [member, bounds] : fixed)
            EXPECT_EQ (members.at (member)->getBounds(), bounds) << member;

        const auto spot = members.at ("thanksSpot")->getBounds();
        // The logo width is recovered from the spot, which is 8 wider. With a spot of 108, L is
        // 100, so prevKey starts at 138, presetKey covers 188 to 388 and nextKey starts at 390.
        const int L = spot.getWidth() - 8;
        logoWidths.push_back (L);
        EXPECT_EQ (spot, Box (20, 12, L + 8, 32));
        EXPECT_EQ (members.at ("prevKey")->getBounds(), Box (L + 38, 16, 24, 26));
        EXPECT_EQ (members.at ("presetKey")->getBounds(), Box (L + 88, 14, 200, 30));
        EXPECT_EQ (members.at ("nextKey")->getBounds(), Box (L + 290, 16, 24, 26));
        EXPECT_EQ (members.at ("saveKey")->getBounds(), Box (L + 322, 17, 46, 24));
    }
    // Proves that the two passes really had different logo widths; with equal ones the loop would
    // not show that the preset group moves.
    EXPECT_NE (logoWidths[0], logoWidths[1]);
    // The skin is set outside the fixture's editor, so it is put back here for the tests that
    // follow.
    tavo::brum::currentSkin() = tavo::brum::Skin::Noche;
}

TEST_F (Roster, ModuleAreasAreTheEightPanels)
{
    // Compared element by element, so the order counts too. The left column ends at 24 + 600 = 624
    // and the right one starts at 636; the upper panels end at 468 in both, and the lower three
    // run from 476 to 720.
    const std::array<Box, 8> expected { Box { 24, 64, 600, 404 }, Box { 636, 64, 340, 92 },
                                        Box { 636, 164, 340, 96 }, Box { 636, 268, 340, 104 },
                                        Box { 636, 380, 340, 88 }, Box { 24, 476, 190, 244 },
                                        Box { 222, 476, 402, 244 }, Box { 636, 476, 340, 244 } };
    EXPECT_EQ (TavoBrumEditorProbe::moduleAreas (*editor), expected);
}

// VAIVÉN's own rows show no heard value (the strip shows what the ferry
// plays), nor does TEMPO; every fader does.
TEST_F (Roster, HeardListsLeaveOutVaivenAndTempo)
{
    // Gathers the rows of all three lists; one found in more than one list counts once.
    std::set<int> listed;
    for (const auto& [c, index] : TavoBrumEditorProbe::heardKnobs (*editor))
        listed.insert (index);
    for (const auto& [c, index] : TavoBrumEditorProbe::heardToggles (*editor))
        listed.insert (index);
    for (const auto& [c, index] : TavoBrumEditorProbe::heardChoices (*editor))
        listed.insert (index);

    for (int index = 0; index < tavo::brum::numParams; ++index)
    {
        // Expected are rows 0 to 39 and the mix lock, 51. That leaves out 40 to 50, which are
        // VAIVÉN's rows and TEMPO at 47.
        const bool expected = (index < 40 && index != 47) || index == 51;
        EXPECT_EQ (listed.count (index) == 1, expected) << index;
    }
}

// TEMPO sets the pace only in the application; in a host the song does.
TEST_F (Roster, TempoKnobWorksOnlyInTheApplication)
{
    EXPECT_TRUE (control (47).isEnabled());

    // The editor goes first because a JUCE editor refers to its processor. The old processor is
    // then destroyed before the new one is built, so the two never exist together. The members map
    // still describes the closed editor, so the check below asks control() instead.
    closeEditor();
    processor.reset();
    processor = std::make_unique<TavoBrumProcessor>();
    openEditor();
    EXPECT_FALSE (control (47).isEnabled());
}
} // namespace
} // namespace tavo::test
