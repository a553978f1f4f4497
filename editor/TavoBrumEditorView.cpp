// The skin and size menu, and switching the whole window to a skin.
#include "editor/TavoBrumEditor.h"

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

    const float s = juce::jlimit (kMinScale, kMaxScale, kSizeSteps[(size_t) step]);
    setBounds (getX(), getY(), juce::roundToInt ((float) kDesignWidth * s), juce::roundToInt ((float) kDesignHeight * s));
    if (settings != nullptr)
    {
        settings->setValue ("scale", (double) s);
        settings->saveIfNeeded();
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
}
