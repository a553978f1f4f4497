// The MIDI key's menu, the module menu and a MIDI learn from the window, through
// the menus' build and answer functions (never shown).
#include "tests/support/EditorFixture.h"

#include "app/ShellPorts.h"
#include "common/Utf8.h"
#include "editor/CreateEditor.h"
#include "tests/support/ProcessorProbe.h"
#include "ui/midi/MidiMenus.h"
#include "ui/stepnames/HistoryPanel.h"

// The application's entry (app/PluginEntry.cpp), as the plug-in client declares it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace tavo::test
{
namespace
{
using tavo::brum::ui::HistoryPanel;
using Probe = TavoBrumEditorProbe;

// One menu row boiled down to what the tests compare. rowsOf() fills it from a built menu, while
// item(), header() and info() write the expected side.
struct Row
{
    // Headers and the row that opens the channel list carry 0, plain information lines -1, and
    // rows that can be answered a positive id.
    int id;
    juce::String text;
    bool enabled;
    bool ticked;
    bool header;
    // Tells just whether the row opens a sub-menu; the rows inside it are compared separately,
    // through subMenuOf().
    bool subMenu;
};

// Flattens the top level of a menu in display order. The iterator does not descend into sub-menus
// unless asked to, so the sixteen channels do not mix with the rows around them.
std::vector<Row> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators are left out, so an index into the result counts rows with text; the test of
        // 48 and 49 links relies on that for rows[49].
        if (item.isSeparator)
            continue;
        rows.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSectionHeader,
                          item.subMenu != nullptr });
    }
    return rows;
}

// Returns the first sub-menu, or nullptr when no row has one. The menu still owns it, so the menu
// must outlive the pointer: callers keep it in a local variable rather than pass a temporary.
const juce::PopupMenu* subMenuOf (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr)
            return it.getItem().subMenu.get();
    return nullptr;
}

void expectRows (const std::vector<Row>& got, const std::vector<Row>& want)
{
    // Ends this helper before the loop could index past the shorter list. The calling test itself
    // goes on, because a fatal assertion returns just from the function it stands in.
    ASSERT_EQ (got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        // Names the expected row in a failure message, since the comparisons of ids and flags
        // below would not tell which row they belong to.
        SCOPED_TRACE (want[i].text);
        EXPECT_EQ (got[i].id, want[i].id);
        EXPECT_EQ (got[i].text, want[i].text);
        EXPECT_EQ (got[i].enabled, want[i].enabled);
        EXPECT_EQ (got[i].ticked, want[i].ticked);
        EXPECT_EQ (got[i].header, want[i].header);
        EXPECT_EQ (got[i].subMenu, want[i].subMenu);
    }
}

Row item (int id, const juce::String& text, bool enabled = true, bool ticked = false)
{
    return { id, text, enabled, ticked, false, false };
}
// A section header counts as enabled and has id 0, the values a JUCE menu item starts with.
Row header (const juce::String& text) { return { 0, text, true, false, true, false }; }
// A disabled line that is there to be read. The id -1 sets it apart from a disabled command such
// as "Forget all MIDI learn", which keeps its own id.
Row info (const juce::String& text) { return { -1, text, false, false, false, false }; }

