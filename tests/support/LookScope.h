#pragma once

#include "ui/look/LookAndFeel.h"
#include "ui/look/Palette.h"

namespace tavo::test
{
// A look-and-feel made the Desktop default for one test, in a chosen skin, as
// the editor does it; the skin and the default are put back afterwards.
struct LookScope
{
    explicit LookScope (brum::Skin skin = brum::Skin::Noche) : previousSkin (brum::currentSkin())
    {
        brum::currentSkin() = skin;
        laf.applyColours();
        juce::Desktop::getInstance().setDefaultLookAndFeel (&laf);
        // The framework keeps faces it resolved before: forget them, or plain
        // fonts stay in the stock face.
        juce::Typeface::clearTypefaceCache();
    }

    ~LookScope()
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
        brum::currentSkin() = previousSkin;
    }

    void setSkin (brum::Skin skin)
    {
        brum::currentSkin() = skin;
        laf.applyColours();
    }

    brum::Skin previousSkin;
    brum::LookAndFeel laf;
};
} // namespace tavo::test
