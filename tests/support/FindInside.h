#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavo::test
{
// The first component of type T inside `parent`, depth first: for the parts
// of the framework's own windows (a dialog's list or name field).
template <typename T>
T* findInside (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child))
            return found;
        if (auto* deeper = findInside<T> (*child))
            return deeper;
    }
    return nullptr;
}
} // namespace tavo::test
