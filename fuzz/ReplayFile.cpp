// Feeds arbitrary bytes to the replay reader. A refused file must be named at the start of the
// message; a file read as good must play to its end with the frame count its header gives,
// every figure's bones inside the frame's bones, and play the same way a second time.
#include "game/ReplayFile.h"

#include "System/Fatal.h"

#include <cstdlib>
#include <string>

namespace {

std::uint32_t playThrough(const ReplayFile& file) {
    ReplayFile::Cursor cursor(file);
    ReplayFrame frame;
    std::vector<ReplaySound> sounds;
    std::uint32_t frames = 0;
    while (cursor.next(frame, sounds)) {
        for (const FrameSnapshot::Figure& figure : frame.figures)
            if (figure.firstBone < 0 || figure.boneCount < 0 ||
                static_cast<std::size_t>(figure.firstBone + figure.boneCount) > frame.bones.size())
                std::abort();
        for (const ReplaySound& sound : sounds)
            if (static_cast<int>(sound.sound) < 0 || static_cast<int>(sound.sound) >= s_GameSoundCount)
                std::abort();
        ++frames;
    }
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const ReplayFile file = ReplayFile::parse("fuzz.replay", data, size);
        if (file.header().frameCount == 0 || playThrough(file) != file.header().frameCount ||
            playThrough(file) != file.header().frameCount)
            std::abort();
    } catch (const Quarn::Errors::Fatal& fault) {
        if (std::string(fault.what()).rfind("fuzz.replay: ", 0) != 0)
            std::abort();
    }
    return 0;
}