// Builds menus and feeds them ids through the probe, then reads the result from the processor, its
// MIDI map, the undo history and the status line. Map and settings belong to the processor, so
// they can still be checked after the window closes.
class EditorMidi : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        startHistoryHere();
        // Tests that count links or expect "Nothing learned yet" need an empty map to start from.
        map().forgetAll();
    }

    // The window as the standalone application makes it, with the hook to the
    // shell's device settings; an empty hook makes it as a host would.
    void reopenWithPorts (std::function<void()> openPorts)
    {
        // The old window goes before the new one is made for the same processor. MIDI settings and
        // links stay, as the processor holds them, but the status text starts afresh with the new
        // window.
        closeEditor();
        editor.reset (dynamic_cast<TavoBrumEditor*> (createTavoBrumEditor (*processor, std::move (openPorts))));
        ASSERT_NE (editor, nullptr);
    }

    MidiMap& map() { return *processor->midiMap; }
    // Writes a link straight into the flat table of 128 controllers per channel, with channels
    // counted from 1. The target is stored plus one, so target 0 differs from a stored 0. For
    // example link (16, 127, 8) puts 9 into slot 15 * 128 + 127 = 2047. The map file is not
    // touched.
    void link (int channel, int cc, int target) { map().slots[(size_t) ((channel - 1) * 128 + cc)].store (target + 1); }
    juce::String status() { return Probe::status (*editor); }
    // A file that does not exist reads as an empty string, so a test that expects "LINK" to be
    // absent first shows that the file had contents.
    juce::String mapFile() { return map().defaultFile().loadFileAsString(); }

    // Looks a module up by its exact title in the current layout. An unknown title records a
    // failure and yields an empty zone, so the test runs on but is marked as failed.
    TavoBrumEditor::ModuleZone zone (const juce::String& title)
    {
        for (const auto& z : editor->moduleZones())
            if (z.title == title)
                return z;
        ADD_FAILURE() << "no zone " << title;
        return {};
    }

    std::vector<int> targetsOf (const juce::String& title)
    {
        std::vector<int> targets, onKeys;
        Probe::collectModule (*editor, zone (title), targets, onKeys);
        return targets;
    }

    // The label of the step that the next undo would take back.
    juce::String lastStep() { return HistoryPanel::labelOf (processor->undoManager.getUndoDescription()); }

    void setPadLayout (bool pad)
    {
        setPlain (tavo::brum::param::vaivenPad, pad ? 1.0f : 0.0f);
        // Lays the window out at once, because collectModule() goes by where the controls sit and
        // would otherwise be asked about the previous arrangement.
        editor->layoutContent();
    }
};

// The É is written as its two UTF-8 bytes. The escape \x89 ends at the N because N is no hex
// digit; a letter from A to F there would be read as part of the number.
const juce::String vaiven = tavo::utf8 ("VAIV\xc3\x89N");

//==============================================================================
// Which controls a module holds is decided by where they sit, in both VAIVÉN
// arrangements: SHAPE holds TEMPO, THE MIXER holds MIX LOCK.
TEST_F (EditorMidi, ModuleMembershipFollowsTheLayout)
{
    struct Case
    {
        juce::String title;
        bool padLayout;
        std::vector<int> targets;
        std::vector<int> onKeys;
    };
    // Both layouts of VAIVÉN are listed: with the pad, targets 41 and 42 leave the module and 49
    // and 50 join it, while its ON keys stay 40 and 43.
    const std::vector<Case> cases {
        { "THE CLOUD", false, { 0, 2, 1, 3, 4, 5, 6, 7, 8 }, {} },
        { "WIND", false, { 9, 10, 11, 12 }, { 9 } },
        { "LIGHT", false, { 13, 14, 15, 16 }, { 13 } },
        { "RAIN", false, { 17, 20, 18, 19, 21 }, { 17 } },
        { "STORM", false, { 22, 23, 24 }, { 22 } },
        { "SHAPE", false, { 25, 26, 27, 28, 29, 47 }, { 25, 28 } },
        { "THE MIXER", false, { 30, 31, 51, 32, 33, 34, 35, 36, 37, 38, 39 }, { 31 } },
        { vaiven, false, { 40, 42, 46, 43, 44, 45, 48, 41 }, { 40, 43 } },
        { vaiven, true, { 40, 46, 43, 44, 45, 48, 49, 50 }, { 40, 43 } },
        { "THE CLOUD", true, { 0, 2, 1, 3, 4, 5, 6, 7, 8 }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title + (c.padLayout ? " (pad layout)" : ""));
        // The layout has to be set before zone() is called below, so that the zone and the
        // controls come from the same arrangement.
        setPadLayout (c.padLayout);
        std::vector<int> targets, onKeys;
        Probe::collectModule (*editor, zone (c.title), targets, onKeys);
        // Targets are compared as a set, so both sides are sorted. The ON keys are compared in
        // order, because the menu numbers them by place: 100 for the first, 101 for the second.
        auto sorted = targets, want = c.targets;
        std::sort (sorted.begin(), sorted.end());
        std::sort (want.begin(), want.end());
        EXPECT_EQ (sorted, want);
        EXPECT_EQ (onKeys, c.onKeys);
    }
}

TEST_F (EditorMidi, ZonesAreThePanelsWithTheirNames)
{
    const auto zones = editor->moduleZones();
    const juce::StringArray titles { "THE CLOUD", "WIND", "LIGHT", "RAIN", "STORM", "SHAPE", "THE MIXER", vaiven };
    // The loop indexes the titles by zone number, so the counts must agree first.
    ASSERT_EQ (zones.size(), (size_t) titles.size());
    for (size_t i = 0; i < zones.size(); ++i)
    {
        EXPECT_EQ (zones[i].title, titles[(int) i]);
        // Zones and panel areas run in the same order; a title paired with its neighbour's area
        // would fail here.
        EXPECT_EQ (zones[i].area, Probe::moduleAreas (*editor)[i]);
    }
}

