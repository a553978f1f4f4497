/*
 * Turns a list of templates into an XML file and back. Reading gives an empty list when no XML
 * root comes back, and writing goes ahead only if the existing file may be replaced. Both
 * directions build the slot attributes, t0 to d3, with the same helper, so a change of naming
 * there stays matched.
 */
#include "pad/Template.h"

#include "common/NameCap.h"
#include "common/SafeXml.h"
#include "common/SafeFileWriter.h"

namespace tavo::pad
{
namespace
{
juce::String slotKey (const char* letter, int slot)
{
    return juce::String (letter) + juce::String (slot);
}

// "1", "true", "yes" (and their capitals) after leading blanks; missing is false.
bool readFlag (const juce::XmlElement& element, const juce::String& name)
{
    const auto text = element.getStringAttribute (name).trimStart();
    if (text.isEmpty())
        return false;
    // Only the first character decides, so the 1 and 0 that writeTemplateFile stores read back as
    // true and false, and "on" reads as false.
    const auto first = text[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}
} // namespace

std::vector<Template> readTemplateFile (const juce::File& file)
{
    std::vector<Template> templates;
    const auto root = tavo::readXmlSafely (file);
    if (root == nullptr)
        return templates;

    // Every child is a template, whatever its tag: a hand-edited file still reads.
    for (const auto* element : root->getChildIterator())
    {
        Template entry;
        entry.name = tavo::cappedName (element->getStringAttribute ("name"));
        entry.corners = readFlag (*element, "corners");
        for (int slot = 0; slot < 4; ++slot)
        {
            // A missing attribute gives an empty id, which Engine::targetIndexOf resolves to -1,
            // no target.
            entry.t[(size_t) slot] = element->getStringAttribute (slotKey ("t", slot));
            entry.c[(size_t) slot] = element->getStringAttribute (slotKey ("c", slot));
            entry.d[(size_t) slot] = readFlag (*element, slotKey ("d", slot));
        }
        templates.push_back (std::move (entry));
    }
    return templates;
}

bool templateFileMayBeReplaced (const juce::File& file)
{
    return tavo::xmlFileMayBeReplaced (file);
}

bool writeTemplateFile (const juce::File& file, const std::vector<Template>& templates)
{
    // Checked before anything is built. The caller gets the same false for a refusal here as for a
    // failed write below.
    if (! templateFileMayBeReplaced (file))
        return false;

    juce::XmlElement root ("PADTEMPLATES");
    for (const auto& entry : templates)
    {
        auto* element = root.createNewChildElement ("TEMPLATE");
        element->setAttribute ("name", entry.name);
        element->setAttribute ("corners", entry.corners ? 1 : 0);
        for (int slot = 0; slot < 4; ++slot)
        {
            element->setAttribute (slotKey ("t", slot), entry.t[(size_t) slot]);
            element->setAttribute (slotKey ("c", slot), entry.c[(size_t) slot]);
            element->setAttribute (slotKey ("d", slot), entry.d[(size_t) slot] ? 1 : 0);
        }
    }
    return tavo::writeFileSafely (file, root.toString());
}
} // namespace tavo::pad
