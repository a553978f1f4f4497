// The thanks page: its table, layout, scrolling, keys, clock and the spot
// that opens it.
#include "tests/support/LookScope.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/Pixels.h"
#include "ui/thanks/Entries.h"
#include "ui/thanks/NameSpot.h"
#include "ui/thanks/Page.h"

#include <gtest/gtest.h>

#include <map>

namespace tavo::thanks
{
namespace
{
using juce::ModifierKeys;

// Neighbouring entries of one kind are folded into a run, so the test pins both the order of the
// sections and their sizes. Adding a name means changing a count here and the number of name items
// in the layout test: 32 + 20 + 3 + 19 = 74.
TEST (ThanksEntries, TableHasItsShape)
{
    std::vector<std::pair<int, int>> runs; // kind, count
    for (const auto& e : entries)
    {
        // A change of kind opens a run at zero, and the increment below then counts this entry
        // too.
        if (runs.empty() || runs.back().first != e.kind)
            runs.push_back ({ e.kind, 0 });
        ++runs.back().second;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (e.name, 1000));
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (e.note, 1000));
        // The equality works both ways: kinds 0 and 1 must have no note, and every other kind must
        // have one.
        EXPECT_EQ (juce::String (juce::CharPointer_UTF8 (e.note)).isEmpty(), e.kind == 0 || e.kind == 1) << e.name;
    }
    const std::vector<std::pair<int, int>> shape { { 4, 1 }, { 0, 1 }, { 1, 32 }, { 0, 1 }, { 1, 20 }, { 0, 1 },
                                                   { 1, 3 },  { 0, 1 }, { 1, 19 }, { 3, 1 } };
    EXPECT_EQ (runs, shape);
    // The layout test expects the first entry's note to wrap onto two lines, which needs a long
    // text.
    EXPECT_GE (juce::String (juce::CharPointer_UTF8 (entries.front().note)).length(), 91);
}

// Members are destroyed in reverse order: the page goes before the canvas that holds it, and both
// go before the look they are drawn with.
struct ThanksPage : ::testing::Test
{
    test::LookScope look;
    juce::Component canvas;
    Page page { "TAVO BRUM" };
    int closes = 0;

    // The canvas gets its size first because showOver takes the page's bounds from it.
    void open (int width = 1000, int height = 744)
    {
        canvas.setSize (width, height);
        page.showOver (canvas);
    }

    // The result keeps the order of the items and points into page.items, so it must not be used
    // after a layout that refills them.
    std::vector<const Page::Item*> ofStyle (Page::Style style)
    {
        std::vector<const Page::Item*> found;
        for (const auto& item : page.items)
            if (item.style == style)
                found.push_back (&item);
        return found;
    }

    // The page gives 30 of its height to something other than the scrolled content: at 300 high,
    // 270 are left. A page that fits has a range of 0, not a negative one.
    float maxScroll() { return std::max (0.0f, page.contentHeight - ((float) page.getHeight() - 30.0f)); }
};

TEST_F (ThanksPage, LaysOutTitleEntriesAndCentredLinesOfNames)
{
    open();
    ASSERT_FALSE (page.items.empty());
    EXPECT_EQ (page.items[0].text, "THANK YOU");
    EXPECT_EQ (page.items[1].text, "TAVO BRUM exists because of these people.");
    EXPECT_EQ (ofStyle (Page::name).size(), 74u);
    EXPECT_EQ (ofStyle (Page::title).size(), 5u); // the title and four headings
    EXPECT_EQ (page.items[3].h, 38.0f);           // the long featured note takes two lines

    // Headings as written, names upper case, fade order one after another.
    EXPECT_EQ (ofStyle (Page::title)[1]->text, juce::String (juce::CharPointer_UTF8 (entries[1].name)));
    for (size_t i = 0; i < page.items.size(); ++i)
        EXPECT_EQ (page.items[i].order, (float) i);

    // Each line of names is centred in the column and its boxes do not overlap.
    std::map<float, std::vector<const Page::Item*>> lines;
    // The exact height serves as the key, which works because names on one line are given the same
    // y value.
    for (auto* item : ofStyle (Page::name))
    {
        EXPECT_EQ (item->text, item->text.toUpperCase());
        lines[item->y].push_back (item);
    }
    EXPECT_GT (lines.size(), 1u);
    for (const auto& [y, line] : lines)
    {
        const float left = line.front()->x, right = line.back()->x + line.back()->w;
        // The canvas is 1000 wide, so the middle is at 500.
        EXPECT_NEAR ((left + right) / 2.0f, 500.0f, 0.5f) << y;
        EXPECT_GE (left, 40.0f - 2.0f);
        for (size_t i = 1; i < line.size(); ++i)
            EXPECT_LT (line[i - 1]->x + line[i - 1]->w, line[i]->x);
    }
}

