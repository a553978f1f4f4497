#include "common/RegularFile.h"
#include "common/SafeXml.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/FinishesWithin.h"
#include "tests/support/HostileFiles.h"

#include <gtest/gtest.h>

namespace
{
using Folder = tavo::test::ScratchFolder;
} // namespace

// A pipe, a device or a folder behind the name is refused at once, by the
// raw reader and by every XML reader built on it; the same name as a
// regular file (or a link to one) reads.
TEST (RegularFile, OnlyRegularFilesAreReadAndNothingBlocks)
{
    Folder folder;
    int n = 0;
    for (const auto& hostile : tavo::test::nonRegularFiles())
    {
        const auto file = folder.path.getChildFile ("case" + juce::String (n++) + ".xml");
        ASSERT_TRUE (hostile.place (file)) << hostile.what;
        bool raw = true, xml = true, replaceable = true;
        ASSERT_TRUE (tavo::test::finishesWithin (10.0, [&]
        {
            raw = tavo::readRegularFile (file, 1024).has_value();
            xml = tavo::readXmlSafely (file) != nullptr;
            replaceable = tavo::xmlFileMayBeReplaced (file);
        })) << hostile.what << " blocked the reader";
        EXPECT_FALSE (raw) << hostile.what;
        EXPECT_FALSE (xml) << hostile.what;
        EXPECT_FALSE (replaceable) << hostile.what;
    }

    const auto real = folder.path.getChildFile ("real.xml");
    ASSERT_TRUE (real.replaceWithText ("<R a=\"1\"/>"));
    const auto link = folder.path.getChildFile ("link.xml");
    ASSERT_TRUE (tavo::test::linkTo (link, "real.xml"));
    for (const auto& file : { real, link })
    {
        const auto bytes = tavo::readRegularFile (file, 1024);
        ASSERT_TRUE (bytes.has_value());
        EXPECT_EQ (bytes->toString(), "<R a=\"1\"/>");
        EXPECT_NE (tavo::readXmlSafely (file), nullptr);
    }
}

TEST (RegularFile, ReadsAtMostTheCap)
{
    Folder folder;
    const auto file = folder.path.getChildFile ("sized");
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", 100)));
    struct Case
    {
        juce::int64 cap;
        bool reads;
    };
    for (const auto& c : { Case { 100, true }, Case { 99, false }, Case { 0, false }, Case { -1, false }, Case { 1 << 20, true } })
        EXPECT_EQ (tavo::readRegularFile (file, c.cap).has_value(), c.reads) << c.cap;

    // A link to nothing or to itself reads nothing, and there is nothing to keep.
    const auto loop = folder.path.getChildFile ("loop");
    ASSERT_TRUE (tavo::test::linkTo (loop, "loop"));
    EXPECT_FALSE (tavo::readRegularFile (loop, 10).has_value());
    EXPECT_EQ (tavo::readXmlSafely (loop), nullptr);
    EXPECT_TRUE (tavo::xmlFileMayBeReplaced (loop));

    const auto empty = folder.path.getChildFile ("empty");
    ASSERT_TRUE (empty.create().wasOk());
    ASSERT_TRUE (tavo::readRegularFile (empty, 0).has_value());
    EXPECT_EQ (tavo::readRegularFile (empty, 0)->getSize(), 0u);
    EXPECT_FALSE (tavo::readRegularFile (folder.path.getChildFile ("missing"), 10).has_value());
    EXPECT_TRUE (tavo::xmlFileMayBeReplaced (folder.path.getChildFile ("missing")));
}
