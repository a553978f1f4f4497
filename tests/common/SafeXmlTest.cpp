#include "common/SafeXml.h"

#include <gtest/gtest.h>

namespace
{
juce::String nested (int depth, const juce::String& open = "<a>", const juce::String& close = "</a>")
{
    juce::MemoryOutputStream out;
    out << "<ROOT>";
    for (int i = 0; i < depth; ++i)
        out << open;
    for (int i = 0; i < depth; ++i)
        out << close;
    out << "</ROOT>";
    return out.toString();
}
} // namespace

// Deep nesting well under the size cap used to overflow the stack in the
// parser; anything as deep as our own files still reads.
TEST (SafeXml, RefusesNestingDeeperThanOurFilesWithoutCrashing)
{
    EXPECT_EQ (tavo::parseXmlSafely (nested (200000)), nullptr);
    EXPECT_EQ (tavo::parseXmlSafely (nested (tavo::maxXmlDepth)), nullptr); // plus the root
    EXPECT_NE (tavo::parseXmlSafely (nested (tavo::maxXmlDepth - 1)), nullptr);
}

TEST (SafeXml, DepthIsCountedAsTheParserSeesIt)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool parses;
    };
    const Case cases[] = {
        { "many siblings are not depth", "<R>" + juce::String::repeatedString ("<a x=\"1\"/><b></b>", 5000) + "</R>", true },
        { "quoted > and /> in attributes", nested (200, "<a v=\"/>\" w='>'>"), false },
        { "comments and CDATA open nothing",
          "<R>" + juce::String::repeatedString ("<!-- <a> --><![CDATA[<a>]]><?pi <a> ?>", 500) + "</R>", true },
        { "unterminated tag", "<R><a b=\"", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tavo::parseXmlSafely (c.text) != nullptr, c.parses) << c.what;
}

TEST (SafeXml, ReadsFilesThroughTheSameChecks)
{
    const auto file = juce::File::createTempFile (".xml");
    ASSERT_TRUE (file.replaceWithText (nested (100000)));
    EXPECT_EQ (tavo::readXmlSafely (file), nullptr);
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\r\n\r\n<R>\r\n  <a b=\"1\"/>\r\n</R>\r\n"));
    const auto xml = tavo::readXmlSafely (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("a")->getIntAttribute ("b"), 1);
    file.deleteFile();
}
