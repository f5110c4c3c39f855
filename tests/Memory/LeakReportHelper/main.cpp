// Creates traced objects as the first argument says and leaves the rest to the exit report:
//   none     every traced object is destroyed again
//   one      one BodyNfo stays alive
//   mixed    one BodyNfo stays alive, a Joint came and went, two Boxes stay alive
//   late     a Box held in static storage is destroyed only after the table's exit report
#include "Memory/LeakProbe.h"

#include <cstring>
#include <memory>

struct BodyNfo : Quarn::Memory::LeakProbe<BodyNfo> {};
struct Joint : Quarn::Memory::LeakProbe<Joint> {};
struct Box : Quarn::Memory::LeakProbe<Box> {};

// Live objects stay reachable from here, so that a leak checker sees them as kept, not lost.
BodyNfo* s_KeptBody = nullptr;
Box* s_KeptBoxes[2] = {};

// Constructed before the table exists, so destroyed after it.
std::unique_ptr<Box> s_LateBox;

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "none";
    {
        BodyNfo gone;
        Joint alsoGone;
    }
    if (std::strcmp(mode, "one") == 0) {
        s_KeptBody = new BodyNfo;
    } else if (std::strcmp(mode, "mixed") == 0) {
        s_KeptBody = new BodyNfo;
        s_KeptBoxes[0] = new Box;
        s_KeptBoxes[1] = new Box;
        delete new Joint;
    } else if (std::strcmp(mode, "late") == 0) {
        s_LateBox.reset(new Box);
    }
    return 0;
}
