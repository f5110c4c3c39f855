// Reads what SDL's disk audio driver recorded of a game session (signed 16-bit stereo at
// 44100 Hz, as the game opens its device) and tells which of the game's sounds starts where,
// by comparing the recording with the start of each WAV file, and how loud given stretches
// are. For the end-to-end sound test; it knows nothing of the game beyond its sound files.
//
//   sound_events [--window <ms>] <recording.raw> <sounds folder> [<from ms> <to ms>]...
//
// The start of each sound is compared over 100 ms, or over the window given: a sound that
// another one cut short (a new sound stops the one playing) is only found with a shorter one.
//
// Prints one line "start <sound> <ms>" per sound start found, in time order, then one line
// "peak <from> <to> <peak>" per stretch asked for (peak: largest sample magnitude, 0-32767).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int s_Rate = 22050;         // the sound files' rate; the recording is halved to it
constexpr std::size_t s_Buffer = 512; // the device's buffer, in samples at s_Rate
constexpr double s_Match = 0.9;       // normalised correlation that counts as the sound
const char* const s_Sounds[] = {"throw", "collide", "win", "argh", "crack", "ouch"};

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "sound_events: %s\n", text.c_str());
    std::exit(2);
}

std::vector<char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot open " + path);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::int16_t sampleAt(const std::vector<char>& bytes, std::size_t offset) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                     (static_cast<std::uint8_t>(bytes[offset + 1]) << 8));
}

std::uint32_t wordAt(const std::vector<char>& bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(sampleAt(bytes, offset))) |
           (static_cast<std::uint32_t>(static_cast<std::uint16_t>(sampleAt(bytes, offset + 2))) << 16);
}

/// The samples of a 16-bit mono PCM WAV file at s_Rate.
std::vector<float> readWav(const std::string& path) {
    const std::vector<char> bytes = readFile(path);
    if (bytes.size() < 12 || std::string(bytes.data(), 4) != "RIFF" ||
        std::string(bytes.data() + 8, 4) != "WAVE")
        fail(path + " is not a WAV file");
    std::size_t at = 12;
    bool mono16 = false;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.data() + at, 4);
        const std::uint32_t length = wordAt(bytes, at + 4);
        if (at + 8 + length > bytes.size())
            fail(path + ": chunk " + id + " runs past the end of the file");
        if (id == "fmt ")
            mono16 = length >= 16 && sampleAt(bytes, at + 8) == 1 && sampleAt(bytes, at + 10) == 1 &&
                     wordAt(bytes, at + 12) == s_Rate && sampleAt(bytes, at + 22) == 16;
        if (id == "data") {
            if (!mono16)
                fail(path + " is not 16-bit mono PCM at 22050 Hz");
            std::vector<float> samples(length / 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = sampleAt(bytes, at + 8 + 2 * i);
            return samples;
        }
        at += 8 + length + (length & 1);
    }
    fail(path + " has no data chunk");
}

/// The recording's left channel at s_Rate (pairs of frames averaged).
std::vector<float> readRecording(const std::string& path) {
    const std::vector<char> bytes = readFile(path);
    std::vector<float> samples(bytes.size() / 8);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * (sampleAt(bytes, 8 * i) + sampleAt(bytes, 8 * i + 4));
    return samples;
}

/// Normalised correlation of the recording at `at` with the first `window` samples of a sound.
double match(const std::vector<float>& recording, std::size_t at, const std::vector<float>& sound, int window) {
    double both = 0, heard = 0, meant = 0;
    for (int i = 0; i < window; ++i) {
        const double r = recording[at + static_cast<std::size_t>(i)], s = sound[static_cast<std::size_t>(i)];
        both += r * s;
        heard += r * r;
        meant += s * s;
    }
    return heard > 0 && meant > 0 ? both / std::sqrt(heard * meant) : 0;
}

double toMs(std::size_t sample) {
    return 1000.0 * static_cast<double>(sample) / s_Rate;
}

} // namespace

int main(int argc, char** argv) {
    int window = s_Rate / 10;
    if (argc > 2 && std::string(argv[1]) == "--window") {
        const int ms = std::atoi(argv[2]);
        if (ms < 5 || ms > 1000)
            fail(std::string("--window takes 5 to 1000 ms, not ") + argv[2]);
        window = s_Rate * ms / 1000;
        argc -= 2;
        argv += 2;
    }
    if (argc < 3 || argc % 2 == 0)
        fail("usage: sound_events [--window <ms>] <recording.raw> <sounds folder> [<from ms> <to ms>]...");
    const std::vector<float> recording = readRecording(argv[1]);
    std::vector<std::pair<std::size_t, const char*>> starts;
    for (const char* name : s_Sounds) {
        const std::vector<float> sound = readWav(std::string(argv[2]) + "/" + name + ".wav");
        if (sound.size() < static_cast<std::size_t>(window))
            fail(std::string(name) + ".wav is shorter than the window compared");
        // The game starts a sound at the beginning of one of the device's buffers (1024
        // frames, 512 samples here); resampling may shift it by a few samples. A tone also
        // resembles itself a buffer later: of matches closer than the window, the best one
        // is the start.
        std::size_t last = 0;
        double lastMatch = 0;
        for (std::size_t buffer = 0; buffer + s_Buffer + static_cast<std::size_t>(window) <= recording.size(); buffer += s_Buffer) {
            std::size_t best = 0;
            double bestMatch = 0;
            for (std::size_t at = buffer; at < buffer + s_Buffer / 8; ++at) {
                const double m = match(recording, at, sound, window);
                if (m > bestMatch) {
                    bestMatch = m;
                    best = at;
                }
            }
            if (bestMatch < s_Match)
                continue;
            if (lastMatch > 0 && best < last + static_cast<std::size_t>(window)) {
                if (bestMatch <= lastMatch)
                    continue;
                starts.pop_back();
            }
            starts.emplace_back(best, name);
            last = best;
            lastMatch = bestMatch;
        }
    }
    std::sort(starts.begin(), starts.end());
    for (const auto& start : starts)
        std::printf("start %s %.0f\n", start.second, toMs(start.first));
    for (int i = 3; i + 1 < argc; i += 2) {
        const double from = std::atof(argv[i]), to = std::atof(argv[i + 1]);
        const std::size_t first =
            std::min(recording.size(), static_cast<std::size_t>(std::max(0.0, from) * s_Rate / 1000));
        const std::size_t last =
            std::min(recording.size(), static_cast<std::size_t>(std::max(0.0, to) * s_Rate / 1000));
        float peak = 0;
        for (std::size_t s = first; s < last; ++s)
            peak = std::max(peak, std::fabs(recording[s]));
        std::printf("peak %s %s %.0f\n", argv[i], argv[i + 1], peak);
    }
    return 0;
}
