/*
 * Rolls a new sound and lets the amount slide between it and the sound before. A roll leaves a
 * blend with both ends in the processor, along with a session holding the original and the rolled
 * sound: values, preset name and shores. The start, live and end calls frame one drag of the
 * amount as a single undo step and do nothing without a blend. Switching to the original or back
 * drops the blend, so the amount then rests until the next roll. This state belongs to the
 * processor and outlives the editor.
 */
#include "editor/TavoBrumEditor.h"

#include "common/Utf8.h"
#include "engine/FactoryPresets.h"
#include "engine/RandomRoll.h"

// The RANDOM panel's work on the processor's RANDOM record and live roll.
// Every change is a named undo step; a step that would hold nothing is not
// left waiting, or its name would label the next unrelated change.

namespace
{
namespace param = tavo::brum::param;
using Held = TavoBrumProcessor::Held;

// VAIVÉN is left out: this list rolls the sound of a single shore, and the ferry's settings are
// rolled once for all of them.
const juce::StringArray soundModules { "CLOUD", "WIND", "LIGHT", "RAIN", "STORM", "SHAPE", "MIXER" };

// The limits belong to the word above them: 0.25 is already MILD, 0.5 BOLD and 0.8 WILD.
juce::String amountWord (float amount)
{
    if (amount < 0.25f)
        return "SUBTLE";
    if (amount < 0.5f)
        return "MILD";
    if (amount < 0.8f)
        return "BOLD";
    return "WILD";
}

// An opened step that nothing went into gives up its name.
void dropEmptyStep (juce::UndoManager& um)
{
    // Starting again replaces the waiting name with an empty one. It adds no blank step to the
    // history, since the undo manager creates a step only when an action arrives.
    if (um.getNumActionsInCurrentTransaction() <= 0)
        um.beginNewTransaction();
}

// New shores B .. H and new ferry settings, written into both ends of the
// blend so the amount never scales them.
void rollVaiven (TavoBrumProcessor& proc, TavoBrumProcessor::RollBlend& blend, TavoBrumProcessor::Shores& shores,
                 const tavo::brum::ParamValues& before, float amount)
{
    auto& random = proc.random;
    const float q = juce::jlimit (0.0f, 1.0f, amount);
    const auto& presets = tavo::brum::getFactoryPresets();
    const char letters[] = "ABCDEFGH";

    // Starts at 1 because shore A is the knobs. The letters cover eight shores, so a longer array
    // would need more of them.
    for (size_t j = 1; j < shores.size(); ++j)
    {
        TavoBrumProcessor::Shore shore;
        // The chance of a factory preset is 0 up to an amount of 0.55, then 0.2 at 0.8 and 0.3 at
        // 1.
        if (q > 0.55f && random.nextFloat() < (q - 0.4f) * 0.5f)
        {
            // The first preset is never drawn: with 41 presets the index runs from 1 to 40. At
            // least two must exist, as nextInt needs a positive limit.
            const auto& preset = presets[(size_t) (1 + random.nextInt ((int) presets.size() - 1))];
            shore.name = preset.name;
            shore.values = preset.values;
        }
        else
        {
            shore.name = juce::String ("RANDOM ") + letters[j];
            shore.values = before;
            tavo::brum::rollRandom (shore.values, soundModules, q, random);
        }
        // The performance settings of a shore are those of the knobs.
        shore.values[param::freeze] = before[param::freeze];
        // This overwrites whatever the roll or the preset put into the rows from mix to the last
        // one.
        for (int i = param::mix; i < tavo::brum::numParams; ++i)
            shore.values[(size_t) i] = before[(size_t) i];
        shores[j] = shore;
    }

    const auto put = [&blend] (int index, float value)
    {
        blend.from[(size_t) index] = value;
        blend.to[(size_t) index] = value;
    };
    // The choice widens with the amount: routes 0 to 1 at 0, routes 0 to 6 at 1.
    put (param::vaivenRoute, (float) std::min (random.nextInt (juce::roundToInt (5.0f * q) + 2), 6));
    put (param::vaivenPad, random.nextFloat() < 0.5f ? 1.0f : 0.0f);
    put (param::vaivenPos, random.nextFloat());
    put (param::vaivenPadX, random.nextFloat());
    put (param::vaivenPadY, random.nextFloat());
    put (param::vaivenCrossing, (float) random.nextInt (9));
    put (param::vaivenTide, random.nextFloat() < 0.55f + 0.35f * q ? 1.0f : 0.0f);
    // Above 0.6 the rate may be anything from 0 to 8; below that it stays within 2 to 5.
    put (param::vaivenTideRate, (float) (q > 0.6f ? random.nextInt (9) : 2 + random.nextInt (4)));
    put (param::vaivenTideShape, (float) random.nextInt (4));
    put (param::vaivenOn, 1.0f);
}
} // namespace

