// The VAIVÉN strip: hit areas, the drags' mapping and steps, the shore menu's
// items and answers, and what its two faces paint.
#include "common/NameCap.h"
#include "common/SafeFileWriter.h"
#include "common/Utf8.h"
#include "engine/ParamTable.h"
#include "engine/FactoryPresets.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/TemporaryHome.h"
#include "ui/look/Palette.h"
#include "ui/stepnames/HistoryPanel.h"
#include "ui/vaiven/VaivenStrip.h"

#include <gtest/gtest.h>

namespace tavo::brum::ui
{
namespace
{
using juce::ModifierKeys;
// Button and key states handed to the made-up mouse events. The last one is a left press with ctrl
// held, which the strip must treat like the right button and not as the start of a drag.
const ModifierKeys plain { ModifierKeys::leftButtonModifier };
const ModifierKeys right { ModifierKeys::rightButtonModifier };
const ModifierKeys ctrl { ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier };


// Each test gets its own processor with a strip on it, works the strip through made-up mouse
// events or menu answers, and then looks at three things: parameter values, the undo history and
// the status texts collected in said.
class VaivenStripTest : public tavo::test::ProcessorFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because the strip is built on the processor it provides.
        ProcessorFixture::SetUp();
        strip = std::make_unique<VaivenStrip> (*processor);
        strip->setBounds (0, 0, 312, 52);
        strip->say = [this] (const juce::String& text) { said.add (text); };
        // Whatever the setup recorded is dropped here, so steps found later come from the test
        // itself.
        processor->undoManager.clearUndoHistory();
    }

    void TearDown() override
    {
        // The strip refers to the processor and its say callback writes to said, so it goes before
        // either of them. Left to the member order, said would be destroyed first.
        strip.reset();
        ProcessorFixture::TearDown();
    }

    // Reads the live atomic, so a drag's result is visible at once, without the copyState() that
    // the undo checks need.
    float value (int index) const { return processor->rawValues[(size_t) index]->load(); }

    // The pad needs both steps: the parameter picks the face, and the height of 132 gives the
    // square its side of 131. The mapping test counts on that side.
    void showPad()
    {
        setPlain (param::vaivenPad, 1.0f);
        strip->setSize (312, 132);
    }

    // With from equal to to this is a plain click, which is how many tests press a spot.
    void drag (juce::Point<float> from, juce::Point<float> to, ModifierKeys mods = plain)
    {
        tavo::test::pressDragRelease (*strip, from, to, mods);
    }

    // The names come newest first, as JUCE's UndoManager lists them, so [0] is the latest step.
    // They pass through HistoryPanel::labelOf(), so the tests compare labels and not the raw
    // transaction names.
    juce::StringArray undoLabels() const
    {
        juce::StringArray labels;
        for (const auto& name : processor->undoManager.getUndoDescriptions())
            labels.add (HistoryPanel::labelOf (name));
        return labels;
    }

    // As a member it exists before SetUp() runs and outlasts TearDown(), so it covers the whole
    // life of the strip.
    tavo::test::TemporaryHome home;
    std::unique_ptr<VaivenStrip> strip;
    juce::StringArray said;
};

TEST_F (VaivenStripTest, FerryDragMapsTheTrackToThePositionWhateverTheRouteLength)
{
    // Cell 39: the centre of box A is x 19.5, of box k is 19.5 + 39 k.
    struct Case
    {
        int route;
        float x;
        float position;
    };
    // Route 0 spans two boxes, route 2 four and route 6 eight, and the position is the distance
    // from A's centre over the distance to the last centre. On route 6 that is (58.5 - 19.5) / (7
    // * 39) = 1/7. The cases at 5 and 300 lie beyond the end centres and must clamp.
    const Case cases[] = { { 0, 19.5f, 0.0f },  { 0, 58.5f, 1.0f },   { 0, 39.0f, 0.5f },  { 6, 58.5f, 1.0f / 7.0f },
                           { 6, 292.5f, 1.0f }, { 6, 5.0f, 0.0f },    { 0, 300.0f, 1.0f }, { 2, 136.5f, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.route) + " / " + juce::String (c.x));
        setPlain (param::vaivenRoute, (float) c.route);
        // Starting from the middle, a press that wrote nothing would fail every case except the
        // one that expects 0.5.
        setPlain (param::vaivenPos, 0.5f);
        drag ({ c.x, 45.0f }, { c.x, 45.0f });
        EXPECT_NEAR (value (param::vaivenPos), c.position, 1e-5f);
    }
}

