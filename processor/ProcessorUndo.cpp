#include "processor/TavoBrumProcessor.h"

#include "common/Finite.h"
#include "engine/FactoryPresets.h"
#include "engine/ModuleGroups.h"
#include "ui/stepnames/HistoryPanel.h"

#include <cmath>

using tavo::brum::ParamValues;
using tavo::brum::numParams;
namespace param = tavo::brum::param;
using tavo::brum::Module;

namespace
{
// Program changes smaller than this are not worth a gesture or an undo entry.
constexpr float minChange = 1.0e-6f;

// A NaN difference counts as none, so a NaN never reaches a parameter.
bool differs (float a, float b)
{
    return std::abs (a - b) > minChange;
}

ParamValues liveValues (const TavoBrumProcessor& p)
{
    ParamValues v {};
    for (size_t i = 0; i < (size_t) numParams; ++i)
        v[i] = tavo::finiteOr (p.rawValues[i]->load(), tavo::brum::getParamSpec ((int) i).def);
    return v;
}

// One change gesture per parameter, so hosts and the undo history see a
// program change like a hand on the knob; inside a gesture another writer
// (the pad) holds open, the write only joins it.
void writeParameter (TavoBrumProcessor& p, size_t index, float plain)
{
    auto& parameter = *p.params[index];
    p.gestures.begin (parameter);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
    p.gestures.end (parameter);
}

void writeChanged (TavoBrumProcessor& p, const ParamValues& current, const ParamValues& wanted)
{
    for (size_t i = 0; i < (size_t) numParams; ++i)
        if (differs (wanted[i], current[i]))
            writeParameter (p, i, wanted[i]);
}

// A whole set of values replaces what a touch of the pad started from: the
// touch ends first, so that letting go springs back nothing the set replaced
// and the pad's next move starts from the new values.
void endPadTouch (TavoBrumProcessor& p)
{
    if (p.padEngine != nullptr)
        p.padEngine->endTouch();
}

// The tree takes parameter values over only when flushed, which copyState does;
// without it the changes would land in whichever step is open at the next timer tick.
void recordInCurrentStep (TavoBrumProcessor& p)
{
    p.apvts.copyState();
}

void keepLive (ParamValues& v, const ParamValues& live, const tavo::brum::ModuleGroup& group)
{
    for (int i = group.first; i <= group.last; ++i)
        v[(size_t) i] = live[(size_t) i];
}

bool sameShores (const TavoBrumProcessor::Shores& a, const TavoBrumProcessor::Shores& b)
{
    for (size_t k = 0; k < a.size(); ++k)
    {
        if (a[k].has_value() != b[k].has_value())
            return false;
        if (! a[k].has_value())
            continue;
        if (a[k]->name != b[k]->name)
            return false;
        for (size_t i = 0; i < (size_t) numParams; ++i)
            if (! (a[k]->values[i] == b[k]->values[i]))
                return false;
    }
    return true;
}

// One exchange of the eight shore slots, as its own action in the open step.
struct ShoresSwap : juce::UndoableAction
{
    ShoresSwap (TavoBrumProcessor& p, const TavoBrumProcessor::Shores& b, const TavoBrumProcessor::Shores& a)
        : processor (&p), before (b), after (a) {}

    bool perform() override
    {
        processor->putShores (after);
        return true;
    }

    bool undo() override
    {
        processor->putShores (before);
        return true;
    }

    TavoBrumProcessor* processor;
    TavoBrumProcessor::Shores before;
    TavoBrumProcessor::Shores after;
};

bool anyShoreFilled (const TavoBrumProcessor::Shores& shores)
{
    for (const auto& slot : shores)
        if (slot.has_value())
            return true;
    return false;
}

const juce::String shoresKey ("SHORES");
} // namespace

void TavoBrumProcessor::setValues (const ParamValues& wanted, const juce::String& stepName)
{
    endPadTouch (*this);
    undoManager.beginNewTransaction (stepName);
    writeChanged (*this, liveValues (*this), wanted);
    recordInCurrentStep (*this);
}

void TavoBrumProcessor::loadFactoryPreset (int index)
{
    const auto& presets = tavo::brum::getFactoryPresets();
    if (index < 0 || index >= (int) presets.size())
        return;

    const Held before { presetName, factoryIndex };
    const auto& preset = presets[(size_t) index];
    const auto live = liveValues (*this);
    auto v = preset.values;

    // A preset changes the sound, not the performance: TEMPO and MIX LOCK always
    // stay; HIELO and the rest of VAIVÉN stay too, except that INIT puts them back.
    if (preset.category != "INIT")
    {
        v[param::freeze] = live[param::freeze];
        keepLive (v, live, tavo::brum::moduleGroup (Module::vaiven));
    }
    v[param::tempo] = live[param::tempo];
    v[param::mixLock] = live[param::mixLock];
    if (tavo::brum::isOn (live[param::mixLock]))
        keepLive (v, live, tavo::brum::moduleGroup (Module::mixer));

    setValues (v, tavo::brum::ui::HistoryPanel::name ("PRESET  " + preset.name));
    presetName = preset.name;
    factoryIndex = index;
    addHeldStep (before);
    endRandomSession();
}