void TavoBrumEditor::randomRoll (const juce::StringArray& parts, float amount)
{
    auto& session = proc.randomSession;
    const auto before = currentValues();

    // Repeated rolls lead back to the sound before the first of them.
    if (! session.original.has_value() || session.showingOriginal)
    {
        // Also taken anew while the original is showing, because what stands then, later edits
        // included, is the user's own sound. Values, name and shores are kept together since
        // ORIGINAL puts back all three.
        session.original = before;
        session.originalHeld = Held { proc.presetName, proc.factoryIndex };
        session.originalShores = proc.shores;
    }

    TavoBrumProcessor::RollBlend blend;
    blend.from = blend.to = blend.written = before;
    // Rolled at full strength whatever the amount, so the amount can move later without a new
    // roll.
    tavo::brum::rollRandom (blend.to, parts, 1.0f, proc.random);
    // From 0.02 to just under 0.98, so an amount of 0 lies below every threshold and 1 above every
    // one.
    for (auto& threshold : blend.thresholds)
        threshold = 0.02f + 0.96f * proc.random.nextFloat();

    auto shores = proc.shores;
    const bool vaiven = parts.contains (tavo::utf8 ("VAIVÉN"));
    if (vaiven)
        rollVaiven (proc, blend, shores, before, amount);

    // Stored only after rollVaiven has written into both ends, and before blendLive, which is
    // given nothing but the amount.
    proc.rollBlend = blend;

    const auto keys = parts.joinIntoString (" ");
    proc.apvts.copyState(); // a knob change still waiting belongs to the step before
    proc.undoManager.beginNewTransaction (
        tavo::brum::ui::HistoryPanel::name ("RANDOM  " + keys + "  (" + amountWord (amount) + ")"));
    proc.blendLive (amount);
    proc.swapShoresInStep (shores);
    dropEmptyStep (proc.undoManager);

    // Read back from the parameters, as blend.to holds the full roll and not what this amount made
    // of it.
    session.rolled = currentValues();
    session.rolledHeld = Held { proc.presetName, proc.factoryIndex };
    session.rolledShores = proc.shores;
    session.showingOriginal = false;

    if (randomDock != nullptr)
    {
        randomDock->label = "RANDOM  " + keys
                            + (vaiven ? "   (NEW SHORES B .. H AND A NEW FERRY; MIX, DRY, OUT, HIELO, TEMPO NEVER CHANGE)"
                                      : "   AMOUNT IS LIVE: DRAG IT, ALL THE WAY LEFT IS YOURS BACK");
        randomDock->setOriginal (true, false);
        randomDock->repaint();
    }
}

void TavoBrumEditor::randomAmountStart()
{
    if (! proc.rollBlend.has_value())
        return;
    proc.apvts.copyState();
    // Opened without a name, because the percentage is known only when the drag ends.
    proc.undoManager.beginNewTransaction();
}

void TavoBrumEditor::randomAmountLive (float amount)
{
    if (proc.rollBlend.has_value())
        proc.blendLive (amount);
}

void TavoBrumEditor::randomAmountEnd (float amount)
{
    if (! proc.rollBlend.has_value())
        return;

    const int n = juce::roundToInt (100.0f * amount);
    const bool yoursBack = amount <= 0.001f;

    auto& um = proc.undoManager;
    // Brings in the last knob changes before the actions are counted, so that they fall into this
    // step.
    proc.apvts.copyState();
    if (um.getNumActionsInCurrentTransaction() > 0)
        um.setCurrentTransactionName (tavo::brum::ui::HistoryPanel::name (
            "RANDOM AMOUNT  " + juce::String (n) + "%" + (yoursBack ? "  (YOURS BACK)" : "")));

    auto& session = proc.randomSession;
    // Updated so that BACK TO RANDOM returns to the amount last chosen, not to the first result of
    // the roll.
    session.rolled = currentValues();
    session.rolledHeld = Held { proc.presetName, proc.factoryIndex };
    session.rolledShores = proc.shores;

    if (randomDock != nullptr)
    {
        randomDock->label = "RANDOM  AMOUNT " + juce::String (n) + "%"
                            + (yoursBack ? "  (YOURS BACK)" : "  (ALL THE WAY LEFT: YOURS BACK)");
        randomDock->repaint();
    }
}

void TavoBrumEditor::randomOriginal()
{
    auto& session = proc.randomSession;
    if (session.original.has_value())
    {
        // Otherwise a later move of the amount would write the old blend over the sound being put
        // back.
        proc.rollBlend.reset();
        const Held previous { proc.presetName, proc.factoryIndex };
        proc.apvts.copyState();

        if (session.showingOriginal)
        {
            // The original is not recorded again here, so knob changes made while it was showing
            // do not become part of it.
            proc.setValues (session.rolled, tavo::brum::ui::HistoryPanel::name ("BACK TO RANDOM"));
            proc.swapShoresInStep (session.rolledShores);
            proc.presetName = session.rolledHeld.name;
            proc.factoryIndex = session.rolledHeld.factory;
        }
        else
        {
            // Taken before the original replaces it, so edits made by hand since the roll come
            // back with it.
            session.rolled = currentValues();
            session.rolledHeld = previous;
            session.rolledShores = proc.shores;
            proc.setValues (*session.original, tavo::brum::ui::HistoryPanel::name ("ORIGINAL"));
            proc.swapShoresInStep (session.originalShores);
            if (session.originalHeld.has_value())
            {
                proc.presetName = session.originalHeld->name;
                proc.factoryIndex = session.originalHeld->factory;
            }
        }
        // Receives the old name and index, which is why they were copied before either branch
        // changed them; with this, undo covers the preset name as well as the values.
        proc.addHeldStep (previous);
        session.showingOriginal = ! session.showingOriginal;
    }

    if (randomDock != nullptr)
    {
        randomDock->setOriginal (session.original.has_value(), session.showingOriginal);
        randomDock->label = session.showingOriginal ? "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED" : "BACK TO THE ROLL";
        randomDock->repaint();
    }
}
