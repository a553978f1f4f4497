/*
 * Keeps one table that ties each parameter to the editor member that shows it, and builds and
 * finds the controls from that table. buildControls() walks the rows in order and hands each
 * member to the factory its row names. controlOf() searches the same rows to turn a parameter
 * index back into its control. The table holds pointers to members rather than pointers to
 * controls, so it belongs to no single editor, and each method binds a row to its own editor
 * through this. A row's factory and the type of its member must agree, since buildControls() picks
 * the member's type from the factory.
 */
#include "editor/TavoBrumEditor.h"

#include "common/Utf8.h"

// The 52 parameter controls in the order they are made (which is also their
// order among Content's children): parameter row, member, factory, caption or
// switch text, "side" or "style", tooltip.
const std::vector<TavoBrumEditor::RosterRow>& TavoBrumEditor::roster()
{
    using E = TavoBrumEditor;
    namespace P = tavo::brum::param;
    // The letter in a row has to match the type of its member: C goes with a Box, K and F with a
    // Slider, T with a Switch. The compiler does not check the pair, because the member field
    // accepts all three pointer types. A wrong pair, such as T beside a Slider, builds and then
    // throws std::bad_variant_access when buildControls() reaches the row.
    constexpr auto C = Factory::Choice;
    constexpr auto K = Factory::Knob;
    constexpr auto T = Factory::Toggle;
    // Knobs and faders are both Sliders, so the member's type alone cannot tell them apart; this
    // value decides which factory gets the Slider.
    constexpr auto F = Factory::Fader;

    // Built on the first call and kept until the program ends, so several editors can share it.
    // Empty strings fill the columns that a row's factory is not given, or a caption that is meant
    // to be blank, as for PAD X. Long tooltips are adjacent literals that the compiler joins with
    // nothing between them: each piece needs its own space at the end, and a lost comma between
    // two columns would merge them into one string.
    static const std::vector<RosterRow> rows {
        { P::spaceType, &E::spaceTypeBox, C, "", "",
          "TYPE: the cloud's kind of space. HALL, ROOM, PLATE, SPRING, SHIMMER (an octave climbing in it), CLOUD (no "
          "walls, slow smeared vapour). The same choices as every TAVO product's SPACE" },
        { P::preSync, &E::preSyncBox, C, "", "",
          "ALTITUDE SYNC: FREE = the ALTITUDE knob in ms; or the pre-delay in time with the song (1/64 .. 1/2)" },
        { P::preDelay, &E::preDelayKnob, K, "ALTITUDE", "text",
          "ALTITUDE: how far the sound rises before it meets the cloud (pre-delay, 0 .. 1000 ms). With SYNC it follows "
          "the song" },
        { P::size, &E::sizeKnob, K, "BODY", "text", "BODY: how big the cloud is, from a closet to the whole sky" },
        { P::decay, &E::decayKnob, K, "DECAY", "roll",
          "DECAY: how long the cloud holds the sound (the time it takes to fall 60 dB), 0.2 s .. 60 s" },
        { P::diffusion, &E::diffusionKnob, K, "DENSITY", "text",
          "DENSITY: how thick the vapour is. Low: you hear the walls and echoes; high: smooth from the first moment" },
        { P::cold, &E::coldKnob, K, "COLD", "text",
          "COLD: above this the top end dies fast. Low: a dark, wintry cloud; high: bright air" },
        { P::ground, &E::groundKnob, K, "GROUND", "text",
          "GROUND: how long the low end lasts against DECAY (x 0.25 .. x 2). Above 1 the bass hangs on" },
        { P::freeze, &E::freezeSwitch, T, "HIELO", "roll",
          "HIELO: the cloud turns to ice and holds what is in it, forever; what you play now stays dry over it. Press "
          "again (or Esc) and the cloud fades at DECAY. No preset turns it on or off" },
        { P::windOn, &E::windOnSwitch, T, "WIND", "roll",
          "WIND: on / off (OFF keeps every setting; the cloud stands still)" },
        { P::windRate, &E::windRateKnob, K, "RATE", "roll", "WIND RATE: how fast the cloud moves, 0.02 .. 6 Hz" },
        { P::windDepth, &E::windDepthKnob, K, "DEPTH", "roll",
          "WIND DEPTH: how far it moves. A breath at the bottom; seasick at the top" },
        { P::drift, &E::driftKnob, K, "DRIFT", "roll",
          "DRIFT: every part of the cloud wanders on its own slow path, so it is never the same twice" },
        { P::lightOn, &E::lightOnSwitch, T, "LIGHT", "light",
          "LIGHT: on / off (OFF keeps every setting). Light through the cloud: an interval climbing (or falling) in the "
          "tail" },
        { P::lightPitch, &E::lightPitchBox, C, "", "",
          "LIGHT PITCH: the interval the light climbs: +12, +7, +5, +19, +24, or down -12, -24, or both ways" },
        { P::lightAmount, &E::lightAmountKnob, K, "AMOUNT", "light",
          "LIGHT AMOUNT: how much comes back each time round. High: it keeps climbing" },
        { P::lightTone, &E::lightToneKnob, K, "TONE", "light", "LIGHT TONE: dark to bright light" },
        { P::rainOn, &E::rainOnSwitch, T, "RAIN", "roll",
          "RAIN: on / off (OFF keeps every setting). Drops of the cloud, taken from its last two seconds, pitched and "
          "scattered" },
        { P::rainPitch, &E::rainPitchBox, C, "", "",
          "DROP PITCH: AS IT IS, an octave up or down, FIFTHS, a SCALE, or SCATTER (anywhere within an octave)" },
        { P::rainDensity, &E::rainDensityKnob, K, "DENSITY", "roll", "RAIN DENSITY: from a few drops to a downpour" },
        { P::rainSize, &E::rainSizeKnob, K, "SIZE", "roll",
          "DROP SIZE: 5 ms (static on a roof) .. 250 ms (long grains)" },
        { P::rainSpread, &E::rainSpreadKnob, K, "SPREAD", "roll",
          "RAIN SPREAD: how wide the drops fall, from the middle to both edges" },
        { P::stormOn, &E::stormOnSwitch, T, "STORM", "roll",
          "STORM: on / off (OFF keeps every setting). Grit inside the cloud and thunder under it" },
        { P::drive, &E::driveKnob, K, "DRIVE", "roll",
          "DRIVE: the cloud saturated inside itself, so it grows grit and keeps it" },
        { P::thunder, &E::thunderKnob, K, "THUNDER", "roll",
          "THUNDER: the cloud's low end an octave lower, rolling under it" },
        { P::shapeOn, &E::shapeOnSwitch, T, "SHAPE", "roll", "SHAPE: on / off (OFF keeps every setting)" },
        { P::bloom, &E::bloomKnob, K, "BLOOM", "roll",
          "BLOOM: after a pause, the cloud forms slowly as you play again (0 .. 4 s)" },
        { P::duck, &E::duckKnob, K, "DUCK", "roll", "DUCK: the cloud steps back while you play and fills the gaps" },
        { P::gateOn, &E::gateOnSwitch, T, "GATE", "roll",
          "GATE: the cloud is cut LENGTH after each hit, in time with the song" },
        { P::gateLength, &E::gateLengthBox, C, "", "", "GATE LENGTH: 1/16 .. 1 BAR after the hit" },
        { P::tempo, &E::tempoKnob, K, "TEMPO", "text", "TEMPO: the app's own clock (in a DAW, BRUM follows the song)" },
        { P::mix, &E::mixKnob, K, "MIX", "text",
          "MIX: the dry against the cloud. At 50 % both are full; past it the dry goes down" },
        { P::dryOn, &E::dryOnSwitch, T, "DRY", "pill",
          "DRY: on / off. OFF = only the cloud (for a return track: SEND presets do this)" },
        { P::mixLock, &E::mixLockSwitch, T, "LOCK", "pill",
          "MIX LOCK: on = loading a preset leaves THE MIXER as it is (MIX, DRY, the faders, the cuts, WIDTH, OUT), so "
          "your levels stay put while you browse. OFF = each preset brings its own mixer" },
        { P::early, &E::earlyFader, F, "EARLY", "", "EARLY: the first walls, before the cloud" },
        { P::cloudLevel, &E::cloudLevelFader, F, "CLOUD", "", "CLOUD: the tail itself" },
        { P::rainLevel, &E::rainLevelFader, F, "RAIN", "", "RAIN: the drops (with RAIN on)" },
        { P::thunderLevel, &E::thunderLevelFader, F, "THUNDER", "", "THUNDER: the rumble under it (with STORM on)" },
        { P::lowCut, &E::lowCutKnob, K, "LOW CUT", "text",
          "LOW CUT: the cloud's lowest end taken away (the dry is untouched)" },
        { P::highCut, &E::highCutKnob, K, "HIGH CUT", "text",
          "HIGH CUT: the cloud's top end taken away (the dry is untouched)" },
        { P::width, &E::widthKnob, K, "WIDTH", "text", "WIDTH: the cloud from mono (0) to extra wide (200 %)" },
        { P::output, &E::outputKnob, K, "OUT", "text", "OUT: the level of everything that leaves BRUM" },
        { P::vaivenOn, &E::vaivenOnSwitch, T, "VAIVÉN", "roll",
          "VAIVÉN: ON = the sound crosses between SHORES (A is the knobs now, B .. H are presets you took). THE MIXER "
          "never crosses: it stays on your knobs. OFF = the knobs alone; the shores stay" },
        { P::vaivenRoute, &E::vaivenRouteBox, C, "", "",
          "ROUTE: how many shores the ferry visits, in order (A, B, C ...)" },
        { P::vaivenCrossing, &E::vaivenCrossingBox, C, "", "",
          "CROSSING: how long one shore-to-shore trip takes when you send the ferry. CUT = at once" },
        { P::vaivenTide, &E::vaivenTideSwitch, T, "TIDE", "roll",
          "TIDE: the ferry crosses on its own, locked to the song (so every bounce is the same)" },
        { P::vaivenTideRate, &E::vaivenTideRateBox, C, "", "", "TIDE RATE: how long one tide takes" },
        { P::vaivenTideShape, &E::vaivenTideShapeBox, C, "", "",
          "TIDE SHAPE: SINE = always crossing, out and back. RAMP = out, then a cut back to A. STEP = a cut to each "
          "shore. HOLD = waits at each shore, then crosses" },
        { P::vaivenPad, &E::vaivenPadSwitch, T, "PAD", "pill",
          "PAD: the shores on a square instead of a line. Corners W (the knobs), X (B), Y (C), Z (D): drag the puck and "
          "the sound blends between all four. TIDE carries the puck: SINE a circle, RAMP a figure 8, STEP each corner, "
          "HOLD around the corners" },
        { P::vaivenPadX, &E::vaivenPadXKnob, K, "", "text",
          "PAD X: the puck toward X (and Z). MIDI-learn it to play the pad from your controller" },
        { P::vaivenPadY, &E::vaivenPadYKnob, K, "", "text",
          "PAD Y: the puck toward Y (and Z). MIDI-learn it to play the pad from your controller" },
        { P::vaivenPos, &E::vaivenPosKnob, K, "FERRY", "roll",
          "VAIVÉN: where the ferry goes, from shore A to the last shore of the route. It gets there in CROSSING time" },
    };
    // The reference stays valid after the call because the table is static, so callers can loop
    // over it without a copy.
    return rows;
}