TEST_F (VaivenStripTest, AFerryDragIsOneNamedStepThatUndoesWhole)
{
    setPlain (param::vaivenRoute, 6.0f);
    // copyState() moves the pending parameter change into the state tree, where it is recorded as
    // a step. Only then can the history be cleared for good; otherwise the route change would turn
    // up later as a second step.
    processor->apvts.copyState();
    processor->undoManager.clearUndoHistory();

    strip->mouseDown (tavo::test::mouseEventAt (*strip, { 19.5f, 45.0f }, plain, { 19.5f, 45.0f }));
    // Eleven moves, from x 30 to x 200. The last one puts the ferry at (200 - 19.5) / 273, about
    // 0.66.
    for (float x = 30.0f; x <= 200.0f; x += 17.0f)
        strip->mouseDrag (tavo::test::mouseEventAt (*strip, { x, 45.0f }, plain, { 19.5f, 45.0f }, 1, true));
    strip->mouseUp (tavo::test::mouseEventAt (*strip, { 200.0f, 45.0f }, plain, { 19.5f, 45.0f }, 1, true));

    // Recorded at the release, not half a second later.
    ASSERT_EQ (undoLabels(), juce::StringArray (tavo::utf8 ("VAIVÉN  THE FERRY")));
    EXPECT_GT (value (param::vaivenPos), 0.5f);
    // One undo must pass over all eleven moves and land on 0, the place before the press, and not
    // on the move before the last.
    processor->undoManager.undo();
    EXPECT_FLOAT_EQ (value (param::vaivenPos), 0.0f);
    processor->undoManager.redo();
    EXPECT_GT (value (param::vaivenPos), 0.5f);
}