TEST_F (EditorMidi, ModuleMenuShowsItsKeysAndReset)
{
    // The wording follows the state of each key: a key that is on offers TURN OFF, one that is off
    // offers TURN ON.
    setPlain (tavo::brum::param::windOn, 1.0f);
    setPlain (tavo::brum::param::shapeOn, 1.0f);
    setPlain (tavo::brum::param::gateOn, 0.0f);

    expectRows (rowsOf (Probe::buildModuleMenu (*editor, zone ("WIND"))),
                { header ("WIND"), item (100, "TURN OFF  (EVERY SETTING STAYS)"),
                  item (1, "RESET WIND  (back to the start; UNDO takes it back)"),
                  item (2, "MIDI LEARN ...  (its ON key)") });
    // With two ON keys each row names its key and the learn row says "keys"; WIND above, with one
    // key, needs no name in its row.
    expectRows (rowsOf (Probe::buildModuleMenu (*editor, zone ("SHAPE"))),
                { header ("SHAPE"), item (100, "TURN OFF SHAPE  (EVERY SETTING STAYS)"), item (101, "TURN ON GATE"),
                  item (1, "RESET SHAPE  (back to the start; UNDO takes it back)"),
                  item (2, "MIDI LEARN ...  (its ON keys)") });
    // THE CLOUD has no ON key, so both the switch rows and the learn row are absent.
    expectRows (rowsOf (Probe::buildModuleMenu (*editor, zone ("THE CLOUD"))),
                { header ("THE CLOUD"), item (1, "RESET THE CLOUD  (back to the start; UNDO takes it back)") });
}

