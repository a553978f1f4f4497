#include "editor/TavoBrumEditor.h"

#include "engine/ModuleGroups.h"

namespace
{
using tavo::brum::getParamSpec;

// Whether a control marks the value the audio last used. VAIVÉN's own rows do
// not: the strip shows what the ferry plays. TEMPO and MIX LOCK are VAIVÉN rows
// by the table but not the ferry's: TEMPO is the app's clock, not a sound the
// audio plays back, so it shows none either; MIX LOCK does.
bool showsHeard (int index)
{
    using namespace tavo::brum;
    if (index == param::tempo)
        return false;
    if (index == param::mixLock)
        return true;
    return ! isInModule (index, Module::vaiven);
}

// The value bubble is a child of the editor: as a window of its own it is an
// opaque square where no compositor runs, and it could not keep clear of the
// tooltip, which is the editor's child too.
void configureSlider (juce::Slider& slider, juce::Slider::SliderStyle style, const juce::String& tooltip,
                      juce::Component& bubbleParent)
{
    slider.setSliderStyle (style);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setPopupDisplayEnabled (true, true, &bubbleParent, 2000);
    slider.setTooltip (tooltip);
}
} // namespace

void TavoBrumEditor::choice (Box& box, int index, const juce::String& tooltip)
{
    const auto& row = getParamSpec (index);
    for (int i = 0; i < row.choices.size(); ++i)
        box.addItem (row.choices[i], i + 1);

    box.setTooltip (tooltip);
    box.getProperties().set ("midiTarget", index);
    comboAttachments.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (proc.apvts, row.id, box));
    box.onChange = [this, &box] { choiceChanged (box); };
    content.addAndMakeVisible (box);
    if (showsHeard (index))
        heardChoices.emplace_back (&box, index);
}

void TavoBrumEditor::knob (Slider& slider, int index, const juce::String& caption, const juce::String& tooltip,
                           const juce::String& side)
{
    const auto& row = getParamSpec (index);
    configureSlider (slider, juce::Slider::RotaryHorizontalVerticalDrag, tooltip, *this);
    slider.getProperties().set ("side", side);
    slider.getProperties().set ("midiTarget", index);
    sliderAttachments.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (proc.apvts, row.id, slider));
    slider.setDoubleClickReturnValue (true, row.def);
    content.addAndMakeVisible (slider);
    if (showsHeard (index))
        heardKnobs.emplace_back (&slider, index);
    if (caption.isNotEmpty())
        captions.emplace_back (&slider, caption);
}

void TavoBrumEditor::toggle (Switch& button, int index, const juce::String& tooltip, const juce::String& style)
{
    const auto& row = getParamSpec (index);
    button.setClickingTogglesState (true);
    button.getProperties().set ("style", style);
    button.setTooltip (tooltip);
    if (button.getButtonText().isEmpty())
        button.setButtonText (row.name);
    if (! button.getProperties().contains ("midiTarget"))
        button.getProperties().set ("midiTarget", index);

    buttonAttachments.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (proc.apvts, row.id, button));
    content.addAndMakeVisible (button);
    if (showsHeard (index))
        heardToggles.emplace_back (&button, index);
}

void TavoBrumEditor::fader (Slider& slider, int index, const juce::String& caption, const juce::String& tooltip)
{
    const auto& row = getParamSpec (index);
    configureSlider (slider, juce::Slider::LinearVertical, tooltip, *this);
    slider.getProperties().set ("midiTarget", index);
    sliderAttachments.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (proc.apvts, row.id, slider));
    slider.setDoubleClickReturnValue (true, row.def);
    content.addAndMakeVisible (slider);
    heardKnobs.emplace_back (&slider, index);
    captions.emplace_back (&slider, caption);
}
