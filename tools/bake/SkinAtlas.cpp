/*
 * Paints the character's skin atlas one pixel at a time. Each pixel centre is tested against a
 * fixed list of atlas rectangles, and the first rectangle that holds it picks a painter; the
 * painter gets coordinates rescaled to 0..1 inside that rectangle. Pixels outside every rectangle
 * stay mid-grey. The cylindrical parts (face, torso, legs, shoes) turn u into an angle theta
 * around the body, with u = 0.5 at theta 0. Each painter starts from a noise-shaded base colour
 * and layers feature masks over it with mix, so a later layer paints over an earlier one.
 */
#include "tools/bake/SkinAtlas.h"

#include "tools/bake/Atlas.h"
#include "tools/bake/Noise.h"

#include <cmath>

namespace Quarn {
namespace Bake {

namespace {

constexpr float s_Pi = 3.14159265f;
const Colour s_Skin = Colour::bytes(222, 170, 136);
const Colour s_Hair = Colour::bytes(66, 42, 26);
const Colour s_Shirt = Colour::bytes(196, 58, 44);
const Colour s_Denim = Colour::bytes(50, 76, 128);
const Colour s_Leather = Colour::bytes(62, 40, 26);

// Fractional part, kept in [0, 1) for negative inputs too because floor rounds down: fract(-0.25)
// is 0.75.
float fract(float x) {
    return x - std::floor(x);
}

/// Soft-edged ellipse mask in (theta, phi) around a centre.
float ellipse(float theta, float phi, float ct, float cp, float rt, float rp) {
    // d is the distance from the centre measured in radii, so the mask is 1 up to d = 0.8 and
    // falls to 0 at the rim. For example, a point 0.9 radii out gives smoothstep(0.8, 1, 0.9) =
    // 0.5, so the mask there is 0.5.
    float d = std::sqrt((theta - ct) * (theta - ct) / (rt * rt) + (phi - cp) * (phi - cp) / (rp * rp));
    return 1.0f - smoothstep(0.8f, 1.0f, d);
}

// Skin tone varies as a multiple of the base colour. A noise value of 0.5 gives 0.99 of it, and
// the seed keeps separate regions from repeating the same pattern.
Colour skinAt(float u, float v, unsigned seed) {
    float n = tiledFbm(u, v, 8, 3, seed);
    return s_Skin * (0.94f + 0.1f * n);
}

Colour hairAt(float u, float v) {
    // Scaling u by 64 and v by 6, with matching periods, packs 64 noise cycles across the region
    // and only 6 down it. That draws thin streaks running along v.
    float strands = tiledNoise2(u * 64.0f, v * 6.0f, 64, 6, 901u);
    float clumps = tiledFbm(u, v, 4, 3, 903u);
    return s_Hair * (0.7f + 0.45f * strands + 0.2f * clumps);
}

Colour face(float u, float v) {
    // u = 0.5 is the front (theta 0), and the two ends of u meet at theta = plus or minus pi. phi
    // runs from 0 at v = 0 to pi at v = 1, so all features below are placed by angle.
    float theta = (u - 0.5f) * 2.0f * s_Pi, phi = v * s_Pi;
    Colour c = skinAt(u, v, 911u);
    // Warm cheeks, a faint shadow of stubble on the jaw.
    for (float side : {-1.0f, 1.0f})
        c = mix(c, Colour::bytes(214, 132, 112),
                0.18f * ellipse(theta, phi, side * 0.55f, 1.78f, 0.3f, 0.16f));
    // Full strength for phi past 2.3 within 0.5 radians of the front; it fades out by 1.4 radians
    // to the sides.
    float jaw = smoothstep(1.9f, 2.3f, phi) * (1.0f - smoothstep(0.5f, 1.4f, std::fabs(theta)));
    c = mix(c, Colour::bytes(150, 120, 110), 0.3f * jaw);
    // Shadow under the nose and a soft philtrum.
    c = c * (1.0f - 0.18f * ellipse(theta, phi, 0.0f, 1.86f, 0.16f, 0.05f));
    // Mouth.
    float lips = ellipse(theta, phi, 0.0f, 2.04f, 0.24f, 0.055f);
    c = mix(c, Colour::bytes(168, 84, 76), 0.85f * lips);
    // This ellipse is much flatter than the lips above (0.012 tall) and is mixed at full weight.
    // It draws the dark line between the lips.
    c = mix(c, Colour::bytes(90, 40, 38), ellipse(theta, phi, 0.0f, 2.04f, 0.22f, 0.012f));
    // Eyes: white, brown iris, pupil, a dark upper lid and lashes; brows above.
    for (float side : {-1.0f, 1.0f}) {
        // Side is -1 then +1, which mirrors each eye to theta = -0.36 and +0.36 at the same
        // height.
        float et = side * 0.36f, ep = 1.53f;
        float white = ellipse(theta, phi, et, ep, 0.14f, 0.055f);
        c = mix(c, Colour::bytes(240, 236, 228), white);
        // The iris and pupil masks are multiplied by the white mask, so neither can spill past the
        // eye white. Both are nudged 0.01 towards the nose.
        c = mix(c, Colour::bytes(96, 64, 38),
                ellipse(theta, phi, et + side * -0.01f, ep + 0.004f, 0.06f, 0.048f) * white);
        c = mix(c, Colour::bytes(16, 12, 10),
                ellipse(theta, phi, et + side * -0.01f, ep + 0.004f, 0.028f, 0.024f) * white);
        // The lid sits 0.045 in phi from the eye centre, towards v = 0, and is a little wider than
        // the white.
        float lid = ellipse(theta, phi, et, ep - 0.045f, 0.16f, 0.022f);
        c = mix(c, Colour::bytes(50, 32, 24), 0.9f * lid);
        // The brow centre shifts in phi by 0.04 per radian away from the eye centre, which curves
        // the brow instead of leaving it a flat ellipse.
        float brow =
            ellipse(theta, phi, et + side * 0.03f, 1.35f - 0.04f * std::fabs(theta - et), 0.19f, 0.03f);
        c = mix(c, s_Hair * 0.9f, 0.95f * brow);
    }
    // Ears' surroundings and the scalp.
    float hairline = Atlas::hairline(theta) + 0.04f * (tiledNoise(u * 24.0f, v * 8.0f, 24, 907u) - 0.5f);
    // This is a narrow band around |theta| = 1.3 on each side. It is full within 0.03 radians and
    // gone by 0.08, and it stops between phi 1.45 and 1.62.
    float sideburn = (1.0f - smoothstep(0.03f, 0.08f, std::fabs(std::fabs(theta) - 1.3f))) *
                     (1.0f - smoothstep(1.45f, 1.62f, phi));
    // Scalp hair is full above hairline - 0.04 and gone below hairline + 0.02. max keeps whichever
    // of scalp or sideburn is stronger.
    float hair = std::max(1.0f - smoothstep(hairline - 0.04f, hairline + 0.02f, phi), sideburn * 0.9f);
    return mix(c, hairAt(u, v), hair);
}

Colour torso(float u, float v) {
    float theta = (u - 0.5f) * 2.0f * s_Pi;
    // v = 0 maps to the torso top and v = 1 to its bottom, so y is a model height that can be
    // compared with the atlas heights.
    float y = Atlas::s_TorsoTop - v * (Atlas::s_TorsoTop - Atlas::s_TorsoBottom);
    float front = std::max(0.0f, std::cos(theta));
    // The neckline dips only on the front half, where cos(theta) is positive. The dip is deepest
    // at theta 0, where it lowers the line by 0.035.
    float neckline = Atlas::s_NeckLine - 0.035f * front * front;
    // The branches go down the body in bands: skin, collar, shirt, belt, jeans. Each one returns,
    // so their order sets which band wins where the heights meet.
    if (y > neckline)
        return skinAt(u, v, 913u) * (0.9f + 0.1f * smoothstep(neckline, neckline + 0.04f, y));
    if (y > neckline - 0.014f)
        return s_Shirt * 0.75f; // ribbed collar
    if (y > Atlas::s_BeltTop) {
        float weave = tiledNoise(u * 128.0f, v * 128.0f, 128, 915u);
        float folds = tiledNoise2(u * 10.0f, v * 3.0f, 10, 3, 917u);
        Colour c = s_Shirt * (0.86f + 0.08f * weave + 0.16f * folds);
        // The product is 1 only for y between about 1.265 and 1.3, with 0.005-wide soft edges.
        // That gives one horizontal band across the shirt.
        float stripe = smoothstep(1.26f, 1.265f, y) * (1.0f - smoothstep(1.3f, 1.305f, y));
        c = mix(c, Colour::bytes(236, 228, 210), 0.9f * stripe);
        // Wrinkles where the shirt is tucked in.
        c = c * (1.0f - 0.15f * (1.0f - smoothstep(Atlas::s_BeltTop, Atlas::s_BeltTop + 0.04f, y)) *
                            std::fabs(std::sin(theta * 9.0f)));
        return c;
    }
    if (y > Atlas::s_BeltBottom) {
        // The buckle is only on the front, within 0.09 radians of theta 0. It fades out by 0.12
        // radians.
        float buckle = (1.0f - smoothstep(0.09f, 0.12f, std::fabs(theta))) * front;
        Colour c = s_Leather * (0.9f + 0.2f * tiledNoise(u * 64.0f, v * 16.0f, 64, 919u));
        // edge is the distance to the nearer belt boundary. The belt darkens to 0.75 right at
        // either boundary and is back to full within 0.006.
        float edge = std::min(y - Atlas::s_BeltBottom, Atlas::s_BeltTop - y);
        c = c * (0.75f + 0.25f * smoothstep(0.0f, 0.006f, edge));
        return mix(c, Colour::bytes(190, 180, 150), buckle);
    }
    Colour c = s_Denim * (0.85f + 0.2f * tiledNoise(u * 160.0f, v * 160.0f, 160, 921u));
    // Fly seam at the front, back pockets behind.
    float fly = (1.0f - smoothstep(0.02f, 0.035f, std::fabs(theta - 0.06f))) *
                smoothstep(0.9f, 0.93f, Atlas::s_BeltBottom - y + 0.9f);
    c = c * (1.0f - 0.3f * fly);
    for (float side : {-1.0f, 1.0f}) {
        // The pockets sit at theta = -2.55 and +2.55, on the back half. Each is a hard-edged patch
        // 0.35 radians each side and starts 0.02 below the belt.
        float pt = side * 2.55f;
        float pocket = std::fabs(theta - pt) < 0.35f && y < Atlas::s_BeltBottom - 0.02f ? 1.0f : 0.0f;
        // The rim is nonzero only inside a pocket within 0.04 radians of its side edges, which
        // lightens the pocket outline.
        float rim = pocket * (1.0f - smoothstep(0.0f, 0.04f, 0.35f - std::fabs(theta - pt)));
        c = mix(c, Colour::bytes(170, 130, 60), 0.6f * rim);
    }
    return c;
}

Colour arm(float u, float v) {
    // v is mapped onto the arm's model range, so the sleeve end can be compared directly with t.
    float t = Atlas::s_ArmStart + v * (Atlas::s_ArmEnd - Atlas::s_ArmStart);
    if (t < Atlas::s_SleeveEnd) {
        Colour c = s_Shirt * (0.88f + 0.12f * tiledNoise2(u * 8.0f, v * 4.0f, 8, 4, 931u));
        // Darkens the last 0.015 of the sleeve before it ends.
        if (t > Atlas::s_SleeveEnd - 0.015f)
            c = c * 0.78f; // hem
        return c;
    }
    Colour c = skinAt(u, v, 933u);
    // A little shadow just under the sleeve.
    return c * (0.85f + 0.15f * smoothstep(Atlas::s_SleeveEnd, Atlas::s_SleeveEnd + 0.03f, t));
}

Colour hand(float u, float v) {
    Colour c = skinAt(u, v, 941u);
    // Gaps between the fingers on the back and palm, lighter nails at the tips.
    float fingers = smoothstep(0.62f, 0.7f, v) * std::pow(std::fabs(std::sin(u * 2.0f * s_Pi * 4.0f)), 8.0f);
    c = c * (1.0f - 0.3f * fingers);
    // The nails fill the last part of v (from 0.88, full past 0.94) within about 0.15 to 0.3 of
    // the middle of u.
    float nails = smoothstep(0.88f, 0.94f, v) * (1.0f - smoothstep(0.15f, 0.3f, std::fabs(u - 0.5f)));
    return mix(c, Colour::bytes(236, 196, 180), 0.6f * nails);
}

Colour leg(float u, float v) {
    float theta = (u - 0.5f) * 2.0f * s_Pi;
    // v is mapped onto the leg's model range, so the knee is placed at t = 0.44.
    float t = Atlas::s_LegStart + v * (Atlas::s_LegEnd - Atlas::s_LegStart);
    float twill = tiledNoise2(u * 192.0f, v * 256.0f, 192, 256, 951u);
    float fade = tiledFbm(u, v, 4, 3, 953u);
    Colour c = s_Denim * (0.8f + 0.18f * twill + 0.25f * (fade - 0.5f));
    // Knees worn lighter at the front.
    float knee = (1.0f - smoothstep(0.0f, 0.09f, std::fabs(t - 0.44f))) * std::max(0.0f, std::cos(theta));
    c = mix(c, Colour::bytes(110, 140, 180), 0.35f * knee);
    // Outer and inner seams with their stitching.
    for (float seam : {-s_Pi * 0.5f, s_Pi * 0.5f}) {
        // The seams sit at theta = -pi/2 and +pi/2. A seam darkens by 25% within 0.02 radians and
        // is gone by 0.05.
        float d = std::fabs(theta - seam);
        c = c * (1.0f - 0.25f * (1.0f - smoothstep(0.02f, 0.05f, d)));
        float stitch =
            (1.0f - smoothstep(0.05f, 0.07f, std::fabs(d - 0.08f))) * (fract(v * 90.0f) < 0.5f ? 1.0f : 0.0f);
        c = mix(c, Colour::bytes(190, 150, 70), 0.5f * stitch);
    }
    return c;
}

Colour shoe(float u, float v) {
    float theta = (u - 0.5f) * 2.0f * s_Pi;
    // a folds the angle, so every shoe feature is mirrored left and right of theta 0.
    float a = std::fabs(theta);
    Colour upper =
        Colour::bytes(232, 232, 226) * (0.92f + 0.08f * tiledNoise(u * 64.0f, v * 32.0f, 64, 961u));
    Colour c = upper;
    // Red swoosh-free stripe along each side.
    float stripe = (1.0f - smoothstep(0.1f, 0.16f, std::fabs(a - 1.75f + 0.35f * (v - 0.5f)))) *
                   smoothstep(0.15f, 0.3f, v) * (1.0f - smoothstep(0.7f, 0.8f, v));
    c = mix(c, Colour::bytes(200, 40, 40), stripe);
    // Laces on top.
    if (a < 0.3f && v > 0.32f && v < 0.7f) {
        // crossing is a triangle wave from 0 to 1, 18 times along v. Laces are drawn where |theta|
        // / 0.3 matches it, which makes criss-crossing lines over the top strip.
        float crossing = std::fabs(fract(v * 18.0f) - 0.5f) * 2.0f;
        float lace = 1.0f - smoothstep(0.1f, 0.25f, std::fabs(std::fabs(theta) / 0.3f - crossing));
        c = mix(c * 0.85f, Colour::bytes(40, 40, 44), lace);
    }
    // Heel tab and the dark rubber sole with its toe cap.
    c = mix(c, Colour::bytes(40, 40, 44),
            (1.0f - smoothstep(0.08f, 0.14f, v)) * (1.0f - smoothstep(0.3f, 0.5f, a)));
    float sole = smoothstep(2.15f, 2.3f, a) + (1.0f - smoothstep(0.9f, 0.95f, v)) * 0.0f;
    c = mix(c, Colour::bytes(46, 44, 48), std::min(1.0f, sole));
    // The toe cap is set where v is past 0.9 and a is past 1.6.
    float cap = smoothstep(0.9f, 0.95f, v) * smoothstep(1.6f, 1.8f, a);
    // Scaling by 1 - sole keeps the cap from painting over the sole.
    return mix(c, Colour::bytes(200, 200, 195), cap * (1.0f - sole));
}

} // namespace

// Each pixel is sampled at its centre, and pixels that no region covers stay mid-grey.
Picture SkinAtlas::paint() {
    const int n = Atlas::s_Size;
    Picture p(n, n, 3);
    struct Region {
        AtlasRect rect;
        Colour (*paint)(float, float);
    };
    // Each painter must fit a plain function pointer of (u, v). The skin region's lambda captures
    // nothing, so it converts to one while fixing its own seed; hairAt already fits.
    const Region regions[] = {
        {Atlas::s_Head, face},   {Atlas::s_Torso, torso},
        {Atlas::s_Arm, arm},     {Atlas::s_Leg, leg},
        {Atlas::s_Shoe, shoe},   {Atlas::s_Hand, hand},
        {Atlas::s_Hair, hairAt}, {Atlas::s_Skin, [](float u, float v) { return skinAt(u, v, 971u); }}};
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float tu = (x + 0.5f) / n, tv = (y + 0.5f) / n;
            Colour c(0.5f, 0.5f, 0.5f);
            for (const Region& r : regions) {
                // The bounds are half-open, and break keeps only the first match, so a pixel on an
                // edge shared by two rectangles belongs to one region.
                if (tu >= r.rect.u0 && tu < r.rect.u1 && tv >= r.rect.v0 && tv < r.rect.v1) {
                    // The pixel centre is rescaled so each painter sees 0..1 across its own
                    // rectangle. For example, the middle of a rectangle becomes (0.5, 0.5).
                    c = r.paint((tu - r.rect.u0) / (r.rect.u1 - r.rect.u0),
                                (tv - r.rect.v0) / (r.rect.v1 - r.rect.v0));
                    break;
                }
            }
            p.set(x, y, c);
        }
    }
    return p;
}

} // namespace Bake
} // namespace Quarn
