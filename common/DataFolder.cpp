/*
 * Joins the path afresh on each call, without checking that the folder exists.
 */
#include "common/DataFolder.h"

namespace tavo::brum
{
juce::File getDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Quillmoor")
        .getChildFile ("TAVO BRUM");
}
} // namespace tavo::brum
