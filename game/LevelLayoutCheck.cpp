#include "game/LevelLayoutCheck.h"

#include "game/CrateKind.h"
#include "game/GameState.h"

#include <algorithm>
#include <cmath>

namespace {

/// Sizes the builders give their boxes (see Scene.cpp).
constexpr float s_SupportHalf = 0.15f;
constexpr float s_CrateHalf = 0.25f;
constexpr float s_BeamHalf = 0.1f;
/// Overlaps smaller than this are boxes that touch, as a tower's crates touch each other.
constexpr float s_Touch = 1e-4f;

/// Where a box may be when it starts: upright, between two heights; its footprint either an
/// axis-aligned rectangle or, for a box turned at random, the disc every turn stays inside.
struct StartBox {
    float x, y;
    float halfX, halfY; ///< of the rectangle
    float radius;       ///< of the disc; 0 for a rectangle
    float bottom, top;
};

StartBox upright(float x, float y, float halfX, float halfY, float bottom, float top) {
    return {x, y, halfX, halfY, 0, bottom, top};
}

StartBox turned(float x, float y, float half, float bottom, float top) {
    return {x, y, half, half, half * std::sqrt(2.0f), bottom, top};
}

std::vector<StartBox> startBoxes(const BuilderCall& c) {
    std::vector<StartBox> boxes;
    switch (c.builder) {
    case BuilderCall::Tower:
        boxes.push_back(upright(c.x, c.y, s_SupportHalf, s_SupportHalf, 0, c.height));
        for (int i = 1; i <= c.crates; ++i) {
            const float z = c.height + 0.1f + 0.5f * static_cast<float>(i);
            boxes.push_back(turned(c.x, c.y, s_CrateHalf, z - s_CrateHalf, z + s_CrateHalf));
        }
        break;
    case BuilderCall::Gate:
        boxes.push_back(upright(c.x, c.y, s_SupportHalf, s_SupportHalf, 0, c.height));
        boxes.push_back(upright(c.x + c.width, c.y, s_SupportHalf, s_SupportHalf, 0, c.height));
        boxes.push_back(upright(c.x + c.width / 2, c.y, c.width / 2, s_BeamHalf,
                                c.height + 0.25f - s_BeamHalf, c.height + 0.25f + s_BeamHalf));
        break;
    case BuilderCall::Pillar:
        boxes.push_back(turned(c.x, c.y, s_CrateHalf, 0, c.height));
        break;
    }
    return boxes;
}

/// How far the point (px, py) lies outside the rectangle of b.
float distanceToRectangle(const StartBox& b, float px, float py) {
    const float dx = std::max(0.0f, std::fabs(px - b.x) - b.halfX);
    const float dy = std::max(0.0f, std::fabs(py - b.y) - b.halfY);
    return std::hypot(dx, dy);
}

bool footprintsOverlap(const StartBox& a, const StartBox& b) {
    if (a.radius > 0 && b.radius > 0)
        return std::hypot(a.x - b.x, a.y - b.y) < a.radius + b.radius - s_Touch;
    if (a.radius > 0)
        return distanceToRectangle(b, a.x, a.y) < a.radius - s_Touch;
    if (b.radius > 0)
        return distanceToRectangle(a, b.x, b.y) < b.radius - s_Touch;
    return std::fabs(a.x - b.x) < a.halfX + b.halfX - s_Touch &&
           std::fabs(a.y - b.y) < a.halfY + b.halfY - s_Touch;
}

bool overlap(const StartBox& a, const StartBox& b) {
    return std::min(a.top, b.top) - std::max(a.bottom, b.bottom) > s_Touch && footprintsOverlap(a, b);
}

bool boxesOverlap(const std::vector<StartBox>& first, const std::vector<StartBox>& second) {
    for (const StartBox& p : first)
        for (const StartBox& q : second)
            if (overlap(p, q))
                return true;
    return false;
}

const char* nameOf(BuilderCall::Builder builder) {
    switch (builder) {
    case BuilderCall::Tower:
        return "tower";
    case BuilderCall::Gate:
        return "gate";
    case BuilderCall::Pillar:
        return "pillar";
    }
    return "builder";
}

/// The height its highest target box rests at when nothing has hit it; 0 without targets.
float highestTarget(const BuilderCall& c) {
    switch (c.builder) {
    case BuilderCall::Tower:
        // The lowest crate falls onto the post, the others onto it.
        return c.crates > 0 ? c.height + s_CrateHalf + 0.5f * static_cast<float>(c.crates - 1) : 0;
    case BuilderCall::Gate:
        return c.height + s_BeamHalf; // the beam lies on the legs
    case BuilderCall::Pillar:
        return c.height / 2;
    }
    return 0;
}

/// One fault for each call that would start inside an earlier one (the first it meets).
void overlapFaults(const std::vector<BuilderCall>& calls, std::vector<LayoutFault>& faults) {
    std::vector<std::vector<StartBox>> boxes;
    for (const BuilderCall& c : calls)
        boxes.push_back(startBoxes(c));
    for (std::size_t later = 1; later < calls.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            if (!boxesOverlap(boxes[earlier], boxes[later]))
                continue;
            faults.emplace_back(calls[later].line, std::string("this ") + nameOf(calls[later].builder) +
                                                       " would start inside the " +
                                                       nameOf(calls[earlier].builder) + " of line " +
                                                       std::to_string(calls[earlier].line));
            break;
        }
    }
}

/// Reports the line where the boxes first overrun the scene's table; false when they do.
bool countFits(const std::vector<BuilderCall>& calls, std::vector<LayoutFault>& faults) {
    int boxes = 0;
    for (const BuilderCall& c : calls) {
        boxes += boxesOf(c);
        if (boxes > s_MaxCrates) {
            faults.emplace_back(c.line, "too many boxes: this line brings the level to " +
                                            std::to_string(boxes) + ", the scene holds " +
                                            std::to_string(s_MaxCrates));
            return false;
        }
    }
    return true;
}

} // namespace

int boxesOf(const BuilderCall& call) {
    switch (call.builder) {
    case BuilderCall::Tower:
        return call.crates + 1;
    case BuilderCall::Gate:
        return 3;
    case BuilderCall::Pillar:
        return 1;
    }
    return 0;
}

std::vector<LayoutFault> LevelLayoutCheck::faults(const std::vector<BuilderCall>& calls, int lastLine,
                                                  bool complete) {
    std::vector<LayoutFault> faults;
    // Past the table's size, a file may hold many thousands of calls: not worth comparing.
    if (countFits(calls, faults))
        overlapFaults(calls, faults);
    float highest = 0;
    for (const BuilderCall& c : calls)
        highest = std::max(highest, highestTarget(c));
    if (complete && calls.empty())
        faults.emplace_back(lastLine, "nothing to knock down: no tower, gate or pillar in the file");
    else if (complete && highest <= s_DownHeight)
        faults.emplace_back(lastLine,
                            "nothing to knock down: no crate, pillar or beam stands above the height "
                            "that counts as down");
    std::stable_sort(faults.begin(), faults.end(),
                     [](const LayoutFault& a, const LayoutFault& b) { return a.first < b.first; });
    return faults;
}