TEST_F (VaivenStripTest, PuckMapsThePadWithYUpwardsAndClampsJustOutside)
{
    showPad();
    struct Case
    {
        juce::Point<float> at;
        // Expected is x = (at.x - 0.5) / 131 and y = 1 - (at.y - 0.5) / 131, held to 0..1. For 66
        // both come to 65.5 / 131 = 0.5.
        float x, y;
    };
    // Side 131: the square runs from 0.5 to 131.5 on both axes.
    const Case cases[] = { { { 0.5f, 131.5f }, 0.0f, 0.0f },   // W: bottom left
                           { { 131.5f, 131.5f }, 1.0f, 0.0f }, // X: bottom right
                           { { 0.5f, 0.5f }, 0.0f, 1.0f },     // Y: top left
                           { { 66.0f, 66.0f }, 0.5f, 0.5f },   // the middle
                           { { -3.0f, 134.0f }, 0.0f, 0.0f },  // just outside: clamped
                           { { 134.0f, -3.0f }, 1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        drag (c.at, c.at);
        EXPECT_NEAR (value (param::vaivenPadX), c.x, 1e-5f);
        EXPECT_NEAR (value (param::vaivenPadY), c.y, 1e-5f);
    }
    // Only the newest step is looked at, since every case that moved the puck has added to the
    // history.
    EXPECT_EQ (undoLabels()[0], tavo::utf8 ("VAIVÉN  THE PUCK"));
}

TEST_F (VaivenStripTest, MenuClicksAndSecondPressesStartNoDrag)
{
    // A value that neither end of the drag below would give, so any movement shows.
    setPlain (param::vaivenPos, 0.25f);
    processor->apvts.copyState();
    processor->undoManager.clearUndoHistory();
    for (const auto mods : { right, ctrl })
        drag ({ 200.0f, 45.0f }, { 250.0f, 45.0f }, mods);
    EXPECT_FLOAT_EQ (value (param::vaivenPos), 0.25f);
    EXPECT_EQ (processor->undoManager.getNumberOfUnitsTakenUpByStoredCommands(), 0);

    // A press during a drag is not a new gesture: the drag goes on to its release.
    strip->mouseDown (tavo::test::mouseEventAt (*strip, { 19.5f, 45.0f }, plain, { 19.5f, 45.0f }));
    // This second press lands at y 10, on a shore's box and not on the track. If it replaced the
    // gesture, the move that follows would no longer carry the ferry.
    strip->mouseDown (tavo::test::mouseEventAt (*strip, { 100.0f, 10.0f }, plain, { 100.0f, 10.0f }));
    strip->mouseDrag (tavo::test::mouseEventAt (*strip, { 58.5f, 45.0f }, plain, { 19.5f, 45.0f }, 1, true));
    strip->mouseUp (tavo::test::mouseEventAt (*strip, { 58.5f, 45.0f }, plain, { 19.5f, 45.0f }, 1, true));
    // 58.5 is the centre of box B, which is position 1 on the two-box route the strip starts with.
    EXPECT_FLOAT_EQ (value (param::vaivenPos), 1.0f);
    EXPECT_EQ (undoLabels().size(), 1);
}

TEST_F (VaivenStripTest, StatusTextsOfTheKnobsShoreAndOfDragsWhileVaivenIsOff)
{
    drag ({ 10.0f, 10.0f }, { 10.0f, 10.0f });
    drag ({ 100.0f, 45.0f }, { 120.0f, 45.0f });
    // Index 40 is the switch for VAIVÉN. With it on, the same ferry drag says nothing, which is
    // why the five drags here leave only four texts.
    setPlain (40, 1.0f);
    drag ({ 100.0f, 45.0f }, { 120.0f, 45.0f });
    showPad();
    setPlain (40, 0.0f);
    // On the pad face the corner rows lie right of the square, so x 200 hits a row and x 60 hits
    // the pad.
    drag ({ 200.0f, 5.0f }, { 200.0f, 5.0f });
    drag ({ 60.0f, 60.0f }, { 70.0f, 70.0f });
    juce::StringArray expected;
    expected.add ("SHORE A  |  ALWAYS THE KNOBS  |  TURN A KNOB AND SHORE A CHANGES");
    expected.add (tavo::utf8 ("VAIVÉN IS OFF  |  TURN IT ON TO HEAR THE CROSSING"));
    expected.add ("CORNER W  |  ALWAYS THE KNOBS  |  TURN A KNOB AND W CHANGES");
    expected.add (tavo::utf8 ("VAIVÉN IS OFF  |  TURN IT ON TO HEAR THE PAD"));
    EXPECT_EQ (said, expected);

    // Calling an empty std::function throws, so the strip has to check say before it speaks.
    strip->say = nullptr;
    drag ({ 10.0f, 10.0f }, { 10.0f, 10.0f }); // silent, and no crash
}

TEST_F (VaivenStripTest, APressThatMovesNothingLeavesNoNameWaiting)
{
    setPlain (param::vaivenPos, 0.0f);
    processor->apvts.copyState();
    processor->undoManager.clearUndoHistory();
    // x 5 is left of A's centre and clamps to 0, so the press writes the value that is already
    // there. A step name set at the press and not withdrawn would stick to the next change.
    drag ({ 5.0f, 45.0f }, { 5.0f, 45.0f }); // already at 0
    setPlainByHand (3, 0.9f);                 // an unrelated change afterwards
    // Brings the change into the undo history now, so that the count below sees it.
    processor->apvts.copyState();
    ASSERT_EQ (undoLabels().size(), 1);
    EXPECT_NE (undoLabels()[0], tavo::utf8 ("VAIVÉN  THE FERRY"));
}

//==============================================================================
struct MenuItem
{
    // The parts of a menu line that the tests compare. The id is what answerShoreMenu() receives,
    // and depth is 0 for the menu itself and one more for each submenu inside it.
    int id;
    juce::String text;
    bool enabled;
    int depth;
};

// Lists a menu in the order shown, each submenu's line directly followed by its contents.
std::vector<MenuItem> flatten (const juce::PopupMenu& menu, int depth = 0)
{
    std::vector<MenuItem> items;
    // The iterator stays on one level by default. The recursion below goes down instead, because
    // the iterator's own deep search would not tell the depth.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isEnabled, depth });
        if (item.subMenu != nullptr)
            for (auto& inner : flatten (*item.subMenu, depth + 1))
                items.push_back (inner);
    }
    return items;
}

