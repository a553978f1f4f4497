#pragma once

#include "pad/Engine.h"
#include "pad/window/Style.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace tavo::test { struct PanelProbe; }

namespace tavo::pad
{
// One remembered dot position: pad values 0..1, age 0 when new and 1 when gone.
struct TrailPoint
{
    float x = 0.0f, y = 0.0f, age = 1.0f;
};

// The floating window in which the hand plays the WXYZ pad and edits its
// setup. It keeps no setting of its own: everything it shows lives in the
// engine's PAD child and is read again whenever the engine's revision moves.
class Panel : public juce::Component,
              public juce::Timer
{
public:
    using LearnHook = std::function<void (std::vector<int>, const juce::String&, juce::Component*)>;
    using SayHook = std::function<void (const juce::String&)>;
    // A menu's or dialog's result handler. It holds a safe pointer to the
    // window, so a result that arrives after the window closed does nothing.
    using Answer = std::function<void (int)>;

    // The user templates a menu lists at most, so that their ids never reach
    // the ids of the delete sub-menu or of the save item.
    static constexpr size_t maxListedTemplates = 1000;

    Panel (Engine& engineToShow, Style styleToUse, LearnHook learnHook, SayHook sayHook);
    // A hand still on the pad is let go as a release would.
    ~Panel() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;

    // Re-reads the engine into the keys, the slider and the layout; repaints.
    void refresh();
    void paintPad (juce::Graphics& g);

    // Menus are built by one function and answered by another, so that both
    // can be used without showing anything.
    void showTargetMenu (int slot);
    juce::PopupMenu targetMenu (int slot) const;
    Answer targetMenuAnswer (int slot);

    void showChoice (juce::Button& key, const juce::String& title, int count, int current,
                     const char* (*nameOf) (int), std::function<void (int)> chosen);
    static juce::PopupMenu choiceMenu (const juce::String& title, int count, int current, const char* (*nameOf) (int));
    Answer choiceAnswer (std::function<void (int)> chosen);

    void showTemplates();
    // The user's templates as the menu lists them: the file's first 1000.
    std::vector<Template> listedUserTemplates() const;
    juce::PopupMenu templatesMenu (const std::vector<Template>& user) const;
    Answer templatesAnswer (std::vector<Template> user);

    void askTemplateName();
    std::unique_ptr<juce::AlertWindow> makeSaveDialog();
    Answer saveDialogAnswer (juce::AlertWindow& dialog);

    std::function<void()> onClose;

private:
    Engine& engine;
    Style style;

public:
    LearnHook learn;
    SayHook say;

private:
    struct Readout
    {
        juce::String text;
        juce::Rectangle<float> box;
        juce::Justification justification { juce::Justification::centredLeft };
    };

    std::array<juce::TextButton, 4> targetKeys;
    std::array<juce::TextButton, 4> signKeys;
    juce::TextButton onKey { "ON" };
    juce::TextButton modeKey { "AXES" };
    juce::TextButton holdKey { "HOLD" };
    juce::TextButton resetKey { "RESET" };
    juce::TextButton templatesKey { "TEMPLATES" };
    juce::TextButton randomKey { "RANDOM" };
    juce::TextButton closeKey { "CLOSE" };
    juce::TextButton driveKey { "DRIVE" };
    juce::TextButton shapeKey;
    juce::TextButton rateKey;
    juce::Slider sizeSlider;
    juce::Rectangle<int> padArea;
    juce::Random random;
    int dragAxis = -1;
    int dragStartY = 0;
    int lastRevision = -1;
    float dragStartValue = 0.0f;
    bool layoutCorners = false;
    std::array<TrailPoint, 32> trail {};
    int trailHead = 0;
    std::array<float, 2> lastPoint { { -1.0f, -1.0f } };

    void bindKeys();
    float axisValue (int axis) const;
    void writeAxis (int axis, float normalised);
    juce::String targetName (int targetIndex) const;
    void moveDotTo (juce::Point<float> position);
    void releaseTouch();
    Readout readout() const;
    // The hint line beside the title: the template's name, then how the hand plays the pad.
    juce::String hintLine() const;

    // What the keys do.
    void flipCorner (int corner);
    void toggleOn();
    void toggleMode();
    void toggleHold();
    void resetPad();
    void rollTargets();
    void toggleDrive();
    void chooseShape (int shape);
    void chooseRate (int rate);
    void sizeChanged();
    void answerTargetMenu (int slot, int result);
    void answerTemplates (int result, const std::vector<Template>& user);
    void applyChosenTemplate (const Template& chosen);
    void deleteUserTemplate (const juce::String& name);
    void saveAs (int result, const juce::String& typed);

    friend struct tavo::test::PanelProbe;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
} // namespace tavo::pad
