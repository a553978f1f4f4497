/*
 * Guards the settings file on both sides of the framework's property reader. Before the framework
 * opens it, checkSettingsFile clears leftovers of killed saves, then tests the file and moves a
 * refused one aside; the SettingsCheck it returns is what the message functions turn into text.
 * Saving builds the whole document in memory and leaves the disk work to writeFileSafely.
 */
#include "common/SettingsFile.h"

#include "common/RegularFile.h"
#include "common/SafeFileWriter.h"
#include "common/SafeXml.h"

#include <cstdio>

namespace tavo
{
namespace
{
const juce::String fileTag ("PROPERTIES");
const juce::String valueTag ("VALUE");

bool isBlank (const juce::MemoryBlock& bytes)
{
    for (size_t i = 0; i < bytes.getSize(); ++i)
        if (! juce::CharacterFunctions::isWhitespace ((char) bytes[i]))
            return false;
    return true;
}

// The plain parser is used because the framework reads the same file next. The key count takes in
// every direct child of the root, whatever its tag.
bool isReadable (const juce::File& file)
{
    const auto bytes = readRegularFile (file, maxXmlBytes);
    if (! bytes.has_value())
        return false;
    if (isBlank (*bytes))
        return true;

    const auto xml = parsePlainXmlSafely (static_cast<const char*> (bytes->getData()), bytes->getSize());
    return xml != nullptr && xml->getTagName() == fileTag && xml->getNumChildElements() <= maxSettingsKeys;
}

// Tries the dated name, then the same with -2 up to -99, for files moved within one second. An
// empty File means that nothing was moved.
juce::File moveAside (const juce::File& file)
{
    const auto stem = file.getFileName() + ".unreadable-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    for (int attempt = 1; attempt < 100; ++attempt)
    {
        const auto aside = file.getSiblingFile (attempt == 1 ? stem : stem + "-" + juce::String (attempt));
        // A rename would silently replace a file already at that name, so a taken one is skipped,
        // a dangling link included.
        if (somethingIsAt (aside))
            continue;
        // The name itself moves: a link stays a link, a pipe a pipe.
        return std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0
                   ? aside
                   : juce::File();
    }
    return {};
}
} // namespace

SettingsCheck checkSettingsFile (const juce::File& file)
{
    // Saves a kill ended halfway leave their temporary files beside the file.
    removeStaleTemporaryFiles (file.getParentDirectory(), file.getFileName());
    // A link whose target is missing holds nothing to lose, so it passes as if no file were there
    // and stays in place.
    if (! somethingIsAt (file) || (! file.exists() && file.isSymbolicLink()) || isReadable (file))
        return {};

    const auto movedTo = moveAside (file);
    // After a move the name is free, so readable is true and the framework starts with no file;
    // only movedTo tells this from an ordinary start.
    return { movedTo != juce::File(), movedTo };
}

bool writeSettingsFile (const juce::File& file, const juce::StringPairArray& values, juce::String* whyNot)
{
    juce::XmlElement doc (fileTag);
    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = doc.createNewChildElement (valueTag);
        e->setAttribute ("name", values.getAllKeys()[i]);
        const auto& value = values.getAllValues()[i];
        // A value that merely begins like XML, such as "<3", fails to parse and is stored as plain
        // text in "val".
        if (auto child = value.trimStart().startsWithChar ('<') ? parseXmlSafely (value) : nullptr)
            e->addChildElement (child.release());
        else
            e->setAttribute ("val", value);
    }
    return writeFileSafely (file, doc.toString(), whyNot);
}

juce::String settingsMovedMessage (const juce::File& movedTo)
{
    // The folder's name too: the shell's file and the window's have the same name.
    return "SETTINGS UNREADABLE  |  KEPT AS " + movedTo.getParentDirectory().getFileName() + "/" + movedTo.getFileName();
}

juce::String settingsCheckStatus (const juce::File& file, const SettingsCheck& check)
{
    // A moved file also has readable set, so movedTo is what shows that something happened.
    if (check.movedTo != juce::File())
        return settingsMovedMessage (check.movedTo);
    if (! check.readable)
        return "SETTINGS UNREADABLE  |  NOT SAVED: " + file.getParentDirectory().getFileName() + "/" + file.getFileName();
    return {};
}

juce::String settingsCheckReport (const juce::File& file, const SettingsCheck& check)
{
    if (check.movedTo != juce::File())
        return "the settings file " + file.getFullPathName() + " could not be read; it was moved to "
               + check.movedTo.getFullPathName() + " and the application starts on its defaults";
    if (! check.readable)
        return "the settings file " + file.getFullPathName()
               + " could not be read nor moved aside; it is left alone and nothing is saved into it";
    return {};
}

void tellTerminal (const juce::String& text)
{
    std::fprintf (stderr, "TAVO BRUM: %s\n", text.toRawUTF8());
    // Flushed at once, so the line is out even if the program ends abruptly afterwards.
    std::fflush (stderr);
}
} // namespace tavo
