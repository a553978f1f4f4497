/*
 * Drives the pad window's template menu without a real popup. A test builds a rig, may write a
 * template file into its folder, and hands the list from listedUserTemplates to the menu or to the
 * answer handler, so an id stands for a position in that list and not in the file as it is later.
 * The handler is then called with a result id, and the outcome is read back from the engine, the
 * file and the messages in rig.said. Saving goes through a second handler, bound to the dialog
 * that holds the typed name.
 */
#include "tests/padwindow/MenuRows.h"
#include "tests/padwindow/PanelRig.h"

#include <set>

#include <unistd.h>

using namespace tavo;
using tavo::test::PanelRig;
using tavo::test::itemsOf;
using tavo::test::rowsOf;
using tavo::test::textsOf;

namespace
{
constexpr int saveItem = 3000;

// Entries differ just in name and corners. The sparse t, with one filled slot, also lets a test
// tell such an entry from one saved off a real pad.
pad::Template named (const juce::String& name, bool corners = false)
{
    pad::Template t;
    t.name = name;
    t.corners = corners;
    t.t = { "size", "", "", "" };
    return t;
}

// A failed ASSERT in a helper leaves the helper, not the test that called it, so the test's later
// expectations run and fail too.
void writeFile (PanelRig& rig, const std::vector<pad::Template>& templates)
{
    ASSERT_TRUE (pad::writeTemplateFile (rig.folder.templatesFile(), templates));
}

// Keeps file order and duplicates, which the delete and replace tests depend on. Without a file
// the list is empty.
juce::StringArray namesInFile (PanelRig& rig)
{
    juce::StringArray names;
    for (const auto& t : pad::readTemplateFile (rig.folder.templatesFile()))
        names.add (t.name);
    return names;
}

// Answers the dialog directly instead of showing it: 1 stands for the save button, 0 for CANCEL.
// The handler refers to the dialog, so the dialog has to be there until the call returns.
void save (PanelRig& rig, const juce::String& typed, int result)
{
    auto dialog = rig.panel->makeSaveDialog();
    dialog->getTextEditor ("name")->setText (typed);
    rig.panel->saveDialogAnswer (*dialog) (result);
}
} // namespace

TEST (PadWindowTemplates, WithoutAFileTheMenuHoldsTheBuiltInsAndTheSaveItem)
{
    PanelRig rig;
    const auto menu = rig.panel->templatesMenu (rig.panel->listedUserTemplates());
    const auto rows = rowsOf (menu);

    // The header and the separator count as rows, so the save item is rows[4] although it is the
    // third item that can be chosen.
    EXPECT_EQ (textsOf (rows), juce::StringArray ({ "PAD TEMPLATES", "THE CLOUD", "FOUR SKIES   (CORNERS)", "---",
                                                    "SAVE THIS PAD AS A TEMPLATE..." }));
    EXPECT_TRUE (rows[0].header);
    EXPECT_EQ (rows[1].id, 1);
    EXPECT_TRUE (rows[1].ticked) << "a fresh pad is THE CLOUD";
    EXPECT_EQ (rows[2].id, 2);
    EXPECT_FALSE (rows[2].ticked);
    EXPECT_EQ (rows[4].id, saveItem);
    EXPECT_FALSE (rows[4].ticked);
}

TEST (PadWindowTemplates, TheUsersTemplatesFollowWithADeleteSubMenu)
{
    PanelRig rig;
    writeFile (rig, { named ("MINE", true), named ("THE CLOUD") });
    const auto menu = rig.panel->templatesMenu (rig.panel->listedUserTemplates());
    const auto rows = rowsOf (menu);

    EXPECT_EQ (textsOf (rows), juce::StringArray ({ "PAD TEMPLATES", "THE CLOUD", "FOUR SKIES   (CORNERS)", "YOURS", "MINE",
                                                    "THE CLOUD", "DELETE ONE OF YOURS", "---",
                                                    "SAVE THIS PAD AS A TEMPLATE..." }));
    EXPECT_TRUE (rows[3].header);
    // The user's ids are 1000 plus the position in the list: MINE is 0 and THE CLOUD is 1.
    EXPECT_EQ (rows[4].id, 1000);
    EXPECT_EQ (rows[5].id, 1001);
    // A name shared with a built-in ticks both.
    EXPECT_TRUE (rows[1].ticked);
    EXPECT_TRUE (rows[5].ticked);
    EXPECT_FALSE (rows[4].ticked);

    // Fatal, since the next line dereferences the sub menu; the size check below likewise guards
    // the indexing.
    ASSERT_NE (rows[6].subMenu, nullptr);
    const auto deletions = rowsOf (*rows[6].subMenu);
    ASSERT_EQ (deletions.size(), 2u);
    // Delete ids use the same positions from 2000 on, so 1001 and 2001 mean the same template.
    EXPECT_EQ (deletions[0].id, 2000);
    EXPECT_EQ (deletions[0].text, "MINE");
    EXPECT_EQ (deletions[1].id, 2001);
    // This is the current template's name, yet a delete entry carries no tick.
    EXPECT_FALSE (deletions[1].ticked);
}

