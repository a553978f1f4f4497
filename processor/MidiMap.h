#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavo
{
// What a learned controller can do besides moving a control: MIDI target
// MidiMap::kActionBase + the enumerator's value.
enum class MidiAction : int
{
    Random = 0,
    NextPreset = 1,
    PreviousPreset = 2,
    Hielo = 3,
    Tide = 4
};

inline constexpr int numMidiActions = 5;

// Ends a status text whose change to the links could not be written to "MIDI Map.xml".
inline constexpr const char* midiNotSavedText = "  |  NOT SAVED";

// The learned links from MIDI controllers to targets: parameters 0..51, the
// pad axes 52..55 and the actions from kActionBase on. The audio thread reads
// the slots and applies controller messages; the message thread learns,
// forgets, loads and saves. Every shared cell is an atomic.
class MidiMap
{
public:
    static constexpr int kPadAxisBase = 52;
    static constexpr int kActionBase = 100000;
    static constexpr int numChannels = 16;
    static constexpr int numControllers = 128;
    static constexpr int numSlots = numChannels * numControllers;

    struct Link
    {
        int channel = 1; // 1..16
        int cc = 0;      // 0..127
        int target = 0;
    };

    // targets: the 52 table parameters in order, then the pad axes X, Y, Z, W
    // (not owned; they outlive the map). folderName: the product's folder
    // inside the maker's folder.
    MidiMap (std::vector<juce::RangedAudioParameter*> targetParameters, const juce::String& productFolderName);

    const std::vector<juce::RangedAudioParameter*> targets;
    const juce::String folderName;

    // Slot (channel - 1) * 128 + cc holds target + 1, or 0 when free.
    std::array<std::atomic<int>, numSlots> slots;
    // The slots' values, read one by one.
    using SlotValues = std::array<int, numSlots>;
    // The last value seen on each slot; audio thread only.
    std::array<std::uint8_t, numSlots> lastCcValue {};
    std::atomic<int> learnTarget { -1 };
    // Slot + 1 of the link learned last and not yet reported, 0 for none.
    std::atomic<int> lastLearned { 0 };
    std::atomic<int> pendingAction { -1 };
    std::atomic<int> pendingProgram { -1 };

    // Every used slot in slot order.
    std::vector<Link> getLinks() const;
    SlotValues readSlots() const;
    // The links as saved: of the slots as they are, or of values read before.
    juce::ValueTree toTree() const;
    juce::ValueTree toTree (const SlotValues& slotValues) const;
    // Replaces every link by the tree's; ignores a tree that is not a
    // MIDI_MAP. With save true the file is rewritten afterwards.
    void fromTree (const juce::ValueTree& tree, bool save);
    // Writes the links to defaultFile(). False when nothing could be written,
    // and when the file holds something that cannot be read (it may be the
    // user's links in a form we cannot read, and stays); the links in memory
    // stay either way.
    bool saveDefault() const;
    juce::File defaultFile() const;

    // A target's display text: a parameter's label, "WXYZ " and a pad axis'
    // letter, or an action's name; empty for any other number.
    static juce::String describeTarget (int target);

    // The first slot, in slot order, linked to target.
    std::optional<Link> linkFor (int target) const;

    void startLearn (int target);
    void cancelLearn();
    // Unlinks every slot of target, then saves; the result is saveDefault's.
    bool forget (int target);
    // Unlinks every slot, then saves; the result is saveDefault's.
    bool forgetAll();

    // Audio thread: one controller message (channel 1..16, cc and value
    // 0..127). Captures an armed learn, or applies the linked target:
    // two-state parameters and actions act on a rising edge through 64 only.
    void handleController (int channel, int cc, int value) noexcept;
    // Audio thread: a program change (0..127) waits for the message thread.
    void handleProgram (int program) noexcept;

private:
    void captureLearn (int target, int slot) noexcept;

    JUCE_DECLARE_NON_COPYABLE (MidiMap)
};
} // namespace tavo