TEST_F (VaivenStripTest, ShoreMenuListsKnobsFactoryCategoriesUserFilesAndEmpty)
{
    auto folder = TavoBrumProcessor::getUserPresetFolder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Mine.brum").replaceWithText (processor->makeStateTree().toXmlString()));
    // A file with another extension, which the list must leave out: one file is expected, not two.
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("x"));

    const auto files = VaivenStrip::listUserPresets();
    ASSERT_EQ (files.size(), 1);
    // Shores count from 0, so 2 is shore C.
    const auto items = flatten (strip->buildShoreMenu (2, files));

    EXPECT_EQ (items[0].text, "SHORE C");
    EXPECT_EQ (items[1].id, 1);
    EXPECT_EQ (items[1].text, "THE KNOBS NOW  (INIT)");

    juce::StringArray categories;
    int factoryItems = 0;
    for (const auto& item : items)
    {
        // Category lines only open a submenu and carry no id of their own, so id 0 one level down
        // picks them out.
        if (item.depth == 1 && item.id == 0)
            categories.add (item.text);
        // Factory presets use 100 plus their index and user files 1000 plus theirs. With 115
        // presets the factory ids run from 100 to 214.
        if (item.id >= 100 && item.id < 1000)
            ++factoryItems;
    }
    EXPECT_EQ (categories, juce::StringArray ({ "INIT", "ROOMS", "HALLS", "PLATES", "SPRINGS", "LIGHTS", "CLOUDS",
                                                "ICES", "RAINS", "STORMS", "SHAPEDS", "SENDS" }));
    EXPECT_EQ (factoryItems, 115);

    const auto mine = std::find_if (items.begin(), items.end(), [] (const MenuItem& i) { return i.id == 1000; });
    // An ASSERT, because the next line reads through the iterator.
    ASSERT_NE (mine, items.end());
    EXPECT_EQ (mine->text, "Mine");
    // EMPTY has the fixed id 2 and must stay the last line, after the user files.
    EXPECT_EQ (items.back().id, 2);
    EXPECT_EQ (items.back().text, "EMPTY");
    EXPECT_FALSE (items.back().enabled); // shore C is empty

    showPad();
    // On the pad face the same shore is titled by its corner first, and an empty file list must
    // still give a menu.
    EXPECT_EQ (flatten (strip->buildShoreMenu (1, {}))[0].text, "CORNER X  (SHORE B)");
}

TEST_F (VaivenStripTest, ShoreMenuAnswersAreNamedStepsWithTheirStatusAndUndo)
{
    // The arguments are the chosen id, the shore and the file list the menu was built from. Id 1
    // stores the current knob settings.
    strip->answerShoreMenu (1, 2, {});
    ASSERT_TRUE (processor->shores[2].has_value());
    EXPECT_EQ (processor->shores[2]->name, "INIT");
    EXPECT_EQ (undoLabels()[0], "SHORE C  INIT (THE KNOBS)");
    EXPECT_EQ (said.strings.getLast(), "SHORE C  |  INIT  |  UNDO TAKES IT BACK");

    // Its menu id is therefore 100 + 11 = 111.
    const auto hall = 11; // the first HALL
    const auto& preset = getFactoryPresets()[(size_t) hall];
    strip->answerShoreMenu (100 + hall, 3, {});
    EXPECT_EQ (processor->shores[3]->name, preset.name);
    EXPECT_EQ (undoLabels()[0], "SHORE D  " + preset.name);
    // The status text shows the name in capitals, while the shore and the undo step keep it as
    // written.
    EXPECT_EQ (said.strings.getLast(), "SHORE D  |  " + preset.name.toUpperCase() + "  |  UNDO TAKES IT BACK");

    strip->answerShoreMenu (2, 3, {});
    EXPECT_FALSE (processor->shores[3].has_value());
    EXPECT_EQ (undoLabels()[0], "SHORE D  EMPTY");
    EXPECT_EQ (said.strings.getLast(), "SHORE D  |  EMPTY  |  UNDO TAKES IT BACK");
    // Takes back the emptying only, so shore D must return with all its values and not just its
    // name.
    processor->undoManager.undo();
    ASSERT_TRUE (processor->shores[3].has_value());
    EXPECT_EQ (processor->shores[3]->values, preset.values);

    // The same content again, a dismissed menu, an id out of range: no step.
    const auto steps = undoLabels().size();
    // Shore D holds this preset again after the undo, so choosing it changes nothing.
    strip->answerShoreMenu (100 + hall, 3, {});
    strip->answerShoreMenu (0, 3, {});
    // 999 falls in the factory range, but its index 899 is far past the last preset.
    strip->answerShoreMenu (999, 3, {});
    // Shore A is always the knobs, so storing the knobs there must do nothing.
    strip->answerShoreMenu (1, 0, {});
    // Anything still pending is recorded before the count; without this a stray step could go
    // unnoticed.
    processor->apvts.copyState();
    EXPECT_EQ (undoLabels().size(), steps);
    setPlainByHand (3, 0.9f); // the next change is not named after a shore
    processor->apvts.copyState();
    EXPECT_FALSE (undoLabels()[0].startsWith ("SHORE"));
}

