#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavo::brum
{
// Draws the stock controls of the window in the current skin's palette and
// shares the painters' fonts and boxes. The editor owns the one instance and
// makes it the Desktop default, so menus, tooltips and pop-ups follow it too.
//
// Component properties it reads: "style" on buttons ("pill" when absent;
// "preset", "icon", "light", "roll"), "side" on knobs ("light", "roll", else
// ink) and "heard" (what the audio last used: bool on buttons and boxes, the
// normalised value on sliders), present only while it differs from the control;
// on a box, "heardChoice" is then the text of the choice the audio uses.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    // Windows paint through a WindowContext.
    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext (const juce::Image& imageToRenderOn, juce::Point<int> origin,
                                                                          const juce::RectangleList<int>& initialClip) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    // Every menu window: a press in it is watched, so that the keys come back
    // to the window after the menu closes (FocusAfterModal).
    void preparePopupMenuWindow (juce::Component& menuWindow) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    // A box's label shows the box's "heardChoice" while it has one.
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Refills the colour table that stock components read from the current
    // skin's palette; the caller repaints.
    void applyColours();

    // Plain text: the embedded Saira Condensed SemiBold (the default sans-serif
    // face while this look-and-feel is the default), never under 14 high.
    static juce::Font font (float height);
    // Titles: Syncopate Bold at 0.72 x height (never under 8.658009) in a skin
    // whose palette asks for it, else the plain font, 30 % taller below 16.
    static juce::Font heading (float height);
    // Numbers and badges: the default monospaced family, never under 10 high.
    static juce::Font data (float height);

    // The rounded field behind plain keys and combo boxes.
    static void drawField (juce::Graphics&, juce::Rectangle<float> r, bool highlighted);
    // A button's "heard" property when it has one, else its toggle state.
    static bool shownOn (const juce::Button&);
    // A tooltip's text laid out in lines of similar length.
    static juce::TextLayout tooltipLayout (const juce::String& text, float maxWidth);
    // A module panel box with its numbered heading ("01  THE CLOUD").
    static void drawPanel (juce::Graphics&, juce::Rectangle<float> area, const juce::String& title, bool on);

private:
    juce::Typeface::Ptr defaultFace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace tavo::brum