TEST (PadWindowTemplates, ChoosingATemplateAppliesItAsOneUndoStep)
{
    struct Case { const char* what; int result; const char* name; bool corners; };
    const Case cases[] = {
        { "a built-in", 2, "FOUR SKIES", true },
        { "the user's, as read when the menu opened", 1000, "MINE", false },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        writeFile (rig, { named ("MINE") });
        auto answer = rig.panel->templatesAnswer (rig.panel->listedUserTemplates());
        // The file changes after the answer took its list. Id 1000 must still give MINE without
        // corners; reading the file again would give the other name with corners on.
        writeFile (rig, { named ("CHANGED SINCE", true) });
        // Gives the undo a state of its own to return to: neither "decay" in t0 nor the empty name
        // comes from the templates applied here.
        rig.engine->set ("t0", "decay");
        rig.engine->set ("template", juce::String());

        // Closes off the set-up above, so the single undo below takes back the answer and nothing
        // before it.
        rig.processor.undoManager.beginNewTransaction();
        answer (c.result);

        EXPECT_EQ (rig.engine->templateName(), c.name) << c.what;
        EXPECT_EQ (rig.engine->isCorners(), c.corners) << c.what;
        EXPECT_EQ (rig.said, juce::StringArray ("PAD  |  " + juce::String (c.name))) << c.what;

        rig.processor.undoManager.undo();
        EXPECT_EQ (rig.engine->templateName(), juce::String()) << c.what;
        EXPECT_EQ (rig.pad ("t0").toString(), "decay") << c.what;
        EXPECT_FALSE (rig.engine->isCorners()) << c.what;
    }
}

TEST (PadWindowTemplates, AnswersOutsideTheListsChangeNothing)
{
    // With two built-ins and one template of the user's, these are the edges: 3 is one past the
    // built-ins, 999 one before the user's ids, 1001 and 2001 one past the single entry. A
    // dismissed popup menu gives 0.
    for (const int result : { 0, -5, 3, 999, 1001, 2001 })
    {
        PanelRig rig;
        writeFile (rig, { named ("MINE") });
        // A ValueTree is a reference to shared data, so without createCopy the "before" would
        // change along with the pad.
        const auto before = rig.engine->padTree().createCopy();
        rig.panel->templatesAnswer (rig.panel->listedUserTemplates()) (result);

        EXPECT_TRUE (rig.engine->padTree().isEquivalentTo (before)) << result;
        EXPECT_TRUE (rig.said.isEmpty()) << result;
        EXPECT_EQ (namesInFile (rig), juce::StringArray ("MINE")) << result;
    }
}

TEST (PadWindowTemplates, DeletingRemovesEveryEntryOfThatNameFromTheFileAsItIsNow)
{
    PanelRig rig;
    writeFile (rig, { named ("A"), named ("B"), named ("A"), named ("C") });
    auto answer = rig.panel->templatesAnswer (rig.panel->listedUserTemplates());

    // Position 0 in the list is "A"; deletion goes by that name, so the third entry goes as well.
    answer (2000);
    EXPECT_EQ (namesInFile (rig), juce::StringArray ({ "B", "C" }));
    EXPECT_EQ (rig.said, juce::StringArray ("PAD  |  TEMPLATE DELETED"));

    // The entry went in the meantime: the file is written back as it is.
    answer (2000);
    // The handler still takes 2000 as "A" from its own list. Going by position in the file would
    // now remove B.
    EXPECT_EQ (namesInFile (rig), juce::StringArray ({ "B", "C" }));
    EXPECT_EQ (rig.said.size(), 2);
    EXPECT_EQ (rig.engine->templateName(), "THE CLOUD");
}

