#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tavo::test
{
// Signal generators and measures shared by the audio tests.

juce::AudioBuffer<float> makeSilence (int channels, int samples);
// White noise in -level..level, the same for a given seed.
juce::AudioBuffer<float> makeNoise (int channels, int samples, float level, juce::int64 seed = 1);
// One sample of `level` at `at` on every channel.
juce::AudioBuffer<float> makeImpulse (int channels, int samples, int at = 0, float level = 1.0f);
juce::AudioBuffer<float> makeSine (int channels, int samples, double frequency, double sampleRate, float level);
// Two bars of a plain rock beat at 120 BPM (kick on one and three, snare on
// two and four, hats on the eighths), stereo but nearly mono as a drum bus is,
// with a true peak of -1 dBFS.
juce::AudioBuffer<float> makeDrumLoop (double sampleRate);
// About four seconds of a voice-like line, stereo and centred: voiced syllables
// on a moving pitch through vowel formants, hissed and stopped consonants and
// pauses between words, with a true peak of -1 dBFS.
juce::AudioBuffer<float> makeSpeechClip (double sampleRate);

// Root mean square of count samples of one channel from start (count -1: to the end).
float rms (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int count = -1);
// Largest magnitude over every channel in the range.
float peak (const juce::AudioBuffer<float>& buffer, int start = 0, int count = -1);
// Largest magnitude of every channel reconstructed at four times the rate
// (windowed-sinc interpolation), as a true-peak meter reads it: the peaks
// that fall between samples count too.
float truePeak (const juce::AudioBuffer<float>& buffer);
// First sample of the channel whose magnitude exceeds the threshold, or -1.
int onset (const juce::AudioBuffer<float>& buffer, int channel, float threshold);
// Frequency of the strongest bin of a Hann-windowed spectrum of count samples
// (the largest power of two that fits), searched between minHz and maxHz.
double spectralPeak (const juce::AudioBuffer<float>& buffer, int channel, int start, int count, double sampleRate,
                     double minHz = 20.0, double maxHz = 20000.0);
// Energy of the spectrum between two frequencies, over the same window.
double bandEnergy (const juce::AudioBuffer<float>& buffer, int channel, int start, int count, double sampleRate,
                   double fromHz, double toHz);
// Reverberation time: the Schroeder decay curve's fall from -5 dB to -25 dB, times 3.
double reverbTime (const juce::AudioBuffer<float>& buffer, int channel, int start, double sampleRate);

bool allFinite (const juce::AudioBuffer<float>& buffer);
bool anySubnormal (const juce::AudioBuffer<float>& buffer);

// A copy of a range of samples of every channel.
juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& buffer, int start, int count);
} // namespace tavo::test
