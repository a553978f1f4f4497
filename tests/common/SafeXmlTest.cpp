/*
 * Feeds `parseXmlSafely` and `readXmlSafely` well-formed, malformed and extreme documents, and
 * checks which are accepted, what tree comes back and how long parsing takes. Helpers build deeply
 * nested texts, time a parse and measure the depth of a result. The caps on depth, attributes and
 * size are tried at or beyond their limits, and a final loop mutates a sample document at random
 * and holds each result to the same time and depth bounds.
 */
#include "common/SafeXml.h"
#include "tests/support/CpuTime.h"
#include "tests/support/HostileFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The root adds one level, so the document is `depth` + 1 elements deep. Custom `open` and `close`
// texts let a case hide markup inside each tag.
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

// A null `xml` means that the text was refused; the time is measured either way.
struct Timed
{
    std::unique_ptr<juce::XmlElement> xml;
    double seconds;
};

// The thread's CPU time is used rather than the clock on the wall, so a busy machine does not make
// a quick parse look slow.
Timed parseTimed (const char* data, size_t size)
{
    const auto start = tavo::test::threadCpuSeconds();
    auto xml = tavo::parseXmlSafely (data, size);
    return { std::move (xml), tavo::test::threadCpuSeconds() - start };
}

// The length is in UTF-8 bytes without the terminating zero, not in characters.
Timed parseTimed (const juce::String& text)
{
    return parseTimed (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Walks the tree with a list of its own instead of recursion, so that a deep tree could not
// overflow the stack of the test itself. The root counts as 1, so <R><a/></R> gives 2.
int depthOf (const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> todo { { &root, 1 } };
    while (! todo.empty())
    {
        const auto [element, depth] = todo.back();
        todo.pop_back();
        deepest = std::max (deepest, depth);
        for (const auto* child : element->getChildIterator())
            todo.emplace_back (child, depth + 1);
    }
    return deepest;
}

struct ParseCase
{
    const char* what;
    juce::String text;
    bool parses;
};

using tavo::test::crawlBoundSeconds;
using tavo::test::elementWithAttributes;
} // namespace

// Deep nesting well under the size cap used to overflow the stack in the
// parser; anything as deep as our own files still reads.
TEST (SafeXml, RefusesNestingDeeperThanOurFilesWithoutCrashing)
{
    EXPECT_EQ (tavo::parseXmlSafely (nested (200000)), nullptr);
    EXPECT_EQ (tavo::parseXmlSafely (nested (tavo::maxXmlDepth)), nullptr); // plus the root
    // With the root this is exactly `maxXmlDepth` levels, the deepest document that is still
    // accepted.
    EXPECT_NE (tavo::parseXmlSafely (nested (tavo::maxXmlDepth - 1)), nullptr);
}

// Depth means open elements, not tags seen: 10000 siblings pass. The quoted case is well formed
// but 201 levels deep with its root; a count that ended the tag at the quoted "/>" would take each
// element for an empty one and miss the depth.
TEST (SafeXml, DepthIsCountedAsTheParserSeesIt)
{
    const ParseCase cases[] = {
        { "many siblings are not depth", "<R>" + juce::String::repeatedString ("<a x=\"1\"/><b></b>", 5000) + "</R>", true },
        { "quoted > and /> in attributes", nested (200, "<a v=\"/>\" w='>'>"), false },
        { "comments and CDATA open nothing",
          "<R>" + juce::String::repeatedString ("<!-- <a> --><![CDATA[<a>]]><?pi <a> ?>", 500) + "</R>", true },
        { "unterminated tag", "<R><a b=\"", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tavo::parseXmlSafely (c.text) != nullptr, c.parses) << c.what;
}

// Shapes that crashed, hung or crawled through JUCE's own parser: each ends
// quickly, and what it gives back is as the parser of a well-formed file would.
TEST (SafeXml, HostileShapesEndQuickly)
{
    // The attribute cap holds for each element, not for the whole document: 1500 elements at the
    // cap pass, while a single one with one attribute more is refused. A DOCTYPE is refused even
    // when it declares nothing but an element.
    const ParseCase cases[] = {
        { "comment inside a tag, 30000 deep", nested (30000, "<a<!--/>-->>"), false },
        { "processing instruction inside a tag, 30000 deep", nested (30000, "<a<?/>?>>"), false },
        { "stray quote, 30000 deep", nested (30000, "<a '>", "'></a>"), false },
        { "instruction before text (looped the old parser)", "<TAVO_BRUM><?x?>b</TAVO_BRUM>", true },
        { "400,000 children", "<R>" + juce::String::repeatedString ("<VAIVEN/>", 400000) + "</R>", true },
        { "300,000 attributes on one element", elementWithAttributes (300000), false },
        { "attributes at the cap, over and over",
          "<R>" + juce::String::repeatedString (elementWithAttributes (tavo::maxXmlAttributes), 1500) + "</R>", true },
        { "attributes over the cap", elementWithAttributes (tavo::maxXmlAttributes + 1), false },
        { "DOCTYPE", "<!DOCTYPE R [<!ELEMENT R ANY>]><R/>", false },
        { "entity declaration", "<!DOCTYPE R [<!ENTITY e \"x\">]><R>&e;</R>", false },
        { "external entity", "<!DOCTYPE R SYSTEM \"file:///etc/passwd\"><R/>", false },
        { "undeclared entity", "<R>&e;</R>", false },
        { "over the size cap", "<R>" + juce::String::repeatedString (" ", (int) tavo::maxXmlBytes) + "</R>", false },
    };
    for (const auto& c : cases)
    {
        // The time bound applies to refused texts as well, since a slow refusal would hang the
        // caller just the same.
        const auto result = parseTimed (c.text);
        EXPECT_EQ (result.xml != nullptr, c.parses) << c.what;
        EXPECT_LT (result.seconds, crawlBoundSeconds) << c.what;
    }

    // Being accepted is not enough: the text after the instruction has to be in the tree, and so
    // do all 400000 children of the wide case.
    const auto loop = tavo::parseXmlSafely ("<TAVO_BRUM><?x?>b</TAVO_BRUM>");
    ASSERT_NE (loop, nullptr);
    EXPECT_EQ (loop->getAllSubText(), "b");
    EXPECT_EQ (tavo::parseXmlSafely ("<R>" + juce::String::repeatedString ("<VAIVEN/>", 400000) + "</R>")->getNumChildElements(),
               400000);
}

// What our own writers produce reads back as the same tree: attributes with
// markup and non-ASCII text, text and CDATA, children in order.
TEST (SafeXml, OurOwnFilesReadBackUnchanged)
{
    // The attributes hold the characters a writer must escape, both kinds of quote and a two-byte
    // letter, so both directions of the escaping are covered.
    juce::XmlElement root ("TAVO_BRUM");
    root.setAttribute ("presetName", juce::String::fromUTF8 ("VAIV\xc3\x89N <&> \"quoted\" 'x'"));
    root.setAttribute ("factory", 3);
    for (int i = 0; i < 5; ++i)
        root.createNewChildElement ("PARAM")->setAttribute ("id", "p" + juce::String (i));
    root.createNewChildElement ("NOTE")->addTextElement (juce::String::fromUTF8 ("\xe2\x9c\x93 a < b & c"));

    const auto back = tavo::parseXmlSafely (root.toString());
    ASSERT_NE (back, nullptr);
    // The false asks for the attributes in the same order too, not just with the same values.
    EXPECT_TRUE (back->isEquivalentTo (&root, false)) << back->toString();

    const auto cdata = tavo::parseXmlSafely ("<R>one <![CDATA[<two>]]> three<a/></R>");
    ASSERT_NE (cdata, nullptr);
    EXPECT_EQ (cdata->getAllSubText(), "one <two> three");
    // The element is child 1, so the text and the CDATA section before it were joined into a
    // single text node, child 0.
    EXPECT_EQ (cdata->getChildElement (1)->getTagName(), "a");
}

TEST (SafeXml, ReadsFilesThroughTheSameChecks)
{
    const auto file = juce::File::createTempFile (".xml");
    ASSERT_TRUE (file.replaceWithText (nested (100000)));
    EXPECT_EQ (tavo::readXmlSafely (file), nullptr);
    // Covers a declaration, Windows line ends, a blank line before the root and white space after
    // it.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\r\n\r\n<R>\r\n  <a b=\"1\"/>\r\n</R>\r\n"));
    const auto xml = tavo::readXmlSafely (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("a")->getIntAttribute ("b"), 1);

    struct Case
    {
        const char* what;
        std::string bytes;
        bool reads;
    };
    // The NUL case gives its length of 8, because a string built from the bare literal would end
    // at "<R>". In the invalid case 0xC3 announces a second byte of 0x80 to 0xBF, which 0x28 is
    // not.
    const Case cases[] = {
        { "empty", "", false },
        { "byte order mark", "\xef\xbb\xbf<R><a b=\"1\"/></R>", true },
        { "NUL inside", std::string ("<R>\0</R>", 8), false },
        { "invalid UTF-8", "<R a=\"\xc3\x28\"/>", false },
        { "declared Latin-1, read as UTF-8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R a=\"\xc3\xa9\"/>", true },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ (tavo::readXmlSafely (file) != nullptr, c.reads) << c.what;
    }
    file.deleteFile();
}

// Mutations of a file of ours and of hostile fragments: nothing crashes,
// every input ends within the bound, and nothing deeper than the cap comes back.
TEST (SafeXml, FuzzedInputsEndQuicklyAndStayWithinTheCaps)
{
    // The sample holds each kind of markup the parser meets in a plain document, so that an edit
    // at a random place can land in any of them.
    const std::string seed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVO_BRUM presetName=\"VAIV\xc3\x89N &amp; co\" factory=\"2\">"
                             "<PARAM id=\"mix\" value=\"0.5\"/><VAIVEN><SHORE index=\"1\" name=\"B\" values=\"mix=0.3\"/></VAIVEN>"
                             "<!-- note --><![CDATA[x]]><?pi y?>text</TAVO_BRUM>\n";
    const char* const tokens[] = { "<a>", "</a>", "<a ", "/>", ">", "<!--", "-->", "<?", "?>", "'", "\"", "<![CDATA[",
                                   "]]>", "&", "&amp;", "&#x0;", "&#1114112;", "<!DOCTYPE", "<!ENTITY", "\xc3", "\xff", "=" };
    // The fixed seed makes every run produce the same inputs, so the round number in a failure
    // message is enough to find its input again.
    juce::Random random (20261216);
    double slowest = 0.0;

    for (int round = 0; round < 3000; ++round)
    {
        std::string input = seed;
        const int edits = 1 + random.nextInt (8);
        // An earlier edit can leave nothing, for example a cut at position 0, and `nextInt` needs
        // a range above zero.
        for (int e = 0; e < edits && ! input.empty(); ++e)
        {
            const auto at = (size_t) random.nextInt ((int) input.size());
            switch (random.nextInt (5))
            {
                case 0: input[at] = (char) random.nextInt (256); break;
                case 1: input.erase (at, (size_t) random.nextInt (8)); break;
                case 2: input.insert (at, tokens[random.nextInt ((int) std::size (tokens))]); break;
                // Cuts the text off at this point, like a file that was only partly written.
                case 3: input.resize (at); break;
                default:
                {
                    // A slice repeated thousands of times: depth, width and length at once.
                    const auto length = (size_t) (1 + random.nextInt (12));
                    // Near the end of the input `substr` gives fewer bytes than asked for. One
                    // such edit adds at most 12 × 20000 = 240000 bytes.
                    const auto slice = input.substr (at, length);
                    std::string repeated;
                    for (int r = 0, n = 1 + random.nextInt (20000); r < n; ++r)
                        repeated += slice;
                    input.insert (at, repeated);
                    break;
                }
            }
        }

        // Passed with its size, as an edit can put a zero byte in the middle.
        const auto result = parseTimed (input.data(), input.size());
        slowest = std::max (slowest, result.seconds);
        ASSERT_LT (result.seconds, crawlBoundSeconds) << "round " << round;
        if (result.xml != nullptr)
        {
            // A refusal is a valid outcome for a mutated text; only a tree that comes back has to
            // keep to the depth cap.
            ASSERT_LE (depthOf (*result.xml), tavo::maxXmlDepth) << "round " << round;
        }
    }
    // Stored in the test report, so that the distance to the bound can be read even when the test
    // passes.
    RecordProperty ("slowestSeconds", juce::String (slowest).toStdString());
}
