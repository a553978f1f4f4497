/*
 * Gathers what the pad engine needs from the parameter table and the processor's own members.
 * Built-in templates name their parameters by id, taken from the table through the row index, and
 * makePadSetup puts them in one Setup together with the parameters the pad may move, a lookup from
 * target to module section, and pointers to the processor's gesture ledger and undo manager.
 */
#include "processor/TavoBrumProcessor.h"

#include "common/DataFolder.h"
#include "engine/ModuleGroups.h"

namespace
{
namespace param = tavo::brum::param;
using tavo::pad::Template;

const juce::String& idOf (int parameterIndex)
{
    return tavo::brum::getParamSpec (parameterIndex).id;
}

Template axisTemplate (const char* name, int x, int y, int z, int w)
{
    Template t;
    t.name = name;
    // Axis order here is X, Y, Z, W, while the corner form below starts with W.
    t.t = { idOf (x), idOf (y), idOf (z), idOf (w) };
    return t;
}

// Corners in the order W, X, Y, Z, each with its parameter and whether it pulls down.
Template cornerTemplate (const char* name, int w, bool wDown, int x, bool xDown, int y, bool yDown, int z, bool zDown)
{
    Template t;
    t.name = name;
    t.corners = true;
    t.c = { idOf (w), idOf (x), idOf (y), idOf (z) };
    // Flags follow the same W, X, Y, Z order as the ids: in FOUR SKIES only the third is true, so
    // cold on corner Y pulls down.
    t.d = { wDown, xDown, yDown, zDown };
    return t;
}

// The built-in pad templates; the first sets up every fresh pad.
std::vector<Template> padTemplates()
{
    return {
        axisTemplate ("THE CLOUD", param::size, param::decay, param::cold, param::mix),
        axisTemplate ("ALTITUDE AND AIR", param::preDelay, param::diffusion, param::early, param::width),
        axisTemplate ("THE WIND", param::windRate, param::windDepth, param::drift, param::size),
        axisTemplate ("GROUND AND COLD", param::ground, param::cold, param::lowCut, param::highCut),
        axisTemplate ("THE LIGHT", param::lightAmount, param::lightTone, param::decay, param::cloudLevel),
        axisTemplate ("THE RAIN", param::rainDensity, param::rainSize, param::rainSpread, param::rainLevel),
        axisTemplate ("THE STORM", param::drive, param::thunder, param::thunderLevel, param::decay),
        axisTemplate ("BLOOM AND DUCK", param::bloom, param::duck, param::mix, param::decay),
        cornerTemplate ("FOUR SKIES", param::decay, false, param::windDepth, false, param::cold, true, param::preDelay, false),
        cornerTemplate ("INTO THE FOG", param::size, false, param::diffusion, false, param::highCut, true, param::mix, false),
        cornerTemplate ("CLEAR NIGHT", param::early, false, param::cold, false, param::decay, true, param::width, false),
        cornerTemplate ("WEATHER FRONT", param::thunder, false, param::rainDensity, false, param::lightAmount, false,
                        param::drift, false),
    };
}

// The module a parameter belongs to, as the target menu groups them.
juce::String sectionOfParameter (int p)
{
    const auto* group = tavo::brum::moduleOfRow (p);
    return group != nullptr ? juce::String::fromUTF8 (group->section) : juce::String();
}
} // namespace

// Copies pointers out of params, so params has to be filled before this is called.
tavo::pad::Engine::Setup TavoBrumProcessor::makePadSetup()
{
    tavo::pad::Engine::Setup setup;

    // Every real parameter outside VAIVÉN (whose TEMPO is real too).
    std::vector<int> indices;
    for (int i = 0; i < tavo::brum::numParams; ++i)
    {
        if (tavo::brum::getParamSpec (i).kind == tavo::brum::ParamKind::Real
            && ! tavo::brum::isInModule (i, tavo::brum::Module::vaiven))
        {
            // Both lists grow together, so a target's position in setup.targets is also its
            // position in indices. If rows 0, 1 and 3 qualified and row 2 did not, target 2 would
            // be row 3.
            indices.push_back (i);
            setup.targets.push_back (params[(size_t) i]);
        }
    }
    // Captures indices by value because the function outlives this call. A target outside the list
    // gets an empty section name.
    setup.sectionOf = [indices] (int target) {
        return juce::isPositiveAndBelow (target, (int) indices.size()) ? sectionOfParameter (indices[(size_t) target])
                                                                       : juce::String();
    };
    setup.templates = padTemplates();
    // The data folder is the one that holds the user preset folder.
    setup.templatesFile = tavo::brum::getDataFolder().getChildFile ("Pad Templates.xml");
    setup.allowRandom = true;
    setup.prefix = "pad";
    // The setup only points at these two members, so they must outlive whatever uses it.
    setup.gestures = &gestures;
    setup.history = &undoManager;
    return setup;
}
