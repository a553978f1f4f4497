#pragma once

#include <juce_core/juce_core.h>

namespace tavo
{
// Numbers in text from outside, read the way the framework reads them
// (leading blanks skipped, the longest number at the start taken, 0 when
// there is none) but defined for every text: the framework's own reader
// overflows a signed integer on an exponent such as "1e3999999999".
// A number beyond double's range reads as an infinity, one too small as 0;
// "nan" and "inf" read as themselves (finiteOr decides what they become).
double readNumber (const juce::String& text);

// A whole number: blanks, an optional sign, decimal digits; anything after
// them is ignored, no digits read as 0. Beyond the range of int64 it
// saturates instead of wrapping.
juce::int64 readWholeNumber (const juce::String& text);

// readWholeNumber clamped into low .. high.
int readWholeNumber (const juce::String& text, int low, int high);
} // namespace tavo
