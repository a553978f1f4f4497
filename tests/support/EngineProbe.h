#pragma once

#include "engine/Engine.h"

#include <type_traits>
#include <utility>

namespace tavo::test
{
// Reaches the private state of tavo::brum::Engine for tests; each accessor keeps the
// constness of the object it is given.
struct EngineProbe
{
    // The blockers' and filters' states as the flat arrays tests index: [side], [2 * side + stage].
    template <typename Stage>
    struct OutputStates
    {
        Stage* stage;
        auto& operator[] (int i) const
        {
            if constexpr (std::is_same_v<std::remove_const_t<Stage>, brum::dsp::StereoDcBlocker>)
                return side (stage->out, i);
            else
                return side ((i & 1) == 0 ? stage->s1 : stage->s2, i / 2);
        }

        template <typename Pair>
        static auto& side (Pair& pair, int i)
        {
            using Float = std::conditional_t<std::is_const_v<Pair>, const float, float>;
            return reinterpret_cast<Float*> (&pair)[i];
        }
    };
    template <typename T> static auto dcOut (T& owner) { return OutputStates<std::remove_reference_t<decltype (owner.output.dcBlocker)>> { &owner.output.dcBlocker }; }
    template <typename T> static auto& diffusers (T& owner) { return owner.input.diffusers; }
    template <typename T> static auto& drops (T& owner) { return owner.rain.drops; }
    template <typename T> static auto& duckGain (T& owner) { return owner.output.duckGain; }
    template <typename T> static auto& early (T& owner) { return owner.input.early; }
    template <typename T> static auto& earlyDiffusers (T& owner) { return owner.input.earlyDiffusers; }
    template <typename T> static auto& firstBlock (T& owner) { return owner.firstBlock; }
    template <typename T> static auto& gateGain (T& owner) { return owner.output.gateGain; }
    template <typename T> static auto& gateHold (T& owner) { return owner.output.gateHold; }
    template <typename T> static auto highCutState (T& owner) { return OutputStates<std::remove_reference_t<decltype (owner.output.highCutFilter)>> { &owner.output.highCutFilter }; }
    template <typename T> static auto& inputLevel (T& owner) { return owner.inputLevel; }
    template <typename T> static auto& lightFilter (T& owner) { return owner.light.lightFilter; }
    template <typename T> static auto& lightLevel (T& owner) { return owner.light.lightLevel; }
    template <typename T> static auto& lineTargets (T& owner) { return owner.settingsCaches[(size_t) owner.playing].settings.lineTarget; }
    template <typename T> static auto& lines (T& owner) { return owner.cloud.lines; }
    // The lines' per-sample state between blocks, side by side.
    template <typename T> static auto& lineStates (T& owner) { return owner.cloud.state; }
    template <typename T> static auto& preDelay (T& owner) { return owner.input.preDelay; }
    template <typename T> static auto& quietCount (T& owner) { return owner.input.quietCount; }
    template <typename T> static auto& rainFeed (T& owner) { return owner.rain.rainFeed; }
    template <typename T> static auto& rainRings (T& owner) { return owner.rain.rainRings; }
    template <typename T> static auto& sampleRate (T& owner) { return owner.sampleRate; }
    template <typename T> static auto& shifters (T& owner) { return owner.light.shifters; }
    template <typename T> static auto& sizeSmoothed (T& owner) { return owner.cloud.sizeSmoothed; }
    template <typename T> static auto& spawnCount (T& owner) { return owner.rain.spawnCount; }
    template <typename T> static auto& spawns (T& owner) { return owner.rain.spawns; }
    template <typename T> static auto& swell (T& owner) { return owner.input.swell; }
    template <typename T> static auto& tail (T& owner) { return owner.cloud.tail; }
    template <typename T> static auto& tankGain (T& owner) { return owner.cloud.tankGain; }
    template <typename T> static auto& thunderLevel (T& owner) { return owner.storm.thunderLevel; }
    template <typename T> static auto& thunderSub (T& owner) { return owner.storm.thunderSub; }
    template <typename T> static auto& windPhase (T& owner) { return owner.cloud.windPhase; }
    // Set to false, the next block works its settings out anew.
    template <typename T> static auto& settingsKept (T& owner) { return owner.settingsCaches[(size_t) owner.playing].valid; }
    // Which of the two sets of settings the last block played with.
    template <typename T> static auto& settingsPlaying (T& owner) { return owner.playing; }
    // Set to false, the settings worked out ahead (or played before) are dropped.
    template <typename T> static auto& settingsAheadKept (T& owner) { return owner.settingsCaches[(size_t) (1 - owner.playing)].valid; }
    // The settings the last block ran with.
    template <typename T> static auto& blockSettings (T& owner) { return owner.settingsCaches[(size_t) owner.playing].settings; }
    // Whether the block loop runs its AVX2 build; false forces the baseline one.
    template <typename T> static auto& wide (T& owner) { return owner.wide; }
};
} // namespace tavo::test
