// sound_analysis.h -- the tones in a captured sound stream (signed 16-bit mono samples)
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace sdltest {

inline constexpr int captureRate = 48000;

struct Burst {
    std::size_t start;      // first sample that sounds
    std::size_t length;     // samples until the next silent one
    bool startsHigh;        // the wave begins on its high half, as a restarted counter does
    double firstHalfPeriod; // samples before the first swing
};

struct SoundReport {
    std::vector<Burst> bursts;
    double frequencyHz = 0; // from the swings inside all bursts
};

std::vector<std::int16_t> readSamples(const std::filesystem::path &file);
SoundReport analyseSound(const std::vector<std::int16_t> &samples);

} // namespace sdltest
