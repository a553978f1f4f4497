#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tavo::thanks
{
// An invisible spot over the logo that opens the thanks page on a plain click.
class NameSpot : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    NameSpot();
    ~NameSpot() override;

    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameSpot)
};
} // namespace tavo::thanks
