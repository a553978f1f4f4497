// Developer tool: renders a WAV file through the engine with a factory preset.
//
//   render_preset <input.wav> <output.wav> [preset name or index] [tail seconds]
//
// Reads 16, 24 or 32-bit integer or 32-bit float PCM, mono or stereo; writes
// 32-bit float at the input's rate and channel count, with the tail appended.
// Without a preset the default vector is used. "list" as the preset prints them.

#include "engine/Engine.h"
#include "engine/FactoryPresets.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct Audio
{
    int channels = 0;
    double sampleRate = 0.0;
    std::vector<std::vector<float>> samples; // one vector per channel
};

std::uint32_t readLittle (const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

bool readWav (const std::string& path, Audio& audio, std::string& error)
{
    std::ifstream file (path, std::ios::binary);
    if (! file)
    {
        error = "cannot open " + path;
        return false;
    }
    std::vector<unsigned char> data ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    if (data.size() < 12 || std::memcmp (data.data(), "RIFF", 4) != 0 || std::memcmp (data.data() + 8, "WAVE", 4) != 0)
    {
        error = "not a WAV file";
        return false;
    }

    int format = 0, bits = 0;
    const unsigned char* pcm = nullptr;
    size_t pcmBytes = 0;
    size_t at = 12;
    while (at + 8 <= data.size())
    {
        const auto size = static_cast<size_t> (readLittle (data.data() + at + 4, 4));
        const auto body = at + 8;
        const auto available = data.size() - body;
        if (std::memcmp (data.data() + at, "fmt ", 4) == 0 && size >= 16 && size <= available)
        {
            format = static_cast<int> (readLittle (data.data() + body, 2));
            audio.channels = static_cast<int> (readLittle (data.data() + body + 2, 2));
            audio.sampleRate = readLittle (data.data() + body + 4, 4);
            bits = static_cast<int> (readLittle (data.data() + body + 14, 2));
            if (format == 0xfffe && size >= 26) // extensible: the sub-format's first two bytes
                format = static_cast<int> (readLittle (data.data() + body + 24, 2));
        }
        else if (std::memcmp (data.data() + at, "data", 4) == 0)
        {
            pcm = data.data() + body;
            pcmBytes = std::min (size, available);
            break;
        }
        at = body + size + (size & 1);
    }

    const bool isInt = format == 1 && (bits == 16 || bits == 24 || bits == 32);
    const bool isFloat = format == 3 && bits == 32;
    if (pcm == nullptr || (! isInt && ! isFloat) || audio.channels < 1 || audio.channels > 2 || audio.sampleRate <= 0.0)
    {
        error = "unsupported WAV (mono or stereo 16/24/32-bit PCM or 32-bit float only)";
        return false;
    }

    const auto bytesPerSample = static_cast<size_t> (bits / 8);
    const auto frames = pcmBytes / (bytesPerSample * static_cast<size_t> (audio.channels));
    audio.samples.assign (static_cast<size_t> (audio.channels), std::vector<float> (frames));
    for (size_t frame = 0; frame < frames; ++frame)
        for (int c = 0; c < audio.channels; ++c)
        {
            const auto* p = pcm + (frame * static_cast<size_t> (audio.channels) + static_cast<size_t> (c)) * bytesPerSample;
            float value = 0.0f;
            if (isFloat)
            {
                const auto raw = readLittle (p, 4);
                std::memcpy (&value, &raw, 4);
                if (! std::isfinite (value))
                    value = 0.0f;
            }
            else
            {
                auto raw = static_cast<std::int32_t> (readLittle (p, bits / 8) << (32 - bits));
                value = static_cast<float> (raw / 2147483648.0);
            }
            audio.samples[(size_t) c][frame] = value;
        }
    return true;
}

void writeLittle (std::ofstream& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put (static_cast<char> ((v >> (8 * i)) & 0xff));
}

bool writeWav (const std::string& path, const Audio& audio)
{
    std::ofstream out (path, std::ios::binary);
    if (! out)
        return false;
    const auto frames = audio.samples.empty() ? size_t { 0 } : audio.samples[0].size();
    const auto dataBytes = static_cast<std::uint32_t> (frames * static_cast<size_t> (audio.channels) * 4);
    out.write ("RIFF", 4);
    writeLittle (out, 36 + dataBytes, 4);
    out.write ("WAVEfmt ", 8);
    writeLittle (out, 16, 4);
    writeLittle (out, 3, 2); // float
    writeLittle (out, static_cast<std::uint32_t> (audio.channels), 2);
    writeLittle (out, static_cast<std::uint32_t> (audio.sampleRate), 4);
    writeLittle (out, static_cast<std::uint32_t> (audio.sampleRate) * static_cast<std::uint32_t> (audio.channels) * 4, 4);
    writeLittle (out, static_cast<std::uint32_t> (audio.channels) * 4, 2);
    writeLittle (out, 32, 2);
    out.write ("data", 4);
    writeLittle (out, dataBytes, 4);
    for (size_t frame = 0; frame < frames; ++frame)
        for (int c = 0; c < audio.channels; ++c)
        {
            std::uint32_t raw;
            std::memcpy (&raw, &audio.samples[(size_t) c][frame], 4);
            writeLittle (out, raw, 4);
        }
    return static_cast<bool> (out);
}

const tavo::brum::Preset* findPreset (const std::string& wanted)
{
    const auto& presets = tavo::brum::getFactoryPresets();
    const auto text = juce::String (wanted);
    if (text.containsOnly ("0123456789") && text.isNotEmpty())
    {
        const auto index = text.getIntValue();
        return index >= 0 && index < static_cast<int> (presets.size()) ? &presets[(size_t) index] : nullptr;
    }
    for (const auto& preset : presets)
        if (preset.name.equalsIgnoreCase (text))
            return &preset;
    return nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc >= 2 && std::string (argv[1]) == "list")
    {
        int index = 0;
        for (const auto& preset : tavo::brum::getFactoryPresets())
            std::cout << index++ << "  " << preset.category << "  " << preset.name << "\n";
        return 0;
    }
    if (argc < 3)
    {
        std::cerr << "usage: render_preset <input.wav> <output.wav> [preset name or index] [tail seconds]\n"
                     "       render_preset list\n";
        return 2;
    }

    Audio audio;
    std::string error;
    if (! readWav (argv[1], audio, error))
    {
        std::cerr << "render_preset: " << error << "\n";
        return 1;
    }

    auto values = tavo::brum::getDefaultValues();
    juce::String presetName ("default values");
    if (argc >= 4)
    {
        const auto* preset = findPreset (argv[3]);
        if (preset == nullptr)
        {
            std::cerr << "render_preset: no factory preset \"" << argv[3] << "\" (try: render_preset list)\n";
            return 1;
        }
        values = preset->values;
        presetName = preset->name;
    }
    const auto tail = argc >= 5 ? std::max (0.0, std::min (std::atof (argv[4]), 120.0)) : 4.0;

    const auto inputFrames = audio.samples[0].size();
    const auto frames = inputFrames + static_cast<size_t> (tail * audio.sampleRate);
    for (auto& channel : audio.samples)
        channel.resize (frames, 0.0f);

    juce::ScopedNoDenormals noDenormals;
    auto engine = std::make_unique<tavo::brum::Engine>();
    constexpr int blockSize = 512;
    engine->prepare (audio.sampleRate, blockSize);
    float* channels[2] {};
    for (size_t start = 0; start < frames; start += blockSize)
    {
        const auto count = static_cast<int> (std::min<size_t> (blockSize, frames - start));
        for (int c = 0; c < audio.channels; ++c)
            channels[c] = audio.samples[(size_t) c].data() + start;
        juce::AudioBuffer<float> block (channels, audio.channels, count);
        engine->process (values, block, {});
    }

    if (! writeWav (argv[2], audio))
    {
        std::cerr << "render_preset: cannot write " << argv[2] << "\n";
        return 1;
    }
    std::cout << "rendered " << frames << " frames at " << audio.sampleRate << " Hz with " << presetName << "\n";
    return 0;
}
