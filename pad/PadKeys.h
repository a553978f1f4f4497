#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace tavo::pad
{
// The PAD child and its property names, made once; shared by the files of
// tavo::pad::Engine and by the processor's restore, which keeps these only.
struct PadKeys
{
    const juce::Identifier pad { "PAD" };
    const juce::Identifier on { "on" }, corners { "corners" }, hold { "hold" }, drive { "drive" };
    const juce::Identifier shape { "shape" }, rate { "rate" }, size { "size" }, templateName { "template" };
    std::array<juce::Identifier, 4> t, c, d;

    PadKeys()
    {
        for (size_t slot = 0; slot < 4; ++slot)
        {
            t[slot] = "t" + juce::String ((int) slot);
            c[slot] = "c" + juce::String ((int) slot);
            d[slot] = "d" + juce::String ((int) slot);
        }
    }

    // The key of that name, or none when the pad has no such setting.
    const juce::Identifier* find (const juce::String& name) const
    {
        for (const auto* key : { &on, &corners, &hold, &drive, &shape, &rate, &size, &templateName })
            if (key->toString() == name)
                return key;
        for (const auto* table : { &t, &c, &d })
            for (const auto& key : *table)
                if (key.toString() == name)
                    return &key;
        return nullptr;
    }
};

inline const PadKeys& padKeys()
{
    static const PadKeys instance;
    return instance;
}
} // namespace tavo::pad
