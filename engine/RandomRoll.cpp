#include "engine/RandomRoll.h"

#include "engine/ModuleGroups.h"

#include <cmath>

namespace tavo::brum
{
namespace
{
// One step of a real parameter, taken in the row's skewed normalised range so
// that a step feels the same size anywhere on the knob. Reaches at most
// ±0.12 of the travel at amount 0 and the whole travel at amount 1.
float nudge (float value, int index, float amount, juce::Random& random)
{
    const auto& spec = getParamSpec (index);
    const auto& range = getParamRange (index);

    const float s = range.convertTo0to1 (juce::jlimit (spec.min, spec.max, value));
    const float u = random.nextFloat();
    const float d = juce::jlimit (0.0f, 1.0f, s + (0.88f * amount + 0.12f) * (2.0f * u - 1.0f));
    const float result = range.convertFrom0to1 (d);

    return spec.kind == ParamKind::Real ? result : std::round (result);
}

void nudgeAt (ParamValues& values, int index, float amount, juce::Random& random)
{
    auto& value = values[(size_t) index];
    value = nudge (value, index, amount, random);
}

void flip (ParamValues& values, int index, float chance, juce::Random& random)
{
    auto& value = values[(size_t) index];
    if (chance > random.nextFloat())
        value = value > 0.5f ? 0.0f : 1.0f;
}

bool picked (const juce::StringArray& keys, Module module)
{
    return keys.contains (moduleGroup (module).keyText());
}

void repick (ParamValues& values, int index, float chance, juce::Random& random)
{
    if (random.nextFloat() <= chance)
        values[(size_t) index] = (float) random.nextInt ((int) getParamSpec (index).max + 1);
}
} // namespace

void rollRandom (ParamValues& values, const juce::StringArray& keys, float amount, juce::Random& random)
{
    if (keys.isEmpty())
        return;

    // A non-finite amount would turn every step into NaN: it rolls like 0.
    const float a = juce::jlimit (0.0f, 1.0f, std::isfinite (amount) ? amount : 0.0f);
    const float pick = 0.7f * a + 0.3f;
    const float lightRain = 0.35f * a + 0.25f;
    const float stormShape = 0.3f * a + 0.2f;

    auto& v = values;
    auto& r = random;

    if (picked (keys, Module::cloud))
    {
        repick (v, param::spaceType, pick, r);
        nudgeAt (v, param::preDelay, a, r);

        // Synced pre-delay is rare; otherwise it falls back to free half the time.
        // Two draws either way, so later draws do not depend on the branch.
        auto& sync = v[param::preSync];
        if (r.nextFloat() < 0.15f * a)
            sync = (float) (1 + r.nextInt (6));
        else if (r.nextFloat() < 0.5f)
            sync = 0.0f;

        nudgeAt (v, param::size, a, r);
        // Very long tails only for wild rolls.
        v[param::decay] = juce::jmin (nudge (v[param::decay], param::decay, a, r), a <= 0.7f ? 20.0f : 60.0f);
        // A thin network rings metallic.
        v[param::diffusion] = juce::jmax (nudge (v[param::diffusion], param::diffusion, a, r), 0.3f);
        nudgeAt (v, param::cold, a, r);
        nudgeAt (v, param::ground, a, r);
    }

    if (picked (keys, Module::wind))
    {
        flip (v, param::windOn, 0.2f * a, r);
        nudgeAt (v, param::windRate, a, r);
        nudgeAt (v, param::windDepth, 0.8f * a, r);
        nudgeAt (v, param::drift, a, r);
    }

    if (picked (keys, Module::light))
    {
        flip (v, param::lightOn, lightRain, r);
        repick (v, param::lightPitch, pick, r);
        // Above this the shimmer feeds on itself and screams.
        v[param::lightAmount] = juce::jmin (nudge (v[param::lightAmount], param::lightAmount, a, r), 0.85f);
        nudgeAt (v, param::lightTone, a, r);
    }

    if (picked (keys, Module::rain))
    {
        flip (v, param::rainOn, lightRain, r);
        nudgeAt (v, param::rainDensity, a, r);
        nudgeAt (v, param::rainSize, a, r);
        repick (v, param::rainPitch, pick, r);
        nudgeAt (v, param::rainSpread, a, r);
    }

    if (picked (keys, Module::storm))
    {
        flip (v, param::stormOn, stormShape, r);
        nudgeAt (v, param::drive, a, r);
        nudgeAt (v, param::thunder, a, r);
    }

    if (picked (keys, Module::shape))
    {
        flip (v, param::shapeOn, stormShape, r);
        nudgeAt (v, param::bloom, a, r);
        nudgeAt (v, param::duck, a, r);
        flip (v, param::gateOn, 0.25f * a, r);
        repick (v, param::gateLength, pick, r);
    }

    if (picked (keys, Module::mixer))
    {
        // MIX, DRY and OUT are the player's: the roll leaves them.
        const auto& mixer = moduleGroup (Module::mixer);
        for (int i = mixer.first; i <= mixer.last; ++i)
            if (i != param::mix && i != param::dryOn && i != param::output)
                nudgeAt (v, i, 0.7f * a, r);
        // The cloud never disappears from the mix.
        v[param::cloudLevel] = juce::jmax (v[param::cloudLevel], 0.35f);
    }
}
} // namespace tavo::brum