// Finds the control by the index stored in the row, not by the row's position, so reordering the
// table changes the order of creation but not the answer here. If two rows had the same index, the
// first would win.
juce::Component& TavoBrumEditor::controlOf (int index)
{
    // std::visit needs one return type for all three kinds of member pointer. The explicit
    // juce::Component& provides it, and it also makes the lambda return the editor's own control
    // by reference.
    for (const auto& row : roster())
        if (row.index == index)
            return std::visit ([this] (auto member) -> juce::Component& { return this->*member; }, row.member);

    // An index without a row, such as -1, stops here in a debug build. A release build carries on
    // and returns content, so the caller gets a valid reference that is not a parameter control.
    jassertfalse; // every row 0 .. 51 has one control
    return content;
}

// Step 15 of construction: every parameter control through its factory, in
// roster order; PAD X and PAD Y then become linear sliders.
void TavoBrumEditor::buildControls()
{
    for (const auto& row : roster())
    {
        // Some captions and tooltips hold letters outside ASCII, as VAIVÉN does, so both go
        // through tavo::utf8 before they become juce text.
        const auto text = tavo::utf8 (row.text);
        const auto tooltip = tavo::utf8 (row.tooltip);
        // The property words are plain ASCII ("text", "roll", "light", "pill"), so they need no
        // decoding.
        const juce::String property (row.property);

        // There is no default case: a new Factory value without a case here would pass through and
        // leave its control unbuilt.
        switch (row.factory)
        {
            // A choice is given neither caption nor property, so text put in those columns of a C
            // row would have no effect.
            case Factory::Choice: choice (this->*std::get<Box TavoBrumEditor::*> (row.member), row.index, tooltip); break;
            // The windRate row, for example, becomes knob (windRateKnob, P::windRate, "RATE", its
            // tooltip, "roll").
            case Factory::Knob: knob (this->*std::get<Slider TavoBrumEditor::*> (row.member), row.index, text, tooltip, property); break;
            // The property column is not passed on for faders, which is why the four F rows leave
            // it empty.
            case Factory::Fader: fader (this->*std::get<Slider TavoBrumEditor::*> (row.member), row.index, text, tooltip); break;
            case Factory::Toggle:
            {
                auto& button = this->*std::get<Switch TavoBrumEditor::*> (row.member);
                button.setButtonText (text); // the text a switch is built with
                // toggle() takes no caption argument, so the button's text has to be set
                // separately.
                toggle (button, row.index, tooltip, property);
                break;
            }
        }

        // Both PAD knobs come from the same factory as the round ones, so the style is changed
        // after the switch, where it has the last word. X slides left to right and Y up and down,
        // like the axes of the pad.
        if (row.index == tavo::brum::param::vaivenPadX)
            vaivenPadXKnob.setSliderStyle (juce::Slider::LinearHorizontal);
        if (row.index == tavo::brum::param::vaivenPadY)
            vaivenPadYKnob.setSliderStyle (juce::Slider::LinearVertical);
    }
}