TEST_F (VaivenStripTest, AnUnreadableUserPresetFillsNothingAndSaysSo)
{
    auto folder = TavoBrumProcessor::getUserPresetFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto good = folder.getChildFile ("Good.brum");
    auto tree = processor->makeStateTree();
    ASSERT_TRUE (good.replaceWithText (tree.toXmlString()));
    const auto bad = folder.getChildFile ("Bad.brum");
    // Well-formed enough to name the right root element, but it opens with a document type that
    // declares an entity. The reader has to refuse it.
    ASSERT_TRUE (bad.replaceWithText ("<!DOCTYPE x [<!ENTITY a 'b'>]><TAVO_BRUM/>"));
    // The position in this list decides the id: Good is 1000 and Bad is 1001.
    const juce::Array<juce::File> files { good, bad };

    strip->answerShoreMenu (1001, 4, files);
    EXPECT_FALSE (processor->shores[4].has_value());
    EXPECT_EQ (said.strings.getLast(), "SHORE E  |  CANNOT READ BAD  |  NOTHING CHANGED");

    // The failed answer must leave nothing behind that stops the same shore from being filled
    // next. The name it gets is the file's, without the extension.
    strip->answerShoreMenu (1000, 4, files);
    ASSERT_TRUE (processor->shores[4].has_value());
    EXPECT_EQ (processor->shores[4]->name, "Good");
    EXPECT_EQ (undoLabels()[0], "SHORE E  Good");

    strip->answerShoreMenu (1002, 4, files); // beyond the list that was shown
    EXPECT_EQ (processor->shores[4]->name, "Good");
}

// A pipe or a device named like a preset froze the window from the shore
// menu too: each is "cannot read" at once. A long file name fills the shore
// under a name of 64 characters.
TEST_F (VaivenStripTest, PipesDevicesAndLongNamesFromTheShoreMenu)
{
    auto folder = TavoBrumProcessor::getUserPresetFolder();
    ASSERT_TRUE (folder.createDirectory());
    for (const auto& hostile : tavo::test::nonRegularFiles())
    {
        const auto file = folder.getChildFile ("Odd.brum");
        // Every round uses the same path, so what the last one placed there is removed first.
        file.deleteRecursively();
        ASSERT_TRUE (hostile.place (file)) << hostile.what;
        // The call has to return at all: opening a pipe that nobody writes to would block the test
        // here.
        strip->answerShoreMenu (1000, 5, { file });
        EXPECT_FALSE (processor->shores[5].has_value()) << hostile.what;
        EXPECT_EQ (said.strings.getLast(), "SHORE F  |  CANNOT READ ODD  |  NOTHING CHANGED") << hostile.what;
    }

    // Six characters thirty times make 180, well over the limit of 64 yet still short enough for a
    // file name.
    const auto longName = juce::String::repeatedString ("Shore ", 30);
    // 61 characters plus three dots make 64. The cut falls after ten whole repeats and one letter,
    // so it ends in "S...".
    const auto cut = longName.substring (0, 61) + "...";
    const auto file = folder.getChildFile (longName + ".brum");
    ASSERT_TRUE (tavo::writeFileSafely (file, processor->makeStateTree().toXmlString()));
    const auto menu = strip->buildShoreMenu (5, { file });
    bool listed = false;
    // The true makes the iterator search submenus as well, so the test does not depend on where
    // user files are listed.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        listed = listed || it.getItem().text == cut;
    EXPECT_TRUE (listed);
    strip->answerShoreMenu (1000, 5, { file });
    ASSERT_TRUE (processor->shores[5].has_value());
    // The menu and the filled shore must shorten the name in the same way.
    EXPECT_EQ (processor->shores[5]->name, cut);
}

