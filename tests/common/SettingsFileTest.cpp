#include "common/RegularFile.h"
#include "common/SafeXml.h"
#include "common/SettingsFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/CpuTime.h"
#include "tests/support/FinishesWithin.h"
#include "tests/support/HostileFiles.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace
{
using Folder = tavo::test::ScratchFolder;

juce::StringArray namesIn (const juce::File& folder)
{
    return tavo::test::namesIn (folder, juce::File::findFilesAndDirectories);
}

std::string repeated (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string properties (int keys)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
           + repeated ("  <VALUE name=\"k\" val=\"1\"/>\n", keys) + "</PROPERTIES>\n";
}

using tavo::test::bytesOf;
} // namespace

// Every settings file the framework's reader hangs, crashes or crawls on is
// refused, without a crawl of our own, and moved aside byte for byte; ours
// and other harmless files stay where they are.
TEST (SettingsFile, HostileFilesAreMovedAsideWhole)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool refused;
    };
    std::vector<Case> cases = {
        { "an instruction before text (looped the framework's reader)", "<PROPERTIES><?x?>b</PROPERTIES>", true },
        { "an instruction between values",
          "<PROPERTIES><VALUE name=\"a\" val=\"1\"/><?x y?><VALUE name=\"b\" val=\"2\"/></PROPERTIES>", true },
        { "50,000 keys (quadratic in the framework)", properties (50000), true },
        { "keys at the cap", properties (tavo::maxSettingsKeys), false },
        { "another root", "<TAVO_BRUM/>", true },
        { "the framework's binary layout", std::string ("PROP\x01\0\0\0", 8), true },
        { "the framework's compressed layout", std::string ("CPRP\x1f\x8b\x08\0", 8), true },
        { "ours", properties (5), false },
        { "empty", "", false },
        { "blank", " \n\t\n", false },
    };
    for (auto& [what, text] : tavo::test::hostileXmlTexts())
        cases.push_back ({ what, text, true });

    for (const auto& c : cases)
    {
        Folder folder;
        const auto file = folder.path.getChildFile ("TAVO BRUM.settings");
        ASSERT_TRUE (tavo::test::writeBytes (file, c.bytes)) << c.what;

        const auto start = tavo::test::threadCpuSeconds();
        const auto check = tavo::checkSettingsFile (file);
        EXPECT_LT (tavo::test::threadCpuSeconds() - start, tavo::test::crawlBoundSeconds) << c.what;

        EXPECT_TRUE (check.readable) << c.what;
        EXPECT_EQ (check.movedTo != juce::File(), c.refused) << c.what;
        if (c.refused)
        {
            EXPECT_FALSE (file.exists()) << c.what;
            EXPECT_EQ (check.movedTo.getParentDirectory(), folder.path) << c.what;
            EXPECT_TRUE (check.movedTo.getFileName().startsWith ("TAVO BRUM.settings.unreadable-")) << c.what;
            EXPECT_TRUE (bytesOf (check.movedTo) == c.bytes) << c.what;
        }
        else
        {
            EXPECT_TRUE (bytesOf (file) == c.bytes) << c.what;
            EXPECT_EQ (namesIn (folder.path), juce::StringArray ("TAVO BRUM.settings")) << c.what;
        }
    }
}

TEST (SettingsFile, NonRegularFilesAreMovedAsideWithoutBlocking)
{
    for (const auto& hostile : tavo::test::nonRegularFiles())
    {
        Folder folder;
        const auto file = folder.path.getChildFile ("TAVO BRUM.settings");
        ASSERT_TRUE (hostile.place (file)) << hostile.what;

        tavo::SettingsCheck check;
        ASSERT_TRUE (tavo::test::finishesWithin (10.0, [&] { check = tavo::checkSettingsFile (file); }))
            << hostile.what << " blocked the check";
        EXPECT_TRUE (check.readable) << hostile.what;
        EXPECT_NE (check.movedTo, juce::File()) << hostile.what;
        EXPECT_FALSE (tavo::somethingIsAt (file)) << hostile.what;
        EXPECT_TRUE (tavo::somethingIsAt (check.movedTo)) << hostile.what;
    }

    // Nothing there, a link to nothing or a link loop: nothing to read and
    // nothing moved.
    for (const char* link : { "", "elsewhere", "TAVO BRUM.settings" })
    {
        Folder folder;
        const auto file = folder.path.getChildFile ("TAVO BRUM.settings");
        if (*link != 0)
        {
            ASSERT_TRUE (tavo::test::linkTo (file, link));
        }
        const auto check = tavo::checkSettingsFile (file);
        EXPECT_TRUE (check.readable) << link;
        EXPECT_EQ (check.movedTo, juce::File()) << link;
    }
}

// A second refusal in the same second never overwrites the first one kept;
// a file that cannot be moved is left alone and reported as unreadable.
TEST (SettingsFile, AMovedFileIsNeverOverwrittenOrDeleted)
{
    Folder folder;
    const auto file = folder.path.getChildFile ("TAVO BRUM.settings");
    juce::Array<juce::File> kept;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (tavo::test::writeBytes (file, "<broken " + std::to_string (i)));
        kept.add (tavo::checkSettingsFile (file).movedTo);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (bytesOf (kept[i]), "<broken " + std::to_string (i));
    EXPECT_EQ (namesIn (folder.path).size(), 3);

    if (::geteuid() != 0)
    {
        ASSERT_TRUE (tavo::test::writeBytes (file, "<broken"));
        ASSERT_TRUE (folder.path.setReadOnly (true));
        const auto check = tavo::checkSettingsFile (file);
        folder.path.setReadOnly (false);
        EXPECT_FALSE (check.readable);
        EXPECT_EQ (check.movedTo, juce::File());
        EXPECT_EQ (bytesOf (file), "<broken");
    }
}

