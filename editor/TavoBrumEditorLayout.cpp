#include "editor/TavoBrumEditor.h"

#include "common/Utf8.h"

namespace
{
using Box = juce::Rectangle<int>;
namespace param = tavo::brum::param;

struct Place
{
    int index; // parameter row of the control
    Box bounds;
};

// The module panels, in the order of the module zones (THE CLOUD .. VAIVÉN).
constexpr std::array<std::array<int, 4>, 8> moduleBoxes { {
    { 24, 64, 600, 404 },   // THE CLOUD
    { 636, 64, 340, 92 },   // WIND
    { 636, 164, 340, 96 },  // LIGHT
    { 636, 268, 340, 104 }, // RAIN
    { 636, 380, 340, 88 },  // STORM
    { 24, 476, 190, 244 },  // SHAPE
    { 222, 476, 402, 244 }, // THE MIXER
    { 636, 476, 340, 244 }, // VAIVÉN
} };

// Controls whose place never changes.
const std::vector<Place>& fixedPlaces()
{
    static const std::vector<Place> places {
        // THE CLOUD, below the cloud view
        { param::spaceType, { 38, 374, 92, 24 } },
        { param::preSync, { 38, 404, 92, 24 } },
        { param::preDelay, { 146, 370, 50, 50 } },
        { param::size, { 208, 370, 50, 50 } },
        { param::decay, { 270, 370, 50, 50 } },
        { param::diffusion, { 332, 370, 50, 50 } },
        { param::cold, { 394, 370, 50, 50 } },
        { param::ground, { 456, 370, 50, 50 } },
        { param::freeze, { 514, 380, 96, 34 } },
        // WIND, LIGHT, RAIN, STORM
        { param::windOn, { 650, 106, 70, 24 } },
        { param::windRate, { 747, 98, 40, 40 } },
        { param::windDepth, { 825, 98, 40, 40 } },
        { param::drift, { 903, 98, 40, 40 } },
        { param::lightOn, { 650, 206, 70, 24 } },
        { param::lightPitch, { 728, 206, 80, 24 } },
        { param::lightAmount, { 834, 198, 40, 40 } },
        { param::lightTone, { 906, 198, 40, 40 } },
        { param::rainOn, { 650, 310, 70, 24 } },
        { param::rainPitch, { 728, 310, 80, 24 } },
        { param::rainDensity, { 822, 302, 40, 40 } },
        { param::rainSize, { 870, 302, 40, 40 } },
        { param::rainSpread, { 918, 302, 40, 40 } },
        { param::stormOn, { 650, 422, 70, 24 } },
        { param::drive, { 766, 414, 40, 40 } },
        { param::thunder, { 883, 414, 40, 40 } },
        // SHAPE and THE MIXER
        { param::shapeOn, { 38, 512, 70, 24 } },
        { param::bloom, { 44, 548, 46, 46 } },
        { param::duck, { 130, 548, 46, 46 } },
        { param::gateOn, { 38, 624, 62, 24 } },
        { param::gateLength, { 108, 624, 92, 24 } },
        { param::tempo, { 44, 662, 36, 36 } },
        { param::mix, { 240, 522, 62, 62 } },
        { param::dryOn, { 244, 616, 54, 24 } },
        { param::mixLock, { 244, 646, 54, 24 } },
        { param::early, { 322, 512, 30, 160 } },
        { param::cloudLevel, { 368, 512, 30, 160 } },
        { param::rainLevel, { 414, 512, 30, 160 } },
        { param::thunderLevel, { 460, 512, 30, 160 } },
        { param::lowCut, { 512, 514, 42, 42 } },
        { param::highCut, { 570, 514, 42, 42 } },
        { param::width, { 512, 608, 42, 42 } },
        { param::output, { 570, 608, 42, 42 } },
        // VAIVÉN, the same in both arrangements
        { param::vaivenOn, { 650, 512, 84, 24 } },
        { param::vaivenRoute, { 742, 512, 96, 24 } },
        { param::vaivenPad, { 846, 512, 48, 24 } },
    };
    return places;
}

// VAIVÉN with the shores on a line.
const std::vector<Place>& shorePlaces()
{
    static const std::vector<Place> places {
        { param::vaivenPos, { 654, 610, 40, 40 } },
        { param::vaivenCrossing, { 710, 618, 86, 24 } },
        { param::vaivenTide, { 808, 618, 56, 24 } },
        { param::vaivenTideRate, { 870, 618, 92, 24 } },
        { param::vaivenTideShape, { 870, 648, 92, 24 } },
    };
    return places;
}

// VAIVÉN with the shores on a pad; these lie over the strip, in this order.
const std::vector<Place>& padPlaces()
{
    static const std::vector<Place> places {
        { param::vaivenPadX, { 650, 678, 132, 18 } },
        { param::vaivenPadY, { 784, 544, 18, 132 } },
        { param::vaivenCrossing, { 810, 632, 70, 22 } },
        { param::vaivenTide, { 886, 632, 76, 22 } },
        { param::vaivenTideRate, { 810, 658, 74, 22 } },
        { param::vaivenTideShape, { 888, 658, 74, 22 } },
    };
    return places;
}

const Box shoreStrip { 650, 546, 312, 52 };
const Box padStrip { 650, 544, 312, 132 };
const Box keepBox { 910, 512, 52, 24 };
const Box historyBox { 656, 64, 320, 400 };
const Box padPanelBox { 150, 420, 700, 300 };

// A dock spans the left column and ends at y 720; each row of chips, and the
// quick-set keys, add 30 units upward.
Box dockBounds (const tavo::brum::ui::RandomDock& dock)
{
    const int n = dock.chipCount();
    const int perRow = std::min (n, 7);
    const int rows = (n + perRow - 1) / std::max (perRow, 1);
    const int extra = 30 * rows + (dock.quickCount() == 0 ? 0 : 30);
    return { 24, 604 - extra, 600, 116 + extra };
}
} // namespace

