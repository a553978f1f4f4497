// Shows and replaces the plug-in state that the standalone application keeps
// in its settings file (key "filterState": the state blob in JUCE's base64).
//
//   standalone_state show <settings file>             prints the state's XML, indented
//   standalone_state put <settings file> <xml file>   stores the XML as the state
//
// Used by the end-to-end test of state kept across a restart, and handy for
// looking into a user's saved state.
#include "common/SafeFileWriter.h"
#include "common/SafeXml.h"
#include "common/StateFrame.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace
{
const char* const stateKey = "filterState";

// Returns the first VALUE child whose name is the state key, or null when there is none. The
// pointer points into the tree that properties owns, so it may be used only while that tree lives;
// put also writes through it.
juce::XmlElement* findStateValue (juce::XmlElement& properties)
{
    for (auto* value : properties.getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == stateKey)
            return value;
    return nullptr;
}

int show (const juce::File& settingsFile)
{
    if (! settingsFile.existsAsFile())
    {
        std::cerr << "not a file: " << settingsFile.getFullPathName() << "\n";
        return 1;
    }
    const auto properties = tavo::readXmlSafely (settingsFile);
    // Settings that could not be read and settings without the entry both end as a null value
    // here, so they share one message below.
    auto* value = properties != nullptr ? findStateValue (*properties) : nullptr;
    juce::MemoryBlock blob;
    // A blob of exactly the header's size is refused too: at least one byte must follow the header
    // for there to be any text.
    if (value == nullptr || ! blob.fromBase64Encoding (value->getStringAttribute ("val"))
        || blob.getSize() <= (size_t) tavo::stateFrameHeaderBytes)
    {
        std::cerr << "no state in " << settingsFile.getFullPathName() << "\n";
        return 1;
    }

    const auto* bytes = static_cast<const char*> (blob.getData());
    // The frame starts with two little-endian 32-bit words, the magic at offset 0 and the text's
    // length in bytes at offset 4. The length comes from the file, so it is compared with what the
    // blob really holds before any text is read. The subtraction cannot wrap, because the size was
    // found larger than the header above.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (juce::ByteOrder::littleEndianInt (bytes) != tavo::xmlStateMagic || length == 0
        || length > blob.getSize() - (size_t) tavo::stateFrameHeaderBytes)
    {
        std::cerr << "the state is not an XML state frame\n";
        return 1;
    }
    const auto text = juce::String::fromUTF8 (bytes + tavo::stateFrameHeaderBytes, (int) length);
    const auto xml = tavo::parseXmlSafely (text);
    if (xml == nullptr)
    {
        std::cerr << "the state's XML does not parse\n";
        return 1;
    }
    std::cout << xml->toString() << "\n";
    return 0;
}

int put (const juce::File& settingsFile, const juce::File& xmlFile)
{
    if (! xmlFile.existsAsFile())
    {
        std::cerr << "not a file: " << xmlFile.getFullPathName() << "\n";
        return 1;
    }
    // The trimmed text itself is stored, not a reprint of the parsed tree; parsing serves only to
    // refuse bad input before the settings are touched.
    const auto text = xmlFile.loadFileAsString().trim();
    if (tavo::parseXmlSafely (text) == nullptr)
    {
        std::cerr << "not XML: " << xmlFile.getFullPathName() << "\n";
        return 1;
    }

    juce::MemoryBlock blob;
    {
        // The stream trims the block to the bytes written when it is destroyed, so the inner scope
        // must close before blob is encoded.
        juce::MemoryOutputStream out (blob, false);
        out.writeInt ((int) tavo::xmlStateMagic);
        // writeInt is little-endian, as show expects. The length counts UTF-8 bytes, not
        // characters, and leaves out the closing zero: 100 bytes of text store length 100 in a
        // blob of 4 + 4 + 100 + 1 = 109 bytes.
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
    }

    // Existing settings are loaded and changed in place, so their other entries survive. When
    // nothing could be read, the file is written anew with the state as its only entry.
    auto properties = tavo::readXmlSafely (settingsFile);
    if (properties == nullptr)
        properties = std::make_unique<juce::XmlElement> ("PROPERTIES");
    auto* value = findStateValue (*properties);
    if (value == nullptr)
    {
        value = properties->createNewChildElement ("VALUE");
        value->setAttribute ("name", stateKey);
    }
    value->setAttribute ("val", blob.toBase64Encoding());

    if (! tavo::writeFileSafely (settingsFile, properties->toString()))
    {
        std::cerr << "could not write " << settingsFile.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "stored " << xmlFile.getFullPathName() << " as the saved state in "
              << settingsFile.getFullPathName() << "\n";
    return 0;
}

const char* const usage =
    "usage: standalone_state show <settings file>\n"
    "       standalone_state put <settings file> <xml file>\n"
    "\n"
    "Shows or replaces the state the standalone application saves on quit and\n"
    "restores at start, kept in ~/.config/TAVO BRUM.settings under \"filterState\".\n"
    "  show  prints the state's XML, indented\n"
    "  put   stores an XML file (as printed by show, perhaps edited) as the state;\n"
    "        quit the application first, or it overwrites the file when it quits\n";
} // namespace

// Exit codes: 0 for success or help, 1 when show or put fails, 2 for a wrong command or number of
// arguments. Paths are resolved against the working directory; getChildFile takes an absolute path
// as it is.
int main (int argc, char** argv)
{
    const auto command = argc > 1 ? juce::String::fromUTF8 (argv[1]) : juce::String();
    if (command == "--help" || command == "-h" || command == "help")
    {
        std::cout << usage;
        return 0;
    }
    if (command == "show" && argc == 3)
        return show (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2])));
    if (command == "put" && argc == 4)
        return put (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2])),
                    juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[3])));

    std::cerr << usage;
    return 2;
}
