#include "tests/support/EditorFixture.h"
#include "tests/support/PeerMouse.h"

namespace tavo::test
{
namespace
{
namespace param = tavo::brum::param;

// A dialog's content with a list that can take the focus, as the device
// settings have.
struct DialogContent : juce::Component
{
    DialogContent()
    {
        list.addItem ("JACK", 1);
        list.setSelectedId (1, juce::dontSendNotification);
        addAndMakeVisible (list);
        setSize (300, 200);
        list.setBounds (20, 20, 200, 24);
    }

    juce::ComboBox list;
};

// The window as the shell makes it: a frame with an Options button above the
// editor. The button takes the keyboard focus when clicked (as JUCE's buttons
// do) and opens its menu on the press; the menu's one item opens a dialog
// window of its own, as Audio/MIDI Settings does.
class ShellLikeFrame : public juce::Component
{
public:
    explicit ShellLikeFrame (juce::Component& editor)
    {
        setWantsKeyboardFocus (true); // as a top-level window does
        options.setTriggeredOnMouseDown (true);
        options.onClick = [this] { showOptions(); };
        addAndMakeVisible (options);
        addAndMakeVisible (editor);
        editor.setTopLeftPosition (0, titleHeight);
        setSize (editor.getWidth(), editor.getHeight() + titleHeight);
        options.setBounds (8, 6, 60, titleHeight - 8);
    }

    juce::TextButton options { "Options" };
    juce::Component::SafePointer<juce::DialogWindow> dialog;

private:
    static constexpr int titleHeight = 26;

    void showOptions()
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Settings...");
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (options),
                            [safe = SafePointer<ShellLikeFrame> (this)] (int result)
                            {
                                if (safe != nullptr && result == 1)
                                    safe->openDialog();
                            });
    }

    void openDialog()
    {
        juce::DialogWindow::LaunchOptions o;
        auto content = std::make_unique<DialogContent>();
        o.content.setOwned (content.release());
        o.dialogTitle = "Settings";
        o.escapeKeyTriggersCloseButton = true;
        o.useNativeTitleBar = true;
        o.resizable = false;
        dialog = o.launchAsync();
    }
};

enum class Closing
{
    menuByEscape,
    dialogByEscape,
    dialogByCloseButton
};

struct CloseCase
{
    const char* name;
    Closing closing;
};

std::ostream& operator<< (std::ostream& out, const CloseCase& c)
{
    return out << c.name;
}

// The editor in the shell-like frame, on the screen with the keys.
class ShellFrameKeys : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        frame = std::make_unique<ShellLikeFrame> (*editor);
        mouse = std::make_unique<PeerMouse> (*frame);
        ASSERT_TRUE (mouse->ready());
        frame->toFront (true);
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        mouse.reset();
        frame.reset();
        EditorFixture::TearDown();
    }

    juce::ComponentPeer& framePeer() { return *frame->getPeer(); }

    // The window holds the display's keyboard focus and, inside it, the editor
    // has it: the keys the display sends reach the editor.
    bool editorGetsTheKeys() { return framePeer().isFocused() && editor->hasKeyboardFocus (true); }

    static int modals() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    static void press (juce::ComponentPeer& peer, const juce::KeyPress& key) { peer.handleKeyPress (key); }

    // A DECAY change as an undo step of its own; returns DECAY before it.
    float changeDecay()
    {
        startHistoryHere();
        const float before = plain (param::decay);
        processor->undoManager.beginNewTransaction();
        setPlain (param::decay, 12.0f);
        processor->apvts.copyState();
        EXPECT_NE (plain (param::decay), before);
        return before;
    }

    static juce::KeyPress ctrlZ() { return juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0); }

    std::unique_ptr<ShellLikeFrame> frame;
    std::unique_ptr<PeerMouse> mouse;
};

class KeysAfterMenus : public ShellFrameKeys, public ::testing::WithParamInterface<CloseCase>
{
};

// The display's focus event hands the focus to the frame, and the frame's
// Options button takes it on a click; a key that comes before the focus
// moves on (the very next event) still reaches the editor, which then holds
// the keys.
TEST_F (ShellFrameKeys, AKeyThatReachesTheFrameGoesIntoTheEditor)
{
    ASSERT_TRUE (pumpMessagesUntil ([this] { return editorGetsTheKeys(); })) << "the editor never had the keys";

    for (auto* holder : { static_cast<juce::Component*> (frame.get()), static_cast<juce::Component*> (&frame->options) })
    {
        SCOPED_TRACE (holder == frame.get() ? "the frame holds the focus" : "the Options button holds the focus");
        const float before = changeDecay();
        holder->grabKeyboardFocus();
        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), holder);

        press (framePeer(), ctrlZ());
        EXPECT_EQ (plain (param::decay), before) << "ctrl+Z did not undo";
        EXPECT_TRUE (editor->hasKeyboardFocus (true));
        ASSERT_TRUE (pumpMessagesUntil ([this] { return editorGetsTheKeys(); }));
    }

    // Keys the editor has no use for are not sent round again.
    press (framePeer(), juce::KeyPress ('q'));
    EXPECT_TRUE (editor->hasKeyboardFocus (true));
}

// A menu or dialog of the shell, opened from its Options button and closed by
// Esc or the dialog's close button, leaves the keys with the editor: ctrl+Z
// then undoes the last step without a click.
TEST_P (KeysAfterMenus, CtrlZReachesTheEditorAfterTheShellsMenuOrDialogCloses)
{
    const auto closing = GetParam().closing;
    ASSERT_TRUE (pumpMessagesUntil ([this] { return editorGetsTheKeys(); })) << "the editor never had the keys";

    const float before = changeDecay();

    mouse->click (frame->options);
    ASSERT_TRUE (pumpMessagesUntil ([] { return modals() == 1; })) << "no menu opened";
    pump (100); // the focus change reaches its listeners after the press

    if (closing == Closing::menuByEscape)
    {
        press (framePeer(), juce::KeyPress (juce::KeyPress::escapeKey));
    }
    else
    {
        press (framePeer(), juce::KeyPress (juce::KeyPress::downKey));
        press (framePeer(), juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpMessagesUntil ([this]
                                        {
                                            return frame->dialog != nullptr && frame->dialog->getPeer() != nullptr
                                                   && frame->dialog->getPeer()->isFocused();
                                        }))
            << "the dialog did not open or take the focus";
        if (closing == Closing::dialogByEscape)
            press (*frame->dialog->getPeer(), juce::KeyPress (juce::KeyPress::escapeKey));
        else
            frame->dialog->getPeer()->handleUserClosingWindow();
    }
    ASSERT_TRUE (pumpMessagesUntil ([] { return modals() == 0; })) << "the menu or dialog stayed open";

    EXPECT_TRUE (pumpMessagesUntil ([this] { return editorGetsTheKeys(); }, 3000))
        << "focus left on " << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                                    ? juce::Component::getCurrentlyFocusedComponent()->getName()
                                    : juce::String ("nothing"))
        << ", window focused: " << framePeer().isFocused();

    press (framePeer(), ctrlZ());
    EXPECT_EQ (plain (param::decay), before) << "ctrl+Z did not undo";
}

INSTANTIATE_TEST_SUITE_P (Editor, KeysAfterMenus,
                          ::testing::Values (CloseCase { "MenuClosedByEscape", Closing::menuByEscape },
                                             CloseCase { "DialogClosedByEscape", Closing::dialogByEscape },
                                             CloseCase { "DialogClosedByItsCloseButton", Closing::dialogByCloseButton }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace
} // namespace tavo::test