// The width of the two-word logo in the heading font of the current skin.
static int logoWidth()
{
    const auto font = tavo::brum::LookAndFeel::heading (24.0f);
    const float h = font.getHeight();
    return (int) (font.getStringWidthFloat ("TAVO") + 0.45f * h + font.getStringWidthFloat ("BRUM"));
}

void TavoBrumEditor::layoutContent()
{
    const int L = logoWidth();

    // Header: the preset group follows the logo; the keys on the right are fixed.
    thanksSpot.setBounds (20, 12, L + 8, 32);
    prevKey.setBounds (L + 38, 16, 24, 26);
    presetKey.setBounds (prevKey.getRight() + 26, 14, 200, 30);
    nextKey.setBounds (presetKey.getRight() + 2, 16, 24, 26);
    saveKey.setBounds (nextKey.getRight() + 8, 17, 46, 24);

    int x = 768;
    for (auto* key : std::initializer_list<juce::Component*> { &randomKey, &undoKey, &redoKey, &historyKey, &resetKey,
                                                                &padKey, &midiKey })
    {
        key->setBounds (x, 16, 26, 26);
        x += 26;
    }
    skinKey.setBounds (951, 16, 26, 26);

    for (size_t i = 0; i < moduleBoxes.size(); ++i)
        moduleAreas[i] = { moduleBoxes[i][0], moduleBoxes[i][1], moduleBoxes[i][2], moduleBoxes[i][3] };

    cloudView.setBounds (36, 96, 576, 262);
    for (const auto& place : fixedPlaces())
        controlOf (place.index).setBounds (place.bounds);

    tempoKnob.setEnabled (proc.wrapperType == juce::AudioProcessor::wrapperType_Standalone);

    // VAIVÉN: PAD is read once, and every decision below uses that reading.
    const bool pad = proc.rawValues[param::vaivenPad]->load() > 0.5f;
    padLayout = pad;
    keepKey.setBounds (keepBox);
    vaivenRouteBox.setVisible (! pad);
    vaivenPosKnob.setVisible (! pad);
    vaivenPadXKnob.setVisible (pad);
    vaivenPadYKnob.setVisible (pad);

    if (pad)
    {
        vaivenStrip.setBounds (padStrip);
        for (const auto& place : padPlaces())
            controlOf (place.index).setBounds (place.bounds);
        for (const auto& place : padPlaces())
            controlOf (place.index).toFront (false);
    }
    else
    {
        vaivenStrip.setBounds (shoreStrip);
        for (const auto& place : shorePlaces())
            controlOf (place.index).setBounds (place.bounds);
    }

    // Open panels stay above every control, also those the pad layout
    // brought to front.
    if (randomDock != nullptr)
        randomDock->setBounds (dockBounds (*randomDock));
    if (resetPanel != nullptr)
        resetPanel->setBounds (dockBounds (*resetPanel));
    if (historyPanel != nullptr)
        historyPanel->setBounds (historyBox);
    if (padPanel != nullptr)
        padPanel->setBounds (padPanelBox);
    for (juce::Component* panel : { (juce::Component*) randomDock.get(), (juce::Component*) resetPanel.get(),
                                    (juce::Component*) historyPanel.get(), (juce::Component*) padPanel.get(),
                                    (juce::Component*) &thanksPage })
        if (panel != nullptr && panel->isVisible() && panel->getParentComponent() == &content)
            panel->toFront (false);
}