TEST (PadWindowTemplates, SavingThroughTheDialogStoresThePadUnderATrimmedUpperCaseName)
{
    // The CANCEL case types a valid name, so the result alone must stop the save.
    struct Case { const char* what; const char* typed; int result; bool saves; };
    const Case cases[] = {
        { "a name among blanks", "  my pad ", 1, true },
        { "an empty name", "", 1, false },
        { "a blank name", "   ", 1, false },
        { "CANCEL", "my pad", 0, false },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        rig.engine->applyTemplate (test::skiesTemplate(), false);
        rig.engine->set ("template", "FOUR SKIES");

        save (rig, c.typed, c.result);

        if (! c.saves)
        {
            EXPECT_FALSE (rig.folder.templatesFile().exists()) << c.what;
            EXPECT_TRUE (rig.said.isEmpty()) << c.what;
            EXPECT_EQ (rig.engine->templateName(), "FOUR SKIES") << c.what;
            continue;
        }
        const auto saved = pad::readTemplateFile (rig.folder.templatesFile());
        ASSERT_EQ (saved.size(), 1u) << c.what;
        EXPECT_EQ (saved[0].name, "MY PAD");
        EXPECT_TRUE (saved[0].corners);
        EXPECT_EQ (saved[0].c, test::skiesTemplate().c);
        // A pad with corners is stored with four empty t entries; its content is in c and d.
        EXPECT_EQ (saved[0].t, (std::array<juce::String, 4> {}));
        EXPECT_EQ (saved[0].d, test::skiesTemplate().d);
        EXPECT_EQ (rig.engine->templateName(), "MY PAD");
        EXPECT_EQ (rig.said, juce::StringArray ("PAD  |  SAVED AS MY PAD"));
    }
}

TEST (PadWindowTemplates, SavingUnderANameThatExistsReplacesItAtTheEnd)
{
    PanelRig rig;
    writeFile (rig, { named ("MY PAD"), named ("OTHER"), named ("MY PAD") });
    // The typed name is compared in its stored form: "My Pad" becomes "MY PAD", both old entries
    // go, and the new one is added after OTHER.
    save (rig, "My Pad", 1);

    const auto saved = pad::readTemplateFile (rig.folder.templatesFile());
    EXPECT_EQ (namesInFile (rig), juce::StringArray ({ "OTHER", "MY PAD" }));
    // The old entries held "size" and three blanks, so four filled slots show that the pad itself
    // was written.
    EXPECT_EQ (saved.back().t, (std::array<juce::String, 4> { "size", "decay", "cold", "mix" }));
}

TEST (PadWindowTemplates, TheSaveDialogAsksForANameAndAnswersItsKeys)
{
    struct Case { const char* what; int key; bool saves; };
    const Case cases[] = {
        { "Return saves", juce::KeyPress::returnKey, true },
        { "Esc cancels", juce::KeyPress::escapeKey, false },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        // The save item needs no template list, so an empty one will do.
        rig.panel->templatesAnswer ({}) (saveItem);

        auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (dialog, nullptr) << c.what;
        EXPECT_EQ (dialog->getName(), "SAVE THE PAD");
        EXPECT_EQ (dialog->getTextEditorContents ("name"), "MY PAD");
        EXPECT_EQ (dialog->getNumButtons(), 2);
        // The focus the dialog takes goes to the name, so typing replaces it.
        EXPECT_EQ (juce::KeyboardFocusTraverser().getDefaultComponent (dialog), dialog->getTextEditor ("name"));

        // Deleted once dismissed, after its result handler ran.
        juce::Component::SafePointer<juce::Component> shown (dialog);
        // Called through Component, where keyPressed is public; being virtual, it still reaches
        // the dialog's own handling.
        static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (c.key));
        // The dismissal is finished by the message loop, so messages have to be pumped before the
        // file is checked.
        EXPECT_TRUE (test::pumpMessagesUntil ([&shown] { return shown == nullptr; })) << c.what;
        EXPECT_EQ (namesInFile (rig), c.saves ? juce::StringArray ("MY PAD") : juce::StringArray()) << c.what;
    }
}

TEST (PadWindowTemplates, ADialogAnsweredAfterTheWindowClosedSavesNothing)
{
    PanelRig rig;
    auto dialog = rig.panel->makeSaveDialog();
    auto answer = rig.panel->saveDialogAnswer (*dialog);
    // The handler and the dialog outlive the panel, so the handler must notice that the panel is
    // gone before using it.
    rig.panel.reset();

    answer (1);
    EXPECT_FALSE (rig.folder.templatesFile().exists());
    EXPECT_EQ (rig.engine->templateName(), "THE CLOUD");
}

