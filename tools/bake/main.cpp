/*
 * Command-line entry of the baking tool, which picks one of three jobs from the arguments: bake a
 * data folder, preview a folder, or bake icons. Each job runs through run(), which turns a Fatal
 * into a message and exit code 1; usage errors give exit code 2.
 */
#include "tools/bake/Baker.h"
#include "tools/bake/Icon.h"

#include "System/Fatal.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

/// Runs one baking job; a failure is reported with its reason and ends with exit code 1.
int run(const std::function<void()>& job) {
    // Only Fatal is caught; any other exception leaves main uncaught.
    try {
        job();
        return 0;
    } catch (const Quarn::Errors::Fatal& e) {
        std::fprintf(stderr, "bake: %s\n", e.message());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    // A single argument is a data folder unless it starts with '-', so "--help" and other options
    // fall through to the usage text.
    if (argc == 2 && std::strcmp(argv[1], "--help") != 0 && argv[1][0] != '-')
        return run([&] { Quarn::Bake::Baker::bake(argv[1]); });
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0)
        return run([&] { Quarn::Bake::Baker::preview(argv[2]); });
    if (argc == 4 && std::strcmp(argv[1], "--icons") == 0)
        return run([&] { Quarn::Bake::Icon::bake(argv[2], argv[3]); });
    std::fprintf(stderr, "usage: bake <data folder>\n       bake --preview <folder>\n"
                         "       bake --icons <hicolor folder> <icon name>\n");
    return 2;
}
