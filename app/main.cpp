#include "Memory/HeapPolicy.h"
#include "app/GameSession.h"

int main(int argc, char** argv) {
    // Until the first frame has been shown (see onRender), then as for the rest of the run.
    Quarn::Memory::HeapPolicy::forStartUp();
    return runGame(argc, argv);
}
