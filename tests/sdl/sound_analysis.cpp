// sound_analysis.cpp -- bursts of square wave separated by silence, their lengths and pitch
#include "sound_analysis.h"

#include <fstream>
#include <iterator>

namespace sdltest {

std::vector<std::int16_t> readSamples(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    // Halving rounds down, so an odd last byte is dropped: 7 bytes give 3 samples. A file that
    // cannot be opened yields no bytes and hence an empty vector.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Low byte first. The unsigned casts keep a low byte of 0x80 or more from sign-extending
        // over the high one: 0x34, 0xFF become 0xFF34, or -204.
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    }
    return samples;
}

SoundReport analyseSound(const std::vector<std::int16_t> &samples) {
    SoundReport report;
    double swingSpan = 0;
    double swings = 0;
    std::size_t i = 0;
    while (i < samples.size()) {
        if (samples[i] == 0) {
            ++i;
            continue;
        }
        Burst burst{i, 0, samples[i] > 0, 0};
        std::size_t firstSwing = 0;
        std::size_t lastSwing = 0;
        int count = 0;
        std::size_t j = i + 1;
        for (; j < samples.size() && samples[j] != 0; ++j) {
            // Neither sample can be zero here, so differing signs mean a real swing.
            if ((samples[j] > 0) != (samples[j - 1] > 0)) {
                if (count == 0) {
                    firstSwing = j;
                }
                lastSwing = j;
                ++count;
            }
        }
        burst.length = j - i;
        burst.firstHalfPeriod = count > 0 ? static_cast<double>(firstSwing - i) : 0;
        // Swings mark edges, so n of them enclose n - 1 half periods. The partial stretches at
        // both ends of a burst stay out of the average.
        if (count > 1) {
            swingSpan += static_cast<double>(lastSwing - firstSwing);
            swings += count - 1;
        }
        report.bursts.push_back(burst);
        i = j;
    }
    if (swings > 0) {
        // Two half periods make one cycle: swings 120 samples apart give 48000 / 240 = 200 Hz.
        report.frequencyHz = captureRate / (2 * swingSpan / swings);
    }
    return report;
}

} // namespace sdltest