// Each choice is one named step with its status text; a RESET that changes
// nothing leaves no named step waiting to label the next change.
TEST_F (EditorMidi, ModuleAnswersAreNamedSteps)
{
    namespace param = tavo::brum::param;
    // These values give every answer below something to change, since a RESET that finds nothing
    // to change makes no step. The history starts after them, so undoing cannot reach back into
    // this preparation.
    setPlain (param::windOn, 1.0f);
    setPlain (param::gateOn, 0.0f);
    setPlain (param::tempo, 90.0f);
    setPlain (param::gateLength, 3.0f);
    setPlain (param::shapeOn, 0.0f);
    setPlain (param::dryOn, 0.0f);
    setPlain (param::mixLock, 1.0f);
    startHistoryHere();

    struct Case
    {
        juce::String zone;
        int id;
        juce::String step;
        juce::String status;
    };
    // The cases run one after another on the same window and build on each other: GATE is switched
    // on by the second and put back to its default by the third. Each adds one undo step, so the
    // loop of four undos further down must match their number.
    const std::vector<Case> cases {
        { "WIND", 100, "WIND  OFF", "WIND  OFF   (EVERY SETTING STAYS)" },
        { "SHAPE", 101, "GATE  ON", "GATE  ON   (UNDO TAKES IT BACK)" },
        { "SHAPE", 1, "RESET  SHAPE", "RESET  SHAPE   (UNDO TAKES IT BACK)" },
        { "THE MIXER", 1, "RESET  THE MIXER", "RESET  THE MIXER   (UNDO TAKES IT BACK)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        Probe::answerModuleMenu (*editor, zone (c.zone), c.id);
        EXPECT_EQ (lastStep(), c.step);
        EXPECT_EQ (status(), c.status);
    }
    EXPECT_LT (plain (param::windOn), 0.5f);
    // RESET SHAPE: TEMPO and GATE back to their defaults, SHAPE switched on.
    EXPECT_NEAR (plain (param::tempo), tavo::brum::getParamSpec (param::tempo).def, 1e-3f);
    EXPECT_EQ (plain (param::gateOn), tavo::brum::getParamSpec (param::gateOn).def);
    EXPECT_GT (plain (param::shapeOn), 0.5f);
    // RESET THE MIXER: DRY on, MIX LOCK at its default.
    EXPECT_GT (plain (param::dryOn), 0.5f);
    EXPECT_EQ (plain (param::mixLock), tavo::brum::getParamSpec (param::mixLock).def);

    // Every step undoes whole.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (processor->undoManager.undo());
    // WIND OFF was the first step and is taken back last, so WIND being on again shows that the
    // whole chain was undone.
    EXPECT_GT (plain (param::windOn), 0.5f);
    EXPECT_NEAR (plain (param::tempo), 90.0f, 1e-3f);
    EXPECT_LT (plain (param::dryOn), 0.5f);

    // Nothing to reset: the status shows and no step is made or left open
    // (an empty open step would take the next change under the RESET name).
    Probe::answerModuleMenu (*editor, zone ("THE MIXER"), 1);
    // The undos above put the mixer back to its changed state, so the first RESET has work to do
    // and makes a step; the second, below, finds everything at its start.
    const int actions = processor->undoManager.getNumActionsInCurrentTransaction();
    // The count must be above 0 for the comparison below to mean anything: opening a new
    // transaction makes it read 0, which would then differ from the number noted here.
    ASSERT_GT (actions, 0);
    Probe::answerModuleMenu (*editor, zone ("THE MIXER"), 1);
    EXPECT_EQ (status(), "RESET  THE MIXER   (UNDO TAKES IT BACK)");
    EXPECT_EQ (processor->undoManager.getNumActionsInCurrentTransaction(), actions);
}

// Module MIDI learn opens the list menu of its ON keys at Content.
TEST_F (EditorMidi, ModuleLearnOpensTheListMenuOfItsOnKeys)
{
    std::vector<int> got;
    juce::String title;
    juce::Component* at = nullptr;
    // Replaces the window's own hook, so the arguments are recorded and no menu opens. The lambda
    // refers to locals of this test and must not be called after it ends.
    Probe::openMidiMenuFor (*editor) = [&] (std::vector<int> t, const juce::String& s, juce::Component& c)
    {
        got = std::move (t);
        title = s;
        at = &c;
    };
    Probe::answerModuleMenu (*editor, zone (vaiven), 2);
    EXPECT_EQ (got, (std::vector<int> { 40, 43 }));
    EXPECT_EQ (title, vaiven);
    EXPECT_EQ (at, &content());
    // Opening the learn menu changes no parameter, so it must leave nothing to undo.
    EXPECT_FALSE (processor->undoManager.canUndo());
}

// Answers that arrive after the window closed do nothing.
TEST_F (EditorMidi, AnswersAfterTheEditorIsGoneDoNothing)
{
    setPlain (tavo::brum::param::windOn, 1.0f);
    // The answer functions are fetched while the window is open, as a menu on screen would hold
    // them, and are called after it has closed.
    const auto moduleAnswer = Probe::moduleMenuAnswerer (*editor, zone ("WIND"));
    const auto linksAnswer = Probe::midiLinksAnswerer (*editor);
    link (1, 7, 4);
    closeEditor();

    // With a live window each of these ids would act: WIND off, RESET WIND, forget all links,
    // channel 5. The checks below look at exactly those traces in the processor.
    moduleAnswer (100);
    moduleAnswer (1);
    linksAnswer (1);
    linksAnswer (1005);
    EXPECT_GT (plain (tavo::brum::param::windOn), 0.5f);
    EXPECT_EQ (map().getLinks().size(), 1u);
    EXPECT_EQ (processor->midiChannel.load(), 0);
}

TEST_F (EditorMidi, ResultZeroDoesNothing)
{
    setPlain (tavo::brum::param::windOn, 1.0f);
    link (1, 7, 4);
    // JUCE reports 0 when a menu is dismissed without a choice. The waiting learn is there to show
    // that dismissing the menu does not cancel it.
    map().startLearn (3);
    Probe::moduleMenuAnswerer (*editor, zone ("WIND")) (0);
    Probe::midiLinksAnswerer (*editor) (0);
    EXPECT_GT (plain (tavo::brum::param::windOn), 0.5f);
    EXPECT_EQ (map().learnTarget.load(), 3);
    EXPECT_EQ (map().getLinks().size(), 1u);
    EXPECT_EQ (status(), "");
}

//==============================================================================
TEST_F (EditorMidi, MidiKeyMenuWithNothingLearned)
{
    const auto menu = Probe::buildMidiLinks (*editor);
    // With no links "Forget all" is disabled, with no learn waiting there is no CANCEL row, and
    // without a ports hook the last row is the disabled 1063 instead of 1041.
    expectRows (rowsOf (menu),
                { header ("Right-click any knob, switch or fader > MIDI LEARN"), info ("Nothing learned yet"),
                  info ("PROGRAM CHANGE picks a factory preset"), item (1, "Forget all MIDI learn", false),
                  header ("MIDI SETTINGS  (kept with the project)"),
                  { 0, "LISTENS ON:  OMNI", true, false, false, true },
                  item (1020, "PROGRAM CHANGE PICKS PRESETS", true, true),
                  item (1063, "PORTS: the host's (in a DAW or CANALO, the host routes MIDI)", false) });

    const auto* channels = subMenuOf (menu);
    ASSERT_NE (channels, nullptr);
    // Channel ids are 1000 plus the channel, with 1000 itself for OMNI, which the processor stores
    // as channel 0.
    std::vector<Row> want { item (1000, "OMNI  (every channel)", true, true) };
    for (int n = 1; n <= 16; ++n)
        want.push_back (item (1000 + n, "CHANNEL " + juce::String (n)));
    expectRows (rowsOf (*channels), want);
}

TEST_F (EditorMidi, MidiKeyMenuListsLinksAndSettings)
{
    // An empty function is enough here: the menu offers PORTS because a hook exists, and building
    // the menu does not call it.
    reopenWithPorts ([] {});
    // The links are made in reverse to show that the menu lists them by channel and controller,
    // not by the order they were learned.
    link (16, 127, 8);
    link (1, 74, 4);
    map().startLearn (3);
    processor->midiChannel = 5;
    processor->midiProgramChange = false;

    const auto menu = Probe::buildMidiLinks (*editor);
    expectRows (rowsOf (menu),
                { header ("Right-click any knob, switch or fader > MIDI LEARN"), info ("CC 74  ch 1   >   DECAY"),
                  info ("CC 127  ch 16   >   HIELO"), info ("PROGRAM CHANGE picks a factory preset"),
                  item (2, "CANCEL MIDI LEARN"), item (1, "Forget all MIDI learn"),
                  header ("MIDI SETTINGS  (kept with the project)"), { 0, "LISTENS ON:  5", true, false, false, true },
                  item (1020, "PROGRAM CHANGE PICKS PRESETS", true, false),
                  item (1041, "PORTS ...  (the standalone's audio and MIDI devices)") });
    const auto channels = rowsOf (*subMenuOf (menu));
    for (const auto& row : channels)
        EXPECT_EQ (row.ticked, row.id == 1005) << row.text;
}

TEST_F (EditorMidi, MidiKeyMenuCountsLinksPastFortyEight)
{
    // The two sides of the limit: 48 links are listed in full, the 49th is just counted.
    for (int n : { 48, 49 })
    {
        SCOPED_TRACE (n);
        map().forgetAll();
        for (int cc = 0; cc < n; ++cc)
            link (1, cc, cc % 52);
        const auto rows = rowsOf (Probe::buildMidiLinks (*editor));
        // For 48 links this gives 48 + 0 + 1 = 49 information rows, for 49 links 48 + 1 + 1 = 50.
        const auto infoRows = std::count_if (rows.begin(), rows.end(), [] (const Row& r) { return r.id == -1; });
        // the links shown, the count of the rest, and the program-change row
        EXPECT_EQ (infoRows, 48 + (n > 48 ? 1 : 0) + 1);
        // Row 0 is the header and rows 1 to 48 are links, so row 49 is the first one after the
        // list.
        EXPECT_EQ (rows[49].text, n > 48 ? "... and 1 more" : "PROGRAM CHANGE picks a factory preset");
    }
}

TEST_F (EditorMidi, MidiKeyAnswers)
{
    int portsOpened = 0;
    // Each case holds the state expected after its id and all ids before it: the settings carry
    // over from case to case, and ports is a running total.
    struct Case
    {
        int id;
        bool standalone;
        int channel;
        bool programChange;
        int ports;
        juce::String status;
    };
    // Id 1020 flips PROGRAM CHANGE, so its result depends on the row before. Without a hook 1041
    // still reports PORTS but opens nothing. The last two ids, 1063 and 1017 (one past channel
    // 16), are ignored, so the text of the row before them stays.
    const std::vector<Case> cases {
        { 1005, false, 5, true, 0, "MIDI  |  CHANNEL 5  |  PROGRAM CHANGE ON" },
        { 1020, false, 5, false, 0, "MIDI  |  CHANNEL 5  |  PROGRAM CHANGE OFF" },
        { 1016, false, 16, false, 0, "MIDI  |  CHANNEL 16  |  PROGRAM CHANGE OFF" },
        { 1020, false, 16, true, 0, "MIDI  |  CHANNEL 16  |  PROGRAM CHANGE ON" },
        { 1000, false, 0, true, 0, "MIDI  |  CHANNEL OMNI  |  PROGRAM CHANGE ON" },
        { 1041, false, 0, true, 0, "MIDI  |  PORTS" },
        { 1041, true, 0, true, 1, "MIDI  |  PORTS" },
        { 1063, true, 0, true, 1, "MIDI  |  PORTS" }, // a disabled row: nothing
        { 1017, true, 0, true, 1, "MIDI  |  PORTS" },
    };
    bool standalone = false; // the fixture's window has no hook
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Reopens the window just when the kind of window changes. Doing it for every case would
        // clear the status line, and the ignored ids could no longer be seen to leave it alone.
        if (std::exchange (standalone, c.standalone) != c.standalone)
            reopenWithPorts (c.standalone ? std::function<void()> ([&] { ++portsOpened; }) : nullptr);
        Probe::answerMidiLinks (*editor, c.id);
        EXPECT_EQ (processor->midiChannel.load(), c.channel);
        EXPECT_EQ (processor->midiProgramChange.load(), c.programChange);
        EXPECT_EQ (portsOpened, c.ports);
        EXPECT_EQ (status(), c.status);
    }
    EXPECT_FALSE (processor->undoManager.canUndo()); // MIDI settings are not undo steps
}

