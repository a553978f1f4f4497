#include "processor/ShoreText.h"

#include "common/Finite.h"
#include "common/NumberText.h"
#include "engine/ModuleGroups.h"

#include <locale>
#include <sstream>

namespace tavo::vaiven
{
namespace
{
// Six significant digits in the C locale's general form (0.5, 7500, 12.3457,
// 1e-05), so the text reads the same on every machine. The float is widened
// first: the float nearest 0.3 is written "0.3" and reads back as itself.
juce::String shoreNumber (float value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out.precision (6);
    out << static_cast<double> (value);
    return juce::String (out.str());
}
} // namespace

bool isStoredInShore (int index)
{
    return index != brum::param::freeze && ! brum::isInModule (index, brum::Module::vaiven);
}

juce::String shoreValuesText (const brum::ParamValues& values)
{
    juce::StringArray pairs;
    for (int i = 0; i < brum::numParams; ++i)
        if (isStoredInShore (i))
            pairs.add (brum::getParamSpec (i).id + "=" + shoreNumber (values[(size_t) i]));
    return pairs.joinIntoString (" ");
}

brum::ParamValues shoreValuesFromText (const juce::String& text)
{
    auto values = brum::getDefaultValues();

    for (const auto& piece : juce::StringArray::fromTokens (text, " ", {}))
    {
        const auto row = brum::findParamRow (piece.upToFirstOccurrenceOf ("=", false, false));
        if (row < 0)
            continue;

        const auto& spec = brum::getParamSpec (row);
        const auto number = piece.containsChar ('=') ? readNumber (piece.fromFirstOccurrenceOf ("=", false, false))
                                                      : 0.0;
        values[(size_t) row] = juce::jlimit (spec.min, spec.max, finiteOr (number, spec.def));
    }
    return values;
}
} // namespace tavo::vaiven
