/*
 * Covers a template's two journeys: into the PAD tree, as a single undo step or none, and to and
 * from the user's XML file. Applying one ends an open touch and replaces the slots, while settings
 * such as hold and rate stay. The file tests write through the engine or by hand and read back,
 * and they hold the reader to two rules: bad content gives an empty list, and a file that could
 * not be understood is never overwritten. Each file test works in its own temporary folder,
 * removed at the end.
 */
#include "tests/pad/PadRig.h"

#include "common/NameCap.h"
#include "common/RegularFile.h"
#include "common/SafeFileWriter.h"
#include "common/SafeXml.h"
#include "pad/Template.h"
#include "tests/support/FinishesWithin.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/PadEngineProbe.h"

#include <cstring>

using tavo::test::PadEngineProbe;

using namespace tavo;
using tavo::test::PadRig;
using tavo::test::ParameterWatch;
namespace param = tavo::brum::param;

namespace
{
juce::MemoryBlock bytesOf (const char* text)
{
    // The length stops at the closing zero, which is left out, so text with a zero byte inside
    // cannot be passed through here.
    return juce::MemoryBlock (text, std::strlen (text));
}

pad::Template cornersTemplate()
{
    // The axis slots t stay empty, so applying this template also has to clear what FIRST put
    // there.
    pad::Template t;
    t.name = "SKIES";
    t.corners = true;
    t.c = { "decay", "windDepth", "cold", "preDelay" };
    t.d = { false, false, true, false };
    return t;
}

struct TemplateFolder
{
    juce::TemporaryFile scratch;   // a folder name that does not exist yet
    juce::File file() const { return scratch.getFile().getChildFile ("Pad Templates.xml"); }
    // This runs before scratch is destroyed. TemporaryFile deletes its path as a single file,
    // which fails for a folder that still has something in it.
    ~TemplateFolder() { scratch.getFile().deleteRecursively(); }
};

void expectSame (const pad::Template& a, const pad::Template& b)
{
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.corners, b.corners);
    EXPECT_EQ (a.t, b.t);
    EXPECT_EQ (a.c, b.c);
    EXPECT_EQ (a.d, b.d);
}
} // namespace

TEST (PadTemplates, ApplyingWithUndoIsOneStepThatTakesTheWholeSetupBack)
{
    PadRig rig;
    auto& undo = rig.processor.undoManager;
    undo.beginNewTransaction ("template");
    rig.engine->applyTemplate (cornersTemplate(), true);

    const auto pad = rig.engine->padTree();
    EXPECT_TRUE (rig.engine->isCorners());
    // The old "size" is overwritten with empty text: a template replaces the whole slot set,
    // including the mode it does not use.
    EXPECT_EQ (pad["t0"].toString(), "");
    EXPECT_EQ (rig.engine->cornerTarget (0), 2);   // decay
    EXPECT_EQ (rig.engine->cornerTarget (3), 0);   // preDelay
    EXPECT_TRUE (rig.engine->cornerDown (2));
    EXPECT_FALSE (rig.engine->cornerDown (1));
    EXPECT_EQ (rig.engine->templateName(), "SKIES");
    EXPECT_EQ (rig.processor.numTransactions(), 1);

    // One undo has to restore mode, name, axes and corners together; a property written outside
    // the transaction would survive it.
    undo.undo();
    EXPECT_FALSE (rig.engine->isCorners());
    EXPECT_EQ (rig.engine->templateName(), "FIRST");
    EXPECT_EQ (rig.engine->axisTarget (0), 1);
    EXPECT_EQ (rig.engine->cornerTarget (0), -1);
    EXPECT_FALSE (rig.engine->cornerDown (2));
}

TEST (PadTemplates, ApplyingWithoutUndoLeavesNoStepAndKeepsOtherSettings)
{
    PadRig rig;
    // Neither hold nor rate is part of a template, so both must outlast applying one.
    rig.setPad ("hold", true);
    rig.setPad ("rate", 4);
    rig.engine->applyTemplate (cornersTemplate(), false);
    EXPECT_EQ (rig.processor.numTransactions(), 0);
    EXPECT_TRUE (rig.engine->isHold());
    EXPECT_EQ (rig.engine->driveRate(), 4);

    // Identifiers are written as they are, even when they name no target.
    pad::Template odd;
    odd.t = { "noSuchThing", "spaceType", "", "" };
    rig.engine->applyTemplate (odd, false);
    // The text is kept as written and only the lookup fails, giving -1.
    EXPECT_EQ (rig.engine->padTree()["t0"].toString(), "noSuchThing");
    EXPECT_EQ (rig.engine->axisTarget (0), -1);
}

