// The skin and size menu, and switching the whole window to a skin.
#include "editor/TavoBrumEditor.h"

#include <cmath>

namespace
{
constexpr int kNocheId = 1;
constexpr int kTavoId = 2;
constexpr int kFirstSizeId = 10;

void repaintTree (juce::Component& c)
{
    c.repaint();
    for (auto* child : c.getChildren())
        repaintTree (*child);
}
} // namespace

juce::PopupMenu TavoBrumEditor::buildViewMenu() const
{
    juce::PopupMenu menu;
    const auto skin = tavo::brum::currentSkin();
    menu.addSectionHeader ("SKIN");
    menu.addItem (kNocheId, "NOCHE", true, skin == tavo::brum::Skin::Noche);
    menu.addItem (kTavoId, "TAVO", true, skin == tavo::brum::Skin::Tavo);
    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");
    const float widthScale = (float) getWidth() / 1000.0f;
    for (size_t i = 0; i < kSizeSteps.size(); ++i)
        menu.addItem (kFirstSizeId + (int) i, juce::String (juce::roundToInt (kSizeSteps[i] * 100.0f)) + " %", true,
                      std::abs (widthScale - kSizeSteps[i]) < 0.02f);
    return menu;
}

void TavoBrumEditor::showViewMenu()
{
    buildViewMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&skinKey),
                                   [safe = juce::Component::SafePointer<TavoBrumEditor> (this)] (int id)
                                   {
                                       if (id < 1 || safe == nullptr)
                                           return;
                                       safe->answerViewMenu (id);
                                   });
}

void TavoBrumEditor::answerViewMenu (int id)
{
    if (id == kNocheId || id == kTavoId)
    {
        applySkin (id == kNocheId ? tavo::brum::Skin::Noche : tavo::brum::Skin::Tavo);
        return;
    }

    const int step = id - kFirstSizeId;
    if (step < 0 || step >= (int) kSizeSteps.size())
        return;

    // The choice is stored as chosen, also when this screen cannot hold it:
    // the screen it was chosen for gets it back.
    const float s = juce::jlimit (kMinScale, kMaxScale, kSizeSteps[(size_t) step]);
    showAtScale (s);
    if (settings != nullptr)
    {
        settings->setValue ("scale", (double) s);
        settings->saveIfNeeded();
    }
}

void TavoBrumEditor::fitToScreen()
{
    // Nothing is written: the stored size stays the user's choice, and the
    // screen it was chosen on gets it back.
    showAtScale ((float) getWidth() / (float) kDesignWidth);
}

void TavoBrumEditor::showAtScale (float s)
{
    // In the standalone application the window is ours to move: a size that
    // would run off the screen moves the window, or shrinks to what fits.
    auto* window = getTopLevelComponent();
    if (window != this && window->isOnDesktop() && proc.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
    {
        const auto outer = window->getScreenBounds();
        const auto inner = getScreenBounds();
        const juce::BorderSize<int> frame (inner.getY() - outer.getY(), inner.getX() - outer.getX(),
                                           outer.getBottom() - inner.getBottom(), outer.getRight() - inner.getRight());
        const auto userArea = juce::Desktop::getInstance().getDisplays().getDisplayForRect (outer)->userArea;
        const auto fit = fitWindow (s, outer, frame, userArea);
        if (fit.scale < s)
            say (juce::String (juce::roundToInt (s * 100.0f)) + " % DOES NOT FIT THIS SCREEN  |  "
                 + juce::String (juce::roundToInt (fit.scale * 100.0f)) + " % INSTEAD");
        s = fit.scale;
        setBounds (getX(), getY(), juce::roundToInt ((float) kDesignWidth * s),
                   juce::roundToInt ((float) kDesignHeight * s));
        window->setTopLeftPosition (fit.window.getPosition());
    }
    else
    {
        setBounds (getX(), getY(), juce::roundToInt ((float) kDesignWidth * s),
                   juce::roundToInt ((float) kDesignHeight * s));
    }
}

void TavoBrumEditor::applySkin (tavo::brum::Skin skin)
{
    tavo::brum::currentSkin() = skin;
    lookAndFeel.applyColours();
    layoutContent();
    // The pad window takes its colours when built: build it again.
    if (padPanel != nullptr)
    {
        togglePad();
        togglePad();
    }
    if (settings != nullptr)
    {
        settings->setValue ("skin", skin == tavo::brum::Skin::Noche ? 1 : 0);
        settings->saveIfNeeded();
    }
    repaintTree (content);
    repaint();
    // The shell's frame and title bar draw in this look too.
    if (auto* window = getTopLevelComponent(); window != this)
        window->repaint();
}

TavoBrumEditor::WindowFit TavoBrumEditor::fitWindow (float scale, juce::Rectangle<int> window,
                                                     juce::BorderSize<int> frame, juce::Rectangle<int> userArea)
{
    const auto sizeAt = [&frame] (float s) {
        return juce::Rectangle<int> (juce::roundToInt ((float) kDesignWidth * s) + frame.getLeftAndRight(),
                                     juce::roundToInt ((float) kDesignHeight * s) + frame.getTopAndBottom());
    };
    const auto fits = [&] (float s) {
        const auto size = sizeAt (s);
        return size.getWidth() <= userArea.getWidth() && size.getHeight() <= userArea.getHeight();
    };

    // The largest whole per cent that fits, when the chosen scale does not.
    float s = juce::jlimit (kMinScale, kMaxScale, scale);
    if (! fits (s))
    {
        const float room = juce::jmin ((float) (userArea.getWidth() - frame.getLeftAndRight()) / (float) kDesignWidth,
                                       (float) (userArea.getHeight() - frame.getTopAndBottom()) / (float) kDesignHeight);
        s = juce::jmax (kMinScale, std::floor (juce::jmin (s, room) * 100.0f) / 100.0f);
        while (s > kMinScale && ! fits (s))
            s = juce::jmax (kMinScale, s - 0.01f);
    }

    // Kept where it is when it fits; else moved in, and a window larger than
    // the area keeps its top left corner on it (the title bar stays reachable).
    auto placed = sizeAt (s).withPosition (window.getPosition());
    const int x = juce::jmax (userArea.getX(), juce::jmin (placed.getX(), userArea.getRight() - placed.getWidth()));
    const int y = juce::jmax (userArea.getY(), juce::jmin (placed.getY(), userArea.getBottom() - placed.getHeight()));
    return { s, placed.withPosition (x, y) };
}
