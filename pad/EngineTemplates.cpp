/*
 * Writes a template's corner mode, slots and name into the pad's tree, and hands user templates to
 * and from the file named in the setup.
 */
#include "pad/Engine.h"

#include "pad/PadKeys.h"

namespace tavo::pad
{
void Engine::applyTemplate (const Template& chosen, bool undoable)
{
    // Comes before the slots change, because beginTouch lists targets only when no touch is open.
    endTouch();

    auto* undo = undoable ? apvts.undoManager : nullptr;
    auto pad = padTree();
    const auto& k = padKeys();
    pad.setProperty (k.corners, chosen.corners, undo);
    for (size_t slot = 0; slot < 4; ++slot)
    {
        pad.setProperty (k.t[slot], chosen.t[slot], undo);
        pad.setProperty (k.c[slot], chosen.c[slot], undo);
        pad.setProperty (k.d[slot], chosen.d[slot], undo);
    }
    pad.setProperty (k.templateName, chosen.name, undo);
    ++revision;
}

std::vector<Template> Engine::userTemplates() const
{
    return readTemplateFile (setup.templatesFile);
}

bool Engine::writeUserTemplates (const std::vector<Template>& templates)
{
    return writeTemplateFile (setup.templatesFile, templates);
}
} // namespace tavo::pad
