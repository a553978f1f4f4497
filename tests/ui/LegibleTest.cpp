// Text colours made legible against their background.
#include "ui/look/Legible.h"

#include <gtest/gtest.h>

namespace tavo::legible
{
namespace
{
// Each row compares the exact ARGB value, alpha included, so a translucent foreground has to come
// back opaque.
TEST (Legible, ReachesTheRatioInOneDirection)
{
    struct Case
    {
        const char* what;
        juce::uint32 foreground, background;
        float ratio;
        juce::uint32 expected;
    };
    for (const auto& c : {
             Case { "already legible: made opaque", 0x80ffffff, 0xff000000, 4.5f, 0xffffffff },
             Case { "ratio 1 asks nothing", 0x40336699, 0xff336699, 1.0f, 0xff336699 },
             Case { "unreachable on light: black", 0xffff0000, 0xffffffff, 22.0f, 0xff000000 },
             Case { "unreachable on dark: white", 0xffff0000, 0xff000000, 22.0f, 0xffffffff },
             Case { "grey on its own grey darkens", 0xff808080, 0xff808080, 4.5f, 0xff171717 },
             Case { "black on black lightens", 0xff000000, 0xff000000, 2.0f, 0xff404040 },
             Case { "TAVO dim text", 0xff77756b, 0xff1f1e1b, 5.0f, 0xff928e7a },
             Case { "NOCHE dim text", 0xff7d8b99, 0xff1b2129, 5.0f, 0xff7e92a6 },
         })
    {
        SCOPED_TRACE (c.what);
        const auto result = reach (juce::Colour (c.foreground), juce::Colour (c.background), c.ratio);
        EXPECT_EQ (result.getARGB(), c.expected) << result.toDisplayString (true);
        // 21 is the greatest contrast two colours can have, so the rows asking for 22 end at black
        // or white and cannot be held to their ratio.
        if (c.ratio <= 21.0f)
        {
            // The rounded 8-bit colour itself must meet the ratio: 0x404040 on black has (0.051 +
            // 0.05) / 0.05, about 2.03, for the 2.0 asked.
            EXPECT_GE (contrast (result, juce::Colour (c.background)), c.ratio);
        }
    }
}

TEST (Legible, LightBackgroundsAreNeverWalkedPast)
{
    // On a light background the walk darkens even where lightening would get
    // there sooner; on a dark one it lightens.
    const juce::Colour light (0xff8c8c8c), paleText (0xffa8a8a8);
    // This grey has a luminance of about 0.26, so white on it would give 1.05 / 0.31, about 3.4:
    // both directions could reach 3.
    ASSERT_GE (luminance (light), 0.18f);
    const auto onLight = reach (paleText, light, 3.0f);
    EXPECT_LT (luminance (onLight), luminance (light));

    const juce::Colour dark (0xff404040), darkText (0xff383838);
    ASSERT_LT (luminance (dark), 0.18f);
    // The text starts darker than its background, so lightening has to carry it past the
    // background's own shade.
    const auto onDark = reach (darkText, dark, 3.0f);
    EXPECT_GT (luminance (onDark), luminance (dark));
}

TEST (Legible, ContrastFollowsTheGuidelines)
{
    // (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR (contrast (juce::Colours::white, juce::Colours::black), 21.0f, 1.0e-4f);
    // The darker colour comes first and the ratio is still above 1: the order of the arguments
    // does not matter.
    EXPECT_NEAR (contrast (juce::Colour (0xff1f1e1b), juce::Colour (0xff77756b)), 3.60f, 0.01f);
    // Luminance is linear light, so the middle grey 0x80 gives about 0.216 and not 0.5.
    EXPECT_NEAR (luminance (juce::Colour (0xff808080)), 0.2159f, 1.0e-3f);
    // Alpha plays no part.
    EXPECT_FLOAT_EQ (luminance (juce::Colour (0x10808080)), luminance (juce::Colour (0xff808080)));
}
} // namespace
} // namespace tavo::legible
