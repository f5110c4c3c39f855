#include "app/GameSession.h"

#include <malloc.h>

int main(int argc, char** argv) {
    // Every thread that allocates (the GL driver's three, the physics thread, sound) would
    // otherwise get a heap arena of its own, each holding freed memory resident: together
    // some 6 MB of a peak held under 150 MB. The threads allocate little while playing, so
    // sharing one heap costs no time worth measuring.
    mallopt(M_ARENA_MAX, 1);
    // Blocks this large (decoded pictures, file images) go back to the system when freed,
    // instead of the threshold rising to keep them in the heap once the first is freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    return runGame(argc, argv);
}
