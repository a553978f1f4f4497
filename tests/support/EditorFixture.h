#pragma once

#include "editor/TavoBrumEditor.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TavoBrumEditorProbe.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavo::test
{
// A standalone processor and its editor, as the application's shell builds
// them, with HOME in a temporary folder so the editor's settings file is the
// test's own.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the editor's settings file ("~/.config/Quillmoor/TAVO BRUM.settings")
    // with the given VALUE entries; call before openEditor.
    void writeSettings (const juce::StringPairArray& values);
    void openEditor();
    void closeEditor();

    // Flushes the tree's pending undo records and clears the history, so the
    // next step a test makes is the first one.
    void startHistoryHere();

    // Plain value of parameter `index`, and a host write of one.
    float plain (int index) const;
    void setPlain (int index, float value);

    // One audio block, which publishes the heard values.
    void runBlock();

    // The canvas painted into an image at scale 1.
    juce::Image paintContent();

    // Runs the message loop for about `ms` milliseconds (asynchronous updates,
    // callAsync, callAfterDelay). JUCE is built without modal loops, so this
    // drives the Linux message queue the way the dispatch loop does. A test
    // that needs a state waits for it with pumpMessagesUntil instead.
    static void pump (int ms);

    // A mouse event on `target` at its centre, with the given modifiers.
    static juce::MouseEvent mouseOn (juce::Component& target, juce::ModifierKeys mods = {});

    juce::Component& control (int index) { return TavoBrumEditorProbe::control (*editor, index); }
    TavoBrumEditor::Content& content() { return TavoBrumEditorProbe::content (*editor); }

    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<TavoBrumProcessor> processor;
    std::unique_ptr<TavoBrumEditor> editor;
    juce::AudioBuffer<float> buffer { 2, 512 };
};
} // namespace tavo::test