// The application's entry links without the standalone shell, as a plug-in
// build has it, and its window reaches the shell's device settings only
// through the hook the shell hands in.
TEST_F (EditorMidi, TheEntryOpensTheShellsPortsOnlyThroughItsHook)
{
    constexpr int portsRow = 1041;
    for (const bool shell : { false, true })
    {
        SCOPED_TRACE (shell ? "with the shell" : "without a shell");
        int portsOpened = 0;
        // The hook is set before the entry is called and the window opened, so each pass builds
        // its window with that state in place.
        tavo::shell::openPorts = shell ? std::function<void()> ([&] { ++portsOpened; }) : nullptr;
        const std::unique_ptr<juce::AudioProcessor> made (createPluginFilter()); // installs the application's maker
        closeEditor();
        openEditor();
        Probe::answerMidiLinks (*editor, portsRow);
        EXPECT_EQ (portsOpened, shell ? 1 : 0);
    }
    // The last pass leaves a function that refers to its own portsOpened, which no longer exists
    // here, so the global must be emptied before other tests run.
    tavo::shell::openPorts = nullptr;
}

TEST_F (EditorMidi, ForgetAllAndCancelFromTheMidiKey)
{
    link (1, 74, 4);
    // A target far above the parameter indices, so that a link to something other than a parameter
    // is saved and forgotten as well.
    link (2, 1, 100000);
    // link() changes memory alone; the file needs its LINK entries first, or their absence at the
    // end would prove nothing.
    ASSERT_TRUE (map().saveDefault());
    ASSERT_TRUE (mapFile().contains ("LINK"));
    map().startLearn (8);

    Probe::answerMidiLinks (*editor, 2);
    // A learn target of -1 means that no learn is waiting.
    EXPECT_EQ (map().learnTarget.load(), -1);
    EXPECT_EQ (map().getLinks().size(), 2u); // cancelling leaves the links
    EXPECT_EQ (status(), "MIDI LEARN  |  CANCELLED");

    map().startLearn (8);
    Probe::answerMidiLinks (*editor, 1);
    EXPECT_TRUE (map().getLinks().empty());
    EXPECT_FALSE (mapFile().contains ("LINK"));
    EXPECT_EQ (map().learnTarget.load(), 8); // a waiting learn stays armed
    EXPECT_EQ (status(), "MIDI LEARN  |  ALL LINKS FORGOTTEN");
}

