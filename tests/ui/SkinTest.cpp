// Skins, palettes, the colour table of stock components and the fonts.
#include "tests/support/LookScope.h"

#include "BinaryData.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

namespace tavo::brum
{
namespace
{
// Each skin's twelve slots as the window's design sets them.
constexpr juce::uint32 tavoSlots[12] = { 0xff1a1917, 0xff1f1e1b, 0xff35342f, 0xff131211, 0xff242320, 0xff504f49,
                                         0xff2e2d29, 0xff77756b, 0xffe4e2da, 0xff9fb8bf, 0xffd2b77a, 0xffc9a35a };
// Both tables follow one slot order, which the other tests lean on: slot 3 here, 0xff10141a, is
// the popup menu background expected under Noche, and slot 3 above, 0xff131211, the one expected
// under Tavo.
constexpr juce::uint32 nocheSlots[12] = { 0xff151a21, 0xff1b2129, 0xff2f3946, 0xff10141a, 0xff222a34, 0xff4b5868,
                                          0xff2a3340, 0xff7d8b99, 0xffdfe4e8, 0xff9cc4d0, 0xffdcc58e, 0xffc7a25e };

TEST (Skin, NocheIsTheStartingSkin)
{
    // Each test runs in its own process: this is the value before any editor.
    EXPECT_EQ (currentSkin(), Skin::Noche);
    // The accessor must hand out a reference to one object. Tests assign through it, and a copy
    // would lose the change.
    EXPECT_EQ (&currentSkin(), &currentSkin());
}

// Skin values can arrive as plain numbers, so the lookup has to give a palette for numbers that
// name no skin: 2, -1 and 255 fall back to Tavo.
TEST (Skin, OnlyOneSelectsNocheEveryOtherValueIsTavo)
{
    struct Case
    {
        int value;
        const juce::uint32* slots;
        bool headingFace;
    };
    for (const auto& c : { Case { 1, nocheSlots, true }, Case { 0, tavoSlots, false }, Case { 2, tavoSlots, false },
                           Case { -1, tavoSlots, false }, Case { 255, tavoSlots, false } })
    {
        SCOPED_TRACE (c.value);
        const auto& p = getPalette (static_cast<Skin> (c.value));
        EXPECT_EQ (p.headingFace, c.headingFace);
        for (int slot = 0; slot < 12; ++slot)
            EXPECT_EQ (p[slot].getARGB(), c.slots[slot]) << "slot " << slot;
    }
    // One shared instance per palette.
    EXPECT_EQ (&getPalette (static_cast<Skin> (7)), &getPalette (Skin::Tavo));
}

// The look-and-feel keeps its own copy of the colours, and findColour reads that copy, not the
// palette. Whoever switches the skin must call applyColours afterwards.
TEST (Skin, ColourTableFollowsTheSkinAtApplyColours)
{
    test::LookScope look (Skin::Noche);
    auto& laf = look.laf;
    EXPECT_EQ (laf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff10141au);

    // A skin change alone leaves stock components in the old colours ...
    currentSkin() = Skin::Tavo;
    EXPECT_EQ (laf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff10141au);

    // ... until the colours are applied.
    laf.applyColours();
    struct Case
    {
        int id;
        juce::uint32 argb;
    };
    // The expected colours are Tavo slots, opaque but for one: the highlighted background is slot
    // 8, 0xe4e2da, with alpha 0xd9, which is 217 / 255 or about 0.85. The highlighted text takes
    // the dark slot 3 to stay readable on it.
    for (const auto& c : { Case { juce::ResizableWindow::backgroundColourId, 0xff1a1917 },
                           Case { juce::PopupMenu::backgroundColourId, 0xff131211 },
                           Case { juce::PopupMenu::textColourId, 0xffe4e2da },
                           Case { juce::PopupMenu::headerTextColourId, 0xff77756b },
                           Case { juce::PopupMenu::highlightedBackgroundColourId, 0xd9e4e2da },
                           Case { juce::PopupMenu::highlightedTextColourId, 0xff131211 },
                           Case { juce::TooltipWindow::backgroundColourId, 0xff131211 },
                           Case { juce::AlertWindow::backgroundColourId, 0xff1f1e1b },
                           Case { juce::TextEditor::outlineColourId, 0xff2e2d29 },
                           Case { juce::TextButton::buttonColourId, 0xff242320 },
                           Case { juce::BubbleComponent::outlineColourId, 0xff35342f } })
    {
        SCOPED_TRACE (juce::String::toHexString (c.id).toStdString());
        EXPECT_EQ (laf.findColour (c.id).getARGB(), c.argb);
    }
}

TEST (Fonts, PlainAndDataFontsHaveTheirMinimums)
{
    struct Case
    {
        float asked, plain, data;
    };
    // Plain text is never lower than 14 and data text never lower than 10, so 12.5 tells them
    // apart: plain rises to 14, data stays at 12.5. NaN compares false with everything, so the
    // order of operands in the clamp decides whether the minimum or NaN comes out; the minimum is
    // required.
    for (const auto& c : { Case { -5.0f, 14.0f, 10.0f }, Case { 0.0f, 14.0f, 10.0f }, Case { 3.0f, 14.0f, 10.0f },
                           Case { 12.5f, 14.0f, 12.5f }, Case { 20.0f, 20.0f, 20.0f },
                           Case { std::numeric_limits<float>::quiet_NaN(), 14.0f, 10.0f } })
    {
        SCOPED_TRACE (c.asked);
        EXPECT_FLOAT_EQ (LookAndFeel::font (c.asked).getHeight(), c.plain);
        EXPECT_FLOAT_EQ (LookAndFeel::data (c.asked).getHeight(), c.data);
    }
    // Kerning is a share of the font height: at 14, a factor of 0.06 adds 0.84 to each advance.
    EXPECT_FLOAT_EQ (LookAndFeel::font (14.0f).getExtraKerningFactor(), 0.06f);
    EXPECT_FLOAT_EQ (LookAndFeel::data (14.0f).getExtraKerningFactor(), 0.04f);
    EXPECT_FALSE (LookAndFeel::font (14.0f).isBold());

    const auto data = LookAndFeel::data (12.0f);
    EXPECT_EQ (data.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FALSE (data.isBold());
    EXPECT_FALSE (data.isItalic());
}

TEST (Fonts, HeadingsFollowTheSkin)
{
    struct Case
    {
        Skin skin;
        float asked, height;
        bool syncopate;
    };
    // No LookScope guards this test, so it saves the skin itself. The checks in the loop are
    // EXPECTs, which do not leave the function, so the restore at the end is reached after a
    // failed case too.
    const auto previous = currentSkin();
    // Noche multiplies the asked height by 0.72 with a floor of 8.658009: 14 gives 10.08, while 12
    // would give 8.64 and is raised. Tavo multiplies by 1.3 below 16, with a floor of 14: 10.5
    // would give 13.65 and becomes 14, 15.9 gives 20.67. From 16 on the height is kept, so 16
    // comes out smaller than 15.9. The unknown skin 3 behaves as Tavo.
    for (const auto& c : { Case { Skin::Noche, 10.5f, 8.658009f, true }, Case { Skin::Noche, 12.0f, 8.658009f, true },
                           Case { Skin::Noche, 14.0f, 10.08f, true }, Case { Skin::Noche, 24.0f, 17.28f, true },
                           Case { Skin::Tavo, 10.5f, 14.0f, false }, Case { Skin::Tavo, 14.0f, 18.2f, false },
                           Case { Skin::Tavo, 15.9f, 20.67f, false }, Case { Skin::Tavo, 16.0f, 16.0f, false },
                           Case { static_cast<Skin> (3), 24.0f, 24.0f, false } })
    {
        SCOPED_TRACE (juce::String ((int) c.skin) + " " + juce::String (c.asked));
        // Setting the skin is enough here: heading reads it at each call, unlike the colour table,
        // which waits for applyColours.
        currentSkin() = c.skin;
        const auto f = LookAndFeel::heading (c.asked);
        EXPECT_NEAR (f.getHeight(), c.height, 1.0e-4f);
        EXPECT_EQ (f.getTypefaceName() == "Syncopate", c.syncopate);
        // Outside Noche a heading has the same 0.06 kerning as plain text.
        EXPECT_FLOAT_EQ (f.getExtraKerningFactor(), c.syncopate ? 0.2f : 0.06f);
    }
    currentSkin() = previous;
}

TEST (Fonts, EmbeddedFacesAreTheOnesDrawn)
{
    test::LookScope look (Skin::Noche);

    // Plain text resolves to the look-and-feel's embedded face while it is the default.
    const auto plain = LookAndFeel::font (14.0f).getTypefacePtr();
    // An ASSERT, since the next line dereferences the pointer. Comparing the name then catches a
    // fallback face, which would also be non-null.
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->getName(), "Saira Condensed");

    const auto heading = LookAndFeel::heading (14.0f).getTypefacePtr();
    ASSERT_NE (heading, nullptr);
    EXPECT_EQ (heading->getName(), "Syncopate");

    // The faces carry glyphs: a word has width.
    EXPECT_GT (LookAndFeel::font (14.0f).getStringWidthFloat ("TAVO BRUM"), 20.0f);
    EXPECT_GT (LookAndFeel::heading (14.0f).getStringWidthFloat ("TAVO BRUM"), 20.0f);
    // A resource that was embedded empty or cut short would fail here, apart from any question of
    // how fonts are resolved.
    EXPECT_GT (BinaryData::SairaCondensedSemiBold_ttfSize, 10000);
    EXPECT_GT (BinaryData::SyncopateBold_ttfSize, 10000);
}
} // namespace
} // namespace tavo::brum
