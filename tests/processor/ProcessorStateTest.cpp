/*
 * Checks that a processor's saved state comes back whole or is refused whole, and that damaged,
 * oversized or foreign input cannot leave odd values behind. The helpers frame XML text as a state
 * blob and take the text out of a saved one, so a test can craft input, restore it and compare
 * what the next save writes. The undo history tells the two outcomes apart: a restore that was
 * taken empties it, a refused one leaves it, which is why tests plant an undo step first. Preset
 * files go through filePresetValues instead, which returns values or nothing and is checked
 * against the same kinds of bad input.
 */
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/FinishesWithin.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/ProcessorProbe.h"
#include "tests/support/PadEngineProbe.h"

#include "common/DataFolder.h"
#include "engine/ParamTable.h"
#include "common/SafeFileWriter.h"
#include "common/NameCap.h"
#include "common/RegularFile.h"
#include "common/SafeXml.h"
#include "common/SettingsFile.h"

#include <chrono>
#include <cmath>
#include <cstring>

using tavo::test::PadEngineProbe;

using tavo::test::ProcessorProbe;

using namespace tavo::brum;

namespace
{
juce::MemoryBlock save (TavoBrumProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

void restore (TavoBrumProcessor& processor, const juce::MemoryBlock& blob)
{
    // The size is passed as an int, so a blob has to stay below 2 GB. The ones built here are a
    // few megabytes at most.
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

// A state frame around any bytes: magic, length, the bytes, a zero byte.
juce::MemoryBlock frameBytes (const void* text, size_t size)
{
    juce::MemoryBlock blob;
    {
        // The inner scope matters: the stream grows the block in larger steps and trims it to the
        // bytes written when it is destroyed. Returning the blob while the stream still lived
        // could give it spare bytes at the end, and textOf counts from the end.
        juce::MemoryOutputStream out (blob, false);
        // writeInt is little-endian, so this number lands as the bytes 56 43 32 21, which read
        // "VC2!", the magic the frame test compares against.
        out.writeInt (0x21324356);
        // The length counts the text alone, neither the eight bytes before it nor the zero after
        // it. A text of 50 bytes gives a length of 50 and a blob of 59.
        out.writeInt ((int) size);
        out.write (text, size);
        out.writeByte (0);
    }
    return blob;
}

juce::MemoryBlock frame (const juce::String& text)
{
    return frameBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Undoes the frame: skips four bytes of magic and four of length, and drops the closing zero, so
// 59 bytes of blob give 50 bytes of text. It checks neither magic nor length and needs a blob of
// at least 9 bytes. Tests compare these texts rather than raw blocks so that a failure prints
// readable XML.
juce::String textOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

// Reads a table row in its own units (a decay of 12.5, not its place between 0 and 1) from the
// atomic the processor keeps for it. The index is a row of the parameter table, so the pad's axes
// are read through plainOf instead.
float plain (const TavoBrumProcessor& processor, int index)
{
    return processor.rawValues[(size_t) index]->load();
}

// Reaches a parameter by its ID, as the pad's axes need, and converts the normalised value back to
// plain units. The ID must exist, because the pointer is used without a check.
float plainOf (TavoBrumProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// Stricter than ==, which treats 0 and -0 as equal. It shows that a number written as text came
// back as the very same float.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// A named undo step in the processor's history.
void makeUndoStep (TavoBrumProcessor& processor)
{
    // A transaction of its own keeps the change below from joining an earlier step.
    processor.undoManager.beginNewTransaction ("step");
    auto* parameter = processor.params[param::width];
    // Jumps to the far side of the middle, so the value changes on every call however often a test
    // repeats it. Setting the value it already has would leave nothing to undo.
    tavo::test::setByHand (*parameter, parameter->getValue() < 0.5f ? 0.9f : 0.1f);
    // A parameter change reaches the tree, and with it the undo manager, only when pending values
    // are flushed. copyState does that flush at once instead of waiting for the framework's timer,
    // so the step exists when this helper returns.
    processor.apvts.copyState();
    // A failed ASSERT leaves this helper but not the test that called it; the test is marked
    // failed and runs on.
    ASSERT_TRUE (processor.undoManager.canUndo());
}

// Builds a blob like a saved one, with the same header and a blank where a line break could be.
// Both strings go in as raw XML, so the caller has to escape them. The default identity is a
// preset named X, which lets a test tell a blob that was taken from one without a name, which
// restores as INIT.
juce::MemoryBlock blobOf (const juce::String& childrenXml,
                          const juce::String& rootAttributes = "presetName=\"X\" factory=\"1\"")
{
    return frame ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TAVO_BRUM " + rootAttributes + ">" + childrenXml
                  + "</TAVO_BRUM>");
}

// The nodes of a tree, itself and all below it.
int nodesOf (const juce::ValueTree& tree)
{
    // Starts at one for the tree itself, so a root with two childless children counts 3.
    // Properties are not counted: attributes that swell a node do not show here and are checked
    // through the saved text instead.
    int n = 1;
    for (const auto& child : tree)
        n += nodesOf (child);
    return n;
}

// Gives each test its own processor under a temporary home, so map files and presets written by
// one test are not seen by the next. The helper below moves the state away from its defaults,
// which many tests need before a restore: from a clean start, "was reset" and "was not touched"
// would look the same.
class ProcessorState : public tavo::test::ProcessorFixture
{
protected:
    // Settings that differ from every default, so that a restore that resets
    // them, or leaves them alone, shows.
    void makeEverythingNonDefault (TavoBrumProcessor& p)
    {
        // The host's setter takes a value between 0 and 1, so the plain value is converted by the
        // parameter's own range first.
        auto set = [&p] (int index, float value)
        { p.params[(size_t) index]->setValueNotifyingHost (p.params[(size_t) index]->convertTo0to1 (value)); };
        set (param::decay, 12.5f);
        set (param::spaceType, 3.0f);
        set (param::windOn, 0.0f);
        set (param::tempo, 133.0f);
        p.apvts.getParameter ("padZ")->setValueNotifyingHost (0.25f);
        // The pad's settings live in the tree and not in a parameter, so this is written straight
        // into it. The null undo manager keeps it out of the history.
        p.apvts.state.getOrCreateChildWithName ("PAD", nullptr).setProperty ("hold", true, nullptr);
        p.presetName = "Harbour Fog";
        p.factoryIndex = 7;
        p.midiChannel = 5;
        p.midiProgramChange = false;
        ProcessorProbe::midiThru (p) = true;
        ProcessorProbe::midiOutChannel (p) = 9;

        juce::ValueTree links ("MIDI_MAP");
        links.appendChild (juce::ValueTree ("LINK", { { "channel", 2 }, { "cc", 74 }, { "param", "decay" } }), nullptr);
        p.midiMap->fromTree (links, false);

        // Two slots with gaps around them, so that the round trip shows both that a shore returns
        // to its own slot and that empty slots stay empty. Slots 2 and 5 are used, and 0, 1, 3, 4,
        // 6 and 7 stay free.
        TavoBrumProcessor::Shores shores;
        auto wet = getDefaultValues();
        wet[param::decay] = 30.0f;
        wet[param::size] = 0.3f;
        // Has more than the six significant digits a shore's text keeps, so it comes back as
        // 12345.7.
        wet[param::cold] = 12345.678f;
        wet[param::freeze] = 1.0f; // never stored in a shore
        wet[param::tempo] = 150.0f; // nor this
        shores[2] = TavoBrumProcessor::Shore { "Wet", wet };
        auto dry = getDefaultValues();
        dry[param::mix] = 0.0f;
        // Quotes and angle brackets in the name come back intact only if they are escaped on the
        // way into the XML.
        shores[5] = TavoBrumProcessor::Shore { "Dry \"room\" <5>", dry };
        p.putShores (shores);
    }

    // A member, so it is in place before SetUp runs and is removed only after TearDown. Its path
    // is the root under which the user preset folder lies.
    tavo::test::TemporaryHome home;
};

// Saves a processor with nothing left at its default, restores the blob into a second one and
// compares each part of the state. The last check saves the second processor too: equal texts mean
// that nothing was lost or added on the way, including parts that have no check of their own here.
TEST_F (ProcessorState, RoundTripIntoAFreshProcessorRestoresEverythingAndEmptiesTheHistory)
{
    makeEverythingNonDefault (*processor);
    const auto blob = save (*processor);

    auto fresh = tavo::test::makeStandaloneProcessor();
    // Without a step to lose, the checks at the end that the history is empty would pass even if
    // the restore left it alone.
    makeUndoStep (*fresh);
    restore (*fresh, blob);

    // Compared with the first processor's values and not with the numbers that were set, because
    // both went through the same conversion and can therefore be equal to the last bit.
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (plain (*fresh, i), plain (*processor, i)) << getParamSpec (i).id;
    for (auto id : { "padX", "padY", "padZ", "padW" })
        EXPECT_EQ (plainOf (*fresh, id), plainOf (*processor, id)) << id;
    // A value set by the host passes through the skewed range: within a few ulps.
    EXPECT_FLOAT_EQ (plain (*fresh, param::decay), 12.5f);
    EXPECT_TRUE ((bool) fresh->apvts.state.getChildWithName ("PAD").getProperty ("hold"));
    // The pad takes the restored axes as its own at its next tick: no target moves.
    EXPECT_TRUE (PadEngineProbe::rehome (*fresh->padEngine).load());
    // The pad can move the parameters it targets. These values are taken after the restore and
    // before the tick, so that any move the first tick makes shows as a difference, also in a row
    // the test did not set.
    std::array<float, numParams> beforeTick {};
    for (int i = 0; i < numParams; ++i)
        beforeTick[(size_t) i] = plain (*fresh, i);
    // Runs one tick by hand at the current time. The flag has to be raised before it and down
    // after it, so the axes are taken over once and later ticks behave as usual.
    PadEngineProbe::tick (*fresh->padEngine, juce::Time::getMillisecondCounterHiRes());
    EXPECT_FALSE (PadEngineProbe::rehome (*fresh->padEngine).load());
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (plain (*fresh, i), beforeTick[(size_t) i]) << getParamSpec (i).id;

    EXPECT_EQ (fresh->presetName, "Harbour Fog");
    EXPECT_EQ (fresh->factoryIndex, 7);
    EXPECT_EQ (fresh->midiChannel.load(), 5);
    EXPECT_FALSE (fresh->midiProgramChange.load());
    EXPECT_TRUE (ProcessorProbe::midiThru (*fresh).load());
    EXPECT_EQ (ProcessorProbe::midiOutChannel (*fresh).load(), 9);

    const auto links = fresh->midiMap->getLinks();
    // An ASSERT and not an EXPECT, since the next lines index the list and an empty one would be
    // read past its end.
    ASSERT_EQ (links.size(), 1u);
    EXPECT_EQ (links[0].channel, 2);
    EXPECT_EQ (links[0].cc, 74);
    EXPECT_EQ (links[0].target, (int) param::decay);
    // Links that travel in the state become the map file too.
    const auto file = tavo::readXmlSafely (fresh->midiMap->defaultFile());
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (file->getNumChildElements(), 1);

    for (int slot : { 0, 1, 3, 4, 6, 7 })
        EXPECT_FALSE (fresh->shores[(size_t) slot].has_value()) << slot;
    ASSERT_TRUE (fresh->shores[2].has_value());
    ASSERT_TRUE (fresh->shores[5].has_value());
    EXPECT_EQ (fresh->shores[2]->name, "Wet");
    EXPECT_EQ (fresh->shores[5]->name, "Dry \"room\" <5>");
    const auto& wet = fresh->shores[2]->values;
    EXPECT_EQ (wet[param::decay], 30.0f);
    EXPECT_TRUE (sameBits (wet[param::size], 0.3f));
    EXPECT_EQ (wet[param::cold], 12345.7f); // six significant digits
    // The shore was given a freeze of 1 and a tempo of 150, but its text has no pair for either. A
    // row without a pair reads as the table's default.
    EXPECT_EQ (wet[param::freeze], getParamSpec (param::freeze).def);
    EXPECT_EQ (wet[param::tempo], getParamSpec (param::tempo).def);
    EXPECT_EQ (fresh->shores[5]->values[param::mix], 0.0f);

    EXPECT_FALSE (fresh->undoManager.canUndo());
    EXPECT_FALSE (fresh->undoManager.canRedo());

    // The restored processor saves what it was given.
    EXPECT_EQ (textOf (save (*fresh)), textOf (save (*processor)));
}

// Pins the saved format byte by byte, because hosts keep these blobs in their projects: magic,
// little-endian length, one line of UTF-8 XML, a zero. The order of the children and of the MIDI
// attributes is part of what is checked.
TEST_F (ProcessorState, BlobIsTheFrameworkFrameAroundOneLineOfXml)
{
    // Line breaks, a tab and a two-byte character in a name. The text must stay on one line, so
    // the breaks have to be escaped, and the parsed name further down must equal this one again.
    processor->presetName = juce::String::fromUTF8 ("two\nlines\r\tand \xc3\xa9");
    const auto blob = save (*processor);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());

    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // Total size less 9: four bytes of magic, four of length and the closing zero.
    EXPECT_EQ (length, (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = textOf (blob);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_FALSE (text.containsChar (0));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TAVO_BRUM "));

    const auto xml = tavo::parseXmlSafely (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), processor->presetName);
    EXPECT_EQ (xml->getStringAttribute ("factory"), "0");
    EXPECT_EQ (xml->getStringAttribute ("version"), "0.3.1");

    // The parameter tree's own children first, then the three of the blob.
    const int own = processor->apvts.state.getNumChildren();
    ASSERT_EQ (xml->getNumChildElements(), own + 3);
    int params = 0;
    for (int i = 0; i < own; ++i)
        params += xml->getChildElement (i)->hasTagName ("PARAM") ? 1 : 0;
    EXPECT_EQ (params, 56);
    EXPECT_NE (xml->getChildByName ("PAD"), nullptr);
    EXPECT_EQ (xml->getChildElement (own)->getTagName(), "MIDI_MAP");
    EXPECT_EQ (xml->getChildElement (own + 1)->getTagName(), "MIDI_SETTINGS");
    EXPECT_EQ (xml->getChildElement (own + 2)->getTagName(), "VAIVEN");

    const auto* settings = xml->getChildElement (own + 1);
    const char* const keys[] = { "channel", "programChange", "thru", "outChannel" };
    // The values of an untouched processor, in the order of the keys above: channel 0, program
    // changes on, thru off, output channel 1.
    const char* const values[] = { "0", "1", "0", "1" };
    ASSERT_EQ (settings->getNumAttributes(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (settings->getAttributeName (i), keys[i]);
        EXPECT_EQ (settings->getAttributeValue (i), values[i]);
    }

    // The editor's preset file is the same tree without the blob's children.
    const auto tree = processor->makeStateTree();
    // The blob's three extra children are added to the saved copy alone. A preset file written
    // from this tree therefore carries neither MIDI links nor shores.
    EXPECT_EQ (tree.getNumChildren(), own);
    EXPECT_FALSE (tree.getChildWithName ("VAIVEN").isValid());
}

// Sends a row of blobs that must be refused and checks that each leaves the saved text, the links
// and the undo step alone. At the end the well-formed frame goes through, which shows that the
// refusals came from the damage and not from the frame itself.
TEST_F (ProcessorState, BlobsThatAreNotOursChangeNothingAndKeepTheHistory)
{
    const juce::String good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TAVO_BRUM presetName=\"X\"/>";
    // Overwrites the length at byte 4 and leaves the text as it is, so the header and the real
    // size disagree. The block is taken by value, so the caller's blob is not altered.
    auto withLength = [] (juce::MemoryBlock blob, juce::uint32 length)
    {
        auto le = juce::ByteOrder::swapIfBigEndian (length);
        std::memcpy (static_cast<char*> (blob.getData()) + 4, &le, 4);
        return blob;
    };
    auto wrongMagic = frame (good);
    static_cast<char*> (wrongMagic.getData())[0] = 'W';
    auto eightBytes = frame (good);
    // Magic and length are there, but no byte of text and no closing zero.
    eightBytes.setSize (8);
    auto zeroFirst = frame (good);
    static_cast<char*> (zeroFirst.getData())[8] = 0;
    // The bytes FF and FE do not occur in UTF-8. They go through frameBytes, because a string
    // object could not hold them unchanged, and sizeof less 1 leaves out the literal's own zero.
    const char invalidUtf8[] = "<TAVO_BRUM presetName=\"\xff\xfe\"/>";

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    // Most rows break one thing each. The 0x80000000 length is negative when read as a signed int.
    // In the three rows of hidden nesting, the "/>" sits inside a comment or an instruction, or a
    // lone quote seems to open a value, so a scan that goes by characters alone would miscount the
    // depth of 30,000 open elements.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", eightBytes },
        { "wrong magic", wrongMagic },
        { "zero length", withLength (frame (good), 0) },
        { "negative length", withLength (frame (good), 0x80000000u) },
        { "text starts with zero", zeroFirst },
        { "broken XML", frame ("<TAVO_BRUM presetName=\"X\"><PARAM") },
        { "not XML", frame ("hello") },
        { "invalid UTF-8", frameBytes (invalidUtf8, sizeof (invalidUtf8) - 1) },
        { "entity declarations", frame ("<!DOCTYPE a [<!ENTITY e \"x\">]><TAVO_BRUM presetName=\"&e;\"/>") },
        { "nested too deep", frame ("<TAVO_BRUM>" + juce::String::repeatedString ("<a>", 100000) + "</TAVO_BRUM>") },
        { "nesting hidden in comments", frame ("<TAVO_BRUM>" + juce::String::repeatedString ("<a<!--/>-->>", 30000) + "</TAVO_BRUM>") },
        { "nesting hidden in instructions", frame ("<TAVO_BRUM>" + juce::String::repeatedString ("<a<?/>?>>", 30000) + "</TAVO_BRUM>") },
        { "nesting behind a stray quote", frame ("<TAVO_BRUM>" + juce::String::repeatedString ("<a '>", 30000) + "</TAVO_BRUM>") },
        // Another root would still reset the MIDI settings, take its links and
        // empty the shores: it is refused as a whole.
        { "foreign root", frame ("<OTHER><MIDI_MAP/><MIDI_SETTINGS channel=\"3\"/><VAIVEN/></OTHER>") },
        { "empty foreign element", frame ("<OTHER/>") },
        { "root in other case", frame ("<tavo_brum presetName=\"X\"><MIDI_SETTINGS channel=\"3\"/></tavo_brum>") },
    };

    makeEverythingNonDefault (*processor);
    for (const auto& c : cases)
    {
        makeUndoStep (*processor);
        // Taken after the undo step, because that step changes the width parameter and the text
        // with it. The other way round, each case would differ even when the blob was refused.
        const auto before = save (*processor);
        restore (*processor, c.blob);
        EXPECT_EQ (textOf (save (*processor)), textOf (before)) << c.what;
        EXPECT_TRUE (processor->undoManager.canUndo()) << c.what;
        EXPECT_EQ (processor->midiMap->getLinks().size(), 1u) << c.what;
    }

    // A null pointer with a size is refused as well.
    processor->setStateInformation (nullptr, 100);
    EXPECT_TRUE (processor->undoManager.canUndo());

    // The frame the broken ones were made from is taken.
    restore (*processor, frame (good));
    EXPECT_EQ (processor->presetName, "X");
    EXPECT_FALSE (processor->undoManager.canUndo());
}

// Covers the preset's name and number and the MIDI settings when they are missing, out of range or
// not numbers. The input channel runs from 0 to 16 and the output channel from 1 to 16, so 0 is
// kept for the first and raised to 1 for the second.
TEST_F (ProcessorState, IdentityAndMidiSettingsAreReadWithDefaultsAndClamps)
{
    // Taken from the processor, so the expected number follows the preset list when it grows. The
    // row with factory 200 relies on the list being shorter than that.
    const int lastFactory = processor->getNumPrograms() - 1;
    struct Case
    {
        const char* what;
        juce::String rootAttributes;
        juce::String settings;
        juce::String presetName;
        int factory, channel;
        bool programChange, thru;
        int outChannel;
    };
    const Case cases[] = {
        { "no settings child: defaults", "presetName=\"A\" factory=\"3\"", "", "A", 3, 0, true, false, 1 },
        { "factory above the list", "presetName=\"A\" factory=\"200\"", "", "A", lastFactory, 0, true, false, 1 },
        { "negative factory", "presetName=\"A\" factory=\"-5\"", "", "A", 0, 0, true, false, 1 },
        { "no identity", "", "", "INIT", 0, 0, true, false, 1 },
        { "channels above range", "", "<MIDI_SETTINGS channel=\"99\" outChannel=\"40\"/>", "INIT", 0, 16, true, false, 16 },
        { "channels below range", "", "<MIDI_SETTINGS channel=\"-3\" outChannel=\"0\"/>", "INIT", 0, 0, true, false, 1 },
        { "all given", "", "<MIDI_SETTINGS channel=\"12\" programChange=\"0\" thru=\"1\" outChannel=\"4\"/>", "INIT", 0,
          12, false, true, 4 },
        { "empty settings child", "", "<MIDI_SETTINGS/>", "INIT", 0, 0, true, false, 1 },
        { "numbers that are not", "factory=\"nan\"", "<MIDI_SETTINGS channel=\"inf\" outChannel=\"x\"/>", "INIT", 0, 0,
          true, false, 1 },
    };

    for (const auto& c : cases)
    {
        // Repeated for each row: it leaves channel 5, factory 7, thru on and output channel 9
        // behind, so an attribute that is missing from the blob must visibly return to its
        // default.
        makeEverythingNonDefault (*processor);
        restore (*processor, blobOf (c.settings, c.rootAttributes));
        EXPECT_EQ (processor->presetName, c.presetName) << c.what;
        EXPECT_EQ (processor->factoryIndex, c.factory) << c.what;
        EXPECT_EQ (processor->midiChannel.load(), c.channel) << c.what;
        EXPECT_EQ (processor->midiProgramChange.load(), c.programChange) << c.what;
        EXPECT_EQ (ProcessorProbe::midiThru (*processor).load(), c.thru) << c.what;
        EXPECT_EQ (ProcessorProbe::midiOutChannel (*processor).load(), c.outChannel) << c.what;
    }
}

TEST_F (ProcessorState, ParameterValuesThatAreNotFiniteTakeTheDefault)
{
    const float decayDefault = getParamSpec (param::decay).def;
    struct Case
    {
        const char* what;
        juce::String child;
        float decay;
    };
    // Two different rules meet here. A finite value outside the range goes to the nearest end, so
    // 100 becomes 60. A value that is missing or not finite gives the default, and 1e39 belongs
    // there because it exceeds the largest float, about 3.4e38.
    const Case cases[] = {
        { "in range", "<PARAM id=\"decay\" value=\"7\"/>", 7.0f },
        { "above range is limited by the parameter", "<PARAM id=\"decay\" value=\"100\"/>", 60.0f },
        { "missing child", "", decayDefault },
        { "missing value", "<PARAM id=\"decay\"/>", decayDefault },
        { "nan", "<PARAM id=\"decay\" value=\"nan\"/>", decayDefault },
        { "inf", "<PARAM id=\"decay\" value=\"inf\"/>", decayDefault },
        { "-inf", "<PARAM id=\"decay\" value=\"-inf\"/>", decayDefault },
        { "beyond float", "<PARAM id=\"decay\" value=\"1e39\"/>", decayDefault },
        // The framework binds a parameter to any child carrying its ID.
        { "another type of child", "<OTHER id=\"decay\" value=\"nan\"/>", decayDefault },
    };

    for (const auto& c : cases)
    {
        makeEverythingNonDefault (*processor);
        restore (*processor, blobOf (c.child));
        // Compared within a few ulps, since the value passes through the parameter's skewed range
        // on its way in and back.
        EXPECT_FLOAT_EQ (plain (*processor, param::decay), c.decay) << c.what;
        // None of the rows names the tempo, which was 133 before the restore. A parameter the blob
        // leaves out returns to its default and does not keep its old value.
        EXPECT_FLOAT_EQ (plain (*processor, param::tempo), getParamSpec (param::tempo).def) << c.what;
        // Looks at the normalised values, the ones a host sees, of the whole table: one bad entry
        // must not spill into another row.
        for (int i = 0; i < numParams; ++i)
            ASSERT_TRUE (std::isfinite (processor->params[(size_t) i]->getValue())) << c.what;
    }
}

TEST_F (ProcessorState, EveryDuplicateOfTheBlobsChildrenIsRemovedAndTheFirstUsed)
{
    // Each of the three children comes twice with different content, so the result tells which one
    // was used: channel 3 and not 9, controller 7 and not 8, slot 1 and not 2.
    const auto blob = blobOf ("<MIDI_SETTINGS channel=\"3\"/><MIDI_SETTINGS channel=\"9\"/>"
                              "<MIDI_MAP><LINK channel=\"1\" cc=\"7\" param=\"mix\"/></MIDI_MAP>"
                              "<MIDI_MAP><LINK channel=\"1\" cc=\"8\" param=\"size\"/></MIDI_MAP>"
                              "<VAIVEN><SHORE index=\"1\" name=\"first\"/></VAIVEN>"
                              "<VAIVEN><SHORE index=\"2\" name=\"second\"/></VAIVEN>");
    restore (*processor, blob);

    EXPECT_EQ (processor->midiChannel.load(), 3);
    ASSERT_EQ (processor->midiMap->getLinks().size(), 1u);
    EXPECT_EQ (processor->midiMap->getLinks()[0].cc, 7);
    EXPECT_TRUE (processor->shores[1].has_value());
    EXPECT_FALSE (processor->shores[2].has_value());

    // These three are read and then kept out of the parameter tree. If one stayed there, the next
    // save would add its own beside it, and the blob would gain a duplicate with each round.
    for (auto type : { "MIDI_SETTINGS", "MIDI_MAP", "VAIVEN" })
        EXPECT_FALSE (processor->apvts.state.getChildWithName (type).isValid()) << type;

    const auto again = tavo::parseXmlSafely (textOf (save (*processor)));
    ASSERT_NE (again, nullptr);
    for (auto type : { "MIDI_SETTINGS", "MIDI_MAP", "VAIVEN" })
    {
        int count = 0;
        for (auto* child : again->getChildIterator())
            count += child->hasTagName (type) ? 1 : 0;
        EXPECT_EQ (count, 1) << type;
    }
}

// Hundreds of thousands of duplicates were once handed to the parameter tree
// and removed one shift of the list at a time (about ten seconds); an
// instruction before text once looped the parser for ever (the suite's
// timeout would end that now). None of a duplicate's copies reach the tree:
// it holds no more nodes than a clean state. (The time a restore takes is
// bench/StateRestoreBench's.)
TEST_F (ProcessorState, CraftedBlobsLeaveNothingOfTheirBulkInTheTree)
{
    // Measured before the first restore, as the bound for all the cases.
    const auto cleanNodes = nodesOf (processor->apvts.state);
    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    const Case cases[] = {
        { "400,000 VAIVEN children", blobOf (juce::String::repeatedString ("<VAIVEN/>", 400000)) },
        { "140,000 MIDI_SETTINGS children", blobOf (juce::String::repeatedString ("<MIDI_SETTINGS channel=\"2\"/>", 140000)) },
        { "instruction before text", frame ("<TAVO_BRUM><?x?>b</TAVO_BRUM>") },
    };
    for (const auto& c : cases)
    {
        restore (*processor, c.blob);
        EXPECT_LE (nodesOf (processor->apvts.state), cleanNodes) << c.what;
        for (auto type : { "MIDI_SETTINGS", "MIDI_MAP", "VAIVEN" })
            EXPECT_FALSE (processor->apvts.state.getChildWithName (type).isValid()) << c.what;
    }
    // The first two blobs carry the name X, while the last has no name. INIT therefore shows that
    // the last one was really taken, since a refused blob would have left X in place.
    EXPECT_EQ (processor->presetName, "INIT");
}

// Unknown children and duplicates once took five to eleven seconds (one
// lookup of all children per value, and the pad's resync over them) and
// were kept and saved again. Now the restore is one pass and only the named
// children stay: the parameter tree is handed no more nodes than a clean
// state has, so every lookup after it runs over a clean state's children,
// and what is saved next is as small as a clean state. (The time a restore
// takes is bench/StateRestoreBench's.)
TEST_F (ProcessorState, JunkRestoresInOnePassAndIsNotSavedAgain)
{
    const auto cleanNodes = nodesOf (processor->apvts.state);
    // The saved size is a second bound beside the node count, because it also sees bulk that sits
    // in attributes and adds no node.
    const auto cleanSize = save (*processor).getSize();
    juce::String junkInPad = "<PAD t0=\"decay\">" + juce::String::repeatedString ("<JUNK a=\"1\"/>", 200000) + "</PAD>";
    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    // Each row puts its bulk somewhere else: under the root, in repeated entries of a known
    // parameter, below PAD, below a PARAM, and in parameters with an unknown ID. Dropping junk at
    // one level would leave the others.
    const Case cases[] = {
        { "4 MB of unknown children", blobOf (juce::String::repeatedString ("<X/>", 1000000)) },
        { "130,000 duplicate parameter entries",
          blobOf (juce::String::repeatedString ("<PARAM id=\"decay\" value=\"7\"/>", 130000)) },
        { "unknown children under PAD", blobOf (junkInPad) },
        { "unknown children under PARAM",
          blobOf ("<PARAM id=\"decay\" value=\"7\">" + juce::String::repeatedString ("<X/>", 200000) + "</PARAM>") },
        { "parameters nobody has", blobOf (juce::String::repeatedString ("<PARAM id=\"nobody\" value=\"1\"/>", 100000)) },
    };
    for (const auto& c : cases)
    {
        // Keeps the cases honest: a blob above the reader's cap would be refused for its size, and
        // the checks below would then pass without any junk having been sorted out. The 9 bytes
        // are the frame around the text.
        ASSERT_LE (c.blob.getSize(), (size_t) tavo::maxXmlBytes + 9) << c.what;
        restore (*processor, c.blob);
        // At most a clean state's nodes (the PAD child comes back at the pad's next tick when the blob has none).
        EXPECT_LE (nodesOf (processor->apvts.state), cleanNodes) << c.what;

        const auto saved = save (*processor);
        // The kilobyte of slack allows for a name and values that are spelt longer than in the
        // clean state. The junk is far larger, so it cannot hide in it.
        EXPECT_LT (saved.getSize(), cleanSize + 1024) << c.what;
        const auto again = tavo::parseXmlSafely (textOf (saved));
        ASSERT_NE (again, nullptr) << c.what;
        for (const auto* child : again->getChildIterator())
        {
            EXPECT_EQ (child->getChildByName ("X"), nullptr) << c.what;
            EXPECT_EQ (child->getChildByName ("JUNK"), nullptr) << c.what;
            EXPECT_NE (child->getStringAttribute ("id"), "nobody") << c.what;
        }
    }
    // The PAD under the junk is still the one restored.
    restore (*processor, blobOf (junkInPad));
    // Restored once more because the later cases replaced the PAD. The element's own setting must
    // survive although its 200,000 children are dropped.
    EXPECT_EQ (processor->apvts.state.getChildWithName ("PAD").getProperty ("t0").toString(), "decay");
}

// The shell keeps its session in its settings file as the framework's
// standalone holder does (the state in base64 under "filterState", beside the
// audio device and the window's place), written through the settings writer;
// the next start reads the file only when the start-up check passes it.
class ShellSettings
{
public:
    explicit ShellSettings (const juce::File& fileToUse) : file (fileToUse) {}

    // Writes a session with an audio device and a window place beside the state, the things a user
    // would lose if the whole file were refused. The properties object serves only to collect the
    // values; the file itself is written by the settings writer.
    bool saveSession (TavoBrumProcessor& processor)
    {
        auto settings = open();
        settings->setValue ("audioSetup", "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\"/>");
        settings->setValue ("windowX", 40);
        settings->setValue ("windowY", 60);
        settings->setValue ("filterState", save (processor).toBase64Encoding());
        return tavo::writeSettingsFile (file, settings->getAllProperties());
    }

    // What the next start finds: nothing when the check refused the file
    // (it is then moved aside with the device and the window's place).
    std::optional<juce::MemoryBlock> sessionAtNextStart()
    {
        // The check has to run before the file is opened, since it may move the file aside. A file
        // that was moved counts as no session even if the check calls the result readable.
        const auto check = tavo::checkSettingsFile (file);
        if (! check.readable || check.movedTo != juce::File())
            return std::nullopt;
        auto settings = open();
        // The window's place was saved as 40, so any other value means that the properties came up
        // empty or from something else than the saved session.
        if (settings->getValue ("windowX") != "40")
            return std::nullopt;
        juce::MemoryBlock state;
        // Has to be the block's own decoder: the framework's base64 text starts with the size and
        // is not the common format.
        if (! state.fromBase64Encoding (settings->getValue ("filterState")))
            return std::nullopt;
        return state;
    }

private:
    std::unique_ptr<juce::PropertiesFile> open() const
    {
        juce::PropertiesFile::Options options;
        // Together with the negative delay this keeps the object from writing the file by itself,
        // now or when it is destroyed. What lies on disk is then the settings writer's work alone.
        options.doNotSave = true;
        options.millisecondsBeforeSaving = -1;
        return std::make_unique<juce::PropertiesFile> (file, options);
    }

    juce::File file;
};

// A state just under the reader's cap whose root or PAD carried attributes
// of its own kept them and saved them again; in base64 the shell's settings
// file then grew past the start-up check's cap, and the next start refused
// the whole file and moved it aside. Whatever a restore accepts is now saved
// in a form the next start reads, with every setting the state defines.
TEST_F (ProcessorState, AnyAcceptedStateIsSavedSoTheNextStartReadsIt)
{
    // All 20 settings of the pad, with values that are easy to tell apart and two that are empty.
    // The list is both the input and the expected output, so a new pad setting has to be added
    // here or the attribute count below no longer matches.
    const std::vector<std::pair<juce::String, juce::String>> padSettings = {
        { "on", "0" },    { "corners", "1" }, { "hold", "1" },  { "drive", "0" }, { "shape", "3" },
        { "rate", "4" },  { "size", "0.45" }, { "template", "Harbour Set" },      { "t0", "decay" },
        { "c0", "mix" },  { "d0", "1" },      { "t1", "" },     { "c1", "size" }, { "d1", "0" },
        { "t2", "cold" }, { "c2", "" },       { "d2", "1" },    { "t3", "width" }, { "c3", "early" },
        { "d3", "0" },
    };
    const auto junk = [] (int bytes) { return juce::String::repeatedString ("j", bytes); };
    // Joins the pairs without escaping them, so names and values must be free of quotes,
    // ampersands and angle brackets.
    const auto attributes = [] (const std::vector<std::pair<juce::String, juce::String>>& pairs)
    {
        juce::String text;
        for (const auto& [name, value] : pairs)
            text << " " << name << "=\"" << value << "\"";
        return text;
    };
    // A whole state: the root, the parameters from a clean save, the PAD with
    // every setting, the MIDI settings, a link and a shore; `junkAt` puts the
    // junk on one of them.
    const auto cleanXml = tavo::parseXmlSafely (textOf (save (*processor)));
    ASSERT_NE (cleanXml, nullptr);
    // The parameters come from a clean save, so the crafted state is complete and the junk is the
    // one thing unusual about it.
    juce::String params;
    for (const auto* child : cleanXml->getChildWithTagNameIterator ("PARAM"))
        params << child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto state = [&] (const juce::String& junkAt, int bytes)
    {
        // Adds junk when the case names this element: as one long attribute, or, for "spread", as
        // 200 attributes sharing the size. With 3.9 MB each of those holds about 20,000
        // characters, so a limit on single values would not be enough to drop them.
        const auto on = [&] (const char* element, juce::String own)
        {
            if (junkAt == element)
                own << " junk=\"" << junk (bytes) << "\"";
            else if (junkAt == juce::String (element) + " spread")
                for (int i = 0; i < 200; ++i)
                    own << " junk" << i << "=\"" << junk (bytes / 200) << "\"";
            return own;
        };
        // A copy, because the original list is still needed unchanged as the expected result.
        auto pad = padSettings;
        // Here the junk replaces the value of a setting the pad does have, so it cannot be dropped
        // by name. For the size it stays a number, 0.4555... with millions of digits; the other
        // setting gets plain letters.
        for (auto& [name, value] : pad)
            if (junkAt == "PAD " + name)
                value = name == "size" ? "0.4" + juce::String::repeatedString ("5", bytes) : junk (bytes);
        return blobOf (params + "<PAD" + on ("PAD", attributes (pad)) + "/>"
                           + "<MIDI_MAP><LINK" + on ("LINK", " channel=\"2\" cc=\"74\" param=\"decay\"") + "/></MIDI_MAP>"
                           + "<MIDI_SETTINGS" + on ("MIDI_SETTINGS", " channel=\"5\"") + "/>"
                           + "<VAIVEN><SHORE" + on ("SHORE", " index=\"3\" name=\"Wet\" values=\"decay=30\"") + "/></VAIVEN>",
                       on ("root", " presetName=\"Harbour\" factory=\"7\" version=\"0.3.1\""));
    };

    const int megabyte = 1 << 20;
    struct Case
    {
        const char* junkAt;
        double megabytes;
    };
    // The sizes matter because base64 adds a third: 2.9 MB becomes about 3.9, 3.1 about 4.1 and
    // 3.9 about 5.2. The state itself fits the reader's cap in each case, while its base64 form
    // may not fit the limit on a settings file.
    std::vector<Case> cases;
    for (const double megabytes : { 2.9, 3.1, 3.9 })
        for (const auto* junkAt : { "root", "PAD" })
            cases.push_back ({ junkAt, megabytes });
    // Spread over many attributes, in a setting the pad has, and on the
    // blob's own children.
    for (const auto* junkAt : { "root spread", "PAD spread", "PAD c2", "PAD size", "LINK", "MIDI_SETTINGS", "SHORE" })
        cases.push_back ({ junkAt, 3.9 });

    ShellSettings shell (home.path().getChildFile (".config").getChildFile ("TAVO BRUM.settings"));
    auto nextStart = tavo::test::makeStandaloneProcessor();
    for (const auto& c : cases)
    {
        const auto what = juce::String (c.megabytes, 1) + " MB of junk on " + c.junkAt;
        SCOPED_TRACE (what);
        const auto blob = state (c.junkAt, (int) (c.megabytes * megabyte));
        ASSERT_LE (blob.getSize(), (size_t) tavo::maxXmlBytes + 9);
        // Proves that the junk really went in. A misspelt place in the list above would match no
        // element and leave a small state that passes everything.
        ASSERT_GT (blob.getSize(), (size_t) (c.megabytes * megabyte));
        // Overwritten before each case, since the blobs share the name Harbour and a refused one
        // would otherwise look as if it had been taken.
        processor->presetName = "before";
        restore (*processor, blob);
        ASSERT_EQ (processor->presetName, "Harbour"); // the restore took it

        ASSERT_TRUE (shell.saveSession (*processor));
        const auto session = shell.sessionAtNextStart();
        ASSERT_TRUE (session.has_value());

        nextStart->presetName = "before";
        restore (*nextStart, *session);
        EXPECT_EQ (nextStart->presetName, "Harbour");
        EXPECT_EQ (nextStart->factoryIndex, 7);
        EXPECT_EQ (nextStart->midiChannel.load(), 5);
        ASSERT_EQ (nextStart->midiMap->getLinks().size(), 1u);
        ASSERT_TRUE (nextStart->shores[3].has_value());
        EXPECT_EQ (nextStart->shores[3]->name, "Wet");

        // Every setting the state defines came through; nothing else did.
        const auto saved = tavo::parseXmlSafely (textOf (save (*nextStart)));
        ASSERT_NE (saved, nullptr);
        // Three attributes are left on the root: the preset's name, its factory number and the
        // version. Junk on the root would raise the count.
        EXPECT_EQ (saved->getNumAttributes(), 3);
        const auto* pad = saved->getChildByName ("PAD");
        ASSERT_NE (pad, nullptr);
        EXPECT_EQ (pad->getNumAttributes(), (int) padSettings.size());
        for (const auto& [name, value] : padSettings)
        {
            // Three outcomes are possible for a setting. The long number is 0.4 plus 0.0555...,
            // that is 0.4 + 1/18, and keeps its value though not its spelling. The long text is
            // cut to 61 characters and three dots, 64 in all. Any other setting comes back
            // exactly, empty ones included.
            const bool junkHere = juce::String (c.junkAt) == "PAD " + name;
            if (junkHere && name == "size")
                EXPECT_NEAR (pad->getDoubleAttribute (name), 0.4 + 1.0 / 18.0, 1e-12); // the number it spelt
            else if (junkHere)
                EXPECT_EQ (pad->getStringAttribute (name), junk (61) + "...");
            else
                EXPECT_EQ (pad->getStringAttribute (name), value) << name;
        }
        const auto junkIn = [] (const juce::XmlElement& element)
        {
            for (int i = 0; i < element.getNumAttributes(); ++i)
                if (element.getAttributeName (i).startsWith ("junk"))
                    return true;
            return false;
        };
        // Goes two levels down, which reaches the LINK and the SHORE, the deepest elements the
        // crafted state has. The root is covered by its attribute count.
        for (const auto* child : saved->getChildIterator())
        {
            EXPECT_FALSE (junkIn (*child)) << child->getTagName();
            for (const auto* grandchild : child->getChildIterator())
                EXPECT_FALSE (junkIn (*grandchild)) << grandchild->getTagName();
        }
    }
}

// Numbers the framework's readers overflowed on, or that wrapped around into
// a valid slot, read as the number they are and are then clamped or refused.
TEST_F (ProcessorState, NumbersBeyondAnyRangeAreReadWithoutWrapping)
{
    const float decayDefault = getParamSpec (param::decay).def;
    // One blob holds all the numbers. Those near multiples of 2^32 would wrap in 32 bits:
    // 4294967296 to 0, which would turn thru off, and 4294967297 to 1, a slot that exists. The
    // exponents are too large for an int themselves, so they would overflow before the number is
    // formed.
    restore (*processor, blobOf ("<PARAM id=\"decay\" value=\"1e3999999999\"/>"
                                 "<PARAM id=\"size\" value=\"1e-3999999999\"/>"
                                 "<PAD t0=\"decay\" size=\"1e3999999999\" rate=\"-2147483648\" shape=\"99999999999\"/>"
                                 "<MIDI_SETTINGS channel=\"99999999999999999999\" outChannel=\"-99999999999999999999\" "
                                 "programChange=\"0\" thru=\"4294967296\"/>"
                                 "<VAIVEN><SHORE index=\"4294967297\" name=\"wrapped\"/>"
                                 "<SHORE index=\"2\" values=\"decay=1e3999999999 size=-1e3999999999 mix=1e-3999999999\"/>"
                                 "</VAIVEN>",
                                 "presetName=\"X\" factory=\"-99999999999999999999\""));
    EXPECT_FLOAT_EQ (plain (*processor, param::decay), decayDefault);
    // An exponent that far below zero gives 0, which is finite and is therefore clamped to the
    // row's minimum instead of being replaced by the default.
    EXPECT_FLOAT_EQ (plain (*processor, param::size), getParamSpec (param::size).min);
    EXPECT_EQ (processor->midiChannel.load(), 16);
    EXPECT_EQ (ProcessorProbe::midiOutChannel (*processor).load(), 1);
    EXPECT_TRUE (ProcessorProbe::midiThru (*processor).load());
    EXPECT_EQ (processor->factoryIndex, 0);
    EXPECT_FALSE (processor->shores[1].has_value()); // 2^32 + 1 is no slot 1
    ASSERT_TRUE (processor->shores[2].has_value());
    EXPECT_EQ (processor->shores[2]->values[param::decay], decayDefault);
    // Minus infinity takes the default too, not the minimum: the finite test comes before the
    // clamp.
    EXPECT_EQ (processor->shores[2]->values[param::size], getParamSpec (param::size).def);
    EXPECT_EQ (processor->shores[2]->values[param::mix], 0.0f);

    const auto pad = processor->apvts.state.getChildWithName ("PAD");
    EXPECT_FALSE (pad.hasProperty ("size")); // not finite: the default holds
    // The pad's numbers are held between minus and plus 1e9 instead of a range of their own, so
    // both values here end at a limit while keeping their sign.
    EXPECT_EQ ((double) pad.getProperty ("rate"), -1.0e9);
    EXPECT_EQ ((double) pad.getProperty ("shape"), 1.0e9);
}

// A megabyte-long name cost hundreds of megabytes and a core with the window
// open; names are cut at 64 characters, never inside a character.
TEST_F (ProcessorState, NamesFromTheStateAreCappedAtACharacterBoundary)
{
    const auto threeBytes = juce::String::fromUTF8 ("\xe2\x9c\x93");
    // 400,000 characters of three bytes are 1.2 MB, beside 2 MB for the preset's name. Were the
    // cut made by bytes, 64 would fall inside a character, since 64 is not a multiple of 3.
    const auto longName = juce::String::repeatedString (threeBytes, 400000);
    restore (*processor, blobOf ("<VAIVEN><SHORE index=\"1\" name=\"" + longName + "\"/></VAIVEN>",
                                 "presetName=\"" + juce::String::repeatedString ("P", 2000000) + "\""));
    EXPECT_EQ (processor->presetName, juce::String::repeatedString ("P", 61) + "...");
    ASSERT_TRUE (processor->shores[1].has_value());
    // 61 characters and three dots make the 64 allowed, here 186 bytes. The limit counts
    // characters, so a name in a script of several bytes is not cut shorter than a plain one.
    EXPECT_EQ (processor->shores[1]->name, juce::String::repeatedString (threeBytes, 61) + "...");
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (processor->shores[1]->name.toRawUTF8(), 1 << 20));

    restore (*processor, blobOf ("<VAIVEN><SHORE index=\"1\" name=\"short\"/></VAIVEN>", "presetName=\"Harbour\""));
    // Names below the limit pass unchanged, without the dots.
    EXPECT_EQ (processor->presetName, "Harbour");
    EXPECT_EQ (processor->shores[1]->name, "short");
}

// A pipe, a device or a folder named like a preset froze the window for good
// or filled the memory; each is now "cannot read" at once, as is every XML
// file that is not ours.
TEST_F (ProcessorState, HostilePresetFilesGiveNoValuesAtOnce)
{
    const auto folder = TavoBrumProcessor::getUserPresetFolder();
    ASSERT_TRUE (folder.createDirectory());
    int n = 0;
    for (const auto& hostile : tavo::test::nonRegularFiles())
    {
        const auto file = folder.getChildFile ("hostile" + juce::String (n++) + ".brum");
        ASSERT_TRUE (hostile.place (file)) << hostile.what;
        // Starts as true, so the check below can pass only if the reader ran and returned nothing.
        bool gave = true;
        // Run under a time limit because the failure to be caught is a read that never returns,
        // which would otherwise hang the whole suite. The ASSERT ends the test at the first file
        // that blocks.
        ASSERT_TRUE (tavo::test::finishesWithin (10.0, [&] { gave = processor->filePresetValues (file).has_value(); }))
            << hostile.what << " blocked the reader";
        EXPECT_FALSE (gave) << hostile.what;
    }
    for (const auto& [what, text] : tavo::test::hostileXmlTexts())
    {
        const auto file = folder.getChildFile ("text" + juce::String (n++) + ".brum");
        ASSERT_TRUE (tavo::test::writeBytes (file, text)) << what;
        // Opened after the file is written, so that the count covers the read and not the
        // preparation.
        const tavo::test::AllocationScope allocations;
        EXPECT_FALSE (processor->filePresetValues (file).has_value()) << what;
        // Refused before it is built: a parse of the nesting alone makes 200,000 elements.
        EXPECT_LT (allocations.count(), 1000u) << what;
    }
}

// A pipe named "MIDI Map.xml" meant no window: the processor read it at
// construction and waited for a writer for good.
TEST (ProcessorMapFile, AProcessorIsBuiltWhateverIsBehindTheMapName)
{
    for (const auto& hostile : tavo::test::nonRegularFiles())
    {
        // A home per round, declared before the processor so that it outlives it. This test does
        // without the fixture because the map's place must be occupied before a processor is
        // constructed.
        tavo::test::TemporaryHome home;
        const auto map = getDataFolder().getParentDirectory().getChildFile ("TAVO BRUM").getChildFile ("MIDI Map.xml");
        ASSERT_TRUE (map.getParentDirectory().createDirectory());
        ASSERT_TRUE (hostile.place (map)) << hostile.what;

        // Declared outside the timed call, so the processor is still there for the checks that
        // follow.
        std::unique_ptr<TavoBrumProcessor> built;
        ASSERT_TRUE (tavo::test::finishesWithin (20.0, [&] { built = tavo::test::makeStandaloneProcessor(); }))
            << hostile.what << " blocked the processor's construction";
        ASSERT_NE (built, nullptr);
        EXPECT_TRUE (built->midiMap->getLinks().empty()) << hostile.what;
        // Learning a link does not write over what is there.
        EXPECT_FALSE (built->midiMap->saveDefault()) << hostile.what;
        // The refusal to save is checked on disk as well: whatever occupied the map's place must
        // still be there.
        EXPECT_TRUE (tavo::somethingIsAt (map)) << hostile.what;
        built.reset();
    }
}

// A shore needs a whole number from 1 to 7 as its index, and the tag SHORE. Anything else is
// passed over without spoiling its neighbours, so slots 3 and 7 are filled out of eight children.
TEST_F (ProcessorState, ShoreChildrenAreSkippedWhenMalformedAndALaterDuplicateWins)
{
    // Fills slots 2 and 5 first. Both must be empty afterwards, which shows that a restore
    // replaces the whole set and does not merge into it.
    makeEverythingNonDefault (*processor);
    restore (*processor, blobOf ("<VAIVEN>"
                                             "<SHORE index=\"0\" name=\"A is the knobs\"/>"
                                             "<SHORE index=\"8\" name=\"past H\"/>"
                                             "<SHORE name=\"no index\"/>"
                                             "<SHORE index=\"x\" name=\"not a number\"/>"
                                             "<OTHER index=\"2\" name=\"not a shore\"/>"
                                             "<SHORE index=\"3\" name=\"first\"/>"
                                             "<SHORE index=\"3\" name=\"second\" values=\"mix=0.5\"/>"
                                             "<SHORE index=\"7\"/>"
                                             "</VAIVEN>"));

    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ (processor->shores[(size_t) slot].has_value(), slot == 3 || slot == 7) << slot;
    EXPECT_EQ (processor->shores[3]->name, "second");
    EXPECT_EQ (processor->shores[3]->values[param::mix], 0.5f);
    // A shore with nothing but an index is still a shore, with an empty name and each value at its
    // default.
    EXPECT_EQ (processor->shores[7]->name, "");
    EXPECT_EQ (processor->shores[7]->values, getDefaultValues());

    // No VAIVEN child: no shores.
    restore (*processor, blobOf (""));
    for (const auto& shore : processor->shores)
        EXPECT_FALSE (shore.has_value());
}

TEST_F (ProcessorState, ShoreValuesAreReadPairByPairClampedAndFinite)
{
    const float decayDefault = getParamSpec (param::decay).def;
    struct Case
    {
        const char* values;
        int row;
        float expected;
    };
    // The rules differ by what the text is. Something that is no number reads as 0 and is clamped,
    // which for decay gives its minimum of 0.2, while nan, infinity and numbers beyond float give
    // the default. Unknown IDs and empty pieces are skipped, and of two pairs with the same ID the
    // later one counts.
    const Case cases[] = {
        { "decay=7.5", param::decay, 7.5f },
        { "decay=100", param::decay, 60.0f },     // clamped into the row
        { "decay", param::decay, 0.2f },          // no "=": 0, clamped
        { "decay=", param::decay, 0.2f },         // no number: 0, clamped
        { "decay=abc", param::decay, 0.2f },
        { "decay=5=6", param::decay, 5.0f },      // split at the first "="
        { "decay=nan", param::decay, decayDefault },
        { "decay=inf", param::decay, decayDefault },
        { "decay=-inf", param::decay, decayDefault },
        { "decay=1e39", param::decay, decayDefault },
        { "Decay=5", param::decay, decayDefault }, // IDs match exactly
        { "bogus=3 decay=5", param::decay, 5.0f },
        { "decay=5  size=0.25", param::size, 0.25f }, // two blanks: an empty piece
        { "decay=5 decay=9", param::decay, 9.0f },
        { "freeze=1", param::freeze, 1.0f },      // never written, still read
        { "tempo=150", param::tempo, 150.0f },
        { "", param::cold, getParamSpec (param::cold).def },
    };

    for (const auto& c : cases)
    {
        restore (*processor, blobOf (juce::String ("<VAIVEN><SHORE index=\"1\" values=\"") + c.values
                                                     + "\"/></VAIVEN>"));
        ASSERT_TRUE (processor->shores[1].has_value()) << c.values;
        EXPECT_EQ (processor->shores[1]->values[(size_t) c.row], c.expected) << c.values;
    }
}

TEST_F (ProcessorState, ShoreNumbersAreWrittenWithSixSignificantDigitsAndReadBackExactly)
{
    struct Case
    {
        int row;
        float value;
        const char* text;
    };
    // Covers the shapes a number can take in the text: trailing zeros left out, rounding at the
    // sixth digit (12.345678 to 12.3457), an exponent for small values, a sign, and 19999.5, which
    // has six digits and so stays exact.
    const Case cases[] = {
        { param::size, 0.3f, "size=0.3" },
        { param::mix, 0.5f, "mix=0.5" },
        { param::cold, 7500.0f, "cold=7500" },
        { param::preDelay, 12.345678f, "preDelay=12.3457" },
        { param::drift, 0.00001f, "drift=1e-05" },
        { param::output, -24.0f, "output=-24" },
        { param::highCut, 19999.5f, "highCut=19999.5" },
    };

    TavoBrumProcessor::Shores shores;
    auto values = getDefaultValues();
    for (const auto& c : cases)
        values[(size_t) c.row] = c.value;
    shores[1] = TavoBrumProcessor::Shore { "numbers", values };
    processor->putShores (shores);

    const auto blob = save (*processor);
    // Each pair is one piece, because neither IDs nor numbers contain a blank. Comparing whole
    // pieces means that size=0.3 is not mistaken for the start of a longer number.
    const auto pairs = juce::StringArray::fromTokens (
        tavo::parseXmlSafely (textOf (blob))->getChildByName ("VAIVEN")->getChildElement (0)->getStringAttribute ("values"),
        " ", {});
    // 8 rows up to number 7 and 31 from 9 to 39 make 39. A change in the table's order or length
    // shows up here.
    EXPECT_EQ (pairs.size(), 39); // rows 0 to 7 and 9 to 39
    for (const auto& c : cases)
        EXPECT_TRUE (pairs.contains (c.text)) << c.text;
    EXPECT_FALSE (pairs.joinIntoString (" ").contains ("freeze="));
    EXPECT_FALSE (pairs.joinIntoString (" ").contains ("tempo="));

    auto fresh = tavo::test::makeStandaloneProcessor();
    restore (*fresh, blob);
    ASSERT_TRUE (fresh->shores[1].has_value());
    // Six digits are enough to bring 0.3 back to the same bits. The pre-delay below is compared
    // with its rounded form, since the digits cut off when writing are gone for good.
    EXPECT_TRUE (sameBits (fresh->shores[1]->values[param::size], 0.3f));
    EXPECT_TRUE (sameBits (fresh->shores[1]->values[param::preDelay], 12.3457f));
    EXPECT_TRUE (sameBits (fresh->shores[1]->values[param::drift], 0.00001f));
}

TEST_F (ProcessorState, UserPresetFolderIsNamedButNotCreated)
{
    const auto folder = TavoBrumProcessor::getUserPresetFolder();
    EXPECT_EQ (folder, getDataFolder().getChildFile ("Presets"));
    EXPECT_TRUE (folder.isAChildOf (home.path()));
    // Asking for the path must not touch the disk. Code that writes a preset has to see to the
    // folder itself.
    EXPECT_FALSE (folder.exists());
}

TEST_F (ProcessorState, PresetFileValuesComeFromIdAndValuePairsOfOurRootOnly)
{
    // A file written the way the editor's SAVE writes it.
    processor->params[param::decay]->setValueNotifyingHost (processor->params[param::decay]->convertTo0to1 (9.0f));
    processor->params[param::spaceType]->setValueNotifyingHost (processor->params[param::spaceType]->convertTo0to1 (4.0f));
    const auto folder = TavoBrumProcessor::getUserPresetFolder();
    const auto saved = folder.getChildFile ("Saved.brum");
    ASSERT_TRUE (tavo::writeFileSafely (saved, processor->makeStateTree().createXml()->toString()));
    // The framework writes XML over several lines with CR LF, unlike the single line in a blob, so
    // the reader has to take both forms.
    EXPECT_TRUE (saved.loadFileAsString().contains ("\r\n"));

    const auto values = processor->filePresetValues (saved);
    ASSERT_TRUE (values.has_value());
    // Exact equality: the file spells each value precisely enough to give back the same float,
    // unlike the six digits of a shore.
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ ((*values)[(size_t) i], plain (*processor, i)) << getParamSpec (i).id;

    const float decayDefault = getParamSpec (param::decay).def;
    struct Case
    {
        const char* what;
        const char* text;
        bool accepted;
        float decay;
    };
    // A preset file is read more loosely than a state: 100 stays 100 although decay ends at 60, so
    // whoever uses these values has to limit them. A file with the right root is accepted even if
    // nothing in it can be used, and then gives the defaults.
    const Case cases[] = {
        { "unclamped", "<TAVO_BRUM><PARAM id=\"decay\" value=\"100\"/></TAVO_BRUM>", true, 100.0f },
        { "any child type", "<TAVO_BRUM><FOO id=\"decay\" value=\"9\"/></TAVO_BRUM>", true, 9.0f },
        { "later child wins", "<TAVO_BRUM><PARAM id=\"decay\" value=\"3\"/><PARAM id=\"decay\" value=\"4\"/></TAVO_BRUM>",
          true, 4.0f },
        { "needs both id and value", "<TAVO_BRUM><PARAM id=\"decay\"/><PARAM value=\"5\"/></TAVO_BRUM>", true, decayDefault },
        { "pad axes and PAD ignored", "<TAVO_BRUM><PARAM id=\"padX\" value=\"1\"/><PAD t0=\"decay\"/></TAVO_BRUM>", true,
          decayDefault },
        { "nan", "<TAVO_BRUM><PARAM id=\"decay\" value=\"nan\"/></TAVO_BRUM>", true, decayDefault },
        { "inf", "<TAVO_BRUM><PARAM id=\"decay\" value=\"-inf\"/></TAVO_BRUM>", true, decayDefault },
        { "beyond float", "<TAVO_BRUM><PARAM id=\"decay\" value=\"1e39\"/></TAVO_BRUM>", true, decayDefault },
        { "other root", "<MIDI_MAP><LINK id=\"decay\" value=\"1\"/></MIDI_MAP>", false, 0.0f },
        { "root in other case", "<Tavo_Brum><PARAM id=\"decay\" value=\"1\"/></Tavo_Brum>", false, 0.0f },
        { "not XML", "just some words", false, 0.0f },
        { "empty", "", false, 0.0f },
        { "entities", "<!DOCTYPE t [<!ENTITY v \"7\">]><TAVO_BRUM><PARAM id=\"decay\" value=\"&v;\"/></TAVO_BRUM>", false,
          0.0f },
        { "nested too deep", nullptr, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (juce::String (c.what) + ".brum");
        // The null text marks the row whose content is too long for a literal and is built here.
        const auto text = c.text != nullptr ? juce::String (c.text)
                                            : "<TAVO_BRUM>" + juce::String::repeatedString ("<a>", 100000) + "</TAVO_BRUM>";
        ASSERT_TRUE (file.replaceWithText (text));
        const auto result = processor->filePresetValues (file);
        // An ASSERT, because the lines below read the values, which a refused file does not have.
        ASSERT_EQ (result.has_value(), c.accepted) << c.what;
        if (! c.accepted)
            continue;
        EXPECT_EQ ((*result)[param::decay], c.decay) << c.what;
        EXPECT_EQ ((*result)[param::size], getParamSpec (param::size).def) << c.what;
    }

    // A missing file and a folder both give nothing, just like a file with bad content, so a
    // caller has one case to handle.
    EXPECT_FALSE (processor->filePresetValues (folder.getChildFile ("missing.brum")).has_value());
    EXPECT_FALSE (processor->filePresetValues (folder).has_value());
}

// Mutated blobs and preset files never crash, never put a non-finite or
// out-of-range number into a parameter or a shore, and a blob is either
// taken (the history is then empty) or leaves everything as it was.
TEST_F (ProcessorState, FuzzedBlobsAndPresetFilesAreTakenWholeOrNotAtAll)
{
    makeEverythingNonDefault (*processor);
    // Fixed once and restored at the start of each round, so a round does not depend on what the
    // one before it left behind.
    const auto good = save (*processor);
    const auto goodText = textOf (good);
    const auto presetFile = TavoBrumProcessor::getUserPresetFolder().getChildFile ("fuzz.brum");
    ASSERT_TRUE (presetFile.getParentDirectory().createDirectory());
    const auto presetText = processor->makeStateTree().createXml()->toString();

    // A fixed seed gives the same mutations in the same order on each run, so the round number in
    // a failure message is enough to find the input again.
    juce::Random random (20240611);
    // Makes one random change and returns the new text. Positions are drawn below the length, with
    // at least 1 as the bound, because the text can be empty after an earlier cut. When no
    // matching character follows the drawn position, the text is returned as it is.
    auto mutateText = [&random] (juce::String text)
    {
        switch (random.nextInt (5))
        {
            case 0: // duplicate one element of the text
            {
                const int start = text.indexOf (random.nextInt (juce::jmax (1, text.length())), "<");
                const int end = start < 0 ? -1 : text.indexOf (start, ">");
                // Works on one tag, from "<" to the next ">", not on an element with its content.
                // Repeating an opening tag therefore also makes unbalanced XML, and repeating a
                // closed one makes duplicates.
                if (end > start)
                    text = text.substring (0, start)
                           + juce::String::repeatedString (text.substring (start, end + 1), 1 + random.nextInt (50))
                           + text.substring (start);
                return text;
            }
            case 1: // a long attribute, now and then one past the size cap
            {
                const int at = text.indexOf (random.nextInt (juce::jmax (1, text.length())), " ");
                // About one in 32 may reach 5 MB and pass the cap; the others stay below 16 KB.
                // Large ones each time would use up the three seconds in a few rounds.
                const int length = random.nextInt (32) == 0 ? random.nextInt (5 * 1024 * 1024) : random.nextInt (16384);
                if (at > 0)
                    text = text.substring (0, at) + " huge=\"" + juce::String::repeatedString ("9", 1 + length) + "\""
                           + text.substring (at);
                return text;
            }
            case 2: // an odd number in place of a value
            {
                const char* odd[] = { "nan", "-nan", "NaN", "inf", "-inf", "1e39", "-1e300", "", "0x10", " " };
                juce::Array<int> equals;
                int i = 0;
                // Collects the places of all "=" first, so that each has the same chance. A random
                // position searched forward would favour those behind long stretches of text.
                for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c, ++i)
                    if (*c == '=')
                        equals.add (i);
                const int at = equals.isEmpty() ? -1 : equals[random.nextInt (equals.size())];
                if (at > 0)
                {
                    // An attribute's whole value, or one number of a shore's pairs.
                    const int start = text[at + 1] == '"' ? at + 2 : at + 1;
                    const int stop = text.indexOfAnyOf (" \"", start);
                    // If no blank or quote follows, stop is -1, and the larger of the two keeps
                    // the rest of the text in place. For mix=0.5 inside a shore's list this swaps
                    // just the 0.5, and for value="7" just the 7.
                    text = text.substring (0, start) + odd[random.nextInt (10)] + text.substring (juce::jmax (start, stop));
                }
                return text;
            }
            case 3: // truncated
                return text.substring (0, random.nextInt (juce::jmax (1, text.length())));
            default: // an element removed
            {
                const int start = text.indexOf (random.nextInt (juce::jmax (1, text.length())), "<");
                const int end = start < 0 ? -1 : text.indexOf (start, ">");
                return end > start ? text.substring (0, start) + text.substring (end + 1) : text;
            }
        }
    };
    auto flipBits = [&random] (juce::MemoryBlock blob)
    {
        // Flips one to eight bits anywhere in the blob, so the magic, the length and the closing
        // zero are hit as well as the text.
        for (int n = 1 + random.nextInt (8); --n >= 0 && blob.getSize() > 0;)
            static_cast<juce::uint8*> (blob.getData())[random.nextInt ((int) blob.getSize())] ^=
                (juce::uint8) (1 << random.nextInt (8));
        return blob;
    };

    // Bounds the time as well as the rounds, so a slow machine or a checked build does fewer
    // rounds instead of running on. The clock is a steady one, which a change of the system time
    // does not move.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    int taken = 0, refused = 0;
    for (int round = 0; round < 4000 && std::chrono::steady_clock::now() < deadline; ++round)
    {
        restore (*processor, good);
        // The restore just before emptied the history, so the step has to be made after it. It is
        // what tells a refused blob from a taken one below.
        makeUndoStep (*processor);
        const auto before = textOf (save (*processor));

        juce::MemoryBlock blob;
        switch (random.nextInt (3))
        {
            case 0: blob = flipBits (good); break;
            case 1:
            {
                auto text = goodText;
                for (int n = 1 + random.nextInt (3); --n >= 0;)
                    text = mutateText (text);
                blob = frame (text);
                break;
            }
            default:
                blob = good;
                // The new size is below the full one, so at least the closing zero is lost and the
                // length in the header no longer fits.
                blob.setSize ((size_t) random.nextInt ((int) good.getSize()));
                break;
        }
        restore (*processor, blob);

        for (int i = 0; i < numParams; ++i)
        {
            const float v = plain (*processor, i);
            // These checks run whether the blob was taken or refused. Finite is tested on its own
            // first, which gives a clearer message than a failed comparison with nan.
            ASSERT_TRUE (std::isfinite (v)) << round;
            ASSERT_GE (v, getParamSpec (i).min) << round;
            ASSERT_LE (v, getParamSpec (i).max) << round;
        }
        for (const auto& shore : processor->shores)
            if (shore.has_value())
                for (int i = 0; i < numParams; ++i)
                {
                    ASSERT_TRUE (std::isfinite (shore->values[(size_t) i])) << round;
                    ASSERT_GE (shore->values[(size_t) i], getParamSpec (i).min) << round;
                    ASSERT_LE (shore->values[(size_t) i], getParamSpec (i).max) << round;
                }
        ASSERT_GE (processor->midiChannel.load(), 0);
        ASSERT_LE (processor->midiChannel.load(), 16);

        // A step that can still be undone means the blob was refused, and then the saved text must
        // equal the one from before, to the last character. Anything in between, such as a new
        // name with the old history, would fail here.
        if (processor->undoManager.canUndo())
        {
            ++refused;
            ASSERT_EQ (textOf (save (*processor)), before) << round;
        }
        else
            ++taken;

        // Starts from the clean text each time, so that damage does not pile up until every file
        // is refused at the root.
        ASSERT_TRUE (presetFile.replaceWithText (mutateText (presetText)));
        if (const auto values = processor->filePresetValues (presetFile))
        {
            // Only finiteness is asked for: a preset file's values are not clamped, so a number
            // outside the row's range is allowed here.
            for (auto v : *values)
                ASSERT_TRUE (std::isfinite (v)) << round;
        }
    }
    // Both kinds must have come up. If each blob were refused, or each taken, half of the checks
    // above would not have run.
    EXPECT_GT (taken, 0);
    EXPECT_GT (refused, 0);
}
} // namespace