void TavoBrumProcessor::toggleFreeze()
{
    const bool turnOn = rawValues[param::freeze]->load() < 0.5f;
    undoManager.beginNewTransaction (tavo::brum::ui::HistoryPanel::name (turnOn ? "HIELO  ON" : "HIELO  OFF"));
    writeParameter (*this, param::freeze, turnOn ? 1.0f : 0.0f);
    recordInCurrentStep (*this);
}

void TavoBrumProcessor::addHeldStep (const Held& before)
{
    struct HeldSwap : juce::UndoableAction
    {
        HeldSwap (TavoBrumProcessor& p, const Held& b, const Held& a)
            : processor (&p), before (b), after (a) {}

        bool perform() override
        {
            // The caller has already made the change the first time.
            if (first)
                first = false;
            else
                put (after);
            return true;
        }

        bool undo() override
        {
            put (before);
            return true;
        }

        void put (const Held& held)
        {
            processor->presetName = held.name;
            processor->factoryIndex = held.factory;
        }

        TavoBrumProcessor* processor;
        Held before;
        Held after;
        bool first = true;
    };

    undoManager.perform (new HeldSwap (*this, before, Held { presetName, factoryIndex }));
}

void TavoBrumProcessor::swapShoresInStep (const Shores& wanted)
{
    if (sameShores (shores, wanted))
        return;
    undoManager.perform (new ShoresSwap (*this, shores, wanted));
}

juce::StringArray TavoBrumProcessor::applyReset (const juce::StringArray& keys)
{
    rollBlend.reset();

    // VAIVÉN is no part of RESET: its rows keep their values.
    auto v = liveValues (*this);
    for (const auto& group : tavo::brum::moduleGroups)
        if (group.module != Module::vaiven && keys.contains (group.keyText()))
            for (int i = group.first; i <= group.last; ++i)
                v[(size_t) i] = tavo::brum::getParamSpec (i).def;

    const bool emptyShores = keys.contains (shoresKey) && anyShoreFilled (shores);

    juce::StringArray applied;
    for (const auto& key : keys)
        if (key != shoresKey || emptyShores)
            applied.add (key);
    if (applied.isEmpty())
        return applied;

    setValues (v, tavo::brum::ui::HistoryPanel::name ("RESET  " + applied.joinIntoString (" ")));

    if (emptyShores)
    {
        undoManager.perform (new ShoresSwap (*this, shores, Shores {}));
    }

    // Parts already at their defaults change nothing: no name is left waiting
    // for the next change that opens no step of its own.
    if (undoManager.getNumActionsInCurrentTransaction() <= 0)
        undoManager.beginNewTransaction();
    return applied;
}

void TavoBrumProcessor::blendLive (float amount)
{
    if (! rollBlend.has_value())
        return;

    endPadTouch (*this);
    auto& blend = *rollBlend;
    const auto current = liveValues (*this);

    // A value moved by hand since the last blend keeps the hand's value.
    for (size_t k = 0; k < (size_t) numParams; ++k)
        if (differs (current[k], blend.written[k]))
            blend.from[k] = blend.to[k] = current[k];

    const float a = juce::jlimit (0.0f, 1.0f, amount);
    const bool atEnd = a == 0.0f || a == 1.0f;

    ParamValues out {};
    for (size_t k = 0; k < (size_t) numParams; ++k)
    {
        const float from = blend.from[k];
        const float to = blend.to[k];

        if (from == to)
            out[k] = from;
        else if (tavo::brum::getParamSpec ((int) k).kind != tavo::brum::ParamKind::Real)
            out[k] = blend.thresholds[k] < a ? to : from;
        else if (atEnd)
            out[k] = a == 1.0f ? to : from;
        else
        {
            // Interpolate in the knob's own skewed travel, so half way on the
            // slider is half way on the knob.
            const auto& range = tavo::brum::getParamRange ((int) k);
            const float nf = range.convertTo0to1 (from);
            const float nt = range.convertTo0to1 (to);
            out[k] = range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, nf + (nt - nf) * a));
        }
    }

    writeChanged (*this, current, out);
    recordInCurrentStep (*this);
    blend.written = liveValues (*this);
}

void TavoBrumProcessor::endRandomSession()
{
    randomSession.original.reset();
    randomSession.showingOriginal = false;
    rollBlend.reset();
}
