#pragma once

#include "processor/TavoBrumProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tavo::brum::ui
{
// The picture and the hand control of VAIVÉN. The route face shows the shore
// boxes A to H over the ferry's track; the pad face (PAD on) a square whose
// corners W, X, Y, Z are shores A to D, with the puck. Dragging the ferry or the
// puck is one undo step the strip opens itself; clicking a shore opens its
// menu. The strip keeps no copy of the sound's state: it reads the processor
// afresh at every paint and press. Message thread only.
class VaivenStrip : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    explicit VaivenStrip (TavoBrumProcessor& processor);
    ~VaivenStrip() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Opens the menu of shore `index` (1..7): the knobs, a factory preset, a
    // user preset file, or empty.
    void showShoreMenu (int index);

    // The shore menu as built for shore `index`, with the user preset files it
    // lists (item 1000 + k is files[k]).
    juce::PopupMenu buildShoreMenu (int index, const juce::Array<juce::File>& files) const;

    // Carries out the menu's answer `result` for shore `index`.
    void answerShoreMenu (int result, int index, const juce::Array<juce::File>& files);

    // The user preset files the shore menu lists, in folder order.
    static juce::Array<juce::File> listUserPresets();

    std::function<void (const juce::String&)> say;

private:
    // Where the route face's boxes and track and the pad face's square and rows
    // lie for the strip's size and the route length.
    struct Geometry
    {
        float width = 0.0f;
        float cell = 0.0f;
        int stations = 2;
        float side = 0.0f;

        float trackStart() const { return cell * 0.5f; }
        float span() const { return (float) (stations - 1) * cell; }
        juce::Point<float> padToScreen (float x, float y) const { return { 0.5f + x * side, 0.5f + side - y * side }; }
        bool inPuckArea (juce::Point<float> p) const;
    };

    Geometry geometry() const;
    float plain (int index) const;
    bool padFace() const { return plain (48) > 0.5f; }
    bool vaivenOn() const { return plain (40) > 0.5f; }
    juce::String shoreName (int slot) const;
    void tell (const juce::String& text) const;

    void setPositionFrom (float x);
    void setPuckFrom (juce::Point<float> p);
    void endDrag();

    void paintRoute (juce::Graphics&, const Geometry&) const;
    void paintPad (juce::Graphics&, const Geometry&) const;
    juce::Path tidePath (const Geometry&) const;

    TavoBrumProcessor& processor;
    bool draggingFerry = false;
    bool draggingPuck = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VaivenStrip)
};
} // namespace tavo::brum::ui