TEST_F (ThanksPage, FittingPageIsCentredAndDoesNotScroll)
{
    open();
    // The centring below exists only when the content fits into 744 - 30 = 714, hence an ASSERT.
    ASSERT_LE (page.contentHeight, 744.0f - 30.0f);
    // Moved down by half the room left: as much space above as below.
    const float k = ofStyle (Page::name).front()->font.getHeight() / 17.0f;
    // The title starts at 34 times the layout's scale, and the scale is read back from the name
    // font, which is 17 high at full size. What remains of the title's y is the centring shift.
    const float shift = page.items[0].y - 34.0f * k;
    EXPECT_GT (shift, 0.0f);
    EXPECT_NEAR (shift, ((744.0f - 30.0f) - page.contentHeight) / 2.0f, 1.0e-3f);

    // On a page with room to scroll, this delta would move it by 160.
    page.mouseWheelMove (test::mouseEventAt (page, {}, {}, {}), { 0.0f, -1.0f, false, false, false });
    EXPECT_EQ (page.scroll, 0.0f);
    // The key counts as handled even though nothing can move.
    EXPECT_TRUE (page.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (page.scroll, 0.0f);
}

TEST_F (ThanksPage, TallPageShrinksToElevenThenScrollsWithinItsRange)
{
    open (1000, 300);
    EXPECT_GT (page.contentHeight, 300.0f - 30.0f);
    // Names shrink to 11 and no further; what still does not fit is scrolled.
    EXPECT_FLOAT_EQ (ofStyle (Page::name).front()->font.getHeight(), 11.0f);
    EXPECT_EQ (page.items[0].y, 34.0f * 11.0f / 17.0f); // not centred when too tall

    struct Step
    {
        int key;
        int modifiers;
        bool taken;
        float scrollAfter; // < 0: the end of the range
    };
    // Arrows move by 120 and page keys by 500, so 120 + 500 = 620, capped at the end of the range.
    // Arrow keys with a modifier are refused and leave the position alone. Repeating a page key at
    // either end must not run past it. One page-up reaching 0 after the arrow step requires a
    // range of at most 620.
    for (const auto& s : { Step { juce::KeyPress::downKey, 0, true, 120.0f },
                           Step { juce::KeyPress::downKey, ModifierKeys::shiftModifier, false, 120.0f },
                           Step { juce::KeyPress::upKey, ModifierKeys::ctrlModifier, false, 120.0f },
                           Step { juce::KeyPress::pageDownKey, 0, true, 620.0f },
                           Step { juce::KeyPress::pageDownKey, 0, true, -1.0f },
                           Step { juce::KeyPress::pageDownKey, 0, true, -1.0f },
                           Step { juce::KeyPress::upKey, 0, true, -2.0f },
                           Step { juce::KeyPress::pageUpKey, 0, true, 0.0f },
                           Step { juce::KeyPress::pageUpKey, 0, true, 0.0f } })
    {
        const float before = page.scroll;
        EXPECT_EQ (page.keyPressed (juce::KeyPress (s.key, s.modifiers, 0)), s.taken);
        // -1 stands for the end of the range and -2 for one arrow step above the position before
        // the key; other values are positions, capped at the end for a short range.
        const float expected = s.scrollAfter == -1.0f   ? maxScroll()
                               : s.scrollAfter == -2.0f ? before - 120.0f
                                                        : std::min (s.scrollAfter, maxScroll());
        EXPECT_FLOAT_EQ (page.scroll, expected) << s.key;
    }

    // One wheel notch down moves 160 x its delta.
    page.mouseWheelMove (test::mouseEventAt (page, {}, {}, {}), { 0.0f, -50.0f / 256.0f, false, false, false });
    // The last page-up left the position at 0, so this is the wheel step alone: 160 x 50 / 256 =
    // 31.25.
    EXPECT_NEAR (page.scroll, 160.0f * 50.0f / 256.0f, 1.0e-3f);
}

TEST_F (ThanksPage, ClosesOnKeysAndAnyRelease)
{
    open();
    // This replaces the page's own close handler, so the page stays shown and the closes can be
    // counted one after another.
    page.onClose = [this] { ++closes; };
    for (int key : { (int) juce::KeyPress::returnKey, (int) juce::KeyPress::escapeKey, (int) juce::KeyPress::spaceKey })
    {
        // Each close stops the timer, so it is started again to show that every one of the three
        // keys does so.
        page.startTimer (33);
        EXPECT_TRUE (page.keyPressed (juce::KeyPress (key)));
        EXPECT_FALSE (page.isTimerRunning());
    }
    EXPECT_FALSE (page.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (page.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (closes, 3);

    // The right button is used on purpose: a release closes the page whichever button it was.
    page.mouseUp (test::mouseEventAt (page, { 10, 10 }, ModifierKeys (ModifierKeys::rightButtonModifier), { 10, 10 }));
    EXPECT_EQ (closes, 4);
}

TEST_F (ThanksPage, ShowingAgainReplaysAndItsOwnCloseHides)
{
    open();
    EXPECT_EQ (page.getParentComponent(), &canvas);
    EXPECT_EQ (page.getBounds(), canvas.getLocalBounds());
    EXPECT_TRUE (page.isVisible());
    EXPECT_TRUE (page.isOpaque());
    EXPECT_EQ (page.getTimerInterval(), 33);

    // The ticks are called by hand, so no message loop or real waiting is involved.
    for (int i = 0; i < 100; ++i)
        page.timerCallback();
    // 91 ticks of 33 ms pass 3 s; the rest run at 66 ms.
    EXPECT_EQ (page.getTimerInterval(), 66);
    // Time grows by the timer's interval, not by a real clock: 91 x 0.033 = 3.003 and 9 x 0.066 =
    // 0.594, together 3.597.
    EXPECT_NEAR (page.time, 91 * 0.033f + 9 * 0.066f, 1.0e-3f);

    // No handler was set in this test, so the page's default one runs and hides it.
    page.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (page.isVisible());
    EXPECT_FALSE (page.isTimerRunning());

    // Set by hand, because a page that fits cannot be scrolled there; showing it again has to
    // reset it.
    page.scroll = 50.0f;
    page.showOver (canvas);
    // Showing the page a second time must not add it to the canvas twice.
    EXPECT_EQ (canvas.getNumChildComponents(), 1);
    EXPECT_EQ (page.time, 0.0f);
    EXPECT_EQ (page.scroll, 0.0f);
    EXPECT_EQ (page.getTimerInterval(), 33);
}

TEST_F (ThanksPage, HoverFindsTheNameUnderTheMouse)
{
    open();
    const auto names = ofStyle (Page::name);
    const auto* target = names[5];
    // The hovered value is an index into all items, not into the names alone, so it is taken from
    // the pointer's distance to the first item.
    const auto index = (int) (target - page.items.data());

    page.mouseMove (test::mouseEventAt (page, { target->x, target->y }, {}, {})); // top-left edge is inside
    EXPECT_EQ (page.hovered, index);
    page.mouseMove (test::mouseEventAt (page, { target->x + target->w, target->y + 1.0f }, {}, {}));
    EXPECT_NE (page.hovered, index); // the right edge is outside
    page.mouseMove (test::mouseEventAt (page, { page.items[0].x + 5.0f, page.items[0].y + 5.0f }, {}, {}));
    EXPECT_EQ (page.hovered, -1); // the title does not light
    // The mouse goes back over the name first; without that, nothing would be hovered and the exit
    // would have nothing to clear.
    page.mouseMove (test::mouseEventAt (page, { target->x + 3.0f, target->y + 3.0f }, {}, {}));
    page.mouseExit (test::mouseEventAt (page, {}, {}, {}));
    EXPECT_EQ (page.hovered, -1);
}

TEST_F (ThanksPage, TextsFadeInAfterTheStart)
{
    open();
    const auto& title = page.items[0];
    const juce::Rectangle<int> area ((int) title.x, (int) title.y, (int) title.w, (int) title.h);
    // Paints the whole page and counts the pixels in the title's box brighter than 0.25. The
    // result is a number of pixels, and it relies on the background staying darker than that
    // limit.
    const auto brightShare = [&] {
        const auto image = test::snapshot (page, juce::Colours::black);
        int bright = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                bright += image.getPixelAt (x, y).getBrightness() > 0.25f ? 1 : 0;
        return bright;
    };
    EXPECT_EQ (brightShare(), 0); // nothing before 0.25 s
    // Painting derives the fade from this time alone, so setting it stands in for running the
    // timer.
    page.time = 5.0f;
    EXPECT_GT (brightShare(), 10);
}

TEST (NameSpot, OpensOnlyOnAPlainReleaseInside)
{
    NameSpot spot;
    spot.setBounds (0, 0, 120, 30);
    EXPECT_EQ (spot.getTooltip(), "THANK YOU: the people behind this");
    EXPECT_EQ (spot.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    int clicks = 0;
    spot.mouseUp (test::mouseEventAt (spot, { 10, 10 }, ModifierKeys (ModifierKeys::leftButtonModifier), { 10, 10 }));
    EXPECT_EQ (clicks, 0); // no handler yet: nothing happens
    spot.onClick = [&clicks] { ++clicks; };

    struct Case
    {
        const char* what;
        juce::Point<float> at;
        int mods;
        bool opens;
    };
    // The first point is where the button is released, and the press is at 10, 10 each time. The
    // spot is 120 wide, so a release at x = 130 lies outside although the press was inside.
    for (const auto& c : { Case { "plain", { 10, 10 }, ModifierKeys::leftButtonModifier, true },
                           Case { "right", { 10, 10 }, ModifierKeys::rightButtonModifier, false },
                           Case { "ctrl", { 10, 10 }, ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier, false },
                           Case { "released outside", { 130, 10 }, ModifierKeys::leftButtonModifier, false } })
    {
        SCOPED_TRACE (c.what);
        // Counting from here judges each case alone, so one wrong click does not fail the cases
        // after it.
        const int before = clicks;
        spot.mouseUp (test::mouseEventAt (spot, c.at, ModifierKeys (c.mods), { 10, 10 }));
        EXPECT_EQ (clicks - before, c.opens ? 1 : 0);
    }
}
} // namespace
} // namespace tavo::thanks