//==============================================================================
class VaivenStripPaintTest : public VaivenStripTest,
                             public ::testing::WithParamInterface<Skin>
{
protected:
    // currentSkin() hands out a reference to a setting shared by the whole process. It is saved
    // here and put back in TearDown(), or the tests that run next would paint in this one's skin.
    void SetUp() override
    {
        VaivenStripTest::SetUp();
        previousSkin = currentSkin();
        currentSkin() = GetParam();
    }

    void TearDown() override
    {
        currentSkin() = previousSkin;
        VaivenStripTest::TearDown();
    }

    juce::Image render()
    {
        // The image starts out cleared, so a pixel that nobody painted keeps alpha 0. The tests
        // use that to prove that places were left alone.
        juce::Image image (juce::Image::ARGB, strip->getWidth(), strip->getHeight(), true);
        juce::Graphics g (image);
        strip->paintEntireComponent (g, false);
        return image;
    }

    // Compares red, green and blue but not alpha, so transparency has to be tested separately. The
    // channels are bytes that widen to int before the subtraction, so a negative difference comes
    // out right for std::abs.
    static bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    Skin previousSkin = Skin::Noche;
};

TEST_P (VaivenStripPaintTest, RouteFaceBoxesWashAndFerry)
{
    const auto& palette = currentPalette();
    setPlain (param::vaivenPos, 0.0f);
    auto image = render();
    // A box's body, away from its letter and name; nothing painted below the track.
    EXPECT_TRUE (near (image.getPixelAt (39 + 4, 27), palette[3])) << image.getPixelAt (43, 27).toString();
    EXPECT_EQ (image.getPixelAt (150, 50).getAlpha(), 0);
    // VAIVÉN off: the ferry sits in its ring at the knob, in the dim text slot.
    EXPECT_TRUE (near (image.getPixelAt (20, 43), palette[7].withAlpha (1.0f), 40));

    // VAIVÉN on with shore B filled on a 2-shore route: B's box gets the wash.
    strip->answerShoreMenu (100, 1, {});
    setPlain (40, 1.0f);
    // The first image is a snapshot, so the change shows only in a new one.
    image = render();
    const auto washed = image.getPixelAt (39 + 4, 27);
    // The tolerance is tighter than the default because the check is turned round: a faint wash
    // that moves one channel by 3 must already count as a difference.
    EXPECT_FALSE (near (washed, palette[3], 2)) << washed.toString();
}

TEST_P (VaivenStripPaintTest, PadFaceGroundRowsAndPuck)
{
    const auto& palette = currentPalette();
    showPad();
    // Both axes at 1 put the puck in the top right corner, far from the ground pixel sampled
    // below.
    setPlain (param::vaivenPadX, 1.0f);
    setPlain (param::vaivenPadY, 1.0f);
    const auto image = render();
    // Far from the knobs' corner (Z, top right) the ground shows with a faint glow at most.
    EXPECT_TRUE (near (image.getPixelAt (40, 100), palette[3].darker (0.4f), 12)) << image.getPixelAt (40, 100).toString();
    // A corner row's body, right of its name.
    EXPECT_TRUE (near (image.getPixelAt (305, 10), palette[3])) << image.getPixelAt (305, 10).toString();
    // Nothing between the pad and the rows.
    EXPECT_EQ (image.getPixelAt (150, 60).getAlpha(), 0);
}

// Runs both paint tests once per skin, four runs in all. A new skin has to be added here to be
// covered.
INSTANTIATE_TEST_SUITE_P (BothSkins, VaivenStripPaintTest, ::testing::Values (Skin::Noche, Skin::Tavo));
} // namespace
} // namespace tavo::brum::ui
