/*
 * Turns XML bytes into a JUCE element tree, or into nullptr when the input breaks a cap or a rule.
 * The string, byte and file readers all end in parseXml, which hands expat the whole document in
 * one call while a TreeBuilder receives the events. The builder's stack of open elements mirrors
 * the nesting: finished children and gathered text wait at the innermost one until it closes, and
 * the outermost becomes the root. That root is taken only after the parse has succeeded, so a
 * half-built tree never gets out.
 */
#include "common/SafeXml.h"

#include "common/RegularFile.h"

#include <expat.h>

#include <string>
#include <vector>

namespace tavo
{
namespace
{
// Only XML's own four blank characters count, so a no-break space is kept as text. An empty string
// is blank too.
bool isXmlBlank (const std::string& text)
{
    return text.find_first_not_of (" \t\r\n") == std::string::npos;
}

// Collects expat's events into an element tree. Every open element keeps its
// finished children in a list and links them when it closes, so a wide
// element costs one pass, not one walk of its children per child.
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser p, bool refuseInstructions) : parser (p)
    {
        if (refuseInstructions)
            XML_SetProcessingInstructionHandler (parser, &TreeBuilder::onInstruction);
        // Expat hands this address back to each callback, so the builder must stay where it is
        // until the parse ends.
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &TreeBuilder::onStart, &TreeBuilder::onEnd);
        XML_SetCharacterDataHandler (parser, &TreeBuilder::onText);
        XML_SetStartDoctypeDeclHandler (parser, &TreeBuilder::onDoctype);
        XML_SetEntityDeclHandler (parser, &TreeBuilder::onEntity);
    }

    std::unique_ptr<juce::XmlElement> takeRoot()
    {
        return refused ? nullptr : std::move (root);
    }

private:
    struct Open
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    // Aborts the parse, which makes XML_Parse return an error. Expat may still deliver a callback
    // after a stop, such as the end of an empty element, so the handlers test the flag as well.
    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    // Text between tags becomes a text element, as JUCE's own parser makes
    // it; blank runs are dropped.
    void flushText()
    {
        if (! open.empty() && ! isXmlBlank (text))
            open.back().children.push_back (std::unique_ptr<juce::XmlElement> (
                juce::XmlElement::createTextElement (juce::String::fromUTF8 (text.data(), (int) text.size()))));
        text.clear();
    }

    void start (const XML_Char* name, const XML_Char** attributes)
    {
        if (refused)
            return;
        // The size is taken before this element is pushed: 64 levels pass and the 65th is refused.
        // Expat counts a name and its value as two, so 256 attributes give 512, hence the doubled
        // cap.
        if ((int) open.size() >= maxXmlDepth || XML_GetSpecifiedAttributeCount (parser) > 2 * maxXmlAttributes)
            return refuse();

        // The text gathered so far stands before this child and belongs to its parent; flushed
        // later, it would land inside the child.
        flushText();
        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        for (auto** a = attributes; a[0] != nullptr; a += 2)
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), juce::String::fromUTF8 (a[1]));
        open.push_back ({ std::move (element), {} });
    }

    void end()
    {
        if (refused || open.empty())
            return;

        flushText();
        auto finished = std::move (open.back());
        open.pop_back();
        // Prepending costs the same however many children there are, and going backwards keeps
        // their order: 3, 2, 1 put in front in turn gives 1, 2, 3.
        for (auto child = finished.children.rbegin(); child != finished.children.rend(); ++child)
            finished.element->prependChildElement (child->release());

        if (open.empty())
            root = std::move (finished.element);
        else
            open.back().children.push_back (std::move (finished.element));
    }

    static void XMLCALL onStart (void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*> (self)->start (name, attributes);
    }
    static void XMLCALL onEnd (void* self, const XML_Char*)
    {
        static_cast<TreeBuilder*> (self)->end();
    }
    // Expat may split one run of text over several calls, so the pieces are joined here and become
    // one element at the next tag.
    static void XMLCALL onText (void* self, const XML_Char* s, int length)
    {
        auto& builder = *static_cast<TreeBuilder*> (self);
        if (! builder.refused && ! builder.open.empty())
            builder.text.append (s, (size_t) length);
    }
    static void XMLCALL onDoctype (void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (self)->refuse();
    }
    static void XMLCALL onInstruction (void* self, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*> (self)->refuse();
    }
    static void XMLCALL onEntity (void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                  const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*> (self)->refuse();
    }

    XML_Parser parser;
    std::vector<Open> open;
    std::string text;
    std::unique_ptr<juce::XmlElement> root;
    bool refused = false;
};

struct ParserDeleter
{
    void operator() (XML_Parser p) const { XML_ParserFree (p); }
};

std::unique_ptr<juce::XmlElement> parseXml (const char* utf8, size_t numBytes, bool refuseInstructions)
{
    // The cap also keeps the size within the int that XML_Parse takes.
    if (numBytes == 0 || numBytes > (size_t) maxXmlBytes)
        return nullptr;

    // UTF-8 whatever the declaration says: our files are written so, and no
    // other decoder gets a say.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));
    if (parser == nullptr)
        return nullptr;

    TreeBuilder builder (parser.get(), refuseInstructions);
    // XML_TRUE marks the last piece, so a document that ends with elements still open is an error.
    if (XML_Parse (parser.get(), utf8, (int) numBytes, XML_TRUE) != XML_STATUS_OK)
        return nullptr;
    return builder.takeRoot();
}

std::unique_ptr<juce::XmlElement> readXml (const juce::File& file, bool refuseInstructions)
{
    const auto bytes = readRegularFile (file, maxXmlBytes);
    if (! bytes.has_value() || bytes->getSize() == 0)
        return nullptr;
    return parseXml (static_cast<const char*> (bytes->getData()), bytes->getSize(), refuseInstructions);
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXmlSafely (const char* utf8, size_t numBytes)
{
    return parseXml (utf8, numBytes, false);
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    const auto numBytes = text.getNumBytesAsUTF8();
    return parseXmlSafely (text.toRawUTF8(), numBytes);
}

std::unique_ptr<juce::XmlElement> readXmlSafely (const juce::File& file)
{
    return readXml (file, false);
}

std::unique_ptr<juce::XmlElement> parsePlainXmlSafely (const char* utf8, size_t numBytes)
{
    return parseXml (utf8, numBytes, true);
}

std::unique_ptr<juce::XmlElement> readPlainXmlSafely (const juce::File& file)
{
    return readXml (file, true);
}

bool xmlFileMayBeReplaced (const juce::File& file)
{
    if (! file.exists())
        return true;

    // Something exists here, so failing to read it, for its size or its kind, means it must be
    // kept.
    const auto bytes = readRegularFile (file, maxXmlBytes);
    if (! bytes.has_value())
        return false;
    const std::string text (static_cast<const char*> (bytes->getData()), bytes->getSize());
    return isXmlBlank (text) || parseXmlSafely (text.data(), text.size()) != nullptr;
}
} // namespace tavo