// Ids from 2000 delete and 3000 saves: a thousand templates fill the room
// between them, so the menu lists no more.
TEST (PadWindowTemplates, AFileOfAThousandAndOneListsTheFirstThousand)
{
    PanelRig rig;
    std::vector<pad::Template> many;
    // The bound is inclusive: T0 to T1000 makes 1001 entries. T1000 would get id 2000, which is
    // already the first delete id.
    for (int i = 0; i <= 1000; ++i)
        many.push_back (named ("T" + juce::String (i)));
    writeFile (rig, many);

    const auto user = rig.panel->listedUserTemplates();
    ASSERT_EQ (user.size(), 1000u);
    EXPECT_EQ (user.back().name, "T999");

    const auto menu = rig.panel->templatesMenu (user);
    std::set<int> ids;
    int listed = 0, deletable = 0;
    for (const auto& item : itemsOf (menu))
    {
        // insert reports false in second for an id already in the set, so this catches two items
        // sharing one.
        EXPECT_TRUE (ids.insert (item.id).second) << item.id;
        listed += item.id >= 1000 && item.id < 2000;
        deletable += item.id >= 2000 && item.id < 3000;
    }
    EXPECT_EQ (listed, 1000);
    EXPECT_EQ (deletable, 1000);

    // 2999 is position 999, T999. T1000 was not in the list but must survive, so the deletion has
    // to work on the file's entries and not write back the shortened list.
    rig.panel->templatesAnswer (user) (2999);
    const auto left = namesInFile (rig);
    EXPECT_EQ (left.size(), 1000);
    EXPECT_FALSE (left.contains ("T999"));
    EXPECT_TRUE (left.contains ("T0"));
    EXPECT_TRUE (left.contains ("T1000"));
}

// A write that fails says so and leaves the pad's template name alone.
TEST (PadWindowTemplates, AFailedWriteSaysSoAndKeepsTheTemplateName)
{
    enum class Fault { folderBlocked, unreadableFile };
    struct Case { const char* what; Fault fault; bool deleting; const char* said; };
    const Case cases[] = {
        { "save, the data folder cannot be made", Fault::folderBlocked, false, "PAD  |  TEMPLATE NOT SAVED" },
        { "save over an unreadable file", Fault::unreadableFile, false, "PAD  |  TEMPLATE NOT SAVED" },
        { "delete, the data folder cannot be made", Fault::folderBlocked, true, "PAD  |  TEMPLATE NOT DELETED" },
        { "delete from a file gone unreadable", Fault::unreadableFile, true, "PAD  |  TEMPLATE NOT DELETED" },
    };
    // Cut off inside an attribute, so it cannot be parsed as XML.
    const juce::String garbage ("<PADTEMPLATES><TEMPLATE name=\"HALF");
    for (const auto& c : cases)
    {
        PanelRig rig;
        const auto file = rig.folder.templatesFile();
        writeFile (rig, { named ("MINE") });
        // Read before the fault is set up, so that 2000 still stands for MINE when the file can no
        // longer be read.
        const auto user = rig.panel->listedUserTemplates();

        if (c.fault == Fault::folderBlocked)
        {
            rig.folder.root.getChildFile ("Quillmoor").deleteRecursively();
            // A plain file under the folder's name keeps the folder from being created again.
            rig.folder.root.getChildFile ("Quillmoor").replaceWithText ("a file where the folder should be");
        }
        else
        {
            file.replaceWithText (garbage);
        }

        if (c.deleting)
            rig.panel->templatesAnswer (user) (2000);
        else
            save (rig, "NEW", 1);

        EXPECT_EQ (rig.said, juce::StringArray (c.said)) << c.what;
        EXPECT_EQ (rig.engine->templateName(), "THE CLOUD") << c.what;
        // In the blocked case the file went with its folder. An unreadable file must stay as it
        // was, as overwriting it would destroy whatever the user could still recover.
        if (c.fault == Fault::unreadableFile)
        {
            EXPECT_EQ (file.loadFileAsString(), garbage) << c.what << ": the file is kept";
        }
    }
}

TEST (PadWindowTemplates, AReadOnlyDataFolderRefusesTheSave)
{
    PanelRig rig;
    const auto folder = rig.folder.templatesFile().getParentDirectory();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.setReadOnly (true));
    // Asks the system instead of trusting the flag: a user such as root can write despite the
    // permission bits, and then no failure would occur to test.
    const auto writable = access (folder.getFullPathName().toRawUTF8(), W_OK) == 0;
    if (writable)
    {
        folder.setReadOnly (false);
        GTEST_SKIP() << "this user writes into read-only folders";
    }

    save (rig, "NEW", 1);
    // Write permission comes back before the checks, since entries in a read-only folder cannot be
    // removed.
    folder.setReadOnly (false);
    EXPECT_EQ (rig.said, juce::StringArray ("PAD  |  TEMPLATE NOT SAVED"));
    EXPECT_EQ (rig.engine->templateName(), "THE CLOUD");
    EXPECT_FALSE (rig.folder.templatesFile().exists());
}
