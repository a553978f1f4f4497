#include "editor/TavoBrumEditor.h"

namespace
{
// Holds the status text with one unit to spare above and below.
const juce::Rectangle<int> statusStrip { 200, 48, 600, 15 };
} // namespace

void TavoBrumEditor::say (const juce::String& text)
{
    status = text;
    statusTime = juce::Time::getMillisecondCounter();
    content.repaint (statusStrip);
}

std::function<void (const juce::String&)> TavoBrumEditor::sayLater()
{
    return [safe = juce::Component::SafePointer<TavoBrumEditor> (this)] (const juce::String& text)
    {
        if (safe != nullptr)
            safe->say (text);
    };
}

// Reports clear themselves a little after five seconds, except the one that
// asks for a controller while a MIDI learn waits.
void TavoBrumEditor::clearStaleStatus()
{
    if (status.isEmpty() || proc.midiMap->learnTarget.load() >= 0)
        return;

    if (juce::Time::getMillisecondCounter() - statusTime >= 5001u)
    {
        status.clear();
        content.repaint (statusStrip);
    }
}

// What is heard when it is fresh, else the knobs: TYPE, DECAY and BODY.
juce::String TavoBrumEditor::cloudCaption() const
{
    const auto valueOf = [this] (int index)
    {
        const bool fresh = juce::Time::getMillisecondCounter() - proc.heardTimeMs.load() <= 399u;
        const float heard = proc.heardValues[(size_t) index].load();
        return fresh && std::isfinite (heard) ? heard : proc.rawValues[(size_t) index]->load();
    };

    const float type = valueOf (tavo::brum::param::spaceType);
    const float decay = valueOf (tavo::brum::param::decay);
    const float body = valueOf (tavo::brum::param::size);

    const auto& types = tavo::brum::getParamSpec (tavo::brum::param::spaceType).choices;
    const int typeIndex = (int) type;
    const auto typeName = type >= 0.0f && typeIndex < types.size() ? types[typeIndex] : juce::String();
    auto* decayParam = proc.params[(size_t) tavo::brum::param::decay];

    return typeName + "   DECAY " + decayParam->getText (decayParam->convertTo0to1 (decay), 12) + "   BODY "
           + juce::String (juce::roundToInt (body * 100.0f));
}
