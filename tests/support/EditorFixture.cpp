/*
 * Sets up a processor for each test and lets the test drive it and its editor by hand. SetUp stops
 * short of creating the editor, so that writeSettings can put its file in place before openEditor.
 * From there a test changes parameters, runs blocks and pumps messages on its own thread, and
 * TearDown takes everything apart in reverse order.
 */
#include "tests/support/EditorFixture.h"

#include "editor/CreateEditor.h"

#include "tests/support/ProcessorFixture.h"

namespace tavo::test
{
void EditorFixture::pump (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    // The body runs before the clock is checked, so even pump (0) tries to dispatch one message.
    do
    {
        // Sleeping only on an empty queue clears a backlog without delay and keeps an idle wait
        // from spinning.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

void EditorFixture::SetUp()
{
    home = std::make_unique<TemporaryHome>();
    TavoBrumProcessor::editorMaker = createTavoBrumEditor; // as the application does
    processor = makeStandaloneProcessor();
    processor->setPlayConfigDetails (2, 2, 48000.0, buffer.getNumSamples());
    processor->prepareToPlay (48000.0, buffer.getNumSamples());
}

void EditorFixture::TearDown()
{
    // The editor refers to the processor, so it has to go first.
    closeEditor();
    processor->releaseResources();
    processor.reset();
    home.reset();
}

void EditorFixture::writeSettings (const juce::StringPairArray& values)
{
    juce::PropertiesFile file (TavoBrumEditor::settingsOptions());
    for (const auto& key : values.getAllKeys())
        file.setValue (key, values[key]);
    // A failed assertion leaves only this function; the calling test carries on.
    ASSERT_TRUE (file.saveIfNeeded());
}

void EditorFixture::openEditor()
{
    editor.reset (dynamic_cast<TavoBrumEditor*> (processor->createEditor()));
    ASSERT_NE (editor, nullptr);
}

void EditorFixture::closeEditor()
{
    editor.reset();
}

void EditorFixture::startHistoryHere()
{
    processor->apvts.copyState();
    processor->undoManager.clearUndoHistory();
}

float EditorFixture::plain (int index) const
{
    auto* p = processor->params[(size_t) index];
    return p->convertFrom0to1 (p->getValue());
}

void EditorFixture::setPlain (int index, float value)
{
    auto* p = processor->params[(size_t) index];
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 (value));
    p->endChangeGesture();
}

void EditorFixture::runBlock()
{
    // The block is processed in place, so without clearing, the last output would become the next
    // input.
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
}

juce::Image EditorFixture::paintContent()
{
    auto& c = content();
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

juce::MouseEvent EditorFixture::mouseOn (juce::Component& target, juce::ModifierKeys mods)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The press and current positions are both the centre in the target's own coordinates: (20,
    // 10) for a 40 x 20 component.
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &target, &target, now, centre, now, 1, false };
}
} // namespace tavo::test
