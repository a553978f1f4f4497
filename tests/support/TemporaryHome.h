#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace tavo::test
{
// Points HOME at a fresh empty folder for as long as it lives, so that the
// data folder (and every file the product keeps there) is private to one
// test even when test processes run side by side. Restores HOME after.
class TemporaryHome
{
public:
    TemporaryHome()
        : previous (std::getenv ("HOME") != nullptr ? juce::String (std::getenv ("HOME")) : juce::String()),
          hadPrevious (std::getenv ("HOME") != nullptr),
          folder (makeUniqueFolder())
    {
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (hadPrevious)
            setenv ("HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("HOME");
        folder.deleteRecursively();
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const juce::File& path() const { return folder; }

private:
    // mkdtemp names and creates the folder in one step, so test processes
    // running side by side never share one.
    static juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tavo-home-XXXXXX").getFullPathName().toStdString();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort(); // never fall back to a shared or real home
        return juce::File (pattern);
    }

    juce::String previous;
    bool hadPrevious;
    juce::File folder;
};
} // namespace tavo::test
