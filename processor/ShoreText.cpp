#include "processor/ShoreText.h"

#include "common/Finite.h"
#include "common/NumberText.h"
#include "engine/ModuleGroups.h"

#include <array>
#include <charconv>
#include <string>

namespace tavo::vaiven
{
namespace
{
// Six significant digits in the C locale's general form (0.5, 7500, 12.3457,
// 1e-05), so the text reads the same on every machine. The float is widened
// first: the float nearest 0.3 is written "0.3" and reads back as itself.
// Written without a stream: the session watch builds this text on every tick.
void appendShoreNumber (std::string& text, float value)
{
    std::array<char, 32> digits {};
    const auto end = std::to_chars (digits.data(), digits.data() + digits.size(), static_cast<double> (value),
                                     std::chars_format::general, 6)
                         .ptr;
    text.append (digits.data(), end);
}
} // namespace

bool isStoredInShore (int index)
{
    return index != brum::param::freeze && ! brum::isInModule (index, brum::Module::vaiven);
}

juce::String shoreValuesText (const brum::ParamValues& values)
{
    std::string text;
    text.reserve (1024);
    for (int i = 0; i < brum::numParams; ++i)
        if (isStoredInShore (i))
        {
            if (! text.empty())
                text += ' ';
            text += brum::getParamSpec (i).id.toRawUTF8();
            text += '=';
            appendShoreNumber (text, values[(size_t) i]);
        }
    return juce::String (juce::CharPointer_UTF8 (text.c_str()));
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