// A map file that could not be written is not called saved.
TEST_F (EditorMidi, ForgetAllThatCouldNotBeSavedSaysSo)
{
    link (1, 74, 4);
    const auto folder = map().defaultFile().getParentDirectory();
    ASSERT_TRUE (folder.deleteRecursively());
    // A plain file now takes the folder's path, so the map has no directory to be written into and
    // saving fails.
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder should be"));

    Probe::answerMidiLinks (*editor, 1);
    // The links in memory are gone although the file could not be written; the status line tells
    // the two apart.
    EXPECT_TRUE (map().getLinks().empty());
    EXPECT_EQ (status(), "MIDI LEARN  |  ALL LINKS FORGOTTEN  |  NOT SAVED");
    // Frees the path again, so that later tests can create the folder.
    EXPECT_TRUE (folder.deleteFile());
}

//==============================================================================
// A learn chosen from a knob's menu waits for a controller; the block that
// brings one links it, and the processor's timer saves the map and reports
// the link in the status line. Forgetting it from the menu rewrites the file.
TEST_F (EditorMidi, LearnThroughABlockEndsInTheStatusLineAndTheFile)
{
    using tavo::brum::ui::midimenu::answer;
    const int decay = tavo::brum::param::decay;
    const auto name = processor->describeMidiTarget (decay);
    answer (*processor, decay, name, tavo::brum::ui::midimenu::learnId, [this] (const juce::String& s) { editor->say (s); });
    EXPECT_EQ (status(), "MIDI LEARN  |  DECAY  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");

    juce::MidiBuffer midi;
    // Channel 3, controller 21, value 90, at sample 10 of the block. The channel and controller
    // make the link; the value does not appear in the status text.
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 21, 90), 10);
    buffer.clear();
    processor->processBlock (buffer, midi);
    // Does the timer's share by hand, after the block that made the link: reporting and saving are
    // left to this call, so the checks below must follow it.
    ProcessorProbe::runMidi (*processor);

    EXPECT_EQ (status(), "MIDI  |  DECAY  <  CC 21, CHANNEL 3");
    EXPECT_EQ (map().learnTarget.load(), -1);
    const auto xml = juce::parseXML (mapFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 1);
    EXPECT_TRUE (mapFile().contains ("cc=\"21\"")) << mapFile();

    // Forgetting rewrites the file within the answer itself, so no runMidi() is needed before the
    // checks.
    answer (*processor, decay, name, tavo::brum::ui::midimenu::forgetId, [this] (const juce::String& s) { editor->say (s); });
    EXPECT_EQ (status(), "MIDI  |  DECAY  |  FORGOTTEN");
    EXPECT_FALSE (mapFile().contains ("LINK"));
}

