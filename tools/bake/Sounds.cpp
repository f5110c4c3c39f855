/*
 * Synthesises each sound effect as a mono buffer at 22050 Hz. Every public function starts from a
 * zeroed buffer made by blank, then fills it one sample at a time from oscillators and seeded
 * noise fed through Biquad filters, and finally calls normalise for the peak level. A fixed seed
 * in each Random makes repeated runs produce identical noise. The filters hold state between
 * process calls, so each stream has its own filter, fed in sample order. Voice and Formants
 * together make the two vocal sounds.
 */
#include "tools/bake/Sounds.h"

#include "tools/bake/Noise.h"

#include <cmath>

namespace Quarn {
namespace Bake {

namespace {

constexpr int s_Rate = 22050;
constexpr float s_TwoPi = 6.2831853f;

// The length is truncated to whole samples. For example, 0.4 s is 8820 samples.
Wave blank(float seconds) {
    Wave w;
    w.sampleRate = s_Rate;
    w.samples.assign(static_cast<std::size_t>(seconds * s_Rate), 0.0f);
    return w;
}

/// Attack-then-exponential-release envelope.
float envelope(float t, float attack, float decayRate) {
    // The level ramps linearly from 0 to 1 over the attack, then decays exponentially. At t =
    // attack + 1 / decayRate it has fallen to about 0.37.
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) * decayRate);
}

/// A band-limited glottal pulse train: harmonics falling off like a voice source.
struct Voice {
    // The phase is kept in cycles and wrapped to [0, 1) after each step, so it does not grow
    // without bound over a long sound.
    float phase = 0.0f;
    float sample(float f0) {
        phase += f0 / s_Rate;
        phase -= std::floor(phase);
        float s = 0.0f;
        // Only harmonics below 4000 Hz are summed. For example, f0 = 420 Hz gives 9 harmonics.
        int harmonics = static_cast<int>(4000.0f / f0);
        // The divisor is 0.8h + 0.05h², so higher harmonics weaken faster than 1/h. It is 0.85 for
        // the fundamental and 4.0 for the fourth harmonic.
        for (int h = 1; h <= harmonics; ++h)
            s += std::sin(s_TwoPi * h * phase) / (h * 0.8f + 0.2f * h * h / 4.0f);
        return s;
    }
};

/// Three parallel resonators shaping a voice into a vowel.
struct Formants {
    Biquad f1{Biquad::Bandpass, s_Rate}, f2{Biquad::Bandpass, s_Rate}, f3{Biquad::Bandpass, s_Rate};
    float process(float x, float a, float b, float c) {
        // Each band is retuned on every call with centre / 90, 110 or 150 as the second argument,
        // so that argument grows with the centre frequency. 850 Hz gives about 9.4. Because of
        // this the vowel can glide from sample to sample.
        f1.tune(a, a / 90.0f);
        f2.tune(b, b / 110.0f);
        f3.tune(c, c / 150.0f);
        // Mixed with weights 1, 0.6 and 0.25, so the lowest band dominates.
        return f1.process(x) + 0.6f * f2.process(x) + 0.25f * f3.process(x);
    }
};

} // namespace

Wave Sounds::throwWhoosh() {
    Wave w = blank(0.55f);
    Random random(101u);
    Biquad band(Biquad::Bandpass, s_Rate), body(Biquad::Lowpass, s_Rate);
    body.tune(900.0f, 0.7f);
    for (std::size_t i = 0; i < w.samples.size(); ++i) {
        float t = float(i) / s_Rate, u = t / 0.55f;
        // The pitch of the rush rises as the arm swings through and falls away after.
        float centre = 350.0f + 1500.0f * std::sin(3.14159f * std::pow(u, 0.7f));
        // u = t / 0.55 runs from 0 to 1 over the sound. The band centre reaches 1850 Hz where
        // u^0.7 = 0.5, which is u ≈ 0.37 or about 0.2 s. It returns to 350 Hz at the end.
        band.tune(centre, 2.5f);
        float noise = random.range(-1.0f, 1.0f);
        // The level peaks near u ≈ 0.31. Squaring it below makes the rise and fall sharper.
        float level = std::sin(3.14159f * std::pow(u, 0.6f));
        w.samples[i] = level * level * (band.process(noise) + 0.3f * body.process(noise));
    }
    normalise(w, 0.8f);
    return w;
}

