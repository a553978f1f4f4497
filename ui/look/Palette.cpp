/*
 * Keeps the current skin as one changeable value and turns a skin into its palette. Painters go
 * through both at each paint, so a new skin written through currentSkin() shows at the next
 * repaint. Each palette is built on its first request and lives until the program ends, which
 * keeps the returned references valid.
 */
#include "ui/look/Palette.h"

namespace tavo::brum
{
Skin& currentSkin()
{
    // Constant-initialised: NOCHE holds before any static constructor runs.
    static Skin skin = Skin::Noche;
    return skin;
}

namespace
{
// The position in the list is the slot number that painters use, so reordering the colours changes
// every control that reads them.
Palette makePalette (std::array<juce::uint32, 12> argb, bool headingFace)
{
    Palette p;
    for (size_t i = 0; i < argb.size(); ++i)
        p.colours[i] = juce::Colour (argb[i]);
    p.headingFace = headingFace;
    return p;
}
} // namespace

const Palette& getPalette (Skin skin)
{
    if (skin == Skin::Noche)
    {
        static const Palette spacePalette = makePalette ({ 0xff151a21, 0xff1b2129, 0xff2f3946, 0xff10141a,
                                                           0xff222a34, 0xff4b5868, 0xff2a3340, 0xff7d8b99,
                                                           0xffdfe4e8, 0xff9cc4d0, 0xffdcc58e, 0xffc7a25e },
                                                         true);
        return spacePalette;
    }

    static const Palette tavoPalette = makePalette ({ 0xff1a1917, 0xff1f1e1b, 0xff35342f, 0xff131211,
                                                      0xff242320, 0xff504f49, 0xff2e2d29, 0xff77756b,
                                                      0xffe4e2da, 0xff9fb8bf, 0xffd2b77a, 0xffc9a35a },
                                                    false);
    return tavoPalette;
}
} // namespace tavo::brum
