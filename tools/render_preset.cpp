// Renders an audio file through the engine with a factory preset, offline.
// See usage below; "render_preset --help" prints it.

#include "engine/Engine.h"
#include "engine/FactoryPresets.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <optional>

namespace
{
// The limits in this text are typed by hand and have to be changed together with the constants
// below.
const char* const usage =
    "usage: render_preset <input> <output.wav> [preset] [max tail seconds]\n"
    "       render_preset list\n"
    "\n"
    "Plays <input> (WAV or AIFF, mono or stereo) through TAVO BRUM with a factory\n"
    "preset and writes the result as 24-bit WAV at the input's rate and\n"
    "channel count. After the input the tail is rendered until it has fallen\n"
    "below -90 dBFS, or for at most [max tail seconds] (default 300, at most 3600).\n"
    "  preset  a factory preset's name (any case) or its index; without it the\n"
    "          default settings are used\n"
    "  list    prints the factory presets with their index and category\n"
    "\n"
    "example: render_preset drums.wav drums-hall.wav \"Sixty Seconds\"\n";

constexpr double defaultMaxTail = 300.0;
constexpr double longestMaxTail = 3600.0;
// 10 to the power of -90 / 20, as a linear gain to compare with sample peaks.
constexpr float silence = 3.1623e-5f; // -90 dBFS
// The output has to stay quiet this long before the tail counts as over, so a short gap between
// echoes does not cut it off. At 48 kHz it is 24000 frames.
constexpr double quietSecondsToStop = 0.5;
// The largest block the engine is prepared for; the last one may be shorter.
constexpr int blockSize = 512;

// Returns the exit code so that main can report and leave in one statement. By the calls below, 2
// stands for wrong arguments and 1 for trouble with the audio or the files.
int fail (const juce::String& message, int code = 1)
{
    std::cerr << "render_preset: " << message << "\n";
    return code;
}

// Text made only of digits is taken as an index and never as a name. The result points into the
// factory list, or is null when nothing fits.
const tavo::brum::Preset* findPreset (const juce::String& wanted)
{
    const auto& presets = tavo::brum::getFactoryPresets();
    if (wanted.isNotEmpty() && wanted.containsOnly ("0123456789"))
    {
        const auto index = wanted.getLargeIntValue();
        return index < (juce::int64) presets.size() ? &presets[(size_t) index] : nullptr;
    }
    // The first match wins if two names differ only in case.
    for (const auto& preset : presets)
        if (preset.name.equalsIgnoreCase (wanted))
            return &preset;
    return nullptr;
}

// A whole decimal number of seconds, no junk around it; nothing otherwise.
std::optional<double> parseSeconds (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Checked before converting, because getDoubleValue() would read "12abc" as 12. Signs and
    // exponents such as "1e3" are refused as well.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789."))
        return {};
    // The first and last dot must be the same one; without a dot both searches give -1. So "2.5"
    // and ".5" pass and "1.2.3" does not.
    if (trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.') || trimmed == ".")
        return {};
    return trimmed.getDoubleValue();
}

// The highest absolute sample in the first count frames over all channels, so one loud channel is
// enough to keep the tail going.
float peakOf (const juce::AudioBuffer<float>& buffer, int count)
{
    auto peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = std::max (peak, buffer.getMagnitude (c, 0, count));
    return peak;
}

// Counts from 0 in list order, so the printed number is what findPreset() accepts.
int listPresets()
{
    int index = 0;
    for (const auto& preset : tavo::brum::getFactoryPresets())
        std::cout << index++ << "  " << preset.category << "  " << preset.name << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "help"))
        return (std::cout << usage), 0;
    if (args.size() == 1 && args[0] == "list")
        return listPresets();
    // A wrong call prints the usage to the error stream and gives 2, while asking for help prints
    // it normally and gives 0.
    if (args.size() < 2 || args.size() > 4)
        return (std::cerr << usage), 2;

    // Relative paths are resolved against the working directory; getChildFile() takes an absolute
    // path as it is.
    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto inputFile = here.getChildFile (args[0]);
    const auto outputFile = here.getChildFile (args[1]);
    if (inputFile.isDirectory())
        return fail ("the input is a folder, not an audio file: " + inputFile.getFullPathName(), 2);
    if (! inputFile.existsAsFile())
        return fail ("no such input file: " + inputFile.getFullPathName(), 2);
    if (outputFile.isDirectory())
        return fail ("the output is a folder: " + outputFile.getFullPathName(), 2);

    // A copy, replaced as a whole when a preset is named.
    auto values = tavo::brum::getDefaultValues();
    juce::String presetName ("the default settings");
    if (args.size() >= 3)
    {
        const auto* preset = findPreset (args[2]);
        if (preset == nullptr)
            return fail ("no factory preset \"" + args[2] + "\" (render_preset list shows them)", 2);
        values = preset->values;
        presetName = preset->name;
    }

