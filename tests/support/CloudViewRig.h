#pragma once

#include "processor/TavoBrumProcessor.h"
#include "tests/support/CloudViewProbe.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/TemporaryHome.h"
#include "ui/cloud/CloudView.h"
#include "ui/stepnames/HistoryPanel.h"

namespace tavo::test
{
// A standalone processor (HOME in a private folder) and a cloud view of the
// editor's size on it, with a settled parameter tree and an empty history.
struct CloudViewRig
{
    explicit CloudViewRig (int width = 576, int height = 262)
    {
        cloud.setSize (width, height);
        settle();
    }

    // Lets the tree take every pending value and starts an empty history.
    void settle()
    {
        processor.apvts.copyState();
        processor.undoManager.clearUndoHistory();
    }

    float plain (int index) const { return processor.rawValues[(size_t) index]->load(); }

    void setPlain (int index, float value)
    {
        auto& p = *processor.params[(size_t) index];
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // The label of the step the next undo would take back.
    juce::String undoLabel() const
    {
        return tavo::brum::ui::HistoryPanel::labelOf (processor.undoManager.getUndoDescription());
    }

    // The view painted into an image at a display scale.
    juce::Image paint (float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (scale * (float) cloud.getWidth()),
                           juce::roundToInt (scale * (float) cloud.getHeight()), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        cloud.paint (g);
        return image;
    }

    TemporaryHome home;
    std::unique_ptr<TavoBrumProcessor> owner = makeStandaloneProcessor();
    TavoBrumProcessor& processor = *owner;
    tavo::brum::ui::CloudView cloud { processor };
};
} // namespace tavo::test