//==============================================================================
// The one-target menu of a knob, a switch, a key and the pad axes' list menu.
TEST_F (EditorMidi, LearnMenusOfEveryKindOfControl)
{
    using namespace tavo::brum::ui::midimenu;
    const juce::String learnText = "MIDI LEARN  -  then move a knob or fader on your controller";
    link (2, 9, 8);
    // The learn waits for target 51, yet the menus of targets 4 and 8 both offer CANCEL: the row
    // depends on whether a learn is waiting, not on whose it is.
    map().startLearn (51);

    expectRows (rowsOf (build (*processor, 4)), { header ("DECAY  |  MIDI"), item (1, learnText),
                                                  item (3, "CANCEL MIDI LEARN") });
    expectRows (rowsOf (build (*processor, 8)), { header ("HIELO  |  MIDI"), item (1, learnText),
                                                  item (2, "FORGET MIDI  (CC 9, channel 2)"),
                                                  item (3, "CANCEL MIDI LEARN") });
    map().cancelLearn();
    // After cancelLearn() the CANCEL row is gone. Target 100001 is not a parameter index, and its
    // menu is built the same way.
    expectRows (rowsOf (build (*processor, 100001)), { header ("NEXT PRESET  |  MIDI"), item (1, learnText) });

    link (1, 30, 54);
    std::vector<Row> pad { header ("WXYZ  |  MIDI") };
    // In a list menu target i gets id 100 + 2 * i for learn and the next odd id for forget. Target
    // 54 is at i = 2, so its learn row is 104 and its forget row 105; the other three have no link
    // and therefore no forget row.
    for (int i = 0; i < 4; ++i)
    {
        const auto axis = juce::String ("WXYZ ") + "XYZW"[i];
        pad.push_back (item (100 + 2 * i, "MIDI LEARN " + axis + "  -  then move a knob or fader on your controller"));
        if (i == 2)
            pad.push_back (item (105, "FORGET MIDI WXYZ Z  (CC 30, channel 1)"));
    }
    expectRows (rowsOf (buildList (*processor, { 52, 53, 54, 55 }, "WXYZ")), pad);
}
} // namespace
} // namespace tavo::test
