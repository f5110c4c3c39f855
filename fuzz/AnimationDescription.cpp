// Feeds arbitrary text to the animation description reader. Every input must either load or
// be refused with a Fatal naming the file; what loads must hold only whole tokens for names
// and keys that are not negative.
#include "game/AnimationDescription.h"
#include "FuzzTempFile.h"
#include "System/Fatal.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = FuzzTempFile::write(data, size);
    try {
        for (const auto& entry : loadAnimationDescriptions(path)) {
            const AnimationDescription& d = entry.second;
            if (d.name.empty() || d.name != entry.first || d.firstKey < 0 || d.lastKey < 0)
                std::abort();
            for (char c : d.name)
                if (std::isspace(static_cast<unsigned char>(c)))
                    std::abort();
        }
    } catch (const Quarn::Errors::Fatal& e) {
        if (std::strstr(e.message(), path) == nullptr)
            std::abort();
    }
    return 0;
}