TEST (PadTemplates, ApplyingEndsAnOpenTouchAndTheNextMoveStartsAfresh)
{
    PadRig rig;
    ParameterWatch watch (rig.processor);
    rig.moveAxis (0, 0.9f);
    rig.tick();
    ASSERT_TRUE (PadEngineProbe::gestureOpen (*rig.engine));

    pad::Template other;
    other.name = "OTHER";
    other.t = { "mix", "", "", "" };
    rig.engine->applyTemplate (other, true);
    // No time has passed since the move, so it is the applying that ends the touch, not the 400 ms
    // limit.
    EXPECT_FALSE (PadEngineProbe::gestureOpen (*rig.engine));
    EXPECT_EQ (watch.openGestures(), 0);
    EXPECT_FLOAT_EQ (rig.value (param::size), 0.9f);   // targets keep their values

    rig.engine->touching = true;
    rig.engine->beginTouch();
    rig.moveAxis (0, 0.4f);
    rig.tick();
    EXPECT_FLOAT_EQ (rig.value (param::mix), 0.4f);
    // OTHER names a single target, so the new touch holds one entry: mix, at position 18 of the
    // target list. An entry for size left from the old touch would show here.
    ASSERT_EQ (PadEngineProbe::touched (*rig.engine).size(), 1u);
    EXPECT_EQ (PadEngineProbe::touched (*rig.engine)[0].first, 18);
    rig.engine->touching = false;
    rig.engine->letGo();
    EXPECT_FLOAT_EQ (rig.value (param::mix), 0.3f);    // MIX's own value when the touch began
    // Size belongs to the touch that ended when the template was applied, so this release has no
    // starting value to bring back for it.
    EXPECT_FLOAT_EQ (rig.value (param::size), 0.9f);
}

