// The framework's own windows around the editor (the save dialog, the shell's
// title bar and frame) take the skin's colours and follow a change of skin.
#include "tests/support/EditorFixture.h"
#include "tests/support/FindInside.h"
#include "tests/support/Pixels.h"

namespace tavo::test
{
namespace
{
// The stock look's colours that the dialogs and the frame showed in every skin.
const juce::Colour stockColours[] { juce::Colour (0xff323e44), juce::Colour (0xff263238), juce::Colour (0xff42a2c8) };

class SkinnedWindows : public EditorFixture
{
protected:
    void openIn (brum::Skin skin)
    {
        juce::StringPairArray settings;
        settings.set ("skin", skin == brum::Skin::Noche ? "1" : "0");
        writeSettings (settings);
        openEditor();
    }

    static void expectSlot (const juce::Image& image, juce::Point<int> at, brum::Skin skin, int slot, const char* what)
    {
        const auto seen = image.getPixelAt (at.x, at.y);
        const auto wanted = brum::getPalette (skin)[slot];
        EXPECT_TRUE (colourNear (seen, wanted)) << what << ": " << describe (seen) << ", slot " << slot << " is "
                                                << describe (wanted);
        for (const auto stock : stockColours)
            EXPECT_FALSE (colourNear (seen, stock)) << what << " is still in the stock colours";
    }
};

TEST_F (SkinnedWindows, SaveDialogListNameFieldAndBodyInEachSkin)
{
    for (const auto skin : { brum::Skin::Noche, brum::Skin::Tavo })
    {
        SCOPED_TRACE (skin == brum::Skin::Noche ? "NOCHE" : "TAVO");
        openIn (skin);
        editor->savePreset();
        auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (dialog, nullptr);
        auto* list = findInside<juce::FileListComponent> (*dialog);
        auto* name = findInside<juce::TextEditor> (*dialog);
        ASSERT_NE (list, nullptr);
        ASSERT_NE (name, nullptr);

        const auto image = dialog->createComponentSnapshot (dialog->getLocalBounds());
        // The presets folder is empty: the list's lower part is its background.
        const auto listArea = dialog->getLocalArea (list, list->getLocalBounds());
        expectSlot (image, { listArea.getCentreX(), listArea.getBottom() - 6 }, skin, 3, "the file list");
        const auto nameArea = dialog->getLocalArea (name, name->getLocalBounds());
        expectSlot (image, { nameArea.getRight() - 6, nameArea.getCentreY() }, skin, 3, "the name field");
        expectSlot (image, { 3, dialog->getHeight() / 2 }, skin, 1, "the dialog");
        closeEditor();
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

// The shell's window gives up its own background colour, so its frame and
// title bar draw from the editor's look, which the skin menu refills.
TEST_F (SkinnedWindows, ShellTitleBarAndFrameFollowTheSkinMenu)
{
    openIn (brum::Skin::Noche);
    juce::DocumentWindow window ("TAVO BRUM", juce::Colours::teal, juce::DocumentWindow::allButtons, false);
    window.removeColour (juce::ResizableWindow::backgroundColourId);
    window.setSize (1008, 778);

    struct Step
    {
        int menuId;
        brum::Skin skin;
    };
    for (const auto step : { Step { 2, brum::Skin::Tavo }, Step { 1, brum::Skin::Noche } })
    {
        editor->answerViewMenu (step.menuId);
        SCOPED_TRACE (step.skin == brum::Skin::Noche ? "NOCHE" : "TAVO");
        const auto bar = paintOn (juce::Colours::magenta, 1008, 26, [&] (juce::Graphics& g) {
            window.getLookAndFeel().drawDocumentWindowTitleBar (window, g, 1008, 26, 80, 850, nullptr, false);
        });
        expectSlot (bar, { 300, 13 }, step.skin, 3, "the title bar");
        EXPECT_EQ (window.getBackgroundColour(), brum::getPalette (step.skin)[0]);
        EXPECT_EQ (window.findColour (juce::DocumentWindow::textColourId), brum::getPalette (step.skin)[8]);
    }
}
} // namespace
} // namespace tavo::test
