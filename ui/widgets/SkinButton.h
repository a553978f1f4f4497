#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The key that opens the skin and size menu: a ring with its right half filled.
class SkinButton : public juce::Button
{
public:
    SkinButton();
    ~SkinButton() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinButton)
};