    auto maxTail = defaultMaxTail;
    if (args.size() == 4)
    {
        const auto seconds = parseSeconds (args[3]);
        // The empty result is tested first, since the comparisons after it read the value.
        if (! seconds || *seconds <= 0.0 || *seconds > longestMaxTail)
            return fail ("max tail seconds must be a number above 0 and at most 3600, not \"" + args[3] + "\"", 2);
        maxTail = *seconds;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inputFile));
    if (reader == nullptr)
        return fail ("cannot read " + inputFile.getFullPathName() + " as WAV or AIFF");
    const auto channels = (int) reader->numChannels;
    const auto sampleRate = reader->sampleRate;
    if (channels < 1 || channels > 2)
        return fail ("the input has " + juce::String (channels) + " channels; mono or stereo only");
    // Written as a negated range so that a rate that is not a number fails too, since its
    // comparisons are all false.
    if (! (sampleRate >= 8000.0 && sampleRate <= 768000.0))
        return fail ("the input's sample rate " + juce::String (sampleRate) + " Hz is not usable");
    if (reader->lengthInSamples > (juce::int64) (sampleRate * longestMaxTail))
        return fail ("the input is longer than an hour");

    // JUCE's file stream adds to the end of an existing file, so an old output has to go first.
    // The checks above have already run, so a mistyped preset or an unreadable input leaves it in
    // place.
    outputFile.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream (outputFile.createOutputStream());
    if (stream == nullptr || stream->failedToOpen())
        return fail ("cannot write " + outputFile.getFullPathName());
    // 24-bit PCM: the engine's output never passes full scale, and JUCE's
    // float header is one that some tools complain about.
    juce::WavAudioFormat wav;
    // The writer takes over the stream only if it is created. Until then the unique_ptr keeps it,
    // so it is still freed when this returns null.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 24, {}, 0));
    if (writer == nullptr)
        return fail ("cannot write WAV to " + outputFile.getFullPathName());
    stream.release(); // the writer owns it now

    // A fading tail ends in extremely small numbers, which many processors handle very slowly
    // unless they are flushed to zero.
    juce::ScopedNoDenormals noDenormals;
    auto engine = std::make_unique<tavo::brum::Engine>();
    engine->prepare (sampleRate, blockSize);
    juce::AudioBuffer<float> block (channels, blockSize);

    const auto inputFrames = reader->lengthInSamples;
    const auto tailLimit = (juce::int64) (maxTail * sampleRate);
    const auto quietToStop = (juce::int64) (quietSecondsToStop * sampleRate);
    juce::int64 done = 0, quietFrames = 0;
    auto lastPeak = 0.0f;
    // The input is played to its end however quiet it is, then the loop stops after enough quiet
    // or at the tail limit. Quiet counts during the input too, so a file that ends in silence may
    // get no tail at all. An empty input still renders until the quiet is reached: at 48 kHz 47
    // blocks, or 24064 frames.
    while (done < inputFrames + tailLimit && ! (done >= inputFrames && quietFrames >= quietToStop))
    {
        // Trims the last block so that the total never passes the input plus the limit.
        const auto count = (int) std::min<juce::int64> (blockSize, inputFrames + tailLimit - done);
        // Blocks after the input are fed as silence, and so is the rest of the block in which the
        // input ends.
        block.clear();
        if (done < inputFrames)
        {
            // The last argument asks for the right channel, which a mono file does not have.
            reader->read (&block, 0, (int) std::min<juce::int64> (count, inputFrames - done), done, true, channels > 1);
            // Files with float samples can hold NaN or infinity. Either would spread through
            // everything it is added to, so it becomes silence before the engine sees it.
            for (int c = 0; c < channels; ++c)
                for (auto* sample = block.getWritePointer (c); sample != block.getWritePointer (c) + count; ++sample)
                    if (! std::isfinite (*sample))
                        *sample = 0.0f;
        }
        // Shares the block's memory and only shortens its length, so the engine works in place and
        // the writer gets its result.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, count);
        engine->process (values, view, {});
        if (! writer->writeFromAudioSampleBuffer (view, 0, count))
            return fail ("writing " + outputFile.getFullPathName() + " failed (disk full?)");
        lastPeak = peakOf (view, count);
        // Counted in whole blocks: one peak at or above the threshold sets the count back to 0.
        quietFrames = lastPeak < silence ? quietFrames + count : 0;
        done += count;
    }
    // Asked for explicitly because the destructor cannot report a failed write.
    if (! writer->flush())
        return fail ("writing " + outputFile.getFullPathName() + " failed (disk full?)");
    // Closes the file before the success message appears.
    writer.reset();

    // Includes the quiet stretch that ended the rendering, as far as it lies after the input.
    const auto tailSeconds = (double) (done - inputFrames) / sampleRate;
    std::cout << "rendered " << inputFile.getFileName() << " with " << presetName << " to "
              << outputFile.getFullPathName() << ": " << juce::String ((double) done / sampleRate, 2) << " s, tail "
              << juce::String (tailSeconds, 2) << " s\n";
    // Too little quiet means that the limit ended the loop. The level is that of the last block
    // alone, so it can already be below -90 if the limit fell within the quiet half second. The
    // exit code stays 0.
    if (quietFrames < quietToStop)
        std::cout << "note: the tail was still at " << juce::String (juce::Decibels::gainToDecibels (lastPeak), 1)
                  << " dBFS when the " << juce::String (maxTail) << " s limit ended it\n";
    return 0;
}