TEST (PadTemplates, UserTemplatesRoundTripThroughTheFile)
{
    TemplateFolder folder;
    PadRig rig ({ tavo::test::firstTemplate() }, folder.file());
    EXPECT_TRUE (rig.engine->userTemplates().empty());

    auto second = cornersTemplate();
    // An accented letter of two bytes and the characters XML must escape, to show that a name
    // survives both encoding and escaping.
    second.name = juce::String::fromUTF8 ("NIEBLA \xc3\x89 <&>\"");
    const std::vector<pad::Template> list { tavo::test::firstTemplate(), second };
    ASSERT_TRUE (rig.engine->writeUserTemplates (list));   // the folder is made too

    const auto back = rig.engine->userTemplates();
    ASSERT_EQ (back.size(), 2u);
    expectSame (back[0], list[0]);
    expectSame (back[1], list[1]);

    const auto text = folder.file().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<PADTEMPLATES>"));
    const auto element = tavo::parseXmlSafely (text);
    ASSERT_NE (element, nullptr);
    const auto* first = element->getFirstChildElement();
    // The same slot order as in the PAD tree, but with the name at the front: 2 + 4 x 3 = 14
    // attributes.
    const char* order[] = { "name", "corners", "t0", "c0", "d0", "t1", "c1", "d1",
                            "t2", "c2", "d2", "t3", "c3", "d3" };
    ASSERT_EQ (first->getNumAttributes(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (first->getAttributeName (i), order[i]);

    ASSERT_TRUE (rig.engine->writeUserTemplates ({}));
    EXPECT_TRUE (rig.engine->userTemplates().empty());
    // An empty list still writes the root element, so the file remains valid XML and is not just
    // deleted or left blank.
    EXPECT_TRUE (tavo::readXmlSafely (folder.file())->hasTagName ("PADTEMPLATES"));
}

TEST (PadTemplates, HandWrittenFilesReadChildByChild)
{
    TemplateFolder folder;
    // The file is written directly here, so its folder has to be made first.
    folder.file().getParentDirectory().createDirectory();
    // The tag names are arbitrary on purpose, since the reader goes by position and attributes. A
    // flag is true when its first character after blanks is 1, t or y in either case, so ' yes'
    // and 'T' count and 'maybe' does not.
    folder.file().replaceWithText (
        "<SOMETHING>"
        "<TEMPLATE name='ONLY A NAME'/>"
        "<OTHER name='B' corners=' yes' c0='size' d0='1' d1='true' d2='Y' d3='T'/>"
        "<OTHER name='C' corners='no' d0='false' d1='0' d2='' d3='maybe'/>"
        "</SOMETHING>");
    PadRig rig ({ tavo::test::firstTemplate() }, folder.file());

    const auto list = rig.engine->userTemplates();
    ASSERT_EQ (list.size(), 3u);
    // Attributes that are absent leave the defaults of a new Template, so a name alone is a valid
    // entry.
    expectSame (list[0], [] { pad::Template t; t.name = "ONLY A NAME"; return t; }());
    EXPECT_TRUE (list[1].corners);
    EXPECT_EQ (list[1].c[0], "size");
    EXPECT_EQ (list[1].d, (std::array<bool, 4> { true, true, true, true }));
    EXPECT_FALSE (list[2].corners);
    EXPECT_EQ (list[2].d, (std::array<bool, 4> { false, false, false, false }));
}

TEST (PadTemplates, UnreadableFileIsNeitherCrashedOnNorOverwritten)
{
    struct Case { const char* what; juce::MemoryBlock content; bool mayWrite; };
    // Passed with its size because of the zero in third place; bytesOf would stop after "PK".
    const char garbage[] = { 'P', 'K', 0, 3, (char) 0xff, (char) 0xfe };
    const Case cases[] = {
        { "half a file", bytesOf ("<PADTEMPLATES><TEMPLATE name=\"A\""), false },
        { "binary", juce::MemoryBlock (garbage, sizeof (garbage)), false },
        { "doctype", bytesOf ("<!DOCTYPE x [<!ENTITY a \"b\">]><PADTEMPLATES/>"), false },
        { "blank", bytesOf (" \r\n\t "), true },
        { "empty", juce::MemoryBlock(), true },
    };
    for (const auto& c : cases)
    {
        TemplateFolder folder;
        folder.file().getParentDirectory().createDirectory();
        ASSERT_TRUE (folder.file().replaceWithData (c.content.getData(), c.content.getSize()));
        PadRig rig ({ tavo::test::firstTemplate() }, folder.file());

        EXPECT_TRUE (rig.engine->userTemplates().empty()) << c.what;
        // Writing is refused wherever the file holds something that did not read as templates,
        // since saving would destroy it. Blank and empty files have nothing to lose and may be
        // replaced.
        EXPECT_EQ (rig.engine->writeUserTemplates ({ cornersTemplate() }), c.mayWrite) << c.what;

        juce::MemoryBlock after;
        folder.file().loadFileAsData (after);
        if (c.mayWrite)
            EXPECT_EQ (rig.engine->userTemplates().size(), 1u) << c.what;
        else
            EXPECT_EQ (after, c.content) << c.what;
    }
}

// A pipe or a device named like the template file froze or filled the pad
// window's template list: the list is empty at once and nothing is written
// over the name.
TEST (PadTemplates, NonRegularFilesReadAsEmptyAtOnceAndStay)
{
    for (const auto& hostile : tavo::test::nonRegularFiles())
    {
        TemplateFolder folder;
        folder.file().getParentDirectory().createDirectory();
        ASSERT_TRUE (hostile.place (folder.file())) << hostile.what;
        // Both results start out as the opposite of what is expected, so the checks below pass
        // only if the calls really assigned them.
        std::vector<pad::Template> list { cornersTemplate() };
        bool wrote = true;
        // Opening a pipe can wait forever for its other end, so the calls run under a limit of ten
        // seconds and a block fails this test instead of hanging the run.
        ASSERT_TRUE (tavo::test::finishesWithin (10.0, [&]
        {
            list = pad::readTemplateFile (folder.file());
            wrote = pad::writeTemplateFile (folder.file(), { cornersTemplate() });
        })) << hostile.what << " blocked the template file's reader";
        EXPECT_TRUE (list.empty()) << hostile.what;
        EXPECT_FALSE (wrote) << hostile.what;
        // The refused write must also leave the pipe or device in place, not remove or replace it.
        EXPECT_TRUE (tavo::somethingIsAt (folder.file())) << hostile.what;
    }
}

// Template names are shown on one line: a longer one is cut at 64 characters.
TEST (PadTemplates, NamesFromTheFileAreCapped)
{
    TemplateFolder folder;
    // This letter takes two bytes in UTF-8, so a cap that counted bytes would cut at a different
    // place.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\x89"), 100000);
    ASSERT_TRUE (tavo::writeFileSafely (folder.file(), "<PADTEMPLATES><TEMPLATE name=\"" + longName
                                                           + "\"/><TEMPLATE name=\"SHORT\"/></PADTEMPLATES>"));
    const auto list = pad::readTemplateFile (folder.file());
    ASSERT_EQ (list.size(), 2u);
    // The dots are part of the limit: 61 characters kept + 3 dots = 64.
    EXPECT_EQ (list[0].name, longName.substring (0, 61) + "...");
    EXPECT_EQ (list[1].name, "SHORT");
}

TEST (PadTemplates, AnUnwritableFolderReportsFailure)
{
    TemplateFolder folder;
    // A file standing where the folder should be.
    folder.scratch.getFile().replaceWithText ("in the way");
    // The template file's parent is now an ordinary file, so the folder can be neither found nor
    // made.
    PadRig rig ({ tavo::test::firstTemplate() }, folder.file());
    EXPECT_FALSE (rig.engine->writeUserTemplates ({ cornersTemplate() }));
    // After the failed write the list still reads as empty.
    EXPECT_TRUE (rig.engine->userTemplates().empty());
    folder.scratch.getFile().deleteFile();
}
