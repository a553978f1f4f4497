#pragma once

#include "ui/render/KeptWords.h"

namespace tavo::test
{
// Reaches the kept glyphs' private state for tests.
struct KeptGlyphsProbe
{
    // Whether the last words shown were laid in from kept characters.
    static bool keeps (const tavo::brum::render::KeptGlyphs& k) { return k.even && k.fits; }
};
} // namespace tavo::test
