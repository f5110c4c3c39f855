#include "tools/bake/Baker.h"

#include "System/Fatal.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") != 0 && argv[1][0] != '-') {
        try {
            Quarn::Bake::Baker::bake(argv[1]);
            return 0;
        } catch (const Quarn::Errors::Fatal& e) {
            std::fprintf(stderr, "bake: %s\n", e.message());
            return 1;
        }
    }
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0) {
        try {
            Quarn::Bake::Baker::preview(argv[2]);
            return 0;
        } catch (const Quarn::Errors::Fatal& e) {
            std::fprintf(stderr, "bake: %s\n", e.message());
            return 1;
        }
    }
    std::fprintf(stderr, "usage: bake <data folder>\n       bake --preview <folder>\n");
    return 2;
}
