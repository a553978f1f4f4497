#include "common/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace tavo
{
namespace
{
std::string_view afterBlanks (const juce::String& text)
{
    std::string_view s (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto first = s.find_first_not_of (" \t\r\n");
    return first == std::string_view::npos ? std::string_view() : s.substr (first);
}
} // namespace

double readNumber (const juce::String& text)
{
    auto s = afterBlanks (text);
    bool negative = false;
    if (! s.empty() && (s.front() == '+' || s.front() == '-'))
    {
        negative = s.front() == '-';
        s.remove_prefix (1);
    }
    // from_chars takes no sign of its own in front of "+": one sign only.
    if (! s.empty() && (s.front() == '+' || s.front() == '-'))
        return 0.0;

    double value = 0.0;
    const auto [end, error] = std::from_chars (s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (error == std::errc::invalid_argument)
        return 0.0;
    if (error == std::errc::result_out_of_range)
    {
        // Too large or too small for a double: an exponent with a minus, or a
        // plain fraction, was too small; anything else too large.
        const std::string_view number (s.data(), (size_t) (end - s.data()));
        const auto e = number.find_first_of ("eE");
        const bool tiny = e != std::string_view::npos ? (e + 1 < number.size() && number[e + 1] == '-')
                                                      : (number.front() == '0' || number.front() == '.');
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

juce::int64 readWholeNumber (const juce::String& text)
{
    auto s = afterBlanks (text);
    const bool negative = ! s.empty() && s.front() == '-';
    if (negative)
        s.remove_prefix (1);

    // Counted as unsigned, so the most negative int64 is reachable and
    // nothing overflows on the way.
    constexpr auto maxPositive = (juce::uint64) std::numeric_limits<juce::int64>::max();
    const juce::uint64 limit = negative ? maxPositive + 1 : maxPositive;
    juce::uint64 magnitude = 0;
    for (const char c : s)
    {
        if (c < '0' || c > '9')
            break;
        const auto digit = (juce::uint64) (c - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (! negative)
        return (juce::int64) magnitude;
    return magnitude == maxPositive + 1 ? std::numeric_limits<juce::int64>::min() : -(juce::int64) magnitude;
}

int readWholeNumber (const juce::String& text, int low, int high)
{
    return (int) juce::jlimit ((juce::int64) low, (juce::int64) high, readWholeNumber (text));
}
} // namespace tavo
