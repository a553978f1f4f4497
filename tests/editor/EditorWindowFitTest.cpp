// A size chosen in the SIZE menu keeps the window where it is when it fits
// the display's user area; else the window moves onto it, and when even that
// cannot hold it the largest size that fits is taken.
#include "editor/TavoBrumEditor.h"

#include <gtest/gtest.h>

namespace tavo::test
{
namespace
{
TEST (WindowFit, KeepsMovesOrShrinksTheWindowOnItsDisplay)
{
    // The standalone frame: a 26-unit title bar over a 4-unit border.
    const juce::BorderSize<int> frame (30, 4, 4, 4);
    using R = juce::Rectangle<int>;
    struct Case
    {
        const char* name;
        R userArea;
        R window; // where it is now, at any size
        float chosen;
        float scale;
        R placed;
    };
    const Case cases[] = {
        { "175 % from (459, 319) on 1920 x 1440 moves up and left", { 0, 0, 1920, 1440 }, { 459, 319, 1008, 778 },
          1.75f, 1.75f, { 162, 104, 1758, 1336 } },
        { "130 % that fits stays where it is", { 0, 0, 1920, 1440 }, { 100, 50, 1008, 778 }, 1.3f, 1.3f,
          { 100, 50, 1308, 1001 } },
        { "70 % stays where it is", { 0, 0, 1920, 1440 }, { 459, 319, 1758, 1336 }, 0.7f, 0.7f, { 459, 319, 708, 555 } },
        { "175 % on 1280 x 1024: the largest that fits, 127 %", { 0, 0, 1280, 1024 }, { 200, 100, 1008, 778 }, 1.75f,
          1.27f, { 2, 45, 1278, 979 } },
        { "a panel above the user area keeps the title bar below it", { 0, 28, 1920, 1052 }, { 0, 0, 1008, 778 },
          1.0f, 1.0f, { 0, 28, 1008, 778 } },
        { "175 % under a panel: 136 %", { 0, 28, 1920, 1052 }, { 0, 0, 1008, 778 }, 1.75f, 1.36f,
          { 0, 28, 1368, 1046 } },
        { "on a second display to the right", { 1920, 0, 1280, 1024 }, { 2900, 700, 1008, 778 }, 1.0f, 1.0f,
          { 2192, 246, 1008, 778 } },
        { "partly off the left and top edges", { 0, 0, 1920, 1080 }, { -300, -50, 1008, 778 }, 0.85f, 0.85f,
          { 0, 0, 858, 666 } },
        { "a screen smaller than 70 %: 70 % at its top left", { 0, 0, 640, 480 }, { 10, 10, 1008, 778 }, 1.0f, 0.7f,
          { 0, 0, 708, 555 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto fit = TavoBrumEditor::fitWindow (c.chosen, c.window, frame, c.userArea);
        EXPECT_FLOAT_EQ (fit.scale, c.scale);
        EXPECT_EQ (fit.window, c.placed) << fit.window.toString();
    }
}
} // namespace
} // namespace tavo::test
