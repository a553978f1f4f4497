#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tavo::thanks
{
// The thanks page: over the whole canvas, a title, a featured entry, four
// groups of names and a closing entry fade in one after another under a slowly
// moving light. It scrolls when taller than the window and closes on a click,
// Esc, Return or Space. Closing only hides it.
class Page : public juce::Component,
             public juce::Timer
{
public:
    // productName starts the subtitle ("TAVO BRUM exists because of these people.").
    explicit Page (const juce::String& productName);
    ~Page() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;

    // Covers the component (added as its child once), replays the fade-in
    // from the start and takes the keyboard.
    void showOver (juce::Component& cover);

    // A plain font of the look-and-feel's default face with extra kerning.
    static juce::Font engraved (float size, float kerning);

    // Lays every item out for the page width at base size baseSize; stores contentHeight.
    void build (float baseSize);

    enum Style : int
    {
        feature = 1, // featured and closing names
        note = 2,    // subtitle and notes
        title = 3,   // title and headings, with hairlines
        name = 4     // names: the only hoverable style
    };

    struct Item
    {
        juce::String text;
        juce::Font font;
        float x = 0, y = 0, w = 0, h = 0; // page coordinates before scrolling
        Style style = note;
        float order = 0; // place in the fade-in sequence
    };

    std::function<void()> onClose;
    juce::String product;
    std::vector<Item> items;
    float scroll = 0.0f;
    float time = 0.0f;
    float contentHeight = 0.0f;
    int hovered = -1;

private:
    // 0 .. max (0, contentHeight - (height - 30)).
    float clampScroll (float wanted) const;
    void scrollTo (float wanted);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
} // namespace tavo::thanks
