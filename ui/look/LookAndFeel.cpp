// The look-and-feel's life, its colour table and the painters' fonts.
#include "ui/look/LookAndFeel.h"

#include "ui/render/WindowContext.h"

#include "ui/look/Palette.h"

#include "BinaryData.h"

#include <algorithm>

namespace
{
// The title face lives until JUCE shuts down, not until static destruction:
// its glyphs must be gone before JUCE's leak detector counts what is left.
class HeadingFace : public juce::DeletedAtShutdown
{
public:
    ~HeadingFace() override { clearSingletonInstance(); }

    const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (
        BinaryData::SyncopateBold_ttf, (size_t) BinaryData::SyncopateBold_ttfSize);

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (HeadingFace)
};

JUCE_IMPLEMENT_SINGLETON (HeadingFace)
} // namespace

namespace tavo::brum
{
LookAndFeel::LookAndFeel()
{
    defaultFace = juce::Typeface::createSystemTypefaceFor (BinaryData::SairaCondensedSemiBold_ttf,
                                                          (size_t) BinaryData::SairaCondensedSemiBold_ttfSize);
    setDefaultSansSerifTypeface (defaultFace);
    applyColours();
}

LookAndFeel::~LookAndFeel()
{
    setDefaultSansSerifTypeface (nullptr);
    defaultFace = nullptr;
}

std::unique_ptr<juce::LowLevelGraphicsContext> LookAndFeel::createGraphicsContext (const juce::Image& imageToRenderOn, juce::Point<int> origin,
                                                                                   const juce::RectangleList<int>& initialClip)
{
    return std::make_unique<render::WindowContext> (imageToRenderOn, origin, initialClip);
}

void LookAndFeel::applyColours()
{
    const auto& p = currentPalette();
    // The framework's own windows (the shell's title bar and menus, the save
    // dialog's list and name field, scroll bars) draw from the colour scheme:
    // give it the skin first, then the colours this look chooses itself.
    setColourScheme ({ p[0], p[3], p[3], p[5], p[8], p[9], p[3], p.at (8, 0xd9), p[8] });
    setColour (juce::ResizableWindow::backgroundColourId, p[0]);
    setColour (juce::PopupMenu::backgroundColourId, p[3]);
    setColour (juce::PopupMenu::textColourId, p[8]);
    setColour (juce::PopupMenu::headerTextColourId, p[7]);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, p.at (8, 0xd9));
    setColour (juce::PopupMenu::highlightedTextColourId, p[3]);
    setColour (juce::TooltipWindow::backgroundColourId, p[3]);
    setColour (juce::TooltipWindow::textColourId, p[8]);
    setColour (juce::AlertWindow::backgroundColourId, p[1]);
    setColour (juce::AlertWindow::textColourId, p[8]);
    setColour (juce::TextEditor::backgroundColourId, p[3]);
    setColour (juce::TextEditor::textColourId, p[8]);
    setColour (juce::TextEditor::outlineColourId, p[6]);
    setColour (juce::TextEditor::focusedOutlineColourId, p[8]);
    setColour (juce::TextButton::buttonColourId, p[4]);
    setColour (juce::TextButton::textColourOffId, p[8]);
    setColour (juce::BubbleComponent::backgroundColourId, p[3]);
    setColour (juce::BubbleComponent::outlineColourId, p[2]);
}

juce::Font LookAndFeel::font (float height)
{
    // No typeface named: it resolves to the default look-and-feel's sans-serif face.
    juce::Font f (std::max (14.0f, height), juce::Font::plain);
    f.setExtraKerningFactor (0.06f);
    return f;
}

juce::Font LookAndFeel::heading (float height)
{
    if (currentPalette().headingFace)
    {
        auto f = juce::Font (HeadingFace::getInstance()->face).withHeight (std::max (8.658009f, 0.72f * height));
        f.setExtraKerningFactor (0.2f);
        return f;
    }
    return font (height < 16.0f ? 1.3f * height : height);
}

juce::Font LookAndFeel::data (float height)
{
    juce::Font f (juce::Font::getDefaultMonospacedFontName(), std::max (10.0f, height), juce::Font::plain);
    f.setExtraKerningFactor (0.04f);
    return f;
}
} // namespace tavo::brum