Wave Sounds::collideThud() {
    Wave w = blank(0.4f);
    Random random(202u);
    Biquad low(Biquad::Lowpass, s_Rate), knock(Biquad::Bandpass, s_Rate);
    low.tune(300.0f, 0.8f);
    knock.tune(220.0f, 6.0f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < w.samples.size(); ++i) {
        float t = float(i) / s_Rate;
        // The boom's pitch glides from 100 Hz at the hit down towards 55 Hz. It covers about 63%
        // of the drop by 0.04 s.
        float f = 55.0f + 45.0f * std::exp(-t * 25.0f);
        phase += f / s_Rate;
        // The phase is summed from the gliding frequency, so the sine stays continuous while its
        // pitch drops.
        float boom = std::sin(s_TwoPi * phase) * envelope(t, 0.003f, 11.0f);
        float noise = random.range(-1.0f, 1.0f);
        // The noise goes through both filters on every sample. Their envelopes (decay 45 and 30
        // per second) make these layers die well before the boom (11 per second).
        float hit = low.process(noise) * envelope(t, 0.001f, 45.0f) * 2.0f;
        float wood = knock.process(noise) * envelope(t, 0.001f, 30.0f) * 3.0f;
        w.samples[i] = boom + hit + wood;
    }
    normalise(w, 0.9f);
    return w;
}

Wave Sounds::winFanfare() {
    struct Note {
        float start, length, frequency;
    };
    // G4 C5 E5 G5, a held E5, then a long C major chord topped by G5.
    const Note notes[] = {{0.00f, 0.14f, 392.0f},  {0.15f, 0.14f, 523.25f}, {0.30f, 0.14f, 659.25f},
                          {0.45f, 0.32f, 783.99f}, {0.80f, 0.14f, 659.25f}, {0.95f, 0.6f, 783.99f},
                          {0.95f, 0.6f, 523.25f},  {0.95f, 0.6f, 659.25f}};
    Wave w = blank(1.7f);
    for (const Note& n : notes) {
        // Each note writes 0.12 s past its length to fit its release. The last notes end at 0.95 +
        // 0.6 + 0.12 = 1.67 s, inside the 1.7 s buffer.
        std::size_t first = static_cast<std::size_t>(n.start * s_Rate);
        std::size_t count = static_cast<std::size_t>((n.length + 0.12f) * s_Rate);
        float phase = 0.0f;
        // Each note starts with its own phase at 0. The bound on the buffer size stops a tail from
        // running off the end.
        for (std::size_t k = 0; k < count && first + k < w.samples.size(); ++k) {
            float t = float(k) / s_Rate;
            // The vibrato starts only after 120 ms and bends the pitch by 0.6% at 5.5 Hz.
            float vibrato = t > 0.12f ? 1.0f + 0.006f * std::sin(s_TwoPi * 5.5f * t) : 1.0f;
            phase += n.frequency * vibrato / s_Rate;
            // Brass: brightness swells with the attack; every note releases over 120 ms.
            float level = t < 0.03f ? t / 0.03f : (t < n.length ? 1.0f - 0.15f * t : 0.0f);
            // The release starts from the sustain value at the note's end, 1 - 0.15 × length, so
            // the level has no step. 0.12 s later it is down to about e^-3.6, or 0.027.
            if (t >= n.length)
                level = (1.0f - 0.15f * n.length) * std::exp(-(t - n.length) * 30.0f);
            // Harmonic h is weighted bright^(h-1) / h. bright goes from 0.4 to 1 over the first 50
            // ms, so the upper harmonics swell in with the attack.
            float bright = 0.4f + 0.6f * std::min(1.0f, t / 0.05f);
            float s = 0.0f;
            for (int h = 1; h <= 8; ++h)
                s += std::sin(s_TwoPi * h * phase) * std::pow(bright, float(h - 1)) / h;
            // Notes are added to what is already there, which is how the three chord notes
            // starting at 0.95 s sound together.
            w.samples[first + k] += 0.3f * level * s;
        }
    }
    normalise(w, 0.85f);
    return w;
}

