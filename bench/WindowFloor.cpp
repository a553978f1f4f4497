// What a window like the application's costs with none of the product in it:
// the framework's own window, its repaint machinery and, on request, the
// timers the product must run and a cloud-view-sized area repainted with one
// fill every 33 ms. It is what tests/e2e/app_cpu.sh measures the application
// against: a figure below this one's cannot be reached by the product's code.
//
//   TAVO_FLOOR=bare   the window alone (the default)
//   TAVO_FLOOR=ticks  and the product's timers (16, 33 and 100 ms) and a tooltip window
//   TAVO_FLOOR=paint  and the cloud view's area repainted with one fill on the 33 ms tick
//
// The window is called "TAVO BRUM" and takes its size from the editor's
// settings file, as the application does, so the CPU script treats it alike.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
float scaleFromSettings()
{
    const auto settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Quillmoor/TAVO BRUM.settings");
    if (settings.getSize() > 0 && settings.getSize() < 65536)
        if (const auto xml = juce::XmlDocument::parse (settings.loadFileAsString()))
            for (const auto* value : xml->getChildIterator())
                if (value->getStringAttribute ("name") == "scale")
                    return (float) juce::jlimit (0.5, 3.0, value->getDoubleAttribute ("val", 1.0));
    return 1.0f;
}

struct IdleTimer final : juce::Timer
{
    void timerCallback() override {}
};

// Stands where the cloud view stands and is repainted on the editor's tick.
struct Area final : juce::Component, juce::Timer
{
    bool painting = false;
    juce::uint32 shade = 0;

    Area() { setOpaque (true); }
    void timerCallback() override
    {
        if (painting)
            repaint();
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff101418u + (++shade & 7u))); }
};

struct Content final : juce::Component
{
    explicit Content (float scaleToUse) : scale (scaleToUse)
    {
        const auto mode = juce::SystemStats::getEnvironmentVariable ("TAVO_FLOOR", "bare");
        setOpaque (true);
        addAndMakeVisible (area);
        if (mode == "ticks" || mode == "paint")
        {
            tips = std::make_unique<juce::TooltipWindow> (nullptr, 650);
            pad.startTimer (16);
            area.startTimer (33);
            processor.startTimer (100);
        }
        area.painting = mode == "paint";
        setSize (juce::roundToInt (1000.0f * scale), juce::roundToInt (744.0f * scale));
    }

    void resized() override { area.setBounds ((juce::Rectangle<float> (36.0f, 96.0f, 576.0f, 262.0f) * scale).toNearestInt()); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    float scale;
    Area area;
    IdleTimer pad, processor;
    std::unique_ptr<juce::TooltipWindow> tips;
};

struct Window final : juce::DocumentWindow
{
    Window() : juce::DocumentWindow ("TAVO BRUM", juce::Colours::black, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        setContentOwned (new Content (scaleFromSettings()), true);
        setTopLeftPosition (168, 40);
        setVisible (true);
    }
    void closeButtonPressed() override { juce::JUCEApplication::quit(); }
};

struct WindowFloor final : juce::JUCEApplication
{
    const juce::String getApplicationName() override { return "window floor"; }
    const juce::String getApplicationVersion() override { return "1"; }
    void initialise (const juce::String&) override { window = std::make_unique<Window>(); }
    void shutdown() override { window = nullptr; }
    std::unique_ptr<Window> window;
};
} // namespace

START_JUCE_APPLICATION (WindowFloor)