// The writer keeps the framework's layout: a VALUE per key with "name" and
// "val", an XML value as the VALUE's child element; and the check passes it.
TEST (SettingsFile, WrittenFilesKeepTheFrameworksLayout)
{
    Folder folder;
    const auto file = folder.path.getChildFile ("TAVO BRUM.settings");
    juce::StringPairArray values;
    values.set ("filterState", "VC2!base64+/=");
    values.set ("audioSetup", "<DEVICESETUP deviceType=\"JACK\" audioDeviceRate=\"48000.0\"/>");
    values.set ("lastStateFile", juce::String::fromUTF8 ("/home/a/VAIV\xc3\x89N <&> \"x\".state"));
    values.set ("windowX", "-20");
    ASSERT_TRUE (tavo::writeSettingsFile (file, values));
    EXPECT_TRUE (tavo::checkSettingsFile (file).readable);
    ASSERT_TRUE (file.exists());

    const auto xml = tavo::readXmlSafely (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    ASSERT_EQ (xml->getNumChildElements(), values.size());
    for (const auto* value : xml->getChildIterator())
    {
        const auto key = value->getStringAttribute ("name");
        ASSERT_TRUE (values.containsKey (key)) << key;
        if (key == "audioSetup")
        {
            ASSERT_NE (value->getFirstChildElement(), nullptr);
            EXPECT_EQ (value->getFirstChildElement()->getStringAttribute ("deviceType"), "JACK");
        }
        else
        {
            EXPECT_EQ (value->getStringAttribute ("val"), values[key]) << key;
        }
    }
}

// Quitting with a few KB left on the disk used to truncate the settings and
// rename the stump over the good file.
TEST (SettingsFile, AFullDiskKeepsTheOldFileWhole)
{
    Folder mountPoint;
    const bool mounted = ::geteuid() == 0
                         && ::mount ("tavo-test", mountPoint.path.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") == 0;
    if (! mounted)
        GTEST_SKIP() << "needs root to mount a small tmpfs; the full-disk case is not tried";

    const auto file = mountPoint.path.getChildFile ("TAVO BRUM.settings");
    juce::StringPairArray good;
    good.set ("filterState", juce::String::repeatedString ("A", 6000));
    ASSERT_TRUE (tavo::writeSettingsFile (file, good));
    const auto before = bytesOf (file);

    // Filled up, then about 4 KB given back, as in the report: the new
    // state is larger than what is left.
    const auto filler = mountPoint.path.getChildFile ("filler");
    {
        juce::FileOutputStream out (filler);
        const juce::String block = juce::String::repeatedString ("f", 512);
        while (out.write (block.toRawUTF8(), 512) && (out.flush(), out.getStatus().wasOk()))
        {
        }
    }
    ASSERT_EQ (::truncate (filler.getFullPathName().toRawUTF8(), juce::jmax ((juce::int64) 0, filler.getSize() - 4096)), 0);

    juce::StringPairArray larger;
    larger.set ("filterState", juce::String::repeatedString ("B", 40000));
    EXPECT_FALSE (tavo::writeSettingsFile (file, larger));
    EXPECT_TRUE (bytesOf (file) == before);
    EXPECT_EQ (namesIn (mountPoint.path), juce::StringArray ("TAVO BRUM.settings", "filler"));
    ::umount2 (mountPoint.path.getFullPathName().toRawUTF8(), MNT_DETACH);
}

// A kill during a save left its temporary file beside the settings for good
// (in ~/.config, a folder other programs share). The check at start removes
// the stale temporary files of the settings file's own name: this writer's,
// and those the framework's property file makes; nothing else.
TEST (SettingsFile, TheCheckRemovesOnlyTheFilesStaleTemporaryFiles)
{
    Folder folder;
    const auto file = folder.path.getChildFile ("TAVO BRUM.settings");
    ASSERT_TRUE (tavo::writeSettingsFile (file, {}));
    const tavo::test::PlantedFile cases[] = {
        { ".TAVO BRUM.settings.saving-0123abcd", true, true },
        { "TAVO BRUM_temp7f3e21.settings", true, true },  // the framework's property file
        { ".TAVO BRUM_temp7f3e21.settings", true, true }, // its hidden form
        { ".TAVO BRUM.settings.saving-89abcdef", false, false }, // a save running now
        { "TAVO BRUM.settings.unreadable-20261217-220000", true, false },
        { ".Other.conf.saving-0123abcd", true, false },
        { "Other_temp7f3e21.settings", true, false },
        { ".TAVO BRUM.settings.saving-draft", true, false },
        { "TAVO BRUM_tempnotes.settings", true, false },
        { "TAVO BRUM_temp7f3e21.settings.bak", true, false },
    };
    ASSERT_TRUE (tavo::test::plant (folder.path, cases));

    EXPECT_TRUE (tavo::checkSettingsFile (file).readable);
    for (const auto& c : cases)
        EXPECT_EQ (folder.path.getChildFile (c.name).exists(), ! c.removed) << c.name;
    EXPECT_TRUE (file.existsAsFile());
}