Wave Sounds::arghScream() {
    Wave w = blank(1.25f);
    Random random(303u);
    Voice voice;
    Formants vowel;
    Biquad breath(Biquad::Bandpass, s_Rate);
    breath.tune(2500.0f, 1.0f);
    for (std::size_t i = 0; i < w.samples.size(); ++i) {
        float t = float(i) / s_Rate, u = t / 1.25f;
        // Rises to a strained peak, wavers, then falls as the breath runs out.
        float pitch = 420.0f + 160.0f * std::sin(3.14159f * std::min(1.0f, u * 1.6f)) - 170.0f * u * u;
        // Before jitter, the pitch is 420 Hz at the start. It peaks near 563 Hz at u = 0.3125, has
        // no sine term from u = 0.625 on, and ends at 250 Hz. The 7 Hz wobble (±2.5%) and ±1%
        // random are then applied on top.
        pitch *= 1.0f + 0.025f * std::sin(s_TwoPi * 7.0f * t) + 0.01f * random.range(-1.0f, 1.0f);
        // The first two formants fall by 80 and 100 Hz over the scream, which darkens the vowel as
        // the pitch drops.
        float s = vowel.process(voice.sample(pitch), 850.0f - 80.0f * u, 1250.0f - 100.0f * u, 2900.0f);
        s += 0.15f * breath.process(random.range(-1.0f, 1.0f));
        // The level rises over 60 ms. From u = 0.7 (0.875 s) it decays at 9 per unit of u.
        float level = std::min(1.0f, t / 0.06f) * (u > 0.7f ? std::exp(-(u - 0.7f) * 9.0f) : 1.0f);
        w.samples[i] = level * s;
    }
    normalise(w, 0.9f);
    return w;
}

Wave Sounds::crackBone() {
    Wave w = blank(0.32f);
    Random random(404u);
    Biquad high(Biquad::Highpass, s_Rate), snap(Biquad::Bandpass, s_Rate), knock(Biquad::Bandpass, s_Rate);
    high.tune(1800.0f, 0.7f);
    snap.tune(3200.0f, 4.0f);
    knock.tune(140.0f, 3.0f);
    // These are the start times in seconds of the five snaps.
    const float snaps[] = {0.0f, 0.011f, 0.019f, 0.034f, 0.058f};
    for (std::size_t i = 0; i < w.samples.size(); ++i) {
        float t = float(i) / s_Rate;
        float burst = 0.0f;
        // Each started snap adds a burst that decays exponentially, faster and weaker for later
        // ones: snap k decays at 380 + 60k per second with weight 1 - 0.15k.
        for (int k = 0; k < 5; ++k)
            if (t >= snaps[k])
                burst += std::exp(-(t - snaps[k]) * (380.0f + 60.0f * k)) * (1.0f - 0.15f * k);
        float noise = random.range(-1.0f, 1.0f);
        // The noise is gated by the burst before the high and snap filters, so the crack only
        // sounds around the snaps.
        float crack = high.process(noise * burst) + 0.8f * snap.process(noise * burst);
        // The knock filter is fed ungated noise on every sample, and its envelope is applied after
        // filtering.
        float thump = knock.process(noise) * envelope(t, 0.002f, 35.0f) * 1.5f;
        w.samples[i] = crack + thump;
    }
    normalise(w, 0.9f);
    return w;
}

Wave Sounds::ouchVoice() {
    Wave w = blank(0.5f);
    Random random(505u);
    Voice voice;
    Formants vowel;
    Biquad hiss(Biquad::Highpass, s_Rate);
    hiss.tune(3000.0f, 0.7f);
    for (std::size_t i = 0; i < w.samples.size(); ++i) {
        float t = float(i) / s_Rate;
        // glide goes from 0 to 1 over 0.3 s. It takes the pitch from 260 to 170 Hz (with a ±6 Hz
        // wobble at 6 Hz) and the first two formants from 760/1250 to 360/750 Hz.
        float glide = std::min(1.0f, t / 0.3f);
        float pitch = 260.0f - 90.0f * glide + 6.0f * std::sin(s_TwoPi * 6.0f * t);
        // "ow": from an open "a" to a closed "u", then the "ch" of the end.
        float f1 = 760.0f - 400.0f * glide, f2 = 1250.0f - 500.0f * glide;
        float voiced =
            t < 0.34f ? std::min(1.0f, t / 0.025f) * (t > 0.26f ? (0.34f - t) / 0.08f : 1.0f) : 0.0f;
        // The voicing rises over 25 ms, holds until 0.26 s, fades linearly to 0 at 0.34 s, and is
        // 0 after that.
        float s = voiced * vowel.process(voice.sample(pitch), f1, f2, 2600.0f);
        // The "ch" is a half-sine window from 0.33 to 0.46 s over high-passed noise. It overlaps
        // the fading voice by 0.01 s. The hiss filter runs on every sample, so its state stays
        // continuous.
        float ch = (t > 0.33f && t < 0.46f) ? std::sin(3.14159f * (t - 0.33f) / 0.13f) : 0.0f;
        s += 0.5f * ch * hiss.process(random.range(-1.0f, 1.0f));
        w.samples[i] = s;
    }
    normalise(w, 0.85f);
    return w;
}

Wave Sounds::silence() {
    // 0.25 s at 22050 Hz is 5512 zero samples.
    return blank(0.25f);
}

} // namespace Bake
} // namespace Quarn
